#pragma once

#include <string>
#include <string_view>

namespace segvane::core {

// A message as it goes into a frame, from its bytes in a file (MessageRecord::bytes): the
// framing bytes the file held (a VT or byte order mark before MSH, FS bytes after a segment and
// lines of nothing else) and blank lines left out, every segment ended by CR. With asIs, each
// segment keeps the terminator it has in the file (none for a last line without one).
std::string MessageForSending(std::string_view bytes, bool asIs);

}  // namespace segvane::core
