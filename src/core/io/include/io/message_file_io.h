#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "error/error.h"
#include "error/result.h"
#include "io/file_system.h"
#include "io/grow_point.h"

namespace segvane::core {

class MessageView;

// A load that filled the view: with all of the file, or with the lines read before readError.
struct Loaded {
    std::optional<Error> readError;
    GrowPoint grow;  // where to go on from when the file grows (AppendGrownFile)
};

// A save whose bytes are in place. folderNotSynced: the folder could not be synced after them,
// so a system crash in the next moments might still bring the old file back.
struct Saved {
    std::optional<Error> folderNotSynced;
};

// What a caller running a load on another thread sees of it and how it stops it.
struct LoadControl {
    // Called on the loading thread after each chunk: bytes read so far, file size.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;  // set by another thread to stop
};

// Clears the view and fills it with the lines of the file, reading it front to back in pieces,
// and shows them in the encoding told from the bytes read (EncodingDetector). Only regular files
// are read: a folder, FIFO or device counts as a file that cannot be opened. A cancelled load
// leaves the view empty and fails with ErrorCode::Cancelled.
Result<Loaded> ReadMessageFile(const std::string& path, MessageView& view,
                               const LoadControl& control = {},
                               FileSystem& files = SystemFileSystem());

// Writes JoinForSave(view) to path so that after any failure, a crash of the system included,
// the old file or a copy of it is whole. The bytes go to a temporary file in the same folder,
// which is synced and renamed over the target (keeping the target's owner and permissions), and
// the folder is synced after it. A symbolic link stays and its target gets the bytes.
//
// A target with more than one name (hard links), whose owner cannot be kept, or whose folder the
// user cannot write to, is written in place instead, after a synced copy of the old file: beside
// the target, or for a folder the user cannot write to in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache, under segvane/). The copy is removed after success and kept on
// failure. A target that exists but cannot be written to (read-only) or is no regular file is
// left alone. A failure after the writing into the file itself began carries the copy's path
// (Error::backupPath).
Result<Saved> WriteMessageFile(const std::string& path, const MessageView& view,
                               FileSystem& files = SystemFileSystem());

}  // namespace segvane::core
