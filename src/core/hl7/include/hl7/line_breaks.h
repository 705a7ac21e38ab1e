#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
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

// Bit i set where byte i of the 64 bytes at p is CR or LF.
std::uint64_t LineBreakMask(const char* p);

// Calls f(const char* position) for every CR and LF byte in [begin, end) in order, as long as f
// returns true; returns false when f stopped it. Looks at 64 bytes at a time, so that short lines
// cost little more than their bits.
template <typename F>
bool ForEachLineBreak(const char* begin, const char* end, F&& f) {
    const char* p = begin;
    for (; end - p >= 64; p += 64) {
        for (std::uint64_t mask = LineBreakMask(p); mask != 0; mask &= mask - 1) {
            if (!f(p + std::countr_zero(mask))) return false;
        }
    }
    for (; p < end; ++p) {
        if ((*p == '\r' || *p == '\n') && !f(p)) return false;
    }
    return true;
}

// The last CR or LF byte in [begin, end), or nullptr when there is none.
const char* FindLineBreakBackward(const char* begin, const char* end);

// Where the line after the CR or LF byte at `cut` starts: a CR LF pair is one terminator.
inline std::size_t AfterLineBreak(std::string_view bytes, std::size_t cut) {
    return cut + (bytes[cut] == '\r' && cut + 1 < bytes.size() && bytes[cut + 1] == '\n' ? 2 : 1);
}

// The line that starts at `from` (at most bytes.size()). Segments end at CR, LF or CR LF, in any
// mix; a CR LF pair is one terminator.
LineSpan LineAt(std::string_view bytes, std::size_t from);

// The start of the line that holds the byte at `offset` (a terminator belongs to the line it
// ends; an offset at or past the end to the last line).
std::size_t LineStartAround(std::string_view bytes, std::size_t offset);

}  // namespace segvane::core
