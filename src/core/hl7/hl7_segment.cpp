#include "hl7/hl7_segment.h"

namespace segvane::core {
namespace {

constexpr char kVt = '\x0B';
constexpr char kFs = '\x1C';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The segment's text in a line: framing bytes before it and FS bytes after it left out.
std::string_view TextOf(std::string_view line) {
    line.remove_prefix(FramingPrefixLength(line));
    while (!line.empty() && line.back() == kFs) line.remove_suffix(1);
    return line;
}

// Whether the text starts with a three-letter name that ends where the text or the name does.
bool HasHeaderName(std::string_view text, std::string_view name) {
    return text.size() >= 3 && text.substr(0, 3) == name &&
           (text.size() == 3 || !IsLetterOrDigit(text[3]));
}

bool IsHeaderSegment(std::string_view text) {
    return HasHeaderName(text, "MSH") || HasHeaderName(text, "FHS") || HasHeaderName(text, "BHS");
}

}  // namespace

std::size_t FramingPrefixLength(std::string_view line) {
    std::size_t at = 0;
    for (;;) {
        if (at < line.size() && (line[at] == kVt || line[at] == kFs)) {
            ++at;
        } else if (line.substr(at, 3) == kByteOrderMark) {
            at += 3;
        } else {
            return at;
        }
    }
}

LineKind KindOfLine(std::string_view line) {
    if (line.empty() || !MayStartHeaderLine(line[0])) return LineKind::Other;
    const std::string_view text = TextOf(line);
    if (HasHeaderName(text, "MSH")) return LineKind::MessageHeader;
    for (const std::string_view batch : {"FHS", "BHS", "BTS", "FTS"}) {
        if (HasHeaderName(text, batch)) return LineKind::BatchSegment;
    }
    return LineKind::Other;
}

Delimiters ReadDelimiters(std::string_view headerLine) {
    Delimiters delimiters;
    const std::string_view text = TextOf(headerLine);
    if (text.size() < 4) return delimiters;
    delimiters.field = text[3];
    std::string_view declared = text.substr(4);
    declared = declared.substr(0, declared.find(delimiters.field));
    char* const order[] = {&delimiters.component, &delimiters.repetition, &delimiters.escape,
                           &delimiters.subcomponent};
    for (std::size_t i = 0; i < declared.size() && i < std::size(order); ++i) {
        *order[i] = declared[i];
    }
    return delimiters;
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
