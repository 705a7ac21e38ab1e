#pragma once

#include <cstdint>
#include <vector>

#include "text/types.h"
#include "editor/hl7_syntax.h"

namespace segvane::core {
class MessageView;
}

namespace segvane::editor {

// One character on screen.
struct ShownCharacter {
    core::Offset column = 0;  // its first cell
    core::Offset byte = 0;    // its first byte, as a column of the line
    int cells = 1;            // 2 for an East Asian wide character
    char32_t glyph = 0;       // what its cells show: itself, a marker or a placeholder
    CellRole role = CellRole::Text;
    // The byte a hex box shows: that of a one-byte character (for when no font has its glyph);
    // -1 for a character of several bytes.
    int byteValue = -1;
    bool invalid = false;  // a byte that is no UTF-8 character: always a hex box
};

// The characters of a line in cells firstColumn..endColumn-1, the one cut by the left edge
// included, and the cell after its last character when that lies on screen (else -1).
struct VisibleLine {
    std::vector<ShownCharacter> characters;
    core::Offset endColumn = -1;
};

// Reads only the bytes of line i that lie in those cells, as the view's encoding shows them.
// name and delimiters: the line's segment name and the delimiters in force.
void ReadVisibleLine(const core::MessageView& view, core::Offset i, core::Offset firstColumn,
                     core::Offset endColumn, NameColumns name, const core::HeaderDeclaration& delimiters,
                     VisibleLine& out);

}  // namespace segvane::editor
