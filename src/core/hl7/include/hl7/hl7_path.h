#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace segvane::core {

// An address in a message: SEG[occ]-FIELD[rep].COMP.SUB, numbers 1-based, brackets optional
// (PID-5.1, OBX[2]-5, PID-3[2].1). A number of 0 stands for a part not written: no occurrence
// means every occurrence of the segment, no repetition the whole field (for a component, the
// first repetition), no field the whole segment.
struct Path {
    std::string segment;  // three capital letters or digits, the first a letter
    std::uint32_t occurrence = 0;
    std::uint32_t field = 0;
    std::uint32_t repetition = 0;
    std::uint32_t component = 0;
    std::uint32_t subcomponent = 0;

    bool operator==(const Path&) const = default;
};

// The outcome of reading a path: ok, or an error that says what is wrong.
struct ParsedPath {
    Path path;
    std::string error;  // empty when the text was a path

    bool ok() const { return error.empty(); }
};

// Reads a path as written by people: segment letters in either case (kept as capitals), each
// number from 1 to 999999999, no spaces.
ParsedPath ParsePath(std::string_view text);

// The path written back in the same form, brackets only for the numbers that are set.
std::string FormatPath(const Path& path);

}  // namespace segvane::core
