#pragma once

namespace segvane::core {

// Properties of Unicode code points for a fixed-pitch view of UTF-8 text.

// The cells a character takes: 2 for the East Asian wide and fullwidth characters (CJK
// ideographs, kana, Hangul syllables, fullwidth forms, emoji), 1 for every other one. Combining
// marks take a cell of their own, as every character does.
int CellWidth(char32_t cp);

// False for the characters that have no glyph to show: controls (C0, DEL, C1), format characters
// (zero-width spaces and joiners, direction marks, the byte order mark), the line and paragraph
// separators and noncharacters.
bool IsPrintableCodePoint(char32_t cp);

// What a character is drawn as: itself, or for a character without a glyph a visible placeholder
// (the control pictures for C0 controls and DEL, U+FFFD for the others, as Windows-1252 shows its
// bytes); the soft hyphen, which fonts leave blank, shows as a hyphen.
char32_t GlyphForCodePoint(char32_t cp);

}  // namespace segvane::core
