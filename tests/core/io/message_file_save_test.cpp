// Saving through a file system held in memory that knows what reached the disk: a failure at any
// call, or a crash at any call, leaves the old bytes whole, in the file or in a copy of it.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "file_result_text.h"
#include "io/message_file.h"
#include "io/message_file_io.h"
#include "memory_file_system.h"
#include "save_check.h"
#include "scoped_environment.h"
#include "text/message_view.h"

namespace segvane::core {
namespace {

// Large enough that the copy of the old file and the new bytes each take more than one call.
const std::string& OldBytes() {
    // OldBytes builds its string once, on the first call, and the static hands every later call
    // the same bytes. Each test therefore compares against one fixed old file.
    static const std::string bytes = [] {
        std::string made;
        // The loop stops as soon as the size reaches 1,200,000, so the last segment may carry it a
        // little past. Old segments end with a lone CR and new ones with CR LF, so the two differ
        // in their terminators as well as their text.
        for (int i = 0; made.size() < 1'200'000; ++i) made += "OBX|" + std::to_string(i) + "|old\r";
        return made;
    }();
    return bytes;
}
const std::string& NewBytes() {
    static const std::string bytes = [] {
        std::string made;
        for (int i = 0; made.size() < 2'300'000; ++i)
            made += "PID|" + std::to_string(i) + "|new\r\n";
        return made;
    }();
    return bytes;
}

// Fill clears the view and then loads it line by line from SplitMessageFile, which keeps each
// segment's terminator on its line.
void Fill(MessageView& view, const std::string& bytes) {
    view.Clear();
    for (const std::string& line : SplitMessageFile(bytes)) view.AppendLine(line);
}

// kCache is given to XDG_CACHE_HOME for each parameterized test; the failure test expects a copy
// under /cache/segvane/ exactly when the folder is read-only.
constexpr const char* kCache = "/cache";

struct Scenario {
    const char* name;
    SaveSetup setup;
    // A clean save that leaves a different file object under the target's name counts as replaced,
    // and FileId compares it against the one taken before the save.
    bool replaced = true;  // a new file takes the name (else the file itself is written)
};

// PrintTo lets gtest name a failing scenario by its text instead of dumping the struct's bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

const Scenario kScenarios[] = {
    {.name = "own file", .setup = {}},
    // 0666 less the umask
    {.name = "new file", .setup = {.exists = false, .permissions = 0644}},
    {.name = "file with a second name", .setup = {.hardLink = true}, .replaced = false},
    {.name = "another user's file saved by root", .setup = {.user = 0, .owner = 1234}},
    {.name = "another user's file writable to all",
     .setup = {.owner = 1234, .permissions = 0666},
     .replaced = false},
    {.name = "writable file in a read-only folder",
     .setup = {.readOnlyFolder = true},
     .replaced = false},
};

class MessageFileSave : public ::testing::TestWithParam<Scenario> {
protected:
    // The environment variable is set for the lifetime of each test's fixture object.
    ScopedEnvironment cache_{"XDG_CACHE_HOME", kCache};
};

TEST_P(MessageFileSave, ACleanSaveWritesTheBytesAndKeepsTheFilesAttributes) {
    const Scenario& scenario = GetParam();
    const SaveSetup& setup = scenario.setup;
    MessageView view;
    Fill(view, NewBytes());
    MemoryFileSystem disk = setup.MakeDisk(OldBytes());
    // FileId identifies the file behind the name, so comparing it after the save tells a new file
    // from the same one written in place.
    const void* before = disk.FileId(kSaveTarget);
    const auto result = WriteMessageFile(kSaveTarget, view, disk);
    ASSERT_TRUE(result.ok()) << TextOf(result);
    EXPECT_FALSE(result->folderNotSynced);
    EXPECT_EQ(TextOf(result), "");
    EXPECT_EQ(setup.CheckOn(disk, OldBytes(), NewBytes()).AfterSuccess(), "");
    const FileStatus status = disk.StatusOf(kSaveTarget).value();
    EXPECT_EQ(status.owner, setup.owner);
    EXPECT_EQ(status.permissions, setup.permissions);
    // A hard link is a second name for the same file, so a count of 2 shows it was written in
    // place rather than replaced.
    EXPECT_EQ(status.links, setup.hardLink ? 2u : 1u);
    if (setup.exists) {
        EXPECT_EQ(disk.FileId(kSaveTarget) != before, scenario.replaced);
    }
    // What was saved is on the disk.
    disk.Crash();
    EXPECT_EQ(setup.CheckOn(disk, OldBytes(), NewBytes()).AfterSuccess(), "");
}

TEST_P(MessageFileSave, AFailureAtAnyCallLeavesTheOldBytesInTheFileOrACopy) {
    const Scenario& scenario = GetParam();
    const SaveSetup& setup = scenario.setup;
    MessageView view;
    Fill(view, NewBytes());
    // The calls of a fault-free save bound the loop, so each call in turn is the failing one,
    // always on a fresh disk: with N calls, failCall runs from 0 to N-1.
    const std::vector<std::string> calls = setup.CallsOfACleanSave(OldBytes(), view);
    for (std::size_t call = 0; call < calls.size(); ++call) {
        SCOPED_TRACE(std::to_string(call) + ": " + calls[call]);
        MemoryFileSystem disk = setup.MakeDisk(OldBytes());
        FaultyFileSystem files(disk);
        // failCall counts calls from zero, matching calls[call], so the trace names the call that
        // failed.
        files.failCall = static_cast<int>(call);
        const auto result = WriteMessageFile(kSaveTarget, view, files);
        EXPECT_EQ(setup.CheckOn(disk, OldBytes(), NewBytes()).AfterFailure(result, calls[call]),
                  "");
        if (result.ok()) {
            // Only when the folder could not be synced after the rename is the save in doubt.
            EXPECT_EQ(result->folderNotSynced.has_value(),
                      scenario.replaced && calls[call] == "SyncFolder" && call + 1 == calls.size());
            continue;
        }
        EXPECT_EQ(result.error().code, ErrorCode::WriteFailed);
        EXPECT_TRUE(TextOf(result).starts_with("Cannot save /data/a.hl7: Input/output error"))
            << TextOf(result);
        // A copy of the old bytes lies in the cache folder exactly when the target's folder is
        // read-only.
        if (!BackupOf(result).empty()) {
            EXPECT_EQ(BackupOf(result).starts_with("/cache/segvane/"), setup.readOnlyFolder);
        }
    }
}

TEST_P(MessageFileSave, ACrashAtAnyCallLeavesTheOldBytesInTheFileOrACopy) {
    const SaveSetup& setup = GetParam().setup;
    MessageView view;
    Fill(view, NewBytes());
    // Only the count is needed here, since a crash leaves no result to match against a call name.
    const std::size_t calls = setup.CallsOfACleanSave(OldBytes(), view).size();
    for (std::size_t call = 0; call < calls; ++call) {
        SCOPED_TRACE(call);
        MemoryFileSystem disk = setup.MakeDisk(OldBytes());
        FaultyFileSystem files(disk);
        files.crashCall = static_cast<int>(call);
        // The result is ignored; what counts is what disk.Crash leaves on the disk.
        static_cast<void>(WriteMessageFile(kSaveTarget, view, files));  // it crashes part way
        disk.Crash();
        EXPECT_EQ(setup.CheckOn(disk, OldBytes(), NewBytes()).AfterCrash(), "");
    }
}

// gtest parameter names allow only letters, digits and underscores, so the spaces and apostrophes
// are dropped: "own file" becomes "ownfile".
INSTANTIATE_TEST_SUITE_P(Table, MessageFileSave, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

TEST(MessageFileSaveWithoutCache, AFolderTheUserCannotWriteNeedsACacheFolder) {
    // With neither XDG_CACHE_HOME nor HOME set, there is no cache folder for a copy. The read-only
    // folder allows none beside the file, so the save must refuse before touching the target, as
    // the last check confirms.
    const ScopedEnvironment noCache("XDG_CACHE_HOME", nullptr);
    const ScopedEnvironment noHome("HOME", nullptr);
    MessageView view;
    Fill(view, "MSH|new\r");
    MemoryFileSystem disk = SaveSetup{.readOnlyFolder = true}.MakeDisk(OldBytes());
    const auto result = WriteMessageFile(kSaveTarget, view, disk);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::NoBackupFolder);
    EXPECT_EQ(TextOf(result),
              "Cannot save /data/a.hl7: No cache folder for a copy of the old file (HOME is not "
              "set)");
    EXPECT_EQ(disk.Contents(kSaveTarget), OldBytes());
}

}  // namespace
}  // namespace segvane::core
