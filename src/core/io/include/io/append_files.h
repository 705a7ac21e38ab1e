#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace segvane::core {

// Which file a path or a handle stands for, and its size.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    bool regular = true;  // false for a device or a pipe

    bool SameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The system calls of a writer that only appends to files, one function each, so that tests can
// make any of them fail. Every call returns 0 or the errno value of its failure.
class AppendFiles {
public:
    using Handle = int;

    virtual ~AppendFiles() = default;

    // Opens for reading and appending; a missing file is made with these permissions less the
    // umask.
    virtual int OpenForAppending(const std::string& path, std::uint32_t permissions,
                                 Handle& handle) = 0;
    // Opens for reading and writing anywhere (WriteAt); a missing file is made so too.
    virtual int OpenForUpdate(const std::string& path, std::uint32_t permissions,
                              Handle& handle) = 0;
    // ENOENT when nothing is at the path.
    virtual int Identify(const std::string& path, FileIdentity& identity) = 0;
    virtual int Identify(Handle handle, FileIdentity& identity) = 0;
    // Up to size bytes from offset; fewer only at the end of the file.
    virtual int ReadAt(Handle handle, std::uint64_t offset, std::size_t size,
                       std::string& into) = 0;
    // All of the bytes at the end of the file, or an error.
    virtual int Append(Handle handle, std::string_view bytes) = 0;
    // All of the bytes from offset on, over what is there; not on a file opened for appending.
    virtual int WriteAt(Handle handle, std::uint64_t offset, std::string_view bytes) = 0;
    virtual int Truncate(Handle handle, std::uint64_t size) = 0;
    // The file's bytes and size reach the disk before the call returns.
    virtual int SyncData(Handle handle) = 0;
    // The handle is gone afterwards, also when the call fails.
    virtual int Close(Handle handle) = 0;
    // Names this run of the system (from its start to its shutdown); empty when unknown.
    virtual std::string BootId() = 0;
};

// The running system's files.
AppendFiles& SystemAppendFiles();

}  // namespace segvane::core
