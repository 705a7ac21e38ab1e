#include "find/elements.h"

#include "core/hl7_message.h"
#include "core/view_messages.h"

namespace segvane::find {

using core::Offset;

bool ForEachSelectedElement(
    const core::MessageView& view, const core::Path& path, Offset firstLine, Offset endLine,
    const std::function<bool(Offset line, std::string_view text, const core::Element&)>& f) {
    endLine = std::min(endLine, view.LineCount());
    core::Delimiters delimiters;
    const std::optional<Offset> start = core::MessageStart(view, view.LineStart(firstLine));
    std::uint32_t occurrence = 0;
    for (Offset line = start ? view.LineOfOffset(*start) : firstLine; line < endLine; ++line) {
        const std::string_view text = core::WithoutTerminator(view.Line(line));
        const core::LineKind kind = core::KindOfViewLine(view, line);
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
        if (element.present && !f(line, text, element)) return false;
    }
    return true;
}

std::optional<MatchRange> NextElement(const core::MessageView& view, const core::Path& path,
                                      Offset after) {
    std::optional<MatchRange> found;
    ForEachSelectedElement(view, path, view.LineOfOffset(after), view.LineCount(),
                           [&](Offset line, std::string_view, const core::Element& element) {
                               const Offset start = view.LineStart(line);
                               const MatchRange range{start + Offset(element.range.begin),
                                                      start + Offset(element.range.end)};
                               if (range.from <= after) return true;
                               found = range;
                               return false;
                           });
    return found;
}

}  // namespace segvane::find
