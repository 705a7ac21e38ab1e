/*
 * Makes an input rereadable. A regular file is handed back as it is, and anything else is copied
 * in 1 MiB blocks into an unnamed temporary file, which is rewound before it is returned. Faults
 * in making the copy become CopyFailed errors. A failed read of the source keeps Operation::Read
 * and the source's name.
 */
#include "seekable_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "error/error.h"

namespace segvane::cli {
namespace {

// What went wrong writing the temporary copy of `stream`, before the system's reason (EIO for
// none).
core::Error CopyFailed(const core::NamedStream& stream, const std::string& what, int errorNumber) {
    // A failed call can leave errno at 0, so EIO is used instead to give CodeOf and Reason a
    // system error to report.
    const int value = errorNumber != 0 ? errorNumber : EIO;
    core::Error error{
        core::CodeOf(value, core::Operation::Save), core::Operation::None, stream.name, {}, value};
    // The step comes first, then the system's words, e.g. "cannot write a temporary file: "
    // followed by the reason.
    error.detail = what + ": " + core::Reason(error);
    return error;
}

}  // namespace

core::Result<std::FILE*> SeekableInput(const core::NamedStream& stream) {
    struct stat status {};
    // Only a regular file is taken as it is; if fstat fails, the stream is copied rather than
    // refused.
    if (fstat(fileno(stream.file), &status) == 0 && S_ISREG(status.st_mode)) return stream.file;

    std::error_code failed;
    std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    if (failed) folder = "/tmp";
    std::string name = (folder / "segvane-diff-XXXXXX").string();
    const int fd = mkstemp(name.data());  // creates the file with mode 0600
    if (fd < 0) {
        return CopyFailed(stream, "cannot create a temporary file in " + folder.string(), errno);
    }
    // With its name removed at once, the file is reachable only through fd, so nothing is left on
    // disk once it is closed or the process ends.
    unlink(name.c_str());
    std::FILE* copy = fdopen(fd, "w+b");
    if (copy == nullptr) {
        // errno is saved before close can change it, and fd is closed because fdopen did not take
        // it.
        const int error = errno;
        close(fd);
        return CopyFailed(stream, "cannot open a temporary file", error);
    }
    std::optional<core::Error> error;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        // Cleared so that an fwrite failing without setting errno reaches CopyFailed as 0 and
        // becomes EIO.
        errno = 0;
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stream.file);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, copy) != n) {
            error = CopyFailed(stream, "cannot write a temporary file", errno);
            break;
        }
        // A short block means end of file or a read fault, and ferror tells which. For example,
        // 2.5 MiB of input gives two full blocks, then 0.5 MiB, and the loop ends.
        if (n < buffer.size()) {
            if (std::ferror(stream.file)) {
                error = core::SystemError(errno, core::Operation::Read, stream.name);
            }
            break;
        }
    }
    // Buffered bytes must reach the file before the rewind, so that the caller reads everything
    // from offset 0.
    if (!error && (std::fflush(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0)) {
        error = CopyFailed(stream, "cannot write a temporary file", errno);
    }
    if (error) {
        std::fclose(copy);
        return *error;
    }
    return copy;
}

}  // namespace segvane::cli
