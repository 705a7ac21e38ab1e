/*
 * Keeps one recovery file at path_ in two ways. Replace writes all pieces to path_ + ".new", syncs
 * it, renames it over path_ and syncs the folder. Append adds bytes through a kept-open append
 * handle, syncing data after each. Replace and Remove close that handle first, so the next Append
 * opens the file now at path_; appending_ is -1 when none is open.
 */
#include "io/recovery_writer.h"

#include <cerrno>
#include <utility>

namespace segvane::core {
namespace {

constexpr std::uint32_t kPrivateFile = 0600;

// "a" gives ".", "/a" gives "/", and "d/a" gives "d".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

RecoveryWriter::RecoveryWriter(std::string path, FileSystem& files, AppendFiles& appends)
    : path_(std::move(path)), files_(files), appends_(appends) {}

RecoveryWriter::~RecoveryWriter() {
    CloseAppending();
}

void RecoveryWriter::CloseAppending() {
    if (appending_ < 0) return;
    appends_.Close(appending_);
    appending_ = -1;
}

int RecoveryWriter::Replace(std::span<const std::string_view> pieces) {
    CloseAppending();
    const std::string temporary = path_ + ".new";
    // What a failed replace before left behind.
    if (const int error = files_.Remove(temporary); error != 0 && error != ENOENT) return error;
    FileSystem::Handle handle = -1;
    if (const int error = files_.CreateNew(temporary, kPrivateFile, handle)) return error;
    int error = 0;
    for (const std::string_view piece : pieces) {
        // After the first error the remaining pieces are skipped, but the handle is still closed
        // below.
        if (error == 0) error = files_.Write(handle, piece);
    }
    if (error == 0) error = files_.Sync(handle);
    const int closed = files_.Close(handle);
    if (error == 0) error = closed;
    if (error == 0) error = files_.Rename(temporary, path_);
    if (error != 0) {
        files_.Remove(temporary);
        return error;
    }
    // Syncing the folder makes the rename itself durable.
    return files_.SyncFolder(FolderOf(path_));
}

int RecoveryWriter::Append(std::string_view bytes) {
    if (appending_ < 0) {
        if (const int error = appends_.OpenForAppending(path_, kPrivateFile, appending_)) {
            appending_ = -1;
            return error;
        }
    }
    int error = appends_.Append(appending_, bytes);
    // Each append is synced before it counts as done.
    if (error == 0) error = appends_.SyncData(appending_);
    // The next append opens the file anew.
    if (error != 0) CloseAppending();
    return error;
}

int RecoveryWriter::Remove() {
    CloseAppending();
    const int error = files_.Remove(path_);
    // A file already gone counts as removed.
    return error == ENOENT ? 0 : error;
}

}  // namespace segvane::core
