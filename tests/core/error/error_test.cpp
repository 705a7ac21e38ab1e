/*
 * Tests how an Error is made and turned into text. An Error holds an ErrorCode, an Operation, a
 * path, an optional message, an errno value and, for a failed save, a backup path. Describe builds
 * a full sentence whose wording depends on the operation. Reason gives only the part after the
 * path, and PathAndReason joins the path and that reason. SystemError sorts an errno value and an
 * operation into an ErrorCode, and Result<T> or Result<void> holds either a value or such an
 * Error.
 */
#include "error/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "error/result.h"

namespace segvane::core {
namespace {

// Every sentence the window, the command lines and the tests read, from the error that makes it.
TEST(Describe, GivesEachSentenceFromCodeOperationAndPath) {
    // Each case pairs an Error with the full sentence Describe must give and the shorter text
    // Reason must give.
    struct Case {
        Error error;
        std::string sentence;
        std::string reason;
    };
    // Traced patterns: Open gives "Cannot open <path>: <reason>", Save gives "Cannot save", and
    // Read gives "Read error in". A cancelled Load reads "Loading of <path> cancelled" with the
    // reason "Cancelled". SyncFolder starts with "Saved <path>", because the file was written. An
    // Error with no operation but a path gives "<path>: <reason>", and one with neither gives the
    // reason alone. NoFileName gives the same sentence for every operation. NoSpace with a backup
    // path appends where the old contents are kept to the reason itself.
    const std::vector<Case> cases = {
        {{ErrorCode::NoFileName, Operation::Open, "", "", 0},
         "No file name given",
         "No file name given"},
        {{ErrorCode::NoFileName, Operation::Save, "", "", 0},
         "No file name given",
         "No file name given"},
        {SystemError(ENOENT, Operation::Open, "/d/a.hl7"),
         "Cannot open /d/a.hl7: No such file or directory", "No such file or directory"},
        {SystemError(EACCES, Operation::Open, "a.hl7"), "Cannot open a.hl7: Permission denied",
         "Permission denied"},
        {SystemError(EISDIR, Operation::Open, "d"), "Cannot open d: Is a directory",
         "Is a directory"},
        {{ErrorCode::NotRegularFile, Operation::Open, "fifo", "", 0},
         "Cannot open fifo: Not a regular file",
         "Not a regular file"},
        {{ErrorCode::Cancelled, Operation::Load, "big.hl7", "", 0},
         "Loading of big.hl7 cancelled",
         "Cancelled"},
        {SystemError(EIO, Operation::Read, "a.hl7"), "Read error in a.hl7: Input/output error",
         "Input/output error"},
        {SystemError(ENOSPC, Operation::Save, "a.hl7"),
         "Cannot save a.hl7: No space left on device", "No space left on device"},
        {{ErrorCode::ReadOnly, Operation::Save, "a.hl7", "", 0},
         "Cannot save a.hl7: Read-only file",
         "Read-only file"},
        {{ErrorCode::NotRegularFile, Operation::Save, "dev", "", 0},
         "Cannot save dev: Not a regular file",
         "Not a regular file"},
        {{ErrorCode::NoBackupFolder, Operation::Save, "a.hl7", "", 0},
         "Cannot save a.hl7: No cache folder for a copy of the old file (HOME is not set)",
         "No cache folder for a copy of the old file (HOME is not set)"},
        {{ErrorCode::NoSpace, Operation::Save, "a.hl7", "", ENOSPC, "/d/a.hl7.segvane-backup-1"},
         "Cannot save a.hl7: No space left on device. Its old contents are kept in "
         "/d/a.hl7.segvane-backup-1",
         "No space left on device. Its old contents are kept in /d/a.hl7.segvane-backup-1"},
        {SystemError(EIO, Operation::SyncFolder, "a.hl7"),
         "Saved a.hl7, but its folder could not be synced: Input/output error",
         "Input/output error"},
        {{ErrorCode::Malformed, Operation::Read, "a.gz", "the archive is truncated", 0},
         "Read error in a.gz: the archive is truncated",
         "the archive is truncated"},
        {{ErrorCode::Malformed, Operation::None, "a.gz", "the archive is empty", 0},
         "a.gz: the archive is empty",
         "the archive is empty"},
        {{ErrorCode::OutOfMemory, Operation::None, "", "", 0},
         "Not enough memory",
         "Not enough memory"},
    };
    // The sentence is streamed with the Reason check, so a Reason mismatch names its case.
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(c.error), c.sentence);
        EXPECT_EQ(Reason(c.error), c.reason) << c.sentence;
    }
}

// A command line's words after its name: the path and the reason, whatever the work was doing.
TEST(PathAndReason, PutsThePathBeforeTheReason) {
    // The operation's wording, such as "Cannot open" or "Read error in", is dropped. With an empty
    // path only the reason is left, with no leading colon.
    EXPECT_EQ(PathAndReason(SystemError(ENOENT, Operation::Open, "a.hl7")),
              "a.hl7: No such file or directory");
    EXPECT_EQ(PathAndReason({ErrorCode::Malformed, Operation::Read, "a.gz",
                             "the archive is truncated", 0}),
              "a.gz: the archive is truncated");
    EXPECT_EQ(PathAndReason({ErrorCode::OutOfMemory, Operation::None, "", "", 0}),
              "Not enough memory");
}

// For most errno values the ErrorCode ignores the operation, but EIO does not: it maps to
// ReadFailed for Read and Open and to WriteFailed for Save. EDQUOT sorts with ENOSPC into NoSpace.
// An errno of 0 is treated as EIO.
TEST(SystemError, SortsErrnoValuesIntoCodes) {
    struct Case {
        int systemError;
        Operation operation;
        ErrorCode code;
    };
    const std::vector<Case> cases = {
        {ENOENT, Operation::Open, ErrorCode::NotFound},
        {EACCES, Operation::Open, ErrorCode::PermissionDenied},
        {EPERM, Operation::Save, ErrorCode::PermissionDenied},
        {EROFS, Operation::Save, ErrorCode::ReadOnly},
        {EISDIR, Operation::Open, ErrorCode::NotRegularFile},
        {ENOSPC, Operation::Save, ErrorCode::NoSpace},
        {EDQUOT, Operation::SyncFolder, ErrorCode::NoSpace},
        {EFBIG, Operation::Save, ErrorCode::TooLarge},
        {ENOMEM, Operation::Read, ErrorCode::OutOfMemory},
        {ECONNREFUSED, Operation::None, ErrorCode::Network},
        {EIO, Operation::Read, ErrorCode::ReadFailed},
        {EIO, Operation::Open, ErrorCode::ReadFailed},
        {EIO, Operation::Save, ErrorCode::WriteFailed},
        {0, Operation::Save, ErrorCode::WriteFailed},  // no errno value counts as EIO
    };
    for (const Case& c : cases) {
        const Error error = SystemError(c.systemError, c.operation, "p");
        EXPECT_EQ(error.code, c.code) << c.systemError;
        // The stored errno equals the one passed in, except that 0 is replaced by EIO, so later
        // text never describes "no error".
        EXPECT_EQ(error.systemError, c.systemError != 0 ? c.systemError : EIO);
        EXPECT_EQ(error.path, "p");
    }
}

// Result converts implicitly from either a value or an Error. ok() and the bool conversion both
// test for success, * reads the value, and error() reads the Error. A default-constructed
// Result<void> counts as success.
TEST(Result, HoldsAValueOrAnError) {
    const Result<int> value = 7;
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 7);
    const Result<int> failed = SystemError(ENOENT, Operation::Open, "x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ErrorCode::NotFound);

    const Result<void> done;
    EXPECT_TRUE(done.ok());
    const Result<void> notDone = Error{ErrorCode::Cancelled, Operation::Load, "x", "", 0};
    ASSERT_FALSE(notDone.ok());
    EXPECT_EQ(Describe(notDone.error()), "Loading of x cancelled");
}

}  // namespace
}  // namespace segvane::core
