/*
 * Edits the text of a MessageView. Every change goes through Impl::Edit, which records the removed
 * and inserted lines, the selection before and after, and whether the view was empty, as one
 * EditStep in the undo history, then applies it with ReplaceRange. Undo and Redo replay a step by
 * replacing the range one side's text takes with the other side's text. A line break counts as
 * kBreakWidth offsets, so ranges are turned into line and column pairs before the buffer sees
 * them.
 */
#include "core/message_view.h"
#include "message_view_impl.h"

namespace segvane::core {

Offset MessageView::Impl::OffsetLength(const std::vector<std::string>& lines) {
    // Bytes plus kBreakWidth per break, e.g. {"ab", "c"} takes 2 + 2 + 1 = 5 offsets and {""}
    // takes 0.
    Offset length = kBreakWidth * (static_cast<Offset>(lines.size()) - 1);
    for (const std::string& line : lines) length += static_cast<Offset>(line.size());
    return length;
}

std::vector<std::string> MessageView::Impl::TextOf(Offset from, Offset to) const {
    // An empty view reads as one empty line, the same form Edit uses for inserting nothing.
    if (Lines() == 0) return {""};
    const Offset first = LineOf(from);
    const Offset last = LineOf(to);
    return buffer.Text(first, from - OffsetOfLine(first), last, to - OffsetOfLine(last));
}

Offset MessageView::Impl::ReplaceRange(Offset from, Offset to,
                                       const std::vector<std::string>& lines) {
    if (Lines() == 0) buffer.Append("");  // text typed into an empty view makes its first line
    const Offset first = LineOf(from);
    const Offset last = LineOf(to);
    const Offset firstCol = from - OffsetOfLine(first);
    buffer.Replace(first, firstCol, last, to - OffsetOfLine(last), lines);
    const Offset end = first + static_cast<Offset>(lines.size()) - 1;
    return lines.size() == 1 ? from + static_cast<Offset>(lines[0].size())
                             : OffsetOfLine(end) + static_cast<Offset>(lines.back().size());
}

void MessageView::Impl::Edit(Offset from, Offset to, const std::vector<std::string>& lines) {
    EditStep step;
    step.at = from;
    step.removed = TextOf(from, to);
    // No lines means a plain deletion, stored as one empty line so that OffsetLength stays at 0.
    step.inserted = lines.empty() ? std::vector<std::string>{""} : lines;
    step.anchorBefore = anchor;
    step.caretBefore = caret;
    step.viewWasEmpty = Lines() == 0;
    // Marks a step that inserts a single byte and no break.
    step.typing = step.inserted.size() == 1 && step.inserted.front().size() == 1;
    if (step.removed == step.inserted) {  // nothing changes: no step to undo
        anchor = caret = from + OffsetLength(step.inserted);
        return;
    }
    anchor = caret = ReplaceRange(from, to, step.inserted);
    step.anchorAfter = anchor;
    step.caretAfter = caret;
    history.Push(std::move(step));
}

void MessageView::ReplaceSelection(const std::vector<std::string>& lines) {
    const auto [from, to] = impl_->SelectedRange();
    impl_->Edit(from, to, lines);
}

void MessageView::InsertText(std::string_view bytes) {
    ReplaceSelection({std::string(bytes)});
}

void MessageView::SplitLine() {
    ReplaceSelection({"", ""});
}

void MessageView::DeleteBackward() {
    if (SelLength() > 0) return ReplaceSelection({""});
    const Offset at = ClampOutOfBreak(Caret());
    if (at == 0) return;
    const bool atLineStart = at == LineStart(LineOfOffset(at));
    // At a line start the break before it is removed, joining the line to the one above; otherwise
    // one byte goes.
    impl_->Edit(at - (atLineStart ? Impl::kBreakWidth : 1), at, {""});
}

void MessageView::DeleteForward() {
    if (SelLength() > 0) return ReplaceSelection({""});
    const Offset at = ClampOutOfBreak(Caret());
    if (at == TextEnd()) return;
    const bool atLineEnd = at == impl_->EndOfLine(LineOfOffset(at));
    // At a line end the break after it is removed, joining the next line onto this one.
    impl_->Edit(at, at + (atLineEnd ? Impl::kBreakWidth : 1), {""});
}

bool MessageView::CanUndo() const {
    return impl_->history.CanUndo();
}
bool MessageView::CanRedo() const {
    return impl_->history.CanRedo();
}

void MessageView::MarkSaved() {
    impl_->history.MarkSaved();
}
bool MessageView::IsModified() const {
    // Modified whenever the history stands at any step other than the one marked saved.
    return !impl_->history.AtSaved();
}

bool MessageView::Undo() {
    if (!CanUndo()) return false;
    const EditStep& step = impl_->history.StepToUndo();
    // The inserted text now fills at..at+OffsetLength(inserted) and is replaced by what was
    // removed.
    impl_->ReplaceRange(step.at, step.at + Impl::OffsetLength(step.inserted), step.removed);
    // Drops the first line that ReplaceRange made for an empty view, so the view has no lines
    // again.
    if (step.viewWasEmpty) impl_->buffer.Clear();
    Select(step.anchorBefore, step.caretBefore);
    return true;
}

bool MessageView::Redo() {
    if (!CanRedo()) return false;
    const EditStep& step = impl_->history.StepToRedo();
    // The removed text, back in place after undo, is swapped for the inserted text once more.
    impl_->ReplaceRange(step.at, step.at + Impl::OffsetLength(step.removed), step.inserted);
    Select(step.anchorAfter, step.caretAfter);
    return true;
}

}  // namespace segvane::core
