/*
 * Decodes characters and measures terminal cells in Windows-1252 or UTF-8 text. In Windows-1252
 * every byte is one character of one cell. UTF-8 is decoded with DecodeUtf8 and its width comes
 * from CellWidth. A malformed sequence counts as a one-byte, one-cell character with code point
 * -1. CountCells tells how much of a text fits within a byte limit and a cell limit.
 */
#include "text/characters.h"

#include <algorithm>

#include "text/code_points.h"
#include "text/utf8.h"
#include "text/windows1252.h"

namespace segvane::core {

namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

// pos must lie inside text.
Character CharacterAt(std::string_view text, std::size_t pos, TextEncoding encoding) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (encoding == TextEncoding::Windows1252) {
        return {static_cast<std::int32_t>(CodePointForByte(byte)), 1, 1};
    }
    if (byte < 0x80) return {byte, 1, 1};
    std::size_t next = pos;
    const std::int32_t cp = DecodeUtf8(text, next);
    if (cp < 0) return {-1, 1, 1};
    return {cp, static_cast<std::uint8_t>(next - pos),
            static_cast<std::uint8_t>(CellWidth(static_cast<char32_t>(cp)))};
}

// Steps back over at most three continuation bytes to a lead byte. For é (bytes C3 A9) at pos 1,
// the lead is at 0 with length 2, and 0 + 2 > 1, so the result is 0.
std::size_t CharacterStartIn(std::string_view text, std::size_t pos, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252 || pos >= text.size() || !IsContinuation(text[pos])) {
        return pos;
    }
    for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
        const std::size_t lead = pos - back;
        if (IsContinuation(text[lead])) continue;
        // The nearest byte before that starts a character: pos lies inside that character, or
        // it is a stray continuation byte and a character of its own.
        return lead + CharacterAt(text, lead, encoding).length > pos ? lead : pos;
    }
    // When no lead byte is found within three bytes back, pos counts as a character of its own.
    return pos;
}

// Stops before a character that would exceed maxCells. For "ab" followed by a two-cell character
// with maxCells 3, the result is 2 bytes and 2 cells.
CellCount CountCells(std::string_view text, std::size_t maxBytes, std::int64_t maxCells,
                     TextEncoding encoding) {
    maxBytes = std::min(maxBytes, text.size());
    CellCount count;
    if (encoding == TextEncoding::Windows1252) {
        // One cell per byte, and a negative maxCells counts as 0.
        count.bytes = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(maxBytes), std::max<std::int64_t>(maxCells, 0)));
        count.cells = static_cast<std::int64_t>(count.bytes);
        return count;
    }
    while (count.bytes < maxBytes && count.cells < maxCells) {
        // Runs of ASCII, one cell a byte, go at once.
        const std::size_t room = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(maxBytes - count.bytes), maxCells - count.cells));
        const std::size_t ascii = AsciiPrefixLength(text.data() + count.bytes, room);
        count.bytes += ascii;
        count.cells += static_cast<std::int64_t>(ascii);
        // When ASCII has used all the room, the loop stops. Otherwise a non-ASCII byte starts at
        // count.bytes.
        if (ascii == room) break;
        const Character c = CharacterAt(text, count.bytes, encoding);
        if (count.cells + c.cells > maxCells) break;
        count.bytes += c.length;
        count.cells += c.cells;
    }
    return count;
}

}  // namespace segvane::core
