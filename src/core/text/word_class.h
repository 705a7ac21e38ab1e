#pragma once

#include <cstdint>

namespace segvane::core {

// What a character is for word movement and double clicks. A word is a run of letters, digits and
// underscores, where the letters are those of any script: every code point from U+00C0 on except
// the punctuation, symbol and space blocks (and, below it, the ordinal indicators and micro sign
// with the ASCII letters). Everything else forms runs of blanks (space, tab) or of other
// characters: HL7 delimiters and the terminator markers are never part of a word.
enum class WordClass { Word, Blank, Other };

// codePoint -1 stands for a byte that is no character (invalid UTF-8).
WordClass ClassOfCodePoint(std::int32_t codePoint);

}  // namespace segvane::core
