#pragma once

#include <cstddef>
#include <string_view>

namespace segvane::core {

// Where a line of HL7 bytes stands: [begin, end) holds its bytes, and its terminator (CR, LF or
// CR LF; none for a last line without one) runs from end to next, where the following line starts.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;

    bool operator==(const LineSpan&) const = default;
};

// The first CR or LF byte in [begin, end), or end when there is none. Runs many bytes at a time.
const char* FindLineBreak(const char* begin, const char* end);

// The last CR or LF byte in [begin, end), or nullptr when there is none.
const char* FindLineBreakBackward(const char* begin, const char* end);

// The line that starts at `from` (at most bytes.size()). Segments end at CR, LF or CR LF, in any
// mix; a CR LF pair is one terminator.
LineSpan LineAt(std::string_view bytes, std::size_t from);

// The start of the line that holds the byte at `offset` (a terminator belongs to the line it
// ends; an offset at or past the end to the last line).
std::size_t LineStartAround(std::string_view bytes, std::size_t offset);

}  // namespace segvane::core
