#include "text/line_ends.h"
#include "text/message_view.h"
#include "message_view_impl.h"

namespace segvane::core {

Terminator MessageView::Impl::TerminatorOf(Offset i) const {
    if (i < 0 || i >= Lines()) return Terminator::None;
    const Offset length = buffer.Length(i);
    const Offset tail = std::min<Offset>(length, 2);
    return EndingTerminator(buffer.Part(i, length - tail, tail));
}

std::string_view MessageView::Impl::NewLineTerminatorAt(Offset x) const {
    const Offset line = LineOf(x);
    Terminator t = TerminatorOf(line);
    if (t == Terminator::None) t = TerminatorOf(line - 1);
    if (t == Terminator::None) t = Terminator::Cr;
    return TerminatorBytes<'\r', '\n'>(t);
}

std::pair<Offset, Offset> MessageView::Impl::WidenToSegments(Offset from, Offset to) const {
    if (from >= to || Lines() == 0) return {from, to};
    // The end of a terminator and its line break: the next line's start, or the text's end.
    const auto segmentEnd = [this](Offset line) {
        return line + 1 < Lines() ? OffsetOfLine(line + 1) : EndOfLine(line);
    };
    // Lines strictly inside the range go whole; only its first and last line can be cut into.
    const Offset first = LineOf(from);
    const Offset last = LineOf(to);
    if (to > TerminatorStart(first) && TerminatorStart(first) < segmentEnd(first)) {
        from = std::min(from, TerminatorStart(first));
        to = std::max(to, segmentEnd(first));
    }
    if (last != first && to > TerminatorStart(last)) to = std::max(to, segmentEnd(last));
    return {from, to};
}

Offset MessageView::Impl::InsertionPoint(Offset x) const {
    return Lines() == 0 ? x : std::min(x, TerminatorStart(LineOf(x)));
}

Offset MessageView::Impl::OffsetLength(const std::vector<std::string>& lines) {
    Offset length = kBreakWidth * (static_cast<Offset>(lines.size()) - 1);
    for (const std::string& line : lines) length += static_cast<Offset>(line.size());
    return length;
}

std::vector<std::string> MessageView::Impl::TextOf(Offset from, Offset to) const {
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
    cells.Replaced(first, firstCol, last, end);
    return lines.size() == 1 ? from + static_cast<Offset>(lines[0].size())
                             : OffsetOfLine(end) + static_cast<Offset>(lines.back().size());
}

void MessageView::Impl::Edit(Offset from, Offset to, const std::vector<std::string>& lines) {
    EditStep step;
    step.at = from;
    step.removed = TextOf(from, to);
    step.inserted = lines.empty() ? std::vector<std::string>{""} : lines;
    step.anchorBefore = anchor;
    step.caretBefore = caret;
    step.viewWasEmpty = Lines() == 0;
    step.typing = step.inserted.size() == 1 && IsOneCharacter(step.inserted.front());
    if (step.removed == step.inserted) {  // nothing changes: no step to undo
        anchor = caret = CharacterStartAt(from + OffsetLength(step.inserted));
        return;
    }
    anchor = caret = CharacterStartAt(ReplaceRange(from, to, step.inserted));
    step.anchorAfter = anchor;
    step.caretAfter = caret;
    history.Push(std::move(step));
}

void MessageView::ReplaceSelection(const std::vector<std::string>& lines,
                                   std::string_view terminator) {
    const auto [selFrom, selTo] = impl_->SelectedRange();
    if (terminator.empty()) terminator = NewLineTerminator();
    // Every line break put in ends the line before it with the terminator.
    std::vector<std::string> segments;
    for (const std::string& line : lines) {
        for (std::string& part : SplitAtLineEnds(line)) {
            if (!segments.empty()) segments.back() += terminator;
            segments.push_back(std::move(part));
        }
    }
    if (segments.empty()) segments.emplace_back();
    auto [from, to] = impl_->WidenToSegments(selFrom, selTo);
    const bool inserts = segments.size() > 1 || !segments.front().empty();
    if (from == to && inserts) from = to = impl_->InsertionPoint(from);
    impl_->Edit(from, to, segments);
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
    const Offset before = atLineStart ? at - Impl::kBreakWidth : PreviousCharacter(at);
    const auto [from, to] = impl_->WidenToSegments(before, at);
    impl_->Edit(from, to, {""});
}

void MessageView::DeleteForward() {
    if (SelLength() > 0) return ReplaceSelection({""});
    const Offset at = ClampOutOfBreak(Caret());
    if (at == TextEnd()) return;
    const bool atLineEnd = at == impl_->EndOfLine(LineOfOffset(at));
    const Offset after = atLineEnd ? at + Impl::kBreakWidth : NextCharacter(at);
    const auto [from, to] = impl_->WidenToSegments(at, after);
    impl_->Edit(from, to, {""});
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
    return !impl_->history.AtSaved();
}

bool MessageView::Undo() {
    if (!CanUndo()) return false;
    const EditStep& step = impl_->history.StepToUndo();
    if (!step.patches.empty()) {
        impl_->ApplyPatches(step.patches, true, step.patchRemoved);
    } else {
        impl_->ReplaceRange(step.at, step.at + Impl::OffsetLength(step.inserted), step.removed);
        if (step.viewWasEmpty) {
            impl_->buffer.Clear();
            impl_->cells.Clear();
        }
    }
    Select(step.anchorBefore, step.caretBefore);
    return true;
}

bool MessageView::Redo() {
    if (!CanRedo()) return false;
    const EditStep& step = impl_->history.StepToRedo();
    if (!step.patches.empty()) {
        impl_->ApplyPatches(step.patches, false, step.patchInserted);
    } else {
        impl_->ReplaceRange(step.at, step.at + Impl::OffsetLength(step.removed), step.inserted);
    }
    Select(step.anchorAfter, step.caretAfter);
    return true;
}

}  // namespace segvane::core
