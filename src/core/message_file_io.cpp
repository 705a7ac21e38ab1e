#include "core/message_file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "core/line_cutter.h"
#include "core/message_view.h"

namespace segvane::core {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr int kMaxSymlinkDepth = 40;

WriteFault injectedFault = WriteFault::None;
std::optional<std::size_t> injectedReadFault;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Reason(int error) {
    return error != 0 ? std::generic_category().message(error) : "Unknown error";
}

FileResult Failure(std::string what, const std::string& path, const std::string& reason) {
    return {false, false, std::move(what) + " " + path + ": " + reason};
}

// Why a path that exists cannot be read or written as a message file, or empty when it can.
std::string NotARegularFile(const fs::file_status& status) {
    if (fs::is_regular_file(status)) return {};
    if (fs::is_directory(status)) return Reason(EISDIR);
    return "Not a regular file";
}

// The file a path finally names, following symbolic links (relative ones from the link's folder).
// A dangling link gives the path it points to.
fs::path ResolveLinks(fs::path path, std::error_code& error) {
    for (int depth = 0; depth < kMaxSymlinkDepth; ++depth) {
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !fs::is_symlink(status)) {
            if (error == std::errc::no_such_file_or_directory) error.clear();
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return path;
}

// Creates a new, empty temporary file beside target, exclusively, so that nothing else is
// overwritten.
FilePtr CreateTemporaryBeside(const fs::path& target, fs::path& temporary) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".segvane-%012llx.tmp",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        temporary = folder / ("." + target.filename().string() + suffix);
        errno = 0;
        if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx")) return FilePtr(file);
        if (errno != EEXIST) break;
    }
    return nullptr;
}

// Writes the view's lines back to back, in large blocks. Returns 0 or the
// error number of the failing write.
int WriteLines(std::FILE* file, const MessageView& view) {
    std::string block;
    block.reserve(kChunkBytes * 2);
    const auto flush = [&]() {
        if (injectedFault == WriteFault::Write) return EIO;
        errno = 0;
        if (std::fwrite(block.data(), 1, block.size(), file) != block.size())
            return errno ? errno : EIO;
        block.clear();
        return 0;
    };
    const Offset count = view.LineCount();
    for (Offset i = 0; i < count; ++i) {
        block.append(view.Line(i));
        if (block.size() >= kChunkBytes) {
            if (const int error = flush()) return error;
        }
    }
    if (const int error = flush()) return error;
    errno = 0;
    if (std::fflush(file) != 0) return errno ? errno : EIO;
    return 0;
}

}  // namespace

void SetWriteFaultForTesting(WriteFault fault) {
    injectedFault = fault;
}

void SetReadFaultForTesting(std::optional<std::size_t> afterBytes) {
    injectedReadFault = afterBytes;
}

FileResult ReadMessageFile(const std::string& path, MessageView& view) {
    view.Clear();
    if (path.empty()) return {false, false, "No file name given"};
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return Failure("Cannot open", path, error.message());
    if (std::string why = NotARegularFile(status); !why.empty()) {
        return Failure("Cannot open", path, why);
    }
    errno = 0;
    const FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return Failure("Cannot open", path, Reason(errno));

    // The file is read straight into the view's room after its lines and cut into lines there,
    // without another copy. Only bytes not yet in a line are carried on.
    std::size_t expected = 0;
    if (const std::uintmax_t size = fs::file_size(path, error); !error) {
        expected = static_cast<std::size_t>(size);
    }
    view.Reserve(static_cast<Offset>(expected + kChunkBytes), 0);
    LineCutter cutter;
    std::vector<Offset> lengths;
    const auto toLengths = [&lengths](std::size_t, std::size_t length) {
        lengths.push_back(static_cast<Offset>(length));
    };
    std::size_t n = 0;
    std::size_t total = 0;
    bool faulted = false;
    errno = 0;
    do {
        char* const text = view.SpaceAfterText(static_cast<Offset>(cutter.End()), kChunkBytes);
        const std::size_t wanted =
            injectedReadFault ? std::min(kChunkBytes, *injectedReadFault - total) : kChunkBytes;
        n = std::fread(text + cutter.End(), 1, wanted, file.get());
        total += n;
        // The injected fault strikes at its byte count, unless the file ends there.
        faulted = injectedReadFault && total == *injectedReadFault && std::fgetc(file.get()) != EOF;
        cutter.Take(text, n, toLengths);
        view.AppendLines(lengths);
        lengths.clear();
        cutter.Rebase();
    } while (n > 0 && !faulted);
    const int readError = faulted ? EIO : std::ferror(file.get()) ? (errno ? errno : EIO) : 0;
    // After a read error the lines read so far stay, the text of the last one included. The
    // lines appended above moved the text's front, so the unfinished rest is asked for afresh.
    cutter.Finish(view.SpaceAfterText(static_cast<Offset>(cutter.End()), 0), toLengths);
    view.AppendLines(lengths);
    if (readError != 0) return {true, true, "Read error in " + path + ": " + Reason(readError)};
    return {true, false, {}};
}

FileResult WriteMessageFile(const std::string& path, const MessageView& view) {
    if (path.empty()) return {false, false, "No file name given"};
    std::error_code error;
    const fs::path target = ResolveLinks(path, error);
    if (error) return Failure("Cannot save", path, error.message());
    const fs::file_status status = fs::status(target, error);
    const bool exists = !error;
    if (error && error != std::errc::no_such_file_or_directory) {
        return Failure("Cannot save", path, error.message());
    }
    if (exists) {
        if (std::string why = NotARegularFile(status); !why.empty()) {
            return Failure("Cannot save", path, why);
        }
        // Replacing the file by a new one would get round its being read-only. A file that
        // grants nobody write permission is left alone even where the system would let this user
        // write it (root); otherwise ask the system, without changing the file.
        constexpr fs::perms kAnyWrite =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((status.permissions() & kAnyWrite) == fs::perms::none) {
            return Failure("Cannot save", path, "Read-only file");
        }
        errno = 0;
        if (!FilePtr(std::fopen(target.string().c_str(), "ab"))) {
            return Failure("Cannot save", path, Reason(errno));
        }
    }

    fs::path temporary;
    FilePtr file =
        injectedFault == WriteFault::Create ? nullptr : CreateTemporaryBeside(target, temporary);
    if (!file)
        return Failure("Cannot save", path,
                       Reason(injectedFault == WriteFault::Create ? EACCES : errno));

    const auto discard = [&](const std::string& why) {
        file.reset();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Failure("Cannot save", path, why);
    };
    if (const int why = WriteLines(file.get(), view)) return discard(Reason(why));
    errno = 0;
    if (std::fclose(file.release()) != 0) return discard(Reason(errno ? errno : EIO));
    if (exists) {
        fs::permissions(temporary, status.permissions(), fs::perm_options::replace, error);
        if (error) return discard(error.message());
    }
    if (injectedFault == WriteFault::Rename) return discard(Reason(EACCES));
    fs::rename(temporary, target, error);
    if (error) return discard(error.message());
    return {true, false, {}};
}

}  // namespace segvane::core
