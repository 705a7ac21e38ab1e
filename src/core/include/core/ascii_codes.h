#pragma once

#include <string>

namespace segvane::core {

// The 9-byte listing line for a code 1..255: three digits, five spaces, the byte itself.
std::string AsciiCodeLine(int code);

}  // namespace segvane::core
