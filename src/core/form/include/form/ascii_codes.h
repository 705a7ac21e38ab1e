#pragma once

#include <string>
#include <vector>

namespace segvane::core {

// The 9-byte listing line for a code 1..255: three digits, five spaces, the byte itself. Code 0
// gives its line too; a code outside 0..255 gives the empty text.
std::string AsciiCodeLine(int code);
// The whole listing: the lines for codes 1 to 255, in order.
std::vector<std::string> AsciiCodeLines();

}  // namespace segvane::core
