#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/header.h"
#include "text/types.h"

namespace segvane::editor {

// What a byte of a line is, for colouring.
enum class CellRole : std::uint8_t {
    Text,
    SegmentName,
    FieldSeparator,
    Delimiter,    // component, repetition, escape or subcomponent separator
    Marker,       // one of the five control bytes drawn as markers (CR, LF, FF, VT, FS)
    Placeholder,  // a byte without a printable glyph
};

// How many bytes at the start of a line decide its segment name and a header's delimiters, so
// that a huge line need not be read whole to colour the columns on screen.
constexpr core::Offset kLineHeadLength = 64;

// The delimiters a header segment (MSH, BHS or FHS, as the header rule of core's hl7 library
// reads it) at the head of a line declares; false when the line is no header. head: the line's
// first kLineHeadLength bytes, or all of a shorter one. A segment starts after the CR and LF bytes
// a line may begin with.
bool ReadHeaderDelimiters(std::string_view head, core::HeaderDeclaration& out);

// The byte columns begin..end-1 of a line's segment name; empty when it has none.
struct NameColumns {
    core::Offset begin = 0;
    core::Offset end = 0;
};
NameColumns FindSegmentName(std::string_view head);

// The role of one character of a line: its bytes (one in Windows-1252; in UTF-8 one to four, or a
// byte that is no character alone), starting at byte column `column`. printable is false for a
// character without a glyph of its own.
CellRole ClassifyCharacter(std::string_view character, core::Offset column, bool printable,
                           NameColumns name, const core::HeaderDeclaration& delimiters);

}  // namespace segvane::editor
