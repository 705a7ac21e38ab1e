#include "io/message_file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "faulty_file_system.h"
#include "file_result_text.h"
#include "io/message_file.h"
#include "scoped_environment.h"
#include "text/message_view.h"

namespace segvane::core {
namespace {

namespace fs = std::filesystem;

class MessageFileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("segvane-io-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Fill(MessageView& view, const std::vector<std::string>& lines) {
        view.Clear();
        for (const std::string& line : lines) view.AppendLine(line);
    }
    std::size_t EntriesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    fs::path folder_;
};

std::string MakeCrLfFile(std::size_t atLeast) {
    std::string bytes;
    for (int i = 0; bytes.size() < atLeast; ++i) {
        bytes += "OBX|" + std::to_string(i) + "|" +
                 std::string(static_cast<std::size_t>(i % 90), 'x') + "\r\n";
    }
    return bytes;
}

TEST_F(MessageFileIoTest, ReadGivesTheSplitLines) {
    // Large enough to arrive in several read chunks, with pieces cut at the 7999-byte limit.
    std::string bytes;
    for (int i = 0; bytes.size() < 3'000'000; ++i) {
        bytes += "OBX|" + std::to_string(i) + "|" +
                 std::string(static_cast<std::size_t>(i % 9000), 'x') + "\r\n";
    }
    bytes += std::string("tail\0end", 8);
    const std::string path = Make("big.hl7", bytes);
    MessageView view;
    const auto result = ReadMessageFile(path, view);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result->readError);
    EXPECT_EQ(TextOf(result), "");
    const std::vector<std::string> expected = SplitMessageFile(bytes);
    ASSERT_EQ(view.LineCount(), static_cast<Offset>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(view.Line(static_cast<Offset>(i)), expected[i]) << i;
    }
}

// Loading tells the encoding from the bytes, and an unedited save of a UTF-8 file writes exactly
// the bytes read: "Zoë^Schröder" (C3 AB and C3 B6 hold the marker bytes AB and B6), Cyrillic and
// CJK names, behind a byte order mark, or well-formed without any mark.
TEST_F(MessageFileIoTest, AUtf8FileIsShownAsUtf8AndSavedUnchanged) {
    const std::string message =
        "MSH|^~\\&|APP|FAC|RCV|RFAC|20260101||ADT^A01|42|P|2.5\r"
        "PID|1||42||Zo\xC3\xAB^Schr\xC3\xB6"
        "der||19700101|F\r"
        "NK1|1|\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0^"
        "\xD0\x96\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0\r"
        "NK1|2|\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E\r";
    for (const std::string& bytes : {message, "\xEF\xBB\xBF" + message}) {
        const std::string path = Make("utf8.hl7", bytes);
        MessageView view;
        ASSERT_TRUE(ReadMessageFile(path, view).ok());
        EXPECT_EQ(view.Encoding(), TextEncoding::Utf8);
        ASSERT_EQ(view.LineCount(), 4);
        EXPECT_EQ(view.Line(1),
                  "PID|1||42||Zo\xC3\xAB^Schr\xC3\xB6"
                  "der||19700101|F\r");
        ASSERT_TRUE(WriteMessageFile(path, view).ok());
        EXPECT_EQ(Contents(path), bytes);
    }
    // The same name in Windows-1252 bytes.
    MessageView view;
    ASSERT_TRUE(ReadMessageFile(Make("cp1252.hl7",
                                     "PID|1||42||Zo\xEB^Schr\xF6"
                                     "der\r"),
                                view)
                    .ok());
    EXPECT_EQ(view.Encoding(), TextEncoding::Windows1252);
    // A view that showed UTF-8 shows the next file in that file's encoding.
    ASSERT_TRUE(ReadMessageFile(Make("utf8.hl7", message), view).ok());
    ASSERT_TRUE(ReadMessageFile(Make("ascii.hl7", "PID|1\r"), view).ok());
    EXPECT_EQ(view.Encoding(), TextEncoding::Windows1252);
}

// A read that fails part way keeps the lines of the bytes read before it, the unfinished segment
// as the last line, and says so; a fault where the file ends anyway is no error.
TEST_F(MessageFileIoTest, AReadErrorKeepsTheLinesReadBeforeIt) {
    std::string bytes;
    for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += "OBX|" + std::to_string(i) + "|x\r";
    const std::string path = Make("cut.hl7", bytes);
    for (const std::size_t cut : {std::size_t{0}, std::size_t{17}, std::size_t{1'500'003}}) {
        SCOPED_TRACE(cut);
        FaultyFileSystem files(SystemFileSystem());
        files.readErrorAfter = cut;
        MessageView view;
        const auto result = ReadMessageFile(path, view, {}, files);
        ASSERT_TRUE(result.ok());
        ASSERT_TRUE(result->readError);
        EXPECT_EQ(result->readError->code, ErrorCode::ReadFailed);
        EXPECT_EQ(result->readError->path, path);
        EXPECT_EQ(TextOf(result), "Read error in " + path + ": Input/output error");
        const std::vector<std::string> expected = SplitMessageFile(bytes.substr(0, cut));
        ASSERT_EQ(view.LineCount(), static_cast<Offset>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(view.Line(static_cast<Offset>(i)), expected[i]) << i;
        }
    }
    FaultyFileSystem files(SystemFileSystem());
    files.readErrorAfter = bytes.size();
    MessageView view;
    const auto whole = ReadMessageFile(path, view, {}, files);
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole->readError);
    EXPECT_EQ(view.LineCount(), static_cast<Offset>(SplitMessageFile(bytes).size()));
}

// The size the file had when it was looked at is only a hint: a file that grew or shrank since
// then loads whole, through reads of any size, and a read error keeps what came before it.
TEST_F(MessageFileIoTest, AFileOfAnotherSizeThanReportedLoadsWhole) {
    const std::string bytes = MakeCrLfFile(6'500'000);
    const std::string path = Make("changed.hl7", bytes);
    struct Case {
        std::uint64_t reportedSize;
        std::vector<std::size_t> readSizes;
        std::optional<std::uint64_t> readErrorAfter;
    };
    const Case cases[] = {
        {0, {}, {}},                           // looked empty
        {4'500'000, {}, {}},                   // grew past the room held for it
        {4'500'000, {700'000, 13}, {}},        // the same through uneven reads
        {4'500'000, {}, 6'000'001},            // a read error after the room was full
        {4'500'000, {}, 1'000'003},            // a read error before
        {bytes.size() * 3, {999'999, 1}, {}},  // shrank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportedSize);
        FaultyFileSystem files(SystemFileSystem());
        files.reportedSize = c.reportedSize;
        files.readSizes = c.readSizes;
        files.readErrorAfter = c.readErrorAfter;
        MessageView view;
        const auto result = ReadMessageFile(path, view, {}, files);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->readError.has_value(), c.readErrorAfter.has_value());
        view.Check();
        const std::vector<std::string> expected =
            SplitMessageFile(bytes.substr(0, c.readErrorAfter.value_or(bytes.size())));
        ASSERT_EQ(view.LineCount(), static_cast<Offset>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(view.Line(static_cast<Offset>(i)), expected[i]) << i;
        }
    }
}

// A source that throws, here the file system, throws out of the load, also from a read made
// ahead of the lines being cut.
TEST_F(MessageFileIoTest, AnExceptionFromAReadComesThrough) {
    const std::string path = Make("throws.hl7", MakeCrLfFile(6'500'000));
    for (const int throwAtRead : {1, 3}) {
        FaultyFileSystem files(SystemFileSystem());
        int reads = 0;
        files.refuse = [&](std::string_view call, const std::string&) {
            if (call == "Read" && ++reads == throwAtRead) throw std::runtime_error("source gone");
            return 0;
        };
        MessageView view;
        EXPECT_THROW(ReadMessageFile(path, view, {}, files), std::runtime_error);
    }
}

TEST_F(MessageFileIoTest, AViewThatHeldOtherTextTakesOnlyTheNewFile) {
    // The view keeps its memory from load to load; nothing of an earlier text or edit may show.
    const std::string longUnterminated = "OBX|1|ED|" + std::string(1'500'000, 'A');
    std::string mixed;
    for (int i = 0; mixed.size() < 1'200'000; ++i) {
        mixed += "PID|" + std::to_string(i) + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    }
    const std::string files[] = {longUnterminated, mixed, "MSH|short\rPID|1", longUnterminated};
    MessageView view;
    Fill(view, {"OLD|one", std::string(300'000, 'z'), "OLD|three"});
    view.SetSelStart(12);
    view.InsertText("edit in the middle");
    for (const std::string& bytes : files) {
        ASSERT_TRUE(ReadMessageFile(Make("next.hl7", bytes), view).ok());
        view.Check();
        const std::vector<std::string> expected = SplitMessageFile(bytes);
        ASSERT_EQ(view.LineCount(), static_cast<Offset>(expected.size()));
        std::size_t longest = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(view.Line(static_cast<Offset>(i)), expected[i]) << i;
            longest = std::max(longest, expected[i].size());
        }
        EXPECT_EQ(view.LongestLineLength(), static_cast<Offset>(longest));
        EXPECT_EQ(view.Caret(), view.TextEnd());
        EXPECT_FALSE(view.CanUndo());
    }
}

TEST_F(MessageFileIoTest, ProgressCountsUpToTheFileSize) {
    // Read one chunk at a time, and read ahead while the lines are cut.
    for (const std::size_t size : {std::size_t{3'500'000}, std::size_t{6'500'000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = MakeCrLfFile(size);
        const std::string path = Make("progress.hl7", bytes);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        LoadControl control;
        control.progress = [&calls](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
        };
        MessageView view;
        const auto result = ReadMessageFile(path, view, control);
        EXPECT_TRUE(result.ok());
        EXPECT_FALSE((!result.ok() && result.error().code == ErrorCode::Cancelled));
        ASSERT_GE(calls.size(), 4u);  // a call for each chunk, not one at the end
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].second, bytes.size());
            if (i > 0) {
                EXPECT_GE(calls[i].first, calls[i - 1].first);
            }
        }
        EXPECT_LT(calls.front().first, bytes.size());
        EXPECT_EQ(calls.back().first, bytes.size());
    }
}

// Cancelling from the progress call stands in for another thread setting the flag at that moment.
TEST_F(MessageFileIoTest, ACancelledLoadStopsAndLeavesTheViewEmpty) {
    // Read one chunk at a time, and read ahead while the lines are cut.
    for (const std::size_t size : {std::size_t{3'500'000}, std::size_t{6'500'000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = MakeCrLfFile(size);
        const std::string path = Make("cancel.hl7", bytes);
        for (const int cancelAfterCalls : {1, 2}) {
            std::atomic<bool> cancel = false;
            int calls = 0;
            std::uint64_t readWhenCancelled = 0;
            LoadControl control;
            control.cancel = &cancel;
            control.progress = [&](std::uint64_t done, std::uint64_t) {
                if (++calls == cancelAfterCalls) {
                    cancel = true;
                    readWhenCancelled = done;
                }
            };
            MessageView view;
            view.AppendLine("old");
            const auto result = ReadMessageFile(path, view, control);
            EXPECT_FALSE(result.ok());
            EXPECT_TRUE((!result.ok() && result.error().code == ErrorCode::Cancelled));
            EXPECT_EQ(calls, cancelAfterCalls);  // no further chunk was read
            EXPECT_LT(readWhenCancelled, bytes.size());
            EXPECT_EQ(view.LineCount(), 0);
            view.Check();
        }
        // A flag that is never set changes nothing.
        std::atomic<bool> idle = false;
        MessageView view;
        const auto result = ReadMessageFile(path, view, {.progress = {}, .cancel = &idle});
        EXPECT_TRUE(result.ok());
        EXPECT_FALSE((!result.ok() && result.error().code == ErrorCode::Cancelled));
        EXPECT_EQ(view.LineCount(), static_cast<Offset>(SplitMessageFile(bytes).size()));
    }
}

TEST_F(MessageFileIoTest, ReadFailuresLeaveAnEmptyViewAndSayWhy) {
    fs::create_directory(folder_ / "folder");
    const struct {
        std::string path, reason;
        ErrorCode code;
    } cases[] = {
        {"", "No file name given", ErrorCode::NoFileName},
        {PathOf("missing.hl7"), "No such file or directory", ErrorCode::NotFound},
        {PathOf("folder"), "Is a directory", ErrorCode::NotRegularFile},
        {"/dev/null", "Not a regular file", ErrorCode::NotRegularFile},
    };
    MessageView view;
    for (const auto& c : cases) {
        Fill(view, {"old"});
        const auto result = ReadMessageFile(c.path, view);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().code, c.code) << c.path;
        EXPECT_EQ(result.error().path, c.path);
        EXPECT_NE(TextOf(result).find(c.reason), std::string::npos) << TextOf(result);
        EXPECT_NE(TextOf(result).find(c.path), std::string::npos) << TextOf(result);
        EXPECT_EQ(view.LineCount(), 0) << c.path;
    }
    Fill(view, {"old"});
    EXPECT_TRUE(ReadMessageFile(Make("empty.hl7", ""), view).ok());
    EXPECT_EQ(view.LineCount(), 0);
}

TEST_F(MessageFileIoTest, WriteReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = Make("a.hl7", "old contents, longer than the new ones\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    MessageView view;
    Fill(view, {"MSH|1\r\n", "", "PID|\f|\r\n"});
    const auto result = WriteMessageFile(path, view);
    EXPECT_TRUE(result.ok()) << TextOf(result);
    EXPECT_EQ(Contents(path), "MSH|1\r\nPID|\f|\r\n");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntriesInFolder(), 1u);  // no temporary file left

    // An empty view cuts the file to zero length; a missing file is created.
    view.Clear();
    EXPECT_TRUE(WriteMessageFile(path, view).ok());
    EXPECT_EQ(Contents(path), "");
    Fill(view, {"new\r"});
    EXPECT_TRUE(WriteMessageFile(PathOf("new.hl7"), view).ok());
    EXPECT_EQ(Contents(PathOf("new.hl7")), "new\r");
}

TEST_F(MessageFileIoTest, ASymbolicLinkStaysAndItsTargetGetsTheBytes) {
    fs::create_directory(folder_ / "data");
    const std::string target = Make("data/target.hl7", "old");
    fs::create_symlink("data/target.hl7", folder_ / "link.hl7");
    MessageView view;
    Fill(view, {"MSH|new\r"});
    const auto result = WriteMessageFile(PathOf("link.hl7"), view);
    EXPECT_TRUE(result.ok()) << TextOf(result);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ / "link.hl7")));
    EXPECT_EQ(Contents(target), "MSH|new\r");
    EXPECT_EQ(EntriesInFolder(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "data"), {}), 1);
}

TEST_F(MessageFileIoTest, WriteRefusesWhatIsNoWritableRegularFile) {
    fs::create_directory(folder_ / "folder");
    MessageView view;
    Fill(view, {"x"});
    const struct {
        std::string path, reason;
        ErrorCode code;
    } cases[] = {
        {"", "No file name given", ErrorCode::NoFileName},
        {PathOf("folder"), "Is a directory", ErrorCode::NotRegularFile},
        {PathOf("missing/a.hl7"), "No such file or directory", ErrorCode::NotFound},
    };
    for (const auto& c : cases) {
        const auto result = WriteMessageFile(c.path, view);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().code, c.code) << c.path;
        EXPECT_NE(TextOf(result).find(c.reason), std::string::npos) << TextOf(result);
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "folder"));

    // A read-only file stays as it is, also for a user the system lets write anything.
    const std::string readOnly = Make("ro.hl7", "keep");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    const auto result = WriteMessageFile(readOnly, view);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::ReadOnly);
    EXPECT_NE(TextOf(result).find("Read-only file"), std::string::npos) << TextOf(result);
    EXPECT_EQ(Contents(readOnly), "keep");
    EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

// The saves below go through the system's own calls, with faults where a test needs them.

TEST_F(MessageFileIoTest, AFileWithTwoNamesKeepsThemBoth) {
    const std::string path = Make("a.hl7", "old\r");
    fs::create_hard_link(path, folder_ / "b.hl7");
    MessageView view;
    Fill(view, {"MSH|new\r"});
    const auto result = WriteMessageFile(path, view);
    ASSERT_TRUE(result.ok()) << TextOf(result);
    EXPECT_EQ(Contents(path), "MSH|new\r");
    EXPECT_EQ(Contents(PathOf("b.hl7")), "MSH|new\r");
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    EXPECT_EQ(EntriesInFolder(), 2u);  // the copy of the old bytes is gone
}

TEST_F(MessageFileIoTest, AnotherUsersFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = Make("theirs.hl7", "old\r");
    ASSERT_EQ(chown(path.c_str(), 4242, 4343), 0);
    fs::permissions(path, fs::perms(0640));
    MessageView view;
    Fill(view, {"MSH|new\r"});
    ASSERT_TRUE(WriteMessageFile(path, view).ok());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Contents(path), "MSH|new\r");
}

// The system stops after the new bytes are written and synced, before the rename: what the
// crash leaves behind is the old file, whole, and the temporary file beside it.
TEST_F(MessageFileIoTest, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole) {
    const std::string path = Make("a.hl7", "old\r");
    MessageView view;
    Fill(view, {"MSH|new\r"});
    FaultyFileSystem files(SystemFileSystem());
    files.refuse = [&files](std::string_view call, const std::string&) {
        if (call == "Rename") files.crashCall = files.Calls() - 1;
        return 0;
    };
    EXPECT_FALSE(WriteMessageFile(path, view, files).ok());
    EXPECT_TRUE(files.Crashed());
    EXPECT_EQ(Contents(path), "old\r");
    EXPECT_EQ(EntriesInFolder(), 2u);
}

// Every call of a save failing in turn, through the real calls: the file keeps its old bytes, or
// they are in the copy the error names, and nothing else is left behind.
TEST_F(MessageFileIoTest, AFailureAtAnyCallLeavesTheOldBytesInTheFileOrACopy) {
    MessageView view;
    Fill(view, {"MSH|new\r"});
    for (const bool twoNames : {false, true}) {
        for (int call = 0;; ++call) {
            SCOPED_TRACE(std::to_string(twoNames) + " " + std::to_string(call));
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            const std::string path = Make("a.hl7", "old\r");
            if (twoNames) fs::create_hard_link(path, folder_ / "b.hl7");
            const std::size_t entries = EntriesInFolder();
            FaultyFileSystem files(SystemFileSystem());
            files.failCall = call;
            const auto result = WriteMessageFile(path, view, files);
            if (files.Calls() <= call) break;  // no call failed: all were tried
            if (result.ok()) {
                EXPECT_EQ(Contents(path), "MSH|new\r");
            } else if (BackupOf(result).empty()) {
                EXPECT_EQ(Contents(path), "old\r");
                EXPECT_EQ(EntriesInFolder(), entries);
            } else {
                EXPECT_EQ(Contents(BackupOf(result)), "old\r");
                // The copy and the record of the file it belongs to.
                EXPECT_EQ(Contents(BackupOf(result) + ".origin"), path);
                EXPECT_EQ(EntriesInFolder(), entries + 2);
            }
        }
    }
}

// Without the right to create files in the folder, the file itself is written, after a copy in
// the cache folder.
TEST_F(MessageFileIoTest, AWritableFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
    const ScopedEnvironment cache("XDG_CACHE_HOME", PathOf("cache").c_str());
    fs::create_directory(folder_ / "data");
    const std::string path = Make("data/a.hl7", "old\r");
    const auto inode = [&path] {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    MessageView view;
    Fill(view, {"MSH|new\r"});
    FaultyFileSystem files(SystemFileSystem());
    files.refuse = [this](std::string_view call, const std::string& at) {
        const bool inData = fs::path(at).parent_path() == folder_ / "data";
        return inData && (call == "CreateNew" || call == "Rename" || call == "Remove") ? EACCES : 0;
    };
    const auto result = WriteMessageFile(path, view, files);
    ASSERT_TRUE(result.ok()) << TextOf(result);
    EXPECT_EQ(Contents(path), "MSH|new\r");
    EXPECT_EQ(inode(), before);
    EXPECT_TRUE(fs::is_directory(folder_ / "cache" / "segvane"));
    EXPECT_TRUE(fs::is_empty(folder_ / "cache" / "segvane"));

    // A write that fails keeps the copy there and names it.
    files.refuse = [](std::string_view call, const std::string& at) {
        return call == "CreateNew" && at.find("/data/") != std::string::npos ? EACCES
               : call == "Truncate"                                          ? ENOSPC
                                                                             : 0;
    };
    const auto failed = WriteMessageFile(path, view, files);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, ErrorCode::NoSpace);
    EXPECT_EQ(fs::path(BackupOf(failed)).parent_path(), folder_ / "cache" / "segvane");
    EXPECT_EQ(Contents(BackupOf(failed)), "MSH|new\r");
    EXPECT_EQ(TextOf(failed), "Cannot save " + path +
                                  ": No space left on device. Its old contents "
                                  "are kept in " +
                                  BackupOf(failed));
}

}  // namespace
}  // namespace segvane::core
