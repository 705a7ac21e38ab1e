#include "io/message_file_io.h"

#include "text/message_view.h"
#include "file_errors.h"
#include "message_stream.h"

namespace segvane::core {

FileResult ReadMessageFile(const std::string& path, MessageView& view, const LoadControl& control,
                           FileSystem& files) {
    view.Clear();
    if (path.empty()) return {false, false, "No file name given"};
    FileStatus status;
    if (const int error = files.Status(path, status)) {
        return Failure("Cannot open", path, Reason(error));
    }
    if (std::string why = NotARegularFile(status); !why.empty()) {
        return Failure("Cannot open", path, why);
    }
    FileSystem::Handle opened = -1;
    if (const int error = files.OpenForReading(path, opened)) {
        return Failure("Cannot open", path, Reason(error));
    }
    const ReadHandle file(files, opened);
    const LoadOutcome outcome = LoadMessage(
        [&files, &file](char* into, std::size_t size, std::size_t& read) {
            return files.Read(file.get(), into, size, read);
        },
        status.size, view, control);
    if (outcome.cancelled) return {false, false, "Loading of " + path + " cancelled", true};
    if (outcome.readError != 0) {
        return {true, true, "Read error in " + path + ": " + Reason(outcome.readError)};
    }
    return {true, false, {}};
}

}  // namespace segvane::core
