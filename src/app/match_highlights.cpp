/*
 * Marks matches of a find pattern in translucent amber over the editor text. Matches are searched
 * only over the lines the base class asks about when it repaints. SetPattern keeps the pattern
 * pointer without owning it and repaints; while no pattern is set nothing is marked.
 */
#include "match_highlights.h"

#include "editor/message_editor.h"
#include "find/search.h"

namespace core = segvane::core;

MatchHighlights::MatchHighlights(segvane::editor::MessageEditor* editor)
    : RangeHighlights(editor, QColor(255, 200, 0, 110)) {
    setObjectName(QStringLiteral("matchHighlights"));
}

void MatchHighlights::SetPattern(const segvane::find::Pattern* pattern) {
    pattern_ = pattern;
    update();
}

void MatchHighlights::VisibleRanges(core::Offset first, core::Offset last,
                                    const RangeSink& mark) const {
    if (pattern_ == nullptr) return;
    const core::MessageView& view = Editor()->view();
    // Searches from the start of the line given by first to one past last, so a match at last is
    // still included.
    segvane::find::ForEachMatch(view, *pattern_, view.LineStart(first), last + 1,
                                [&](const segvane::find::Match& match) {
                                    const segvane::find::MatchRange range = RangeOf(view, match);
                                    mark(range.from, range.to);
                                    return true;
                                });
}
