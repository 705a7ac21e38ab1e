#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace segvane::core {

// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at pos and advances pos past it. Returns -1 for a malformed
// sequence (stray continuation, truncated, overlong, surrogate, beyond U+10FFFF); pos then moves
// past the lead byte and any continuation bytes that belong to it.
std::int32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// How many of the first count bytes of text are below 0x80, before the first that is not.
// Looks at eight bytes at a time.
std::size_t AsciiPrefixLength(const char* text, std::size_t count);

// How far the start of text is ASCII or well-formed UTF-8: bytes [0, wellFormed) are; then comes
// a byte that starts no well-formed character (malformed), or the start of a character cut off by
// the end of text, or the end. highBytes tells whether a byte of 0x80 or above came before.
struct Utf8Scan {
    std::size_t wellFormed = 0;
    bool malformed = false;
    bool highBytes = false;
};
// Looks at sixteen bytes at a time where they are ASCII.
Utf8Scan ScanUtf8(const char* text, std::size_t size);

// The length of the well-formed sequence a lead byte starts: 1 below 0x80, 2 to 4 for the lead
// bytes of longer ones, 0 for a byte that starts none.
int SequenceLength(unsigned char lead);

}  // namespace segvane::core
