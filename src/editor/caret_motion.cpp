/*
 * Works out where the caret goes for a cursor key from the view's caret and selection. Every
 * motion starts from the caret moved back to the start of its character. Up, Down and the page
 * keys aim at a sticky column the caller passes in, so a caret crossing short lines can come back
 * to its column.
 */
#include "editor/caret_motion.h"

#include <algorithm>

#include "text/message_view.h"

namespace segvane::editor {

namespace {

using core::Offset;

Offset LineEnd(const core::MessageView& view, Offset line) {
    return view.LineStart(line) + view.LineLength(line);
}

}  // namespace

Offset CaretColumn(const core::MessageView& view) {
    return view.ColumnOfOffset(view.Caret());
}

Offset MotionTarget(const core::MessageView& view, Motion motion, bool extend, Offset pageLines,
                    Offset stickyColumn) {
    // Left or Right without extending, while a selection exists, only collapses it to its start or
    // end.
    const bool collapse = !extend && view.SelLength() > 0;
    const Offset caret = view.CharacterStart(view.Caret());
    const Offset line = view.LineOfOffset(caret);
    const Offset lineStart = view.LineStart(line);
    switch (motion) {
        case Motion::Left:
            if (collapse) return view.CharacterStart(view.SelStart());
            if (caret > lineStart) return view.PreviousCharacter(caret);
            // At a line's start Left goes to the end of the line before and stays put on the first
            // line; Right does the same the other way at a line's end.
            return line > 0 ? LineEnd(view, line - 1) : caret;
        case Motion::Right:
            if (collapse) return view.CharacterStart(view.SelStart() + view.SelLength());
            if (caret < LineEnd(view, line)) return view.NextCharacter(caret);
            return line + 1 < view.LineCount() ? view.LineStart(line + 1) : caret;
        case Motion::WordLeft:
            return view.PreviousWordBoundary(caret);
        case Motion::WordRight:
            return view.NextWordBoundary(caret);
        case Motion::Up:
            return line > 0 ? view.OffsetOfColumn(line - 1, stickyColumn) : caret;
        case Motion::Down:
            return line + 1 < view.LineCount() ? view.OffsetOfColumn(line + 1, stickyColumn)
                                               : caret;
        case Motion::PageUp:
            // Unlike Up and Down, the page keys pass the line number to OffsetOfColumn without a
            // range check.
            return view.OffsetOfColumn(line - pageLines, stickyColumn);
        case Motion::PageDown:
            return view.OffsetOfColumn(line + pageLines, stickyColumn);
        case Motion::LineStart:
            return lineStart;
        case Motion::LineEnd:
            return LineEnd(view, line);
        case Motion::TextStart:
            return 0;
        case Motion::TextEnd:
            return view.TextEnd();
    }
    return caret;
}

}  // namespace segvane::editor
