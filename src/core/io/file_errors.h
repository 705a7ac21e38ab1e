#pragma once

#include <cerrno>
#include <optional>
#include <string>

#include "error/error.h"
#include "io/file_system.h"

namespace segvane::core {

// Why a path cannot be read or written as a message file for operation, or nothing when it can
// (or is missing, for a save that creates it).
inline std::optional<Error> NotARegularFile(const FileStatus& status, Operation operation,
                                            const std::string& path) {
    switch (status.kind) {
        case FileStatus::Kind::Regular:
            return std::nullopt;
        case FileStatus::Kind::Missing:
            return SystemError(ENOENT, operation, path);
        case FileStatus::Kind::Folder:
            return SystemError(EISDIR, operation, path);
        case FileStatus::Kind::Other:
            break;
    }
    return Error{ErrorCode::NotRegularFile, operation, path, {}, 0};
}

// Closes a handle that is only read, when the work with it ends, also by an exception: nothing
// is lost when that close fails.
class ReadHandle {
public:
    ReadHandle(FileSystem& files, FileSystem::Handle handle) : files_(files), handle_(handle) {}
    ~ReadHandle() { files_.Close(handle_); }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    FileSystem::Handle get() const { return handle_; }

private:
    FileSystem& files_;
    FileSystem::Handle handle_;
};

}  // namespace segvane::core
