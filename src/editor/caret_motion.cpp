#include "caret_motion.h"

#include <algorithm>

#include "core/message_view.h"

namespace segvane::editor {

namespace {

using core::Offset;

Offset LineEnd(const core::MessageView& view, Offset line) {
    return view.LineStart(line) + view.LineLength(line);
}

Offset OnLine(const core::MessageView& view, Offset line, Offset column) {
    const Offset last = std::max<Offset>(0, view.LineCount() - 1);
    line = std::clamp<Offset>(line, 0, last);
    return view.LineStart(line) + std::clamp<Offset>(column, 0, view.LineLength(line));
}

}  // namespace

Offset CaretColumn(const core::MessageView& view) {
    const Offset caret = view.Caret();
    return caret - view.LineStart(view.LineOfOffset(caret));
}

Offset MotionTarget(const core::MessageView& view, Motion motion, bool extend, Offset pageLines,
                    Offset stickyColumn) {
    const bool collapse = !extend && view.SelLength() > 0;
    const Offset caret = view.ClampOutOfBreak(view.Caret());
    const Offset line = view.LineOfOffset(caret);
    const Offset lineStart = view.LineStart(line);
    switch (motion) {
        case Motion::Left:
            if (collapse) return view.ClampOutOfBreak(view.SelStart());
            if (caret > lineStart) return caret - 1;
            return line > 0 ? LineEnd(view, line - 1) : caret;
        case Motion::Right:
            if (collapse) return view.ClampOutOfBreak(view.SelStart() + view.SelLength());
            if (caret < LineEnd(view, line)) return caret + 1;
            return line + 1 < view.LineCount() ? view.LineStart(line + 1) : caret;
        case Motion::WordLeft:
            return view.PreviousWordBoundary(caret);
        case Motion::WordRight:
            return view.NextWordBoundary(caret);
        case Motion::Up:
            return line > 0 ? OnLine(view, line - 1, stickyColumn) : caret;
        case Motion::Down:
            return line + 1 < view.LineCount() ? OnLine(view, line + 1, stickyColumn) : caret;
        case Motion::PageUp:
            return OnLine(view, line - pageLines, stickyColumn);
        case Motion::PageDown:
            return OnLine(view, line + pageLines, stickyColumn);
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
