#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace segvane::core {

class MessageView;

// The outcome of reading or writing a message file. ok is false when nothing could be done
// (error says why); partial is true when a read stopped early and the view holds the lines read
// so far; cancelled is true when a load was stopped through LoadControl::cancel (ok is then false
// and the view empty).
struct FileResult {
    bool ok = false;
    bool partial = false;
    std::string error;  // human-readable reason, empty when ok and not partial
    bool cancelled = false;
};

// What a caller running a load on another thread sees of it and how it stops it.
struct LoadControl {
    // Called on the loading thread after each chunk: bytes read so far, file size.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;  // set by another thread to stop
};

// Clears the view and fills it with the lines of the file, reading it front to back in pieces.
// Only regular files are read: a folder, FIFO or device counts as a file that cannot be opened.
// A cancelled load leaves the view empty.
FileResult ReadMessageFile(const std::string& path, MessageView& view,
                           const LoadControl& control = {});

// Writes JoinForSave(view) to path without ever leaving a truncated file: the bytes go to a
// temporary file in the same folder, which is flushed and renamed over the target (keeping the
// target's permissions; a symbolic link stays and its target gets the bytes). A target that
// exists but cannot be written to (read-only) or is no regular file is left alone.
FileResult WriteMessageFile(const std::string& path, const MessageView& view);

// For tests: makes every following WriteMessageFile fail at the given step, as if the system had
// refused it, until set back to None.
enum class WriteFault { None, Create, Write, Rename };
void SetWriteFaultForTesting(WriteFault fault);

// For tests: makes every following ReadMessageFile fail with an I/O error once it has read the
// given number of bytes of a file that holds more, until set back to nullopt.
void SetReadFaultForTesting(std::optional<std::size_t> afterBytes);

}  // namespace segvane::core
