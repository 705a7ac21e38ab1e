// The stamp of a file, from the system's stat.
#include <sys/stat.h>

#include <cerrno>

#include "io/recovery_file.h"

namespace segvane::core {

// Returns 0 with stamp filled, or stat's errno with stamp left as it was; stat follows symlinks,
// so the stamp describes the target.
int StampFile(const std::string& path, FileStamp& stamp) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return errno;
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    return 0;
}

}  // namespace segvane::core
