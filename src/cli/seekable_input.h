#pragma once

#include <cstdio>
#include <string>

namespace segvane::cli {

// A stream that can be read again at any offset: the stream itself when it is a regular file,
// otherwise (standard input, a pipe) a copy of it in a private temporary file (mode 0600, its
// name removed at once, so that it goes away with the process). Returns nullptr and sets `error`
// when the copy fails; the stream passed in is not closed.
std::FILE* SeekableInput(std::FILE* stream, std::string& error);

}  // namespace segvane::cli
