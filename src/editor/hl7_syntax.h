#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace segvane::editor {

// What a byte of a line is, for colouring.
enum class CellRole : std::uint8_t {
    Text,
    SegmentName,
    FieldSeparator,
    Delimiter,    // component, repetition, escape or subcomponent separator
    Marker,       // one of the five control-character markers
    Placeholder,  // a byte without a printable glyph
};

// The delimiters a segment is written with.
struct Delimiters {
    char field = '|';
    std::string others = "^~\\&";
};

// The delimiters a header segment (MSH, BHS or FHS, after any leading markers) declares; false
// when the line is no header.
bool ReadHeaderDelimiters(std::string_view line, Delimiters& out);

// The roles of columns first..last-1 of line (columns past its end are not classified).
void ClassifyCells(std::string_view line, const Delimiters& delimiters, core::Offset first,
                   core::Offset last, std::vector<CellRole>& roles);

}  // namespace segvane::editor
