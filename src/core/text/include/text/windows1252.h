#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace segvane::core {

// The Unicode code point a byte stands for in text (not in drawing): C0 controls and DEL are
// themselves, the five unassigned bytes their C1 code point.
char32_t CodePointForByte(unsigned char byte);
// The Unicode code point a byte shows as in Windows-1252; bytes without a printable glyph
// (C0 controls, DEL, 0x81, 0x8D, 0x8F, 0x90, 0x9D) give a visible placeholder code point, and the
// soft hyphen, which fonts leave blank, shows as a hyphen.
char32_t GlyphForByte(unsigned char byte);
// True when the byte has a printable Windows-1252 glyph of its own.
bool HasPrintableGlyph(unsigned char byte);
// The UTF-8 text for Windows-1252 bytes. Control bytes stay themselves and the five unassigned
// bytes become the C1 code points of the same value, so the text converts back unchanged.
std::string Windows1252ToUtf8(std::string_view bytes);
// The Windows-1252 bytes for UTF-8 text (the inverse of the above); a character without a byte,
// or a malformed sequence, becomes '?'.
std::string Utf8ToWindows1252(std::string_view utf8);
// The same, for text that must be stored exactly: appends the bytes to out and gives nothing, or
// stops at the first character without a byte (U+FFFD for a malformed sequence) and gives it.
std::optional<char32_t> Utf8ToWindows1252Exact(std::string_view utf8, std::string& out);

}  // namespace segvane::core
