#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// A message as it goes into a frame, from its bytes in a file (MessageRecord::bytes): the
// framing bytes the file held (a VT or byte order mark before MSH, FS bytes after a segment and
// lines of nothing else) and blank lines left out, every segment ended by CR. With asIs, each
// segment keeps the terminator it has in the file (none for a last line without one).
std::string MessageForSending(std::string_view bytes, bool asIs);

// Appends every message of a stream, as MessageForSending makes it, to messages. Returns an
// empty string, or why the stream could not be read to its end.
std::string ReadMessagesForSending(std::FILE* stream, bool asIs,
                                   std::vector<std::string>& messages);

}  // namespace segvane::core
