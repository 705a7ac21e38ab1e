#pragma once

#include <optional>
#include <string>
#include <vector>

#include "error/error.h"
#include "io/file_system.h"

namespace segvane::core {

// What saves of a file that did not finish (a crash, a failure while writing into the file
// itself) left behind, beside the file or in the user's cache folder.
struct SaveLeftovers {
    std::string file;  // the file they belong to, links followed
    // Whole copies of the file's old bytes, made before a save began to write into the file
    // itself: the file may hold only part of the new bytes since. Each has a record beside it.
    std::vector<std::string> backups;
    // Every other file left over: new bytes that never took the file's name, a copy interrupted
    // while it was made (the file itself was not touched yet), a record whose copy is gone.
    std::vector<std::string> unfinished;

    bool empty() const { return backups.empty() && unfinished.empty(); }
};

// Looks for them in the file's folder (links followed) and in the cache folder WriteMessageFile
// uses; a folder that cannot be read holds none. A copy in the cache folder is the file's only
// when its record names the file.
SaveLeftovers FindSaveLeftovers(const std::string& path, FileSystem& files = SystemFileSystem());

// Writes the copy's bytes back into the file itself (so it keeps its names, owner and
// permissions) and syncs them; then the copy and its record go. Nothing is removed after a
// failure.
std::optional<Error> RestoreSaveBackup(const SaveLeftovers& leftovers, const std::string& backup,
                                       FileSystem& files = SystemFileSystem());

// Removes every leftover, each copy with its record; the first failure, after trying them all.
std::optional<Error> RemoveSaveLeftovers(const SaveLeftovers& leftovers,
                                         FileSystem& files = SystemFileSystem());

}  // namespace segvane::core
