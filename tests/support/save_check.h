#pragma once

// Saves on a MemoryFileSystem, for the save tests and the save fuzzer: the file and what stands
// around it, and what a save may leave behind. The old bytes survive every failure and every
// crash, in the file or in a copy of it.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "faulty_file_system.h"
#include "file_result_text.h"
#include "io/message_file_io.h"
#include "memory_file_system.h"
#include "text/message_view.h"

namespace segvane::core {

// Each check gives an empty text when the disk is as it may be, else what is wrong.
struct SaveCheck {
    const MemoryFileSystem& disk;
    std::vector<std::string> names;        // the file's names (more than one: hard links)
    std::optional<std::string> old;        // what it held; nothing when it did not exist
    std::string saved;                     // the bytes the save writes
    std::vector<std::string> filesBefore;  // every file before the save

    // Files the save left that were not there before it.
    std::vector<std::string> NewFiles() const {
        std::vector<std::string> added;
        for (const std::string& path : disk.Files()) {
            if (std::find(filesBefore.begin(), filesBefore.end(), path) == filesBefore.end()) {
                added.push_back(path);
            }
        }
        return added;
    }

    std::string AfterSuccess() const {
        if (std::string wrong = NamesHold(saved); !wrong.empty()) return wrong;
        if (!NewFiles().empty()) return "left " + NewFiles().front();
        return disk.OpenHandles() == 0 ? "" : "left a file open";
    }

    // After a save in which the call named failedCall failed and that ended with result.
    std::string AfterFailure(const Result<Saved>& result, std::string_view failedCall) const {
        if (disk.OpenHandles() != 0) return "left a file open";
        if (result.ok()) {
            // A failed call after the bytes were in place, or one the save could go round.
            if (std::string wrong = NamesHold(saved); !wrong.empty()) return wrong;
            if (failedCall != "Remove" && !NewFiles().empty()) return "left " + NewFiles().front();
            return "";
        }
        if (BackupOf(result).empty()) {
            if (std::string wrong = NamesHold(old); !wrong.empty()) return wrong;
            return NewFiles().empty() ? "" : "left " + NewFiles().front();
        }
        if (disk.Contents(BackupOf(result)) != old) return "the copy does not hold the old bytes";
        if (TextOf(result).find(BackupOf(result)) == std::string::npos) return "copy not named";
        // Beside the copy, the record of the file it belongs to.
        const std::string record = BackupOf(result) + ".origin";
        if (disk.Contents(record) != names.front()) return "no record of the copy's file";
        if (NewFiles() != std::vector<std::string>{BackupOf(result), record}) {
            return "left other files";
        }
        return "";
    }

    // After MemoryFileSystem::Crash at any moment of a save.
    std::string AfterCrash() const {
        bool copyHoldsOld = false;
        for (const std::string& path : NewFiles()) copyHoldsOld |= disk.Contents(path) == old;
        for (const std::string& name : names) {
            const std::optional<std::string> now = disk.Contents(name);
            if (now == old || now == saved || (old && copyHoldsOld)) continue;
            return name + " holds " + (now ? now->substr(0, 40) : "nothing") + " and no copy";
        }
        return "";
    }

private:
    std::string NamesHold(const std::optional<std::string>& bytes) const {
        for (const std::string& name : names) {
            if (disk.Contents(name) != bytes) {
                return name + " holds " + disk.Contents(name).value_or("nothing").substr(0, 40);
            }
        }
        return "";
    }
};

inline constexpr const char* kSaveTarget = "/data/a.hl7";
inline constexpr const char* kSaveOtherName = "/data/b.hl7";

// The file a save goes to, in the folder /data.
struct SaveSetup {
    bool exists = true;
    std::uint32_t user = 1000;  // who saves
    std::uint32_t owner = 1000;
    std::uint32_t permissions = 0640;
    bool hardLink = false;        // the file also has the name kSaveOtherName
    bool readOnlyFolder = false;  // the user cannot create files beside it

    MemoryFileSystem MakeDisk(const std::string& old) const {
        MemoryFileSystem disk;
        disk.user = user;
        disk.AddFolder("/data");
        if (exists) disk.Put(kSaveTarget, old, permissions, owner);
        if (hardLink) disk.Link(kSaveTarget, kSaveOtherName);
        if (readOnlyFolder) disk.readOnlyFolders.insert("/data");
        return disk;
    }
    std::vector<std::string> Names() const {
        if (hardLink) return {kSaveTarget, kSaveOtherName};
        return {kSaveTarget};
    }
    SaveCheck CheckOn(const MemoryFileSystem& disk, const std::string& old,
                      const std::string& saved) const {
        return {disk, Names(), exists ? std::optional(old) : std::nullopt, saved, Names()};
    }
    // The names of the calls of a save that nothing disturbs, in order.
    std::vector<std::string> CallsOfACleanSave(const std::string& old,
                                               const MessageView& view) const {
        MemoryFileSystem disk = MakeDisk(old);
        FaultyFileSystem files(disk);
        std::vector<std::string> calls;
        files.refuse = [&calls](std::string_view call, const std::string&) {
            calls.emplace_back(call);
            return 0;
        };
        static_cast<void>(WriteMessageFile(kSaveTarget, view, files));  // only its calls count
        return calls;
    }
};

}  // namespace segvane::core
