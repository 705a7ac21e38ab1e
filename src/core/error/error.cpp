/*
 * Maps errno values to the program's error codes and turns an Error into a message for the user.
 * CodeOf picks the code and falls back on whether the operation writes, and SystemError wraps the
 * code in an Error. Reason takes the detail, else the system message, else a fixed phrase for the
 * code, and adds where an old copy is kept. Describe puts what was being done, and the path, in
 * front of it.
 */
#include "error/error.h"

#include <cerrno>
#include <system_error>

namespace segvane::core {
namespace {

// The words of a code whose errors carry neither a detail nor an errno value.
const char* WordsOf(ErrorCode code) {
    // Codes that break here are left to a detail or the errno message; they, and any value outside
    // the enum, end at the final phrase.
    switch (code) {
        case ErrorCode::NoFileName:
            return "No file name given";
        case ErrorCode::ReadOnly:
            return "Read-only file";
        case ErrorCode::NotRegularFile:
            return "Not a regular file";
        case ErrorCode::NoBackupFolder:
            return "No cache folder for a copy of the old file (HOME is not set)";
        case ErrorCode::Cancelled:
            return "Cancelled";
        case ErrorCode::NotFound:
            return "No such file or directory";
        case ErrorCode::OutOfMemory:
            return "Not enough memory";
        case ErrorCode::PermissionDenied:
        case ErrorCode::NoSpace:
        case ErrorCode::TooLarge:
        case ErrorCode::ReadFailed:
        case ErrorCode::WriteFailed:
        case ErrorCode::Malformed:
        case ErrorCode::Network:
            break;
    }
    return "Unknown error";
}

bool Writes(Operation operation) {
    return operation == Operation::Save || operation == Operation::SyncFolder;
}

}  // namespace

ErrorCode CodeOf(int systemError, Operation operation) {
    switch (systemError) {
        case ENOENT:
        case ENOTDIR:
            return ErrorCode::NotFound;
        case EACCES:
        case EPERM:
            return ErrorCode::PermissionDenied;
        case EROFS:
            return ErrorCode::ReadOnly;
        case EISDIR:
            return ErrorCode::NotRegularFile;
        case ENOSPC:
        case EDQUOT:
            return ErrorCode::NoSpace;
        case EFBIG:
        case EOVERFLOW:
            return ErrorCode::TooLarge;
        case ENOMEM:
            return ErrorCode::OutOfMemory;
        case ECANCELED:
            return ErrorCode::Cancelled;
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ETIMEDOUT:
        case EPIPE:
            return ErrorCode::Network;
        default:
            // Any errno not listed is classed by the operation: EIO during a save gives
            // WriteFailed, and during a read it gives ReadFailed.
            return Writes(operation) ? ErrorCode::WriteFailed : ErrorCode::ReadFailed;
    }
}

Error SystemError(int systemError, Operation operation, std::string path) {
    // A zero errno is replaced by EIO, so the Error carries a nonzero value and Reason shows the
    // system message instead of the code's fixed phrase.
    const int value = systemError != 0 ? systemError : EIO;
    return {CodeOf(value, operation), operation, std::move(path), {}, value};
}

std::string Reason(const Error& error) {
    // A detail comes first, then the system message for the errno, then the code's phrase. The
    // backup note below is added after any of them.
    std::string reason = !error.detail.empty() ? error.detail
                         : error.systemError != 0
                             ? std::generic_category().message(error.systemError)
                             : WordsOf(error.code);
    if (!error.backupPath.empty()) reason += ". Its old contents are kept in " + error.backupPath;
    return reason;
}

std::string Describe(const Error& error) {
    // A missing file name has no path to name, so only the reason is shown.
    if (error.code == ErrorCode::NoFileName) return Reason(error);
    // A cancelled load is stated as such, with no reason appended.
    if (error.code == ErrorCode::Cancelled && error.operation == Operation::Load) {
        return "Loading of " + error.path + " cancelled";
    }
    switch (error.operation) {
        case Operation::Open:
            return "Cannot open " + error.path + ": " + Reason(error);
        case Operation::Read:
            return "Read error in " + error.path + ": " + Reason(error);
        case Operation::Save:
            return "Cannot save " + error.path + ": " + Reason(error);
        case Operation::SyncFolder:
            return "Saved " + error.path + ", but its folder could not be synced: " + Reason(error);
        case Operation::Load:
        case Operation::None:
            break;
    }
    return PathAndReason(error);
}

// Without a path, the reason stands alone instead of following an empty ": " prefix.
std::string PathAndReason(const Error& error) {
    return error.path.empty() ? Reason(error) : error.path + ": " + Reason(error);
}

}  // namespace segvane::core
