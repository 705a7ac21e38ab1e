#include "io/durable_appender.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace segvane::core {
namespace {

namespace fs = std::filesystem;

// The system's calls, any of which a test can make fail; a failing Append may first write part
// of its bytes, as a disk that fills up does.
class FaultyAppendFiles final : public AppendFiles {
public:
    // Called with each call's name: an errno value fails it, 0 lets it through.
    std::function<int(std::string_view call)> refuse = [](std::string_view) { return 0; };
    std::size_t partialAppendBytes = 0;
    std::string bootId = "boot-1";  // a test starts the system anew by changing it

    int OpenForAppending(const std::string& path, std::uint32_t permissions,
                         Handle& handle) override {
        return Through("OpenForAppending",
                       [&] { return real_.OpenForAppending(path, permissions, handle); });
    }
    int OpenForUpdate(const std::string& path, std::uint32_t permissions, Handle& handle) override {
        return Through("OpenForUpdate",
                       [&] { return real_.OpenForUpdate(path, permissions, handle); });
    }
    int Identify(const std::string& path, FileIdentity& identity) override {
        return Through("Identify", [&] { return real_.Identify(path, identity); });
    }
    int Identify(Handle handle, FileIdentity& identity) override {
        return Through("Identify", [&] { return real_.Identify(handle, identity); });
    }
    int ReadAt(Handle handle, std::uint64_t offset, std::size_t size, std::string& into) override {
        return Through("ReadAt", [&] { return real_.ReadAt(handle, offset, size, into); });
    }
    int Append(Handle handle, std::string_view bytes) override {
        if (const int error = refuse("Append")) {
            real_.Append(handle, bytes.substr(0, std::min(partialAppendBytes, bytes.size())));
            return error;
        }
        return real_.Append(handle, bytes);
    }
    int WriteAt(Handle handle, std::uint64_t offset, std::string_view bytes) override {
        return Through("WriteAt", [&] { return real_.WriteAt(handle, offset, bytes); });
    }
    int Truncate(Handle handle, std::uint64_t size) override {
        return Through("Truncate", [&] { return real_.Truncate(handle, size); });
    }
    int SyncData(Handle handle) override {
        return Through("SyncData", [&] { return real_.SyncData(handle); });
    }
    int Close(Handle handle) override { return real_.Close(handle); }
    std::string BootId() override { return bootId; }

private:
    template <typename Call>
    int Through(std::string_view name, Call&& call) {
        const int error = refuse(name);
        return error != 0 ? error : call();
    }
    AppendFiles& real_ = SystemAppendFiles();
};

class DurableAppenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("durable_appender_" + std::to_string(::getpid()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "out.hl7").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The size PATH.acked records.
    static std::string RecordedSize(const std::string& path) {
        return Read(path + ".acked").substr(0, 21);
    }
    static bool IsPrivate(const std::string& path) {
        return (fs::status(path).permissions() & fs::perms::all) ==
               (fs::perms::owner_read | fs::perms::owner_write);
    }

    fs::path dir_;
    std::string path_;
    FaultyAppendFiles files_;
    std::vector<std::string> notes_;
};

// Each call of a commit that can fail, failing once: the file keeps only the messages committed
// before, and the next commit goes on from there.
TEST_F(DurableAppenderTest, FailedCommitLeavesWholeCommittedMessagesOnly) {
    struct Case {
        const char* call;
        std::size_t partialBytes;  // written before an Append fails
        bool truncateFails;        // the cut back fails too, once
    };
    for (const Case& c :
         {Case{"Append", 0, false}, Case{"Append", 36, false}, Case{"Append", 36, true},
          Case{"SyncData", 0, false}, Case{"WriteAt", 0, false}}) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.partialBytes) +
                     (c.truncateFails ? " truncate fails" : ""));
        fs::remove(path_);
        fs::remove(path_ + ".acked");
        DurableAppender appender(files_, path_, true);
        ASSERT_EQ(appender.Open(notes_), 0);
        appender.Stage("MSH|1\rPID|1");
        ASSERT_EQ(appender.Commit(notes_), 0);

        bool failNext = true;
        bool truncateFailed = false;
        files_.partialAppendBytes = c.partialBytes;
        files_.refuse = [&](std::string_view call) {
            if (call == "Truncate" && c.truncateFails && !truncateFailed) {
                truncateFailed = true;
                return EIO;
            }
            if (call != c.call || !failNext) return 0;
            failNext = false;
            return ENOSPC;
        };
        appender.Stage("MSH|2\rPID|2\r" + std::string(100, 'x'));
        appender.Stage("MSH|3\r");
        EXPECT_EQ(appender.Commit(notes_), ENOSPC);
        if (!c.truncateFails) {
            EXPECT_EQ(Read(path_), "MSH|1\rPID|1\r");
        }
        EXPECT_EQ(appender.CommittedSize(), 12u);

        appender.Stage("MSH|4\r");
        EXPECT_EQ(appender.Commit(notes_), 0);
        EXPECT_EQ(Read(path_), "MSH|1\rPID|1\rMSH|4\r");
        EXPECT_EQ(RecordedSize(path_), "00000000000000000018\n");
        files_.refuse = [](std::string_view) { return 0; };
    }
    EXPECT_TRUE(notes_.empty());
}

// A crash after a write and before its commit leaves bytes past the record: the next open in the
// same run of the system moves them to FILE.partial (after what an earlier crash left there),
// whole messages too, and appends after the rest.
TEST_F(DurableAppenderTest, OpenMovesAnUnacknowledgedTailAside) {
    {
        DurableAppender appender(files_, path_, true);
        ASSERT_EQ(appender.Open(notes_), 0);
        appender.Stage("MSH|1\r");
        ASSERT_EQ(appender.Commit(notes_), 0);
    }
    for (const std::string tail : {"MSH|2\rPI", "MSH|x", "MSH|y\r"}) {
        std::ofstream(path_, std::ios::binary | std::ios::app) << tail;
        DurableAppender reopened(files_, path_, true);
        ASSERT_EQ(reopened.Open(notes_), 0);
        ASSERT_FALSE(notes_.empty());
        EXPECT_NE(notes_.back().find(std::to_string(tail.size()) + " bytes"), std::string::npos)
            << notes_.back();
        EXPECT_NE(notes_.back().find(path_ + ".partial"), std::string::npos) << notes_.back();
        EXPECT_EQ(Read(path_), "MSH|1\r");
    }
    EXPECT_EQ(notes_.size(), 3u);
    EXPECT_EQ(Read(path_ + ".partial"), "MSH|2\rPIMSH|xMSH|y\r");
    EXPECT_TRUE(IsPrivate(path_ + ".partial"));

    DurableAppender appender(files_, path_, true);
    ASSERT_EQ(appender.Open(notes_), 0);
    appender.Stage("MSH|3\r");
    ASSERT_EQ(appender.Commit(notes_), 0);
    EXPECT_EQ(Read(path_), "MSH|1\rMSH|3\r");
}

// A commit waits for one sync, of the file; the record follows it unsynced and is synced when
// the appender closes.
TEST_F(DurableAppenderTest, CommitSyncsTheFileOnly) {
    int syncs = 0;
    {
        DurableAppender appender(files_, path_, true);
        ASSERT_EQ(appender.Open(notes_), 0);
        files_.refuse = [&](std::string_view call) {
            syncs += call == "SyncData";
            return 0;
        };
        appender.Stage("MSH|1\r");
        appender.Stage("MSH|2\r");
        ASSERT_EQ(appender.Commit(notes_), 0);
        EXPECT_EQ(syncs, 1);
        EXPECT_EQ(RecordedSize(path_), "00000000000000000012\n");
    }
    EXPECT_EQ(syncs, 2);
}

// Once the system has started anew, the record may have lagged behind the file on disk: the
// messages past it that end a line were synced and stay; only a last message cut short (no line
// end at the file's end) is moved aside, from its MSH on, or all of the tail when it has none.
TEST_F(DurableAppenderTest, AfterTheSystemStartsAnewOnlyACutMessageIsMovedAside) {
    const std::string farCut = "MSH|2\rMSH|3|" + std::string((std::size_t{3} << 20) / 2, 'x');
    struct Case {
        std::string tail;
        std::size_t kept;
    };
    for (const Case& c : {Case{"MSH|2\rPID|2\rMSH|3\n", 18}, Case{"MSH|2\rPID|2\rMSH|3\rPI", 12},
                          Case{"MSH|2\rPID|MSH", 0}, Case{"PID|cut", 0}, Case{farCut, 6}}) {
        SCOPED_TRACE(c.tail.substr(0, 20));
        fs::remove(path_);
        fs::remove(path_ + ".acked");
        fs::remove(path_ + ".partial");
        files_.bootId = "boot-1";
        {
            DurableAppender appender(files_, path_, true);
            ASSERT_EQ(appender.Open(notes_), 0);
            appender.Stage("MSH|1\r");
            ASSERT_EQ(appender.Commit(notes_), 0);
        }
        std::ofstream(path_, std::ios::binary | std::ios::app) << c.tail;
        files_.bootId = "boot-2";
        notes_.clear();
        DurableAppender reopened(files_, path_, true);
        ASSERT_EQ(reopened.Open(notes_), 0);
        EXPECT_EQ(Read(path_), "MSH|1\r" + c.tail.substr(0, c.kept));
        EXPECT_EQ(Read(path_ + ".partial"), c.tail.substr(c.kept));
        EXPECT_EQ(notes_.size(), (c.kept > 0 ? 1u : 0u) + (c.kept < c.tail.size() ? 1u : 0u));
        EXPECT_EQ(std::stoull(RecordedSize(path_)), 6 + c.kept);
    }
}

// Without a record (the first start on a file) the file is taken as it is; one that ends inside
// a line gets a CR before the first message.
TEST_F(DurableAppenderTest, FirstOpenKeepsTheFileAndStartsANewLine) {
    Write(path_, "MSH|0\rPID|0");
    DurableAppender appender(files_, path_, false);
    ASSERT_EQ(appender.Open(notes_), 0);
    appender.Stage("MSH|1");
    appender.Stage("MSH|2\n");
    ASSERT_EQ(appender.Commit(notes_), 0);
    EXPECT_EQ(Read(path_), "MSH|0\rPID|0\rMSH|1\rMSH|2\n");
    EXPECT_TRUE(notes_.empty());
    EXPECT_TRUE(IsPrivate(path_ + ".acked"));
}

// Another program saves over the file (rename) or removes it: the next commit goes to the file
// now at the path, and says so; nothing goes into the file no longer named.
TEST_F(DurableAppenderTest, ReplacedOrRemovedFileIsOpenedAnew) {
    DurableAppender appender(files_, path_, true);
    ASSERT_EQ(appender.Open(notes_), 0);
    appender.Stage("MSH|1\r");
    ASSERT_EQ(appender.Commit(notes_), 0);

    Write(path_ + ".new", "MSH|saved");
    fs::rename(path_ + ".new", path_);
    appender.Stage("MSH|2\r");
    ASSERT_EQ(appender.Commit(notes_), 0);
    EXPECT_EQ(Read(path_), "MSH|saved\rMSH|2\r");
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_NE(notes_[0].find("replaced"), std::string::npos) << notes_[0];

    fs::remove(path_);
    appender.Stage("MSH|3\r");
    ASSERT_EQ(appender.Commit(notes_), 0);
    EXPECT_EQ(Read(path_), "MSH|3\r");
    ASSERT_EQ(notes_.size(), 2u);
    EXPECT_NE(notes_[1].find("removed"), std::string::npos) << notes_[1];
    EXPECT_EQ(RecordedSize(path_), "00000000000000000006\n");
}

}  // namespace
}  // namespace segvane::core
