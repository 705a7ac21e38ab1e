#pragma once

#include <cstdio>

#include "error/result.h"
#include "hl7/message_pairing.h"

namespace segvane::cli {

// A stream that can be read again at any offset: the stream itself when it is a regular file,
// otherwise (standard input, a pipe) a copy of it in a private temporary file (mode 0600, its
// name removed at once, so that it goes away with the process). The stream passed in is not
// closed. The error names the stream: Operation::Read when reading it failed, otherwise words on
// the temporary copy that could not be made, followed by the system's reason.
core::Result<std::FILE*> SeekableInput(const core::NamedStream& stream);

}  // namespace segvane::cli
