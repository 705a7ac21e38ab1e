/*
 * Implements MessageView's public calls on top of Impl's line buffer, selection, undo history and
 * column checkpoints. Loading calls (AppendLine, AppendLines, ReopenLines) are not undoable: they
 * clear the history and either put the selection at the new end or clamp it. Queries clamp their
 * arguments, so lines outside the view read as empty and offsets outside the text snap to its
 * ends. Offsets count a line break as Impl::kBreakWidth positions between lines, while byte
 * positions count none.
 */
#include "text/message_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "message_view_impl.h"

namespace segvane::core {

// The special members are defined here, where Impl is complete, because std::unique_ptr must be
// able to destroy it.
MessageView::MessageView() : impl_(std::make_unique<Impl>()) {}
MessageView::~MessageView() = default;
MessageView::MessageView(MessageView&&) noexcept = default;
MessageView& MessageView::operator=(MessageView&&) noexcept = default;

void MessageView::Clear() {
    impl_->buffer.Clear();
    impl_->cells.Clear();
    impl_->encoding = TextEncoding::Windows1252;
    impl_->anchor = impl_->caret = 0;
    impl_->history.Clear();
}

void MessageView::Reserve(Offset bytes, Offset lines) {
    impl_->buffer.Reserve(bytes, lines);
}

void MessageView::AppendLine(std::string_view text) {
    impl_->buffer.Append(text);
    impl_->anchor = impl_->caret = impl_->TextEnd();
    impl_->history.Clear();
}

char* MessageView::SpaceAfterText(Offset keep, Offset count) {
    return impl_->buffer.SpaceAfterLines(keep, count);
}

void MessageView::AppendLines(std::span<const Offset> lengths) {
    // An empty span returns early, leaving the selection and the history as they were.
    if (lengths.empty()) return;
    impl_->buffer.Append(lengths);
    impl_->anchor = impl_->caret = impl_->TextEnd();
    impl_->history.Clear();
}

void MessageView::ReopenLines(Offset first) {
    // Clamped to 0..LineCount(), so too large a value reopens nothing; column checkpoints of the
    // dropped lines go, and both selection ends are clamped to the shorter text.
    first = std::clamp<Offset>(first, 0, LineCount());
    impl_->buffer.Reopen(first);
    impl_->cells.DropFrom(first);
    impl_->anchor = impl_->Clamp(impl_->anchor);
    impl_->caret = impl_->Clamp(impl_->caret);
    impl_->history.Clear();
}

Offset MessageView::LineCount() const {
    return impl_->Lines();
}

std::string_view MessageView::Line(Offset i) const {
    return i >= 0 && i < LineCount() ? impl_->buffer.Line(i) : std::string_view{};
}

std::string_view MessageView::LinePart(Offset i, Offset col, Offset count) const {
    const Offset length = LineLength(i);
    // Column and count are clamped into the line: for a line of length 5, col 7 and count 3 become
    // col 5 and count 0, an empty view.
    col = std::clamp<Offset>(col, 0, length);
    return impl_->buffer.Part(i, col, std::clamp<Offset>(count, 0, length - col));
}

Offset MessageView::LineLength(Offset i) const {
    return i >= 0 && i < LineCount() ? impl_->buffer.Length(i) : 0;
}

Offset MessageView::LineStart(Offset i) const {
    if (LineCount() == 0) return 0;
    return impl_->OffsetOfLine(std::clamp<Offset>(i, 0, LineCount() - 1));
}

Offset MessageView::LineOfOffset(Offset x) const {
    return impl_->LineOf(impl_->Clamp(x));
}

Offset MessageView::TextEnd() const {
    return impl_->TextEnd();
}

Offset MessageView::LongestLineLength() const {
    return impl_->buffer.LongestLength();
}

// Per line, only the bytes before the terminator are copied, and each terminator or break that the
// selection crosses becomes one lineBreak. Example: with lines "ab"+CR and "cd", a selection from
// the b to just after the c gives "b", lineBreak, "c".
std::string MessageView::SelectedText(std::string_view lineBreak) const {
    const auto [from, to] = impl_->SelectedRange();
    std::string text;
    if (from >= to) return text;
    const Offset first = LineOfOffset(from);
    const Offset last = LineOfOffset(to);
    for (Offset i = first; i <= last; ++i) {
        const Offset start = LineStart(i);
        const Offset terminator = impl_->TerminatorStart(i) - start;
        const Offset begin = i == first ? from - start : 0;
        const Offset end = i == last ? to - start : LineLength(i);
        const Offset textEnd = std::min(end, terminator);
        if (begin < textEnd) text.append(LinePart(i, begin, textEnd - begin));
        if (i != last || end > terminator) text.append(lineBreak);
    }
    return text;
}

std::string_view MessageView::LinesBytes(Offset first, Offset end) const {
    first = std::clamp<Offset>(first, 0, LineCount());
    // end is clamped to at least first, so a reversed range reads as empty without touching the
    // buffer.
    end = std::clamp<Offset>(end, first, LineCount());
    return first == end ? std::string_view{} : impl_->buffer.Run(first, end);
}

Offset MessageView::LineOfByte(Offset position) const {
    // Negative positions count as 0; positions past the end fall in the last line.
    return impl_->buffer.LineOfByte(std::max<Offset>(position, 0));
}

std::string_view MessageView::NewLineTerminator() const {
    return impl_->NewLineTerminatorAt(impl_->SelectedRange().first);
}

Offset MessageView::SelStart() const {
    return std::min(impl_->anchor, impl_->caret);
}
Offset MessageView::SelLength() const {
    return std::max(impl_->anchor, impl_->caret) - SelStart();
}
Offset MessageView::Anchor() const {
    return impl_->anchor;
}
Offset MessageView::Caret() const {
    return impl_->caret;
}

void MessageView::SetSelStart(Offset v) {
    impl_->anchor = impl_->caret = impl_->Clamp(v);
}

// Keeps the start, puts the anchor there and the caret n on from it; a negative n gives an empty
// selection. Unlike Select, the ends are not moved to character starts.
void MessageView::SetSelLength(Offset n) {
    const Offset start = SelStart();
    impl_->anchor = start;
    impl_->caret = impl_->Clamp(start + std::max<Offset>(n, 0));
}

void MessageView::Select(Offset anchor, Offset caret) {
    // Both ends leave any line break and go back to a character start.
    impl_->anchor = CharacterStart(anchor);
    impl_->caret = CharacterStart(caret);
}

Offset MessageView::LineFromChar() const {
    return LineOfOffset(SelStart());
}
Offset MessageView::LineIndex() const {
    return LineStart(LineOfOffset(Caret()));
}
Offset MessageView::ClampOutOfBreak(Offset x) const {
    return impl_->OutOfBreak(x);
}

// Reports the first broken invariant on stderr and aborts the process.
void MessageView::Check() const {
    const Impl& d = *impl_;
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "MessageView::Check: %s\n", what);
        std::abort();
    };
    if (!d.buffer.Valid()) fail("line buffer");
    if (d.anchor < 0 || d.anchor > d.TextEnd()) fail("anchor out of range");
    if (d.caret < 0 || d.caret > d.TextEnd()) fail("caret out of range");
    if (!d.history.Valid()) fail("undo history");
    if (!d.cells.Valid(d.buffer)) fail("cell checkpoints");
}

}  // namespace segvane::core
