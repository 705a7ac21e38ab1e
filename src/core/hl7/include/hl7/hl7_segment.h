#pragma once

#include <cstddef>
#include <string_view>

#include "hl7/header.h"

namespace segvane::core {

// A span of bytes by offsets: [begin, end).
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
    bool empty() const { return end == begin; }
    bool operator==(const ByteRange&) const = default;
};

// What a line is to the message structure: MSH starts a message; FHS, BHS, BTS and FTS wrap
// messages into batches and belong to no message; every other line belongs to the message it
// stands in.
enum class LineKind { Other, MessageHeader, BatchSegment };

// The kind of a line, given its bytes without terminator. A
// header name (MSH and the batch names) counts when the line holds just the name or the name is
// followed by a byte that is no letter or digit: that byte is the field separator.
LineKind KindOfLine(std::string_view line);

// Whether a line that starts with this byte can be of another kind than LineKind::Other: the
// quick test that spares most lines a call of KindOfLine.
constexpr bool MayStartHeaderLine(char first) {
    return first == 'M' || first == 'F' || first == 'B' || IsFramingByte(first);
}

// One segment of a message: a line without its framing bytes, without FS bytes just before the
// terminator (a frame's end), and without the terminator.
struct Segment {
    std::string_view text;
    std::size_t offset = 0;     // where text starts in the message's bytes
    std::string_view name;      // the bytes before the first field separator
    bool header = false;        // MSH, FHS or BHS: field 1 is the separator, field 2 MSH-2
    std::size_t lineIndex = 0;  // the line's index in its message, 0 for the MSH line
};

// The segment a line of a message holds. `line` is the line's bytes without terminator and
// `lineOffset` where they start in the message's bytes.
Segment SegmentOfLine(std::string_view line, std::size_t lineOffset, char fieldSeparator);

}  // namespace segvane::core
