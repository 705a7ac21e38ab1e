// The running system's calls for an appending writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/append_files.h"

namespace segvane::core {
namespace {

// Linux tells the run of the system as a UUID; room for more.
constexpr std::size_t kBootIdBytes = 64;

// Turns a call result of 0 or -1 into 0 or the errno the call set.
int ErrorOr0(int result) {
    return result == 0 ? 0 : errno;
}

// A file is known by its device and inode; its size and whether it is a regular file come with
// them.
FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size), S_ISREG(info.st_mode)};
}

// Writes all of the bytes with the given call, going on after short writes and interruptions.
template <typename WriteCall>
int WriteAll(std::string_view bytes, WriteCall&& write) {
    // The write call gets the count already written, so a positioned write can aim at offset plus
    // done.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(bytes.data() + done, bytes.size() - done, done);
        if (wrote < 0) {
            // An interrupted call wrote nothing and is made again.
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// Every call returns 0 or an errno value; handles are file descriptors, opened close-on-exec so
// that programs this process starts do not inherit them.
class PosixAppendFiles final : public AppendFiles {
public:
    int OpenForAppending(const std::string& path, std::uint32_t permissions,
                         Handle& handle) override {
        // With O_APPEND every write lands at the current end, even after another process made the
        // file longer; a missing file is created with permissions narrowed by the umask.
        handle = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC,
                        static_cast<mode_t>(permissions));
        return handle >= 0 ? 0 : errno;
    }
    int OpenForUpdate(const std::string& path, std::uint32_t permissions, Handle& handle) override {
        // No O_APPEND here: on Linux pwrite on an append-mode file writes at the end whatever its
        // offset, and WriteAt needs its offset kept.
        handle =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, static_cast<mode_t>(permissions));
        return handle >= 0 ? 0 : errno;
    }
    // stat follows symbolic links, so this is the identity of the file the path leads to.
    int Identify(const std::string& path, FileIdentity& identity) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return errno;
        identity = IdentityOf(info);
        return 0;
    }
    int Identify(Handle handle, FileIdentity& identity) override {
        struct stat info {};
        if (::fstat(handle, &info) != 0) return errno;
        identity = IdentityOf(info);
        return 0;
    }
    // Reads until size bytes or the end of the file: at offset 90 of a 100-byte file, asking for
    // 20 gives 10.
    int ReadAt(Handle handle, std::uint64_t offset, std::size_t size, std::string& into) override {
        into.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got =
                ::pread(handle, into.data() + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno;
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        // Drops the room the end of the file left unfilled.
        into.resize(done);
        return 0;
    }
    int Append(Handle handle, std::string_view bytes) override {
        return WriteAll(bytes, [handle](const char* from, std::size_t size, std::size_t) {
            return ::write(handle, from, size);
        });
    }
    int WriteAt(Handle handle, std::uint64_t offset, std::string_view bytes) override {
        return WriteAll(bytes,
                        [handle, offset](const char* from, std::size_t size, std::size_t done) {
                            return ::pwrite(handle, from, size, static_cast<off_t>(offset + done));
                        });
    }
    int Truncate(Handle handle, std::uint64_t size) override {
        return ErrorOr0(::ftruncate(handle, static_cast<off_t>(size)));
    }
    // fdatasync flushes the data and the metadata needed to read it back, not times such as the
    // last change.
    int SyncData(Handle handle) override { return ErrorOr0(::fdatasync(handle)); }
    int Close(Handle handle) override { return ErrorOr0(::close(handle)); }
    // The id of the current boot, without its line end; empty when it cannot be opened or read.
    std::string BootId() override {
        std::string id;
        const int handle = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        if (handle < 0) return id;
        // A failed read leaves no id at all, rather than part of one.
        if (ReadAt(handle, 0, kBootIdBytes, id) != 0) id.clear();
        ::close(handle);
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        return id;
    }
};

}  // namespace

// One instance for the process, built on first use; a function-local static is initialized once,
// even across threads.
AppendFiles& SystemAppendFiles() {
    static PosixAppendFiles files;
    return files;
}

}  // namespace segvane::core
