#include "hl7/hl7_segment.h"

namespace segvane::core {
namespace {

// The segment's text in a line: framing bytes before it and FS bytes after it left out.
std::string_view TextOf(std::string_view line) {
    line.remove_prefix(FramingPrefixLength(line));
    line.remove_suffix(FramingSuffixLength(line));
    return line;
}

}  // namespace

LineKind KindOfLine(std::string_view line) {
    if (line.empty() || !MayStartHeaderLine(line[0])) return LineKind::Other;
    const std::string_view text = TextOf(line);
    if (StartsWithSegmentName(text, "MSH")) return LineKind::MessageHeader;
    for (const std::string_view batch : {"FHS", "BHS", "BTS", "FTS"}) {
        if (StartsWithSegmentName(text, batch)) return LineKind::BatchSegment;
    }
    return LineKind::Other;
}

Segment SegmentOfLine(std::string_view line, std::size_t lineOffset, char fieldSeparator) {
    Segment segment;
    segment.text = TextOf(line);
    segment.offset = lineOffset + static_cast<std::size_t>(segment.text.data() - line.data());
    segment.header = IsHeaderSegment(segment.text);
    if (segment.header) {
        segment.name = segment.text.substr(0, 3);
    } else {
        // Most names have three bytes: their end is looked at before the line is searched.
        const std::string_view text = segment.text;
        const bool threeBytes = text.size() > 3 && text[3] == fieldSeparator &&
                                text[0] != fieldSeparator && text[1] != fieldSeparator &&
                                text[2] != fieldSeparator;
        segment.name = text.substr(0, threeBytes ? 3 : text.find(fieldSeparator));
    }
    return segment;
}

}  // namespace segvane::core
