// What an interrupted save leaves is found when the file is looked at again, and either puts the
// old bytes back or goes without a trace.
#include "io/save_leftovers.h"

#include <gtest/gtest.h>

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

const std::string kOld = "MSH|^~\\&|old\rPID|1|old\r";
const std::string kNew = "MSH|^~\\&|new\rPID|1|new\rOBX|1|new\r";

MessageView ViewOf(const std::string& bytes) {
    MessageView view;
    for (const std::string& line : SplitMessageFile(bytes)) view.AppendLine(line);
    return view;
}

struct Case {
    const char* name;
    SaveSetup setup;
};
void PrintTo(const Case& value, std::ostream* out) {
    *out << value.name;
}

const Case kCases[] = {
    {"replaced", {}},
    {"in place beside the file", {.hardLink = true}},
    {"in place with the copy in the cache folder", {.readOnlyFolder = true}},
};

class SaveLeftoversTest : public ::testing::TestWithParam<Case> {
protected:
    ScopedEnvironment cache_{"XDG_CACHE_HOME", "/cache"};
};

// A crash at any call of a save: whatever the file holds, the leftovers found put the old bytes
// back (when the file may be damaged there is a copy to restore) or go without a trace.
TEST_P(SaveLeftoversTest, ACrashAtAnyCallLeavesWhatRestoresOrGoes) {
    const SaveSetup& setup = GetParam().setup;
    const MessageView view = ViewOf(kNew);
    const std::size_t calls = setup.CallsOfACleanSave(kOld, view).size();
    int backupsFound = 0;
    for (std::size_t call = 0; call < calls; ++call) {
        SCOPED_TRACE(call);
        MemoryFileSystem disk = setup.MakeDisk(kOld);
        disk.AddFolder("/cache");
        FaultyFileSystem files(disk);
        files.crashCall = static_cast<int>(call);
        static_cast<void>(WriteMessageFile(kSaveTarget, view, files));
        disk.Crash();
        const SaveCheck check = setup.CheckOn(disk, kOld, kNew);
        const SaveLeftovers found = FindSaveLeftovers(kSaveTarget, disk);
        EXPECT_EQ(found.file, kSaveTarget);
        const std::optional<std::string> now = disk.Contents(kSaveTarget);
        if (now != kOld && now != kNew) {
            ASSERT_EQ(found.backups.size(), 1u) << *now;
        }
        ASSERT_LE(found.backups.size(), 1u);
        // Every file the save left is found, nothing else.
        std::vector<std::string> listed = found.unfinished;
        for (const std::string& backup : found.backups) {
            listed.push_back(backup);
            listed.push_back(backup + ".origin");
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, check.NewFiles());
        if (found.backups.empty()) {
            EXPECT_EQ(RemoveSaveLeftovers(found, disk), std::nullopt);
        } else {
            ++backupsFound;
            EXPECT_EQ(RestoreSaveBackup(found, found.backups.front(), disk), std::nullopt);
            EXPECT_EQ(disk.Contents(kSaveTarget), kOld);
            EXPECT_EQ(disk.Contents(kSaveOtherName),
                      setup.hardLink ? std::optional(kOld) : std::nullopt);
            EXPECT_EQ(RemoveSaveLeftovers(FindSaveLeftovers(kSaveTarget, disk), disk),
                      std::nullopt);
        }
        EXPECT_EQ(check.NewFiles(), std::vector<std::string>{});
        EXPECT_TRUE(FindSaveLeftovers(kSaveTarget, disk).empty());
    }
    // Only a save that writes into the file itself makes a copy.
    EXPECT_EQ(backupsFound > 0, setup.hardLink || setup.readOnlyFolder);
}

// A save that fails removes its new bytes itself; what it keeps is the copy it names.
TEST_P(SaveLeftoversTest, AFailedSaveLeavesOnlyTheCopyItNames) {
    const SaveSetup& setup = GetParam().setup;
    const MessageView view = ViewOf(kNew);
    const std::size_t calls = setup.CallsOfACleanSave(kOld, view).size();
    for (std::size_t call = 0; call < calls; ++call) {
        SCOPED_TRACE(call);
        MemoryFileSystem disk = setup.MakeDisk(kOld);
        disk.AddFolder("/cache");
        FaultyFileSystem files(disk);
        files.failCall = static_cast<int>(call);
        const auto result = WriteMessageFile(kSaveTarget, view, files);
        const SaveLeftovers found = FindSaveLeftovers(kSaveTarget, disk);
        if (result.ok() || BackupOf(result).empty()) {
            // The last calls remove the copy and its record: a failure there leaves them.
            if (!found.empty()) {
                EXPECT_TRUE(result.ok());
            }
            continue;
        }
        EXPECT_EQ(found.backups, std::vector<std::string>{BackupOf(result)});
        EXPECT_EQ(found.unfinished, std::vector<std::string>{});
        EXPECT_EQ(RestoreSaveBackup(found, BackupOf(result), disk), std::nullopt);
        EXPECT_EQ(disk.Contents(kSaveTarget), kOld);
        EXPECT_TRUE(FindSaveLeftovers(kSaveTarget, disk).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveLeftoversTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// Names that only look like a save's, and copies in the cache folder of other files of the same
// name, belong to nobody here.
TEST(SaveLeftovers, OnlyTheFilesOwnLeftoversAreFound) {
    const ScopedEnvironment cache("XDG_CACHE_HOME", "/cache");
    MemoryFileSystem disk;
    disk.AddFolder("/data");
    disk.AddFolder("/cache");
    disk.AddFolder("/cache/segvane");
    disk.Put("/data/a.hl7", kOld);
    const std::vector<std::string> others = {
        "/data/a.hl7.segvane-backup-0123456789a",                             // a tag too short
        "/data/a.hl7.segvane-backup-0123456789aX",                            // no tag
        "/data/.a.hl7.segvane-0123456789ab",                                  // no suffix
        "/data/.a.hl7.segvane-backup-0123456789ab.segvane-0123456789ab.tmp",  // another file's
        "/data/b.hl7.segvane-backup-0123456789ab",
        "/cache/segvane/a.hl7.segvane-backup-0123456789ab",  // no record: whose?
        "/cache/segvane/a.hl7.segvane-backup-ba9876543210",  // another a.hl7's
        "/cache/segvane/a.hl7.segvane-backup-ba9876543210.origin",
    };
    for (const std::string& path : others) disk.Put(path, "x");
    disk.Put("/cache/segvane/a.hl7.segvane-backup-ba9876543210.origin", "/elsewhere/a.hl7");
    EXPECT_TRUE(FindSaveLeftovers("/data/a.hl7", disk).empty());

    disk.Put("/data/.a.hl7.segvane-00000000000f.tmp", "new");
    disk.Put("/cache/segvane/a.hl7.segvane-backup-abcdefabcdef", kOld);
    disk.Put("/cache/segvane/a.hl7.segvane-backup-abcdefabcdef.origin", "/data/a.hl7");
    const SaveLeftovers found = FindSaveLeftovers("/data/a.hl7", disk);
    EXPECT_EQ(found.unfinished, std::vector<std::string>{"/data/.a.hl7.segvane-00000000000f.tmp"});
    EXPECT_EQ(found.backups,
              std::vector<std::string>{"/cache/segvane/a.hl7.segvane-backup-abcdefabcdef"});
    EXPECT_EQ(RemoveSaveLeftovers(found, disk), std::nullopt);
    for (const std::string& path : others) EXPECT_TRUE(disk.Contents(path)) << path;
    EXPECT_EQ(disk.Files().size(), others.size() + 1);
}

}  // namespace
}  // namespace segvane::core
