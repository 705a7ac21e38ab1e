#pragma once

#include <string>
#include <system_error>

#include "io/file_system.h"
#include "io/message_file_io.h"

namespace segvane::core {

// The system's text for an errno value.
inline std::string Reason(int error) {
    return error != 0 ? std::generic_category().message(error) : "Unknown error";
}

// "<what> <path>: <reason>", the form every failure of loading and saving takes.
inline FileResult Failure(const std::string& what, const std::string& path,
                          const std::string& reason) {
    return {false, false, what + " " + path + ": " + reason};
}

// Why a path cannot be read or written as a message file, or empty when it can (or is missing,
// for a save that creates it).
inline std::string NotARegularFile(const FileStatus& status) {
    switch (status.kind) {
        case FileStatus::Kind::Regular:
            return {};
        case FileStatus::Kind::Missing:
            return Reason(ENOENT);
        case FileStatus::Kind::Folder:
            return Reason(EISDIR);
        case FileStatus::Kind::Other:
            break;
    }
    return "Not a regular file";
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
