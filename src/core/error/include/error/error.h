#pragma once

#include <string>

namespace segvane::core {

// What kind of failure it was, for callers that act on it.
enum class ErrorCode {
    NoFileName,        // no path was given
    NotFound,          // the path names nothing
    PermissionDenied,  // the system refused access
    ReadOnly,          // the file grants nobody write permission
    NotRegularFile,    // a folder, FIFO or device where a file was expected
    NoSpace,           // the disk or the user's quota is full
    TooLarge,          // more than the system or the program takes
    OutOfMemory,
    ReadFailed,
    WriteFailed,
    Cancelled,       // the user stopped the work
    Malformed,       // the bytes are not what they claim to be (a damaged archive)
    NoBackupFolder,  // nowhere to keep a copy of the old file
    Network,
};

// What the failing work was doing: it decides the form of the sentence users read.
enum class Operation {
    None,        // the reason alone, after the path when there is one
    Open,        // "Cannot open PATH: REASON"
    Load,        // "Loading of PATH cancelled"
    Read,        // "Read error in PATH: REASON"
    Save,        // "Cannot save PATH: REASON"
    SyncFolder,  // "Saved PATH, but its folder could not be synced: REASON"
};

// One failure: what kind, what the work was doing, on which path, and why.
struct Error {
    ErrorCode code = ErrorCode::ReadFailed;
    Operation operation = Operation::None;
    std::string path;     // the file it concerns, as the user named it; may be empty
    std::string detail;   // the reason in words, when neither the code nor systemError says it
    int systemError = 0;  // the errno value of the failing call, 0 when there was none
    // After a failed save that had begun to write into the file itself: the copy of the old file
    // made first, kept. Empty when the file was left as it was.
    std::string backupPath = {};
};

// The code for an errno value of a call made for `operation`.
ErrorCode CodeOf(int systemError, Operation operation);

// The error of a system call that failed with errno value systemError (0 counts as EIO).
Error SystemError(int systemError, Operation operation, std::string path);

// Why it failed, the part of the sentence after the path: the detail, the system's text for
// systemError, or the code's own words, followed by where the copy of the old file is kept.
std::string Reason(const Error& error);

// The sentence users read for an error. Front ends that frame the reason in words of their own
// (the window's translated texts, a command line's "NAME: REASON") take Reason() instead.
std::string Describe(const Error& error);

// The reason after the path it concerns ("PATH: REASON"), or the reason alone without a path:
// what a command line prints after its own name, whatever the operation was.
std::string PathAndReason(const Error& error);

}  // namespace segvane::core
