#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// What loading and saving learn of a path, symbolic links followed.
struct FileStatus {
    enum class Kind { Missing, Regular, Folder, Other };
    Kind kind = Kind::Missing;
    std::uint32_t permissions = 0;  // the mode bits below the file type (rwx, setuid, sticky)
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 0;  // names the file has (hard links)
    std::uint64_t size = 0;
};

// The system calls loading and saving make, one function each, so that tests and fuzzers can stand
// in between and run the same loader and writer: short reads, an error or a crash at any call, a
// file system held in memory. Every call returns 0 or the errno value of its failure.
class FileSystem {
public:
    using Handle = int;

    virtual ~FileSystem() = default;

    // Where a chain of symbolic links starting at path ends (path itself when it is no link); a
    // dangling link gives the path it points to.
    virtual int ResolveLinks(const std::string& path, std::string& resolved) = 0;
    // A path that does not exist gives kind Missing, not an error.
    virtual int Status(const std::string& path, FileStatus& status) = 0;
    virtual int OpenForReading(const std::string& path, Handle& handle) = 0;
    // Up to size bytes; read is 0 only at the end of the file.
    virtual int Read(Handle handle, char* into, std::size_t size, std::size_t& read) = 0;
    // An existing file, written from its first byte on; nothing is cut.
    virtual int OpenForWriting(const std::string& path, Handle& handle) = 0;
    // A new file with these permissions less the umask; EEXIST when the path exists.
    virtual int CreateNew(const std::string& path, std::uint32_t permissions, Handle& handle) = 0;
    // All of the bytes, or an error.
    virtual int Write(Handle handle, std::string_view bytes) = 0;
    virtual int Truncate(Handle handle, std::uint64_t size) = 0;
    virtual int SetOwner(Handle handle, std::uint32_t owner, std::uint32_t group) = 0;
    virtual int SetPermissions(Handle handle, std::uint32_t permissions) = 0;
    // The file's bytes and size reach the disk before the call returns.
    virtual int Sync(Handle handle) = 0;
    // The handle is gone afterwards, also when the call fails.
    virtual int Close(Handle handle) = 0;
    // Replaces to, if it exists, in one step.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Remove(const std::string& path) = 0;
    // A folder only the user can enter; EEXIST when the path exists.
    virtual int MakeFolder(const std::string& path) = 0;
    // The folder's entries (files created, renamed or removed in it) reach the disk.
    virtual int SyncFolder(const std::string& path) = 0;
    // The names of the folder's entries, in no particular order.
    virtual int ListFolder(const std::string& path, std::vector<std::string>& names) = 0;
};

// The running system's files.
FileSystem& SystemFileSystem();

}  // namespace segvane::core
