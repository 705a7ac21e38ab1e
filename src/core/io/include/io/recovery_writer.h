#pragma once

#include <span>
#include <string>
#include <string_view>

#include "io/append_files.h"
#include "io/file_system.h"

namespace segvane::core {

// Writes one recovery file, private to the user (0600): replaced whole in one step, or added to
// at its end. Every call returns 0 or the errno value of its failure, and a failure leaves the
// file as the last call that succeeded left it.
class RecoveryWriter {
public:
    explicit RecoveryWriter(std::string path, FileSystem& files = SystemFileSystem(),
                            AppendFiles& appends = SystemAppendFiles());
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The file becomes the pieces back to back: written to a file beside it, synced, renamed
    // over it, the folder synced.
    int Replace(std::span<const std::string_view> pieces);
    // The bytes at the end of the file, synced.
    int Append(std::string_view bytes);
    // No file any more (none there is no failure).
    int Remove();

    const std::string& path() const { return path_; }

private:
    void CloseAppending();

    std::string path_;
    FileSystem& files_;
    AppendFiles& appends_;
    AppendFiles::Handle appending_ = -1;
};

}  // namespace segvane::core
