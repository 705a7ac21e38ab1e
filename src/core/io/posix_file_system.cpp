// The file system calls of the running system for loading and saving; the appends of received
// messages have their own in posix_append_files.cpp. Together they are where core talks to POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "io/file_system.h"

namespace segvane::core {
namespace {

// Upper bound on link hops in ResolveLinks; a longer chain, including a cycle, ends with ELOOP.
constexpr int kMaxSymlinkDepth = 40;

// For calls that return 0 on success and set errno on failure.
int ErrorOr0(int result) {
    return result == 0 ? 0 : errno;
}

// Every method returns 0 on success or an error number, never throwing.
class PosixFileSystem final : public FileSystem {
public:
    // Follows links one hop at a time. A missing path is not an error: the last path reached is
    // the result, so a dangling link resolves to its missing target. A relative target is joined
    // to the link's folder without normalizing, e.g. /a/b pointing to ../c gives /a/../c.
    int ResolveLinks(const std::string& path, std::string& resolved) override {
        namespace fs = std::filesystem;
        fs::path at = path;
        for (int depth = 0; depth < kMaxSymlinkDepth; ++depth) {
            std::error_code error;
            const fs::file_status status = fs::symlink_status(at, error);
            if (error && error != std::errc::no_such_file_or_directory) return error.value();
            if (error || !fs::is_symlink(status)) {
                resolved = at.string();
                return 0;
            }
            const fs::path target = fs::read_symlink(at, error);
            if (error) return error.value();
            at = target.is_absolute() ? target : at.parent_path() / target;
        }
        return ELOOP;
    }

    // A missing path is success with status value-initialized; any other stat failure is returned.
    // stat follows symlinks. Masking with 07777 keeps the rwx, setuid, setgid and sticky bits and
    // drops the file type.
    int Status(const std::string& path, FileStatus& status) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) return errno;
            status = {};
            return 0;
        }
        status.kind = S_ISREG(info.st_mode)   ? FileStatus::Kind::Regular
                      : S_ISDIR(info.st_mode) ? FileStatus::Kind::Folder
                                              : FileStatus::Kind::Other;
        status.permissions = info.st_mode & 07777;
        status.owner = info.st_uid;
        status.group = info.st_gid;
        status.links = info.st_nlink;
        status.size = static_cast<std::uint64_t>(info.st_size);
        return 0;
    }

    int OpenForReading(const std::string& path, Handle& handle) override {
        // Non-blocking, so that a FIFO put in the file's place cannot hang the load.
        return Open(path, O_RDONLY | O_NONBLOCK, 0, handle);
    }

    // One read only: read may be less than size, and 0 means the end. With O_NONBLOCK set, EAGAIN
    // comes back as an error rather than a wait.
    int Read(Handle handle, char* into, std::size_t size, std::size_t& read) override {
        for (;;) {
            const ssize_t n = ::read(handle, into, size);
            if (n >= 0) {
                read = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }

    int OpenForWriting(const std::string& path, Handle& handle) override {
        return Open(path, O_WRONLY, 0, handle);
    }

    int CreateNew(const std::string& path, std::uint32_t permissions, Handle& handle) override {
        // O_EXCL makes this fail with EEXIST when anything, even a symlink, already has the name;
        // the process umask still applies to permissions.
        return Open(path, O_WRONLY | O_CREAT | O_EXCL, permissions, handle);
    }

    int Write(Handle handle, std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::write(handle, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            // A write that accepts nothing is turned into EIO so the loop cannot spin forever.
            if (n == 0) return EIO;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return 0;
    }

    int Truncate(Handle handle, std::uint64_t size) override {
        return ErrorOr0(::ftruncate(handle, static_cast<off_t>(size)));
    }

    int SetOwner(Handle handle, std::uint32_t owner, std::uint32_t group) override {
        return ErrorOr0(::fchown(handle, owner, group));
    }

    int SetPermissions(Handle handle, std::uint32_t permissions) override {
        return ErrorOr0(::fchmod(handle, permissions));
    }

    int Sync(Handle handle) override { return ErrorOr0(::fsync(handle)); }

    int Close(Handle handle) override {
        // Linux closes the descriptor even when interrupted; trying again could close another.
        return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
    }

    int Rename(const std::string& from, const std::string& to) override {
        return ErrorOr0(::rename(from.c_str(), to.c_str()));
    }

    int Remove(const std::string& path) override { return ErrorOr0(::unlink(path.c_str())); }

    int MakeFolder(const std::string& path) override {
        // 0700 keeps the new folder to its owner, further narrowed by the umask.
        return ErrorOr0(::mkdir(path.c_str(), 0700));
    }

    int SyncFolder(const std::string& path) override {
        Handle handle = -1;
        if (const int error = Open(path, O_RDONLY | O_DIRECTORY, 0, handle)) return error;
        // Only the fsync result counts; the close result is ignored.
        const int error = ErrorOr0(::fsync(handle));
        ::close(handle);
        // Some file systems cannot sync a folder (EINVAL); there is nothing more to be done there.
        return error == EINVAL ? 0 : error;
    }

    // names is cleared only once the folder opened. errno is reset before each readdir because
    // null means both the end and an error, and only errno tells them apart; after an error the
    // names read so far stay. The order is readdir's, unsorted.
    int ListFolder(const std::string& path, std::vector<std::string>& names) override {
        DIR* folder = ::opendir(path.c_str());
        if (folder == nullptr) return errno;
        names.clear();
        int error = 0;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (entry == nullptr) {
                error = errno;
                break;
            }
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(folder);
        return error;
    }

private:
    // Retries open on EINTR. O_CLOEXEC is always added so handles do not pass to child processes;
    // permissions matter only with O_CREAT.
    static int Open(const std::string& path, int flags, std::uint32_t permissions, Handle& handle) {
        do {
            handle = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(permissions));
        } while (handle < 0 && errno == EINTR);
        return handle < 0 ? errno : 0;
    }
};

}  // namespace

// A function-local static: one instance, built on first call, with thread-safe initialization.
FileSystem& SystemFileSystem() {
    static PosixFileSystem files;
    return files;
}

}  // namespace segvane::core
