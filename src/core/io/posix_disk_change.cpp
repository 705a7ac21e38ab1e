// Stamps of files and what became of them, through the running system's calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/grown_file.h"

namespace segvane::core {
namespace {

// Folds the modification time into one nanosecond count, e.g. 5 s and 250 ns give 5000000250; the
// values go into DiskStamp's first four members in order: device, inode, size, time.
DiskStamp StampOfStatus(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// An open file, closed when it goes.
class OpenFile {
public:
    // fd_ stays negative when open fails; callers check fd() before reading.
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    // Up to count bytes from offset on into `into`, fewer when the file ends first; nothing on
    // a read error.
    std::optional<std::size_t> Read(std::uint64_t offset, char* into, std::size_t count) const {
        std::size_t done = 0;
        while (done < count) {
            // pread takes the offset on each call, so the descriptor's position is never used or
            // moved; offset + done resumes after a short read.
            const ssize_t n =
                ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    int fd_;
};

}  // namespace

// Fails both when stat fails and when the path is not a regular file, such as a folder or FIFO;
// stat follows symlinks.
std::optional<DiskStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return StampOfStatus(info);
}

DiskState CompareWithDisk(const std::string& path, const DiskStamp& held, GrowPoint& point,
                          MessageView* growInto) {
    DiskState state;
    // The file is opened once and then examined with fstat on that descriptor, so the stamp and
    // every later read refer to the same file even if the path is replaced meanwhile.
    const OpenFile file(path);
    struct stat info {};
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        state.change = DiskChange::Missing;
        return state;
    }
    const DiskStamp now = StampOfStatus(info);
    state.stamp = now;
    // Another device or inode means the path now names another file, and a size below point.bytes
    // means bytes were cut off; neither can be handled as growth.
    if (now.device != held.device || now.inode != held.inode || now.size < point.bytes) {
        state.change = DiskChange::Changed;
        return state;
    }
    if (now.size == point.bytes) {
        // With an unchanged size the file is Same only if the whole stamp matches; a new time at
        // the same size counts as a rewrite.
        state.change = now == held ? DiskChange::Same : DiskChange::Changed;
        return state;
    }
    // Checks that the bytes just before the old end still equal the kept tail, e.g. point.bytes
    // 4000 with a 16-byte tail reads bytes 3984 to 3999; an empty tail reads nothing and passes.
    std::string tail(point.tail.size(), '\0');
    if (file.Read(point.bytes - tail.size(), tail.data(), tail.size()) != tail.size() ||
        tail != point.tail) {
        state.change = DiskChange::Changed;
        return state;
    }
    state.change = DiskChange::Grew;
    // Without a view the caller learns only that the file grew; stamp keeps the full size now
    // seen.
    if (!growInto) return state;
    const std::uint64_t from = point.bytes;
    bool failed = false;
    state.taken = AppendGrownFile(*growInto, point, static_cast<std::size_t>(now.size - from),
                                  [&](char* into, std::size_t count) {
                                      const std::optional<std::size_t> read =
                                          file.Read(from, into, count);
                                      failed = !read;
                                      return read;
                                  });
    if (failed) state.change = DiskChange::Changed;
    // What was read may be less than the size seen, when the file was cut short in between.
    state.stamp->size = point.bytes;
    return state;
}

}  // namespace segvane::core
