#include "seekable_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace segvane::cli {
namespace {

std::string Reason(int error) {
    return std::generic_category().message(error != 0 ? error : EIO);
}

}  // namespace

std::FILE* SeekableInput(std::FILE* stream, std::string& error) {
    struct stat status {};
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode)) return stream;

    std::error_code failed;
    std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    if (failed) folder = "/tmp";
    std::string name = (folder / "segvane-diff-XXXXXX").string();
    const int fd = mkstemp(name.data());  // creates the file with mode 0600
    if (fd < 0) {
        error = "cannot create a temporary file in " + folder.string() + ": " + Reason(errno);
        return nullptr;
    }
    unlink(name.c_str());
    std::FILE* copy = fdopen(fd, "w+b");
    if (copy == nullptr) {
        error = "cannot open a temporary file: " + Reason(errno);
        close(fd);
        return nullptr;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        errno = 0;
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stream);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, copy) != n) {
            error = "cannot write a temporary file: " + Reason(errno);
            break;
        }
        if (n < buffer.size()) {
            if (std::ferror(stream)) error = Reason(errno);
            break;
        }
    }
    if (error.empty() && (std::fflush(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0)) {
        error = "cannot write a temporary file: " + Reason(errno);
    }
    if (!error.empty()) {
        std::fclose(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace segvane::cli
