/*
 * Finds message boundaries in the editor's line view by classifying lines one at a time. A header
 * line (LineKind::MessageHeader) starts a message, and a batch segment stops a backward search.
 * MessageIndex numbers messages incrementally, one chunk of lines per Extend call, and keeps its
 * position between calls.
 */
#include "core/view_messages.h"

#include <algorithm>

namespace segvane::core {

LineKind KindOfViewLine(const MessageView& view, Offset line) {
    const std::string_view start = view.LinePart(line, 0, 1);
    // Only the first byte is read before the whole line is fetched, so most lines are classified
    // from one byte.
    if (start.empty() || !MayStartHeaderLine(start[0])) return LineKind::Other;
    return KindOfLine(WithoutTerminator(view.Line(line)));
}

std::optional<Offset> MessageStartLine(const MessageView& view, Offset line) {
    for (; line >= 0; --line) {
        const LineKind kind = KindOfViewLine(view, line);
        if (kind == LineKind::MessageHeader) return line;
        if (kind == LineKind::BatchSegment) break;
    }
    return std::nullopt;
}

std::optional<Offset> NextMessageLine(const MessageView& view, Offset line) {
    for (++line; line < view.LineCount(); ++line) {
        if (KindOfViewLine(view, line) == LineKind::MessageHeader) return line;
    }
    return std::nullopt;
}

std::optional<Offset> PreviousMessageLine(const MessageView& view, Offset x) {
    Offset line = view.LineOfOffset(x);
    // An offset at a line's very start searches from the line above, so a caret at the start of a
    // header line finds the header before it.
    if (view.LineStart(line) >= x) --line;
    for (; line >= 0; --line) {
        if (KindOfViewLine(view, line) == LineKind::MessageHeader) return line;
    }
    return std::nullopt;
}

std::optional<SegmentPlace> SegmentPlaceOf(const MessageView& view, Offset line) {
    const std::optional<Offset> start = MessageStartLine(view, line);
    if (!start) return std::nullopt;
    Offset end = line + 1;
    while (end < view.LineCount() && KindOfViewLine(view, end) == LineKind::Other) ++end;
    return SegmentPlace{line - *start + 1, end - *start};
}

bool MessageIndex::Extend(const MessageView& view, Offset lines) {
    const Offset end = std::min(view.LineCount(), indexed_ + lines);
    for (; indexed_ < end; ++indexed_) {
        if (KindOfViewLine(view, indexed_) == LineKind::MessageHeader) starts_.push_back(indexed_);
    }
    return Complete(view);
}

Offset MessageIndex::NumberAt(Offset line) const {
    // Counts the starts at or before the line. Lines before the first header give 0, and a
    // header's own line gives its 1-based number.
    return static_cast<Offset>(std::upper_bound(starts_.begin(), starts_.end(), line) -
                               starts_.begin());
}

}  // namespace segvane::core
