/*
 * Walks a view's lines segment by segment and hands every element a path selects to a callback,
 * until the callback stops it. Delimiters are read from each message's MSH. The count of the
 * path's segment restarts at each header line. NextElement builds "go to" on this walk by stopping
 * at the first element past an offset.
 */
#include "find/elements.h"

#include "hl7/hl7_message.h"
#include "views/view_messages.h"

namespace segvane::find {

using core::Offset;

bool ForEachSelectedElement(
    const core::MessageView& view, const core::Path& path, Offset firstLine, Offset endLine,
    const std::function<bool(Offset line, std::string_view text, const core::Element&)>& f) {
    endLine = std::min(endLine, view.LineCount());
    core::Delimiters delimiters;
    // The walk starts at the start of the message holding firstLine, so its MSH delimiters and
    // occurrence counts are known. When no start is found, it begins at firstLine with default
    // delimiters.
    const std::optional<Offset> start = core::MessageStart(view, view.LineStart(firstLine));
    std::uint32_t occurrence = 0;
    for (Offset line = start ? view.LineOfOffset(*start) : firstLine; line < endLine; ++line) {
        const std::string_view text = core::WithoutTerminator(view.Line(line));
        // A line may hold several segments: each is read on its own, its element's range then
        // counted in the line.
        const bool more =
            core::ForEachSegmentOfLine(text, 0, [&](Offset column, std::string_view segmentText) {
                const core::LineKind kind = core::KindOfLine(segmentText);
                // Any non-Other line starts a new context. An MSH supplies its delimiters, other
                // kinds fall back to the defaults, and the occurrence count restarts.
                if (kind != core::LineKind::Other) {
                    delimiters = kind == core::LineKind::MessageHeader
                                     ? core::ReadDelimiters(segmentText)
                                     : core::Delimiters{};
                    occurrence = 0;
                }
                // A cheap name test skips most segments before they are parsed. Empty text and
                // text starting with a framing byte still go on to SegmentOfLine.
                if (!segmentText.empty() && !core::IsFramingByte(segmentText[0]) &&
                    !core::StartsWithName(segmentText, path.segment)) {
                    return true;
                }
                const core::Segment segment = core::SegmentOfLine(segmentText, 0, delimiters.field);
                if (segment.name != path.segment) return true;
                ++occurrence;
                // Lines before firstLine are counted but not reported. Occurrence 0 takes every
                // occurrence; with occurrence 2 and three PIDs in a message, only the second is
                // handed on.
                if ((path.occurrence != 0 && occurrence != path.occurrence) || line < firstLine) {
                    return true;
                }
                core::Element element = core::SelectElement(segment, path, delimiters);
                if (!element.present) return true;
                // The element's range is relative to its segment text, so it is shifted by the
                // segment's column to lie in the line text.
                element.range.begin += static_cast<std::size_t>(column);
                element.range.end += static_cast<std::size_t>(column);
                return f(line, text, element);
            });
        // A false from the segment walk ends the whole walk.
        if (!more) return false;
    }
    return true;
}

std::optional<MatchRange> NextElement(const core::MessageView& view, const core::Path& path,
                                      Offset after) {
    std::optional<MatchRange> found;
    // Elements starting at or before `after` are passed over, and the first later one ends the
    // walk.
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
