#pragma once

#include <string>
#include <string_view>

namespace segvane::core {

// Appends a decoded value so that it stays on one output line: every control byte (below 0x20,
// and 0x7F) is written as the escape \Xhh\ with its upper-case hex value; all other bytes as they
// are. A decoded \X0A\ therefore never starts a line of its own in line-oriented output.
void AppendOneLine(std::string& out, std::string_view decoded);

std::string OneLineValue(std::string_view decoded);

// Whether a value holds a byte that AppendOneLine would write as an escape.
bool HasControlByte(std::string_view value);

}  // namespace segvane::core
