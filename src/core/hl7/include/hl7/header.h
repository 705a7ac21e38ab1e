#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace segvane::core {

// The header rule: which bytes may frame a segment's name, which segments are headers, and the
// delimiters a header declares. Every reader of HL7 bytes (messages, the streaming reader, the
// encoding detector, the editor's colours, the caret report) asks here.

// A message's encoding characters: the field separator is the byte after the header's name, the
// others come from its field 2 in the order component, repetition, escape, subcomponent; the
// standard ones stand in for those field 2 leaves out.
struct Delimiters {
    char field = '|';
    char component = '^';
    char repetition = '~';
    char escape = '\\';
    char subcomponent = '&';

    bool operator==(const Delimiters&) const = default;
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The control bytes that may frame a segment's name: VT (an MLLP frame's start), FS (its end) and
// FF (a page break between messages).
constexpr bool IsFramingControl(char c) {
    return c == '\x0B' || c == '\x1C' || c == '\x0C';
}

// Whether a byte can start framing: a framing control or the first byte of a byte order mark.
constexpr bool IsFramingByte(char c) {
    return IsFramingControl(c) || c == kByteOrderMark.front();
}

// The bytes at the head of a line that frame it rather than belong to its segment: a UTF-8 byte
// order mark, then any number of VT, FS and FF bytes.
std::size_t FramingPrefixLength(std::string_view line);

// The FS bytes at the end of a line (before its terminator) that close an MLLP frame rather than
// belong to its segment.
std::size_t FramingSuffixLength(std::string_view line);

// Whether a segment's text (framing left out) starts with the three-byte name and the name ends
// there: the text ends or a byte that is no letter or digit follows (the field separator).
bool StartsWithSegmentName(std::string_view text, std::string_view name);

// Whether a segment's text (framing left out) is a header: MSH, FHS or BHS. In a header field 1 is
// the field separator itself and field 2 the other encoding characters.
bool IsHeaderSegment(std::string_view text);

// What a header line declares: its delimiters, and how many of the four after the field separator
// its field 2 writes (the standard ones stand in for the rest). By default the standard ones, all
// four in force.
struct HeaderDeclaration {
    Delimiters delimiters;
    std::size_t declared = 4;

    // Whether the byte is one of the declared delimiters after the field separator.
    bool DeclaresOther(char byte) const;
};

// The declaration of a header line (framing bytes allowed before its name); none when the line is
// no header or ends at its name.
std::optional<HeaderDeclaration> ReadHeader(std::string_view line);

// Whether a header's field 2 holds a byte of 0x80 or above: part of a character of several bytes
// (some national examples write the tilde as U+02DC), which the rule reads as delimiters of one
// byte each; the Inspector flags such a header.
bool DeclaresMultibyteCharacters(std::string_view headerLine);

// The encoding characters declared by a header line, the standard ones where the line declares none
// or is no header.
Delimiters ReadDelimiters(std::string_view headerLine);

}  // namespace segvane::core
