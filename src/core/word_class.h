#pragma once

namespace segvane::core {

// What a byte is for word movement and double clicks. A word is a run of letters, digits and
// underscores, where the letters are those of Windows-1252 (A-Z, a-z, the accented letters from
// 0xC0 except the signs x and /, and S, Z, OE, Y with their marks, f-hook, the ordinal indicators
// and micro). Everything else forms runs of blanks (space, tab) or of other bytes: HL7 delimiters
// and the terminator markers are never part of a word.
enum class WordClass { Word, Blank, Other };

WordClass ClassOfByte(unsigned char byte);

}  // namespace segvane::core
