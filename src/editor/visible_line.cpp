/*
 * Turns the part of one view line between two columns into shown characters, each with a glyph or
 * raw byte value, its cell column, its byte offset in the line and a role. ReadVisibleLine asks
 * the view for only as many bytes as the column span can need. It decodes them one character at a
 * time with CharacterAt. Show picks how each character is drawn, and IsPrintable feeds
 * ClassifyCharacter. `out` is reset on each call, and its endColumn is set only when the line's
 * end falls inside the span.
 */
#include "editor/visible_line.h"

#include "text/characters.h"
#include "text/code_points.h"
#include "text/markers.h"
#include "text/message_view.h"
#include "text/windows1252.h"

namespace segvane::editor {

namespace {

// A UTF-8 character is at most four bytes and takes at least one cell; telling whether the last
// one is complete reads three bytes more.
constexpr core::Offset kMaxCharacterBytes = 4;
constexpr core::Offset kLookAhead = 3;

// A byte that does not decode keeps its first byte so that it can be drawn as a value. One-byte
// characters (any in Windows-1252, ASCII in UTF-8) go through the byte glyph table, and all others
// through the code point table.
ShownCharacter Show(std::string_view bytes, core::Character c, core::TextEncoding encoding) {
    ShownCharacter shown;
    shown.cells = c.cells;
    const auto byte = static_cast<unsigned char>(bytes.front());
    if (c.codePoint < 0) {
        shown.invalid = true;
        shown.byteValue = byte;
    } else if (c.length == 1 && (encoding == core::TextEncoding::Windows1252 || byte < 0x80)) {
        // A control byte shows its marker's glyph; the role tells it from data of that value.
        const char drawn = core::HasMarker(static_cast<char>(byte))
                               ? core::ToMarkers(bytes.substr(0, 1)).front()
                               : static_cast<char>(byte);
        shown.glyph = core::GlyphForByte(static_cast<unsigned char>(drawn));
        shown.byteValue = byte;
    } else {
        shown.glyph = core::GlyphForCodePoint(static_cast<char32_t>(c.codePoint));
    }
    return shown;
}

// In Windows-1252 a one-byte character is judged by its byte's glyph; in every other case by its
// decoded code point.
bool IsPrintable(std::string_view bytes, core::Character c, core::TextEncoding encoding) {
    if (c.codePoint < 0) return false;
    if (c.length == 1 && encoding == core::TextEncoding::Windows1252) {
        return core::HasPrintableGlyph(static_cast<unsigned char>(bytes.front()));
    }
    return core::IsPrintableCodePoint(static_cast<char32_t>(c.codePoint));
}

}  // namespace

void ReadVisibleLine(const core::MessageView& view, core::Offset i, core::Offset firstColumn,
                     core::Offset endColumn, NameColumns name, const core::HeaderDeclaration& delimiters,
                     VisibleLine& out) {
    out.characters.clear();
    out.endColumn = -1;
    const core::TextEncoding encoding = view.Encoding();
    const core::Offset start = view.LineStart(i);
    const core::Offset length = view.LineLength(i);
    // `from` is relative to the line start. The column is taken back from that offset, not copied
    // from firstColumn, so it is where the character at `from` really starts.
    const core::Offset from = view.OffsetOfColumn(i, firstColumn) - start;
    core::Offset column = view.ColumnOfOffset(start + from);
    const bool utf8 = encoding == core::TextEncoding::Utf8;
    // UTF-8 may need four bytes per remaining column, plus three to finish the last character. For
    // example, 10 columns read 43 bytes in UTF-8 and 10 bytes in Windows-1252.
    const std::string_view bytes = view.LinePart(
        i, from,
        std::max<core::Offset>(0, endColumn - column) * (utf8 ? kMaxCharacterBytes : 1) +
            (utf8 ? kLookAhead : 0));
    std::size_t pos = 0;
    while (pos < bytes.size() && column < endColumn) {
        const core::Character c = core::CharacterAt(bytes, pos, encoding);
        const std::string_view character = bytes.substr(pos, c.length);
        ShownCharacter shown = Show(character, c, encoding);
        shown.column = column;
        shown.byte = from + static_cast<core::Offset>(pos);
        shown.role = ClassifyCharacter(character, shown.byte, IsPrintable(character, c, encoding),
                                       name, delimiters);
        out.characters.push_back(shown);
        pos += c.length;
        column += c.cells;
    }
    // The end column stays -1 unless every byte of the line was consumed while still short of
    // endColumn.
    if (from + static_cast<core::Offset>(pos) == length && column < endColumn) {
        out.endColumn = column;
    }
}

}  // namespace segvane::editor
