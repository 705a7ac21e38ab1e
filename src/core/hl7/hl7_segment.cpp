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
        segment.name = segment.text.substr(0, segment.text.find(fieldSeparator));
    }
    return segment;
}

}  // namespace segvane::core
