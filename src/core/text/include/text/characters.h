#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text_encoding.h"

namespace segvane::core {

// One character of a line as its encoding reads it. In Windows-1252 every byte is one. In UTF-8 a
// character is a well-formed sequence of one to four bytes, and a byte that belongs to none is a
// character of its own, so text of any bytes splits into characters.
struct Character {
    std::int32_t codePoint = 0;  // -1: a byte that is no part of a well-formed UTF-8 character
    std::uint8_t length = 1;     // bytes
    std::uint8_t cells = 1;      // 2 for an East Asian wide character
};

// The character that starts at text[pos], pos < text.size(). text reaches to the end of the line
// or at least three bytes past pos, so that no character is taken as cut off.
Character CharacterAt(std::string_view text, std::size_t pos, TextEncoding encoding);

// The start of the character that holds the byte at pos, pos <= text.size() (the end counts as a
// start). Reads at most three bytes before pos and four from it: in UTF-8 every byte that is no
// continuation byte (10xxxxxx) starts a character.
std::size_t CharacterStartIn(std::string_view text, std::size_t pos, TextEncoding encoding);

// The cells of whole characters from the start of text on, and the byte where they stop: at the
// first character that starts at or after maxBytes or that would take the count past maxCells.
// text starts at a character start and reaches to the line's end or three bytes past maxBytes.
struct CellCount {
    std::size_t bytes = 0;
    std::int64_t cells = 0;
};
CellCount CountCells(std::string_view text, std::size_t maxBytes, std::int64_t maxCells,
                     TextEncoding encoding);

}  // namespace segvane::core
