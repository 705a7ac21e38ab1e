#include "field_search.h"

#include "core/hl7_element.h"
#include "core/hl7_message.h"
#include "core/hl7_segment.h"
#include "segment_text.h"

namespace segvane::find {

namespace {

using core::Offset;

core::LineKind KindOf(std::string_view text) {
    return !text.empty() && core::MayStartHeaderLine(text[0]) ? core::KindOfLine(text)
                                                              : core::LineKind::Other;
}

// The line of the MSH that starts the message holding `line`, or of the batch segment or first
// line before it when it stands in no message.
Offset MessageStartLine(const core::MessageView& view, Offset line) {
    for (; line > 0; --line) {
        if (KindOf(SegmentText(view.Line(line))) != core::LineKind::Other) break;
    }
    return line;
}

}  // namespace

bool ForEachMatchInField(const core::MessageView& view, const Pattern& pattern, Offset from,
                         Offset endLine, const std::function<bool(const Match&)>& f) {
    const core::Path& path = *pattern.Field();
    const Offset firstLine = view.LineOfOffset(from);
    const Offset firstCol = from - view.LineStart(firstLine);
    core::Delimiters delimiters;
    std::uint32_t occurrence = 0;
    for (Offset line = MessageStartLine(view, firstLine); line < endLine; ++line) {
        const std::string_view text = SegmentText(view.Line(line));
        const core::LineKind kind = KindOf(text);
        if (kind != core::LineKind::Other) {
            delimiters = kind == core::LineKind::MessageHeader ? core::ReadDelimiters(text)
                                                               : core::Delimiters{};
            occurrence = 0;
        }
        if (!text.empty() && !core::IsFramingByte(text[0]) &&
            !core::StartsWithName(text, path.segment)) {
            continue;
        }
        const core::Segment segment = core::SegmentOfLine(text, 0, delimiters.field);
        if (segment.name != path.segment) continue;
        ++occurrence;
        if ((path.occurrence != 0 && occurrence != path.occurrence) || line < firstLine) continue;
        const core::Element element = core::SelectElement(segment, path, delimiters);
        if (!element.present) continue;
        // The element is searched as a text of its own: ^ and $ stand at its ends.
        const std::size_t begin = element.range.begin;
        const std::string_view field = text.substr(begin, element.range.size());
        std::size_t at = 0;
        if (line == firstLine && firstCol > static_cast<Offset>(begin)) {
            at = static_cast<std::size_t>(firstCol) - begin;
        }
        for (auto hit = pattern.FindIn(field, at); hit; hit = pattern.FindIn(field, at)) {
            if (!f(Match{line, {begin + hit->begin, begin + hit->end}, text})) return false;
            at = hit->end;
        }
    }
    return true;
}

}  // namespace segvane::find
