/*
 * Carries out every text change. Public edits build a list of segments, Edit records the old and
 * the new lines as an undo step, and ReplaceRange writes them into the line buffer and the column
 * checkpoints and fills change. Every line but the last must end with a terminator: a break that
 * is put in follows a terminator, and a deletion that touches a terminator or a break is widened
 * to take both. Undo and Redo replay a step either by its patches or by swapping its removed and
 * inserted lines at the same place.
 */
#include "message_view_impl.h"
#include "text/line_ends.h"
#include "text/message_view.h"

namespace segvane::core {

Terminator MessageView::Impl::TerminatorOf(Offset i) const {
    if (i < 0 || i >= Lines()) return Terminator::None;
    const Offset length = buffer.Length(i);
    // At most the last two bytes are looked at; a line shorter than two passes all it has, and a
    // line outside the view has no terminator.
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
    // The first line is cut when the range runs past its terminator's start and something follows
    // there, which always holds for a line that is not the last. Example: in a line "ab"+CR,
    // removing only the CR widens the range to end at the next line's start, joining the two
    // lines.
    if (to > TerminatorStart(first) && TerminatorStart(first) < segmentEnd(first)) {
        from = std::min(from, TerminatorStart(first));
        to = std::max(to, segmentEnd(first));
    }
    // A range ending inside the last line's terminator also takes the rest of it and the break
    // after it.
    if (last != first && to > TerminatorStart(last)) to = std::max(to, segmentEnd(last));
    return {from, to};
}

Offset MessageView::Impl::InsertionPoint(Offset x) const {
    return Lines() == 0 ? x : std::min(x, TerminatorStart(LineOf(x)));
}

Offset MessageView::Impl::OffsetLength(const std::vector<std::string>& lines) {
    // Example: {"ab", "c"} takes 3 + kBreakWidth offsets; a single line takes just its bytes.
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
    const bool wasEmpty = Lines() == 0;
    if (wasEmpty) buffer.Append("");  // text typed into an empty view makes its first line
    const Offset first = LineOf(from);
    const Offset last = LineOf(to);
    const Offset firstCol = from - OffsetOfLine(first);
    buffer.Replace(first, firstCol, last, to - OffsetOfLine(last), lines);
    const Offset end = first + static_cast<Offset>(lines.size()) - 1;
    cells.Replaced(first, firstCol, last, end);
    // An empty view had no line to remove, so the line added above counts only among the added
    // lines.
    change = {.firstLine = first,
              .linesRemoved = wasEmpty ? 0 : last - first + 1,
              .linesAdded = end - first + 1,
              .from = from,
              .removed = to - from,
              .inserted = OffsetLength(lines)};
    // A single line ends at from plus its bytes; several lines end at the new last line's start
    // plus its bytes.
    return lines.size() == 1 ? from + static_cast<Offset>(lines[0].size())
                             : OffsetOfLine(end) + static_cast<Offset>(lines.back().size());
}

std::optional<TextChange> MessageView::Impl::Edit(Offset from, Offset to,
                                                  const std::vector<std::string>& lines) {
    EditStep step;
    step.at = from;
    step.removed = TextOf(from, to);
    // No lines count as one empty line, so a step always holds at least one.
    step.inserted = lines.empty() ? std::vector<std::string>{""} : lines;
    step.anchorBefore = anchor;
    step.caretBefore = caret;
    step.viewWasEmpty = Lines() == 0;
    step.typing = step.inserted.size() == 1 && IsOneCharacter(step.inserted.front());
    if (step.removed == step.inserted) {  // nothing changes: no step to undo
        // Even with nothing changed, the caret moves past the text that would have gone in.
        anchor = caret = CharacterStartAt(from + OffsetLength(step.inserted));
        return std::nullopt;
    }
    anchor = caret = CharacterStartAt(ReplaceRange(from, to, step.inserted));
    step.anchorAfter = anchor;
    step.caretAfter = caret;
    history.Push(std::move(step));
    return change;
}

std::optional<TextChange> MessageView::ReplaceSelection(const std::vector<std::string>& lines,
                                                        std::string_view terminator) {
    const auto [selFrom, selTo] = impl_->SelectedRange();
    // An empty terminator means the one that NewLineTerminator picks for the selection's start.
    if (terminator.empty()) terminator = NewLineTerminator();
    // Every line break put in ends the line before it with the terminator.
    std::vector<std::string> segments;
    // Each line is split again at its own CR, LF and CR LF. {"a\nb"} with terminator CR gives the
    // segments "a"+CR and "b", and SplitLine's {"", ""} gives CR and an empty segment.
    for (const std::string& line : lines) {
        for (std::string& part : SplitAtLineEnds(line)) {
            if (!segments.empty()) segments.back() += terminator;
            segments.push_back(std::move(part));
        }
    }
    // With no lines at all, the selection is only deleted.
    if (segments.empty()) segments.emplace_back();
    auto [from, to] = impl_->WidenToSegments(selFrom, selTo);
    const bool inserts = segments.size() > 1 || !segments.front().empty();
    // Text put into an empty selection moves in front of the line's terminator; a deletion keeps
    // its widened range.
    if (from == to && inserts) from = to = impl_->InsertionPoint(from);
    return impl_->Edit(from, to, segments);
}

std::optional<TextChange> MessageView::InsertText(std::string_view bytes) {
    return ReplaceSelection({std::string(bytes)});
}

std::optional<TextChange> MessageView::SplitLine() {
    return ReplaceSelection({"", ""});
}

std::optional<TextChange> MessageView::DeleteBackward() {
    if (SelLength() > 0) return ReplaceSelection({""});
    const Offset at = ClampOutOfBreak(Caret());
    if (at == 0) return std::nullopt;
    // At a line's start the break before it is deleted; widening then takes the terminator too and
    // joins the lines.
    const bool atLineStart = at == LineStart(LineOfOffset(at));
    const Offset before = atLineStart ? at - Impl::kBreakWidth : PreviousCharacter(at);
    const auto [from, to] = impl_->WidenToSegments(before, at);
    return impl_->Edit(from, to, {""});
}

std::optional<TextChange> MessageView::DeleteForward() {
    if (SelLength() > 0) return ReplaceSelection({""});
    const Offset at = ClampOutOfBreak(Caret());
    if (at == TextEnd()) return std::nullopt;
    const bool atLineEnd = at == impl_->EndOfLine(LineOfOffset(at));
    // At a line's end the break after it is deleted, and widening reaches back over that line's
    // terminator; anywhere else one character goes.
    const Offset after = atLineEnd ? at + Impl::kBreakWidth : NextCharacter(at);
    const auto [from, to] = impl_->WidenToSegments(at, after);
    return impl_->Edit(from, to, {""});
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

std::optional<TextChange> MessageView::Undo() {
    if (!CanUndo()) return std::nullopt;
    const EditStep& step = impl_->history.StepToUndo();
    if (!step.patches.empty()) {
        impl_->ApplyPatches(step.patches, true, step.patchRemoved);
    } else {
        // Without patches, the inserted lines are swapped back for the removed ones. If the view
        // was empty before the step, ReplaceRange has just added a first line, so the view is
        // emptied again and reports no lines added.
        impl_->ReplaceRange(step.at, step.at + Impl::OffsetLength(step.inserted), step.removed);
        if (step.viewWasEmpty) {
            impl_->buffer.Clear();
            impl_->cells.Clear();
            impl_->change.linesAdded = 0;
        }
    }
    // Select moves the saved ends onto character starts.
    Select(step.anchorBefore, step.caretBefore);
    return impl_->change;
}

std::optional<TextChange> MessageView::Redo() {
    if (!CanRedo()) return std::nullopt;
    const EditStep& step = impl_->history.StepToRedo();
    if (!step.patches.empty()) {
        impl_->ApplyPatches(step.patches, false, step.patchInserted);
    } else {
        impl_->ReplaceRange(step.at, step.at + Impl::OffsetLength(step.removed), step.inserted);
    }
    Select(step.anchorAfter, step.caretAfter);
    return impl_->change;
}

}  // namespace segvane::core
