#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "io/file_system.h"

namespace segvane::core {

class MessageView;

// The outcome of reading or writing a message file. ok is false when nothing could be done
// (error says why); cancelled is true when a load was stopped through LoadControl::cancel (ok is
// then false and the view empty).
//
// partial, for a load: it stopped at a read error and the view holds the lines read before it.
// For a save: the bytes are in place, but the folder could not be synced, so a system crash in the
// next moments might still bring the old file back (error says why).
struct FileResult {
    bool ok = false;
    bool partial = false;
    std::string error;  // human-readable reason, empty when ok and not partial
    bool cancelled = false;
    // After a failed save that had begun to write into the file itself: the copy of the old
    // file it made first, kept (error names it too). Empty when the file was left as it was.
    std::string backupPath = {};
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
// leaves the view empty.
FileResult ReadMessageFile(const std::string& path, MessageView& view,
                           const LoadControl& control = {}, FileSystem& files = SystemFileSystem());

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
// left alone.
FileResult WriteMessageFile(const std::string& path, const MessageView& view,
                            FileSystem& files = SystemFileSystem());

}  // namespace segvane::core
