/*
 * Builds the byte listing, one line per code, each with three digits, five spaces, then the byte.
 */
#include "form/ascii_codes.h"

namespace segvane::core {

std::string AsciiCodeLine(int code) {
    if (code < 0 || code > 255) return {};
    std::string line = std::to_string(code);
    // Code 7 becomes "007".
    line.insert(0, 3 - line.size(), '0');
    line += "     ";
    line += static_cast<char>(code);
    return line;
}

std::vector<std::string> AsciiCodeLines() {
    std::vector<std::string> lines;
    lines.reserve(255);
    for (int code = 1; code <= 255; ++code) lines.push_back(AsciiCodeLine(code));
    return lines;
}

}  // namespace segvane::core
