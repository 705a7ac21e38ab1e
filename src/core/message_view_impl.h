#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/message_view.h"
#include "core/terminators.h"
#include "line_buffer.h"
#include "undo_history.h"

namespace segvane::core {

// The state behind MessageView and the offset arithmetic shared by its source files.
struct MessageView::Impl {
    // Offsets a line break takes. The one place where a break counts two.
    static constexpr Offset kBreakWidth = 2;

    LineBuffer buffer;
    Offset anchor = 0;
    Offset caret = 0;
    UndoHistory history;

    Offset Lines() const { return buffer.Lines(); }
    // First offset of line i, for i in 0..Lines() (line Lines() starts after a last break).
    Offset OffsetOfLine(Offset i) const { return buffer.Start(i) + kBreakWidth * i; }
    // The offset after the last byte of line i.
    Offset EndOfLine(Offset i) const { return OffsetOfLine(i) + buffer.Length(i); }
    Offset TextEnd() const { return Lines() == 0 ? 0 : EndOfLine(Lines() - 1); }
    Offset Clamp(Offset x) const { return std::clamp<Offset>(x, 0, TextEnd()); }
    // The line holding offset x (already clamped); 0 for an empty view.
    Offset LineOf(Offset x) const {
        return buffer.Starts().LastLineAtOrBefore(
            x, [](Offset i, Offset start) { return start + kBreakWidth * i; });
    }
    // x clamped, and moved back to the end of its line when it lies inside the line break.
    Offset OutOfBreak(Offset x) const {
        x = Clamp(x);
        return Lines() == 0 ? 0 : std::min(x, EndOfLine(LineOf(x)));
    }
    // x clamped, and moved on to the next line's start when it lies inside the line break.
    Offset OutOfBreakForward(Offset x) const {
        x = Clamp(x);
        return Lines() == 0 || x <= EndOfLine(LineOf(x)) ? x : OffsetOfLine(LineOf(x) + 1);
    }
    // The selection shrunk to whole bytes and breaks: a selection end that takes only half a line
    // break leaves that half out. Gives from <= to.
    std::pair<Offset, Offset> SelectedRange() const {
        const Offset from = OutOfBreakForward(std::min(anchor, caret));
        const Offset to = OutOfBreak(std::max(anchor, caret));
        return {std::min(from, to), to};
    }

    // Segments (message_view_edit.cpp): every line but the last ends with a CR or LF, and edits
    // keep it so.
    // The terminator at the end of line i.
    Terminator TerminatorOf(Offset i) const;
    // The offset where line i's terminator starts (its end when it has none).
    Offset TerminatorStart(Offset i) const {
        return EndOfLine(i) - static_cast<Offset>(TerminatorLength(TerminatorOf(i)));
    }
    // The bytes a line break typed or pasted at x is written with: the terminator of x's line,
    // else that of the line above, else CR.
    std::string_view NewLineTerminatorAt(Offset x) const;
    // from..to grown so that a deletion which touches a terminator or a line break takes both and
    // joins the lines.
    std::pair<Offset, Offset> WidenToSegments(Offset from, Offset to) const;
    // Text put in at x goes before the terminator of x's line, never into or after it.
    Offset InsertionPoint(Offset x) const;

    // Editing (message_view_edit.cpp). Offsets given here lie outside line breaks.
    // The offsets that lines joined by breaks take up.
    static Offset OffsetLength(const std::vector<std::string>& lines);
    std::vector<std::string> TextOf(Offset from, Offset to) const;
    // Puts lines in place of from..to; returns the offset after them.
    Offset ReplaceRange(Offset from, Offset to, const std::vector<std::string>& lines);
    // ReplaceRange as one undoable step; the caret ends after the new text.
    void Edit(Offset from, Offset to, const std::vector<std::string>& lines);
};

}  // namespace segvane::core
