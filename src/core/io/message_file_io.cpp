/*
 * Loads a message file into a view: it checks that there is a name and that the path is an
 * existing regular file, then reads it through FileSystem with LoadMessage.
 */
#include "io/message_file_io.h"

#include "file_errors.h"
#include "message_stream.h"
#include "text/message_view.h"

namespace segvane::core {

Result<Loaded> ReadMessageFile(const std::string& path, MessageView& view,
                               const LoadControl& control, FileSystem& files) {
    // Cleared first, so every early failure leaves the view empty.
    view.Clear();
    if (path.empty()) return Error{ErrorCode::NoFileName, Operation::Open, path, {}, 0};
    FileStatus status;
    if (const int error = files.Status(path, status)) {
        return SystemError(error, Operation::Open, path);
    }
    if (std::optional<Error> why = NotARegularFile(status, Operation::Open, path)) return *why;
    FileSystem::Handle opened = -1;
    if (const int error = files.OpenForReading(path, opened)) {
        return SystemError(error, Operation::Open, path);
    }
    const ReadHandle file(files, opened);
    const LoadOutcome outcome = LoadMessage(
        [&files, &file](char* into, std::size_t size, std::size_t& read) {
            return files.Read(file.get(), into, size, read);
        },
        status.size, view, control);
    // A cancelled load has already emptied the view and returns no GrowPoint.
    if (outcome.cancelled) return Error{ErrorCode::Cancelled, Operation::Load, path, {}, 0};
    // A read error is not a failure: the lines read before it stay, returned together with the
    // error and where to resume.
    if (outcome.readError != 0) {
        return Loaded{SystemError(outcome.readError, Operation::Read, path), outcome.grow};
    }
    return Loaded{std::nullopt, outcome.grow};
}

}  // namespace segvane::core
