#pragma once

#include <string>
#include <string_view>

namespace segvane::core {

// Appends UTF-8 text as a JSON string, quotes included: the quote, the backslash and control
// bytes (below 0x20) escaped, everything else as it is. The text must be well-formed UTF-8.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace segvane::core
