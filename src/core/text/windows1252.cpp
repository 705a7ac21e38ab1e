/*
 * Maps Windows-1252 bytes to Unicode and back. Bytes below 0x80 and from 0xA0 stand for
 * themselves; 0x80 to 0x9F go through the table, and the five unassigned ones decode to the C1
 * control of the same value, so decoding keeps every byte and encoding turns those controls back
 * into it. The glyph functions pick a visible character for bytes that would otherwise draw
 * nothing.
 */
#include "text/windows1252.h"

#include "text/utf8.h"

#include <array>
#include <cstdint>

namespace segvane::core {

namespace {

// Code points of 0x80..0x9F; 0 marks the five codes Windows-1252 leaves unassigned.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

constexpr char32_t kControlPictures = 0x2400;    // U+2400..U+241F picture C0 controls
constexpr char32_t kDeletePicture = 0x2421;      // ␡
constexpr char32_t kUnassignedPicture = 0xFFFD;  // �
// Fonts draw nothing for a soft hyphen outside a line break.
constexpr unsigned char kSoftHyphen = 0xAD;

// The byte for a code point, or -1 when Windows-1252 has none.
int ByteForCodePoint(char32_t cp) {
    // An unassigned slot matches the C1 code point equal to its own byte, e.g. U+0081 gives 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        const char32_t mapped = kHighControlRange[i];
        if (mapped == cp || (mapped == 0 && cp == 0x80 + i)) return static_cast<int>(0x80 + i);
    }
    return -1;
}

}  // namespace

char32_t CodePointForByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        const char32_t mapped = kHighControlRange[byte - 0x80];
        return mapped != 0 ? mapped : byte;
    }
    return byte;
}

bool HasPrintableGlyph(unsigned char byte) {
    if (byte < 0x20 || byte == 0x7F) return false;
    return !(byte >= 0x80 && byte <= 0x9F && kHighControlRange[byte - 0x80] == 0);
}

char32_t GlyphForByte(unsigned char byte) {
    // Byte 0x09, for example, draws as 0x2400 + 9.
    if (byte < 0x20) return kControlPictures + byte;
    if (byte == 0x7F) return kDeletePicture;
    if (!HasPrintableGlyph(byte)) return kUnassignedPicture;
    if (byte == kSoftHyphen) return U'-';
    return CodePointForByte(byte);
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Bytes of 0x80 and above take two or three UTF-8 bytes, so this reserve is only a guess and
    // the string may still grow.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) AppendUtf8(out, CodePointForByte(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::int32_t cp = DecodeUtf8(utf8, pos);
        // Invalid UTF-8 and unmappable code points both become '?'; for "\xE2\x82A" the failed
        // sequence takes two bytes but yields one '?', then 'A'.
        const int byte = cp < 0 ? -1 : ByteForCodePoint(static_cast<char32_t>(cp));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

// Returns the first code point it cannot write (U+FFFD for invalid UTF-8), or nothing on success;
// out is appended to, and bytes written before a failure stay in it.
std::optional<char32_t> Utf8ToWindows1252Exact(std::string_view utf8, std::string& out) {
    out.reserve(out.size() + utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::int32_t cp = DecodeUtf8(utf8, pos);
        if (cp < 0) return U'\uFFFD';
        const int byte = ByteForCodePoint(static_cast<char32_t>(cp));
        if (byte < 0) return static_cast<char32_t>(cp);
        out += static_cast<char>(byte);
    }
    return std::nullopt;
}

}  // namespace segvane::core
