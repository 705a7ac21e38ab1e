#include "core/message_view.h"
#include "message_view_impl.h"
#include "word_class.h"

namespace segvane::core {

namespace {

WordClass ClassAt(std::string_view line, Offset col) {
    return ClassOfByte(static_cast<unsigned char>(line[static_cast<std::size_t>(col)]));
}

// The run of one class around column col of a line: the byte after col, or the byte before it
// when col is at the line end or when only the byte before belongs to a word.
std::pair<Offset, Offset> RunAround(std::string_view line, Offset col) {
    const auto length = static_cast<Offset>(line.size());
    if (length == 0) return {0, 0};
    Offset at = col < length ? col : length - 1;
    if (at == col && col > 0 && ClassAt(line, at) != WordClass::Word &&
        ClassAt(line, col - 1) == WordClass::Word) {
        at = col - 1;
    }
    const WordClass kind = ClassAt(line, at);
    Offset begin = at, end = at + 1;
    while (begin > 0 && ClassAt(line, begin - 1) == kind) --begin;
    while (end < length && ClassAt(line, end) == kind) ++end;
    return {begin, end};
}

}  // namespace

Offset MessageView::WordStart(Offset x) const {
    x = ClampOutOfBreak(x);
    const Offset start = LineStart(LineOfOffset(x));
    return start + RunAround(Line(LineOfOffset(x)), x - start).first;
}

Offset MessageView::WordEnd(Offset x) const {
    x = ClampOutOfBreak(x);
    const Offset start = LineStart(LineOfOffset(x));
    return start + RunAround(Line(LineOfOffset(x)), x - start).second;
}

// Past the run at the caret, then past the blanks after it; from a line end to the next line.
Offset MessageView::NextWordBoundary(Offset x) const {
    x = ClampOutOfBreak(x);
    const Offset i = LineOfOffset(x);
    const std::string_view line = Line(i);
    const auto length = static_cast<Offset>(line.size());
    Offset col = x - LineStart(i);
    if (col == length) return i + 1 < LineCount() ? LineStart(i + 1) : x;
    const WordClass kind = ClassAt(line, col);
    while (col < length && ClassAt(line, col) == kind) ++col;
    while (col < length && ClassAt(line, col) == WordClass::Blank) ++col;
    return LineStart(i) + col;
}

// Back over the blanks before the caret, then to the start of the run before them; from a line
// start to the end of the line before.
Offset MessageView::PreviousWordBoundary(Offset x) const {
    x = ClampOutOfBreak(x);
    const Offset i = LineOfOffset(x);
    const std::string_view line = Line(i);
    Offset col = x - LineStart(i);
    if (col == 0) return i > 0 ? impl_->EndOfLine(i - 1) : x;
    while (col > 0 && ClassAt(line, col - 1) == WordClass::Blank) --col;
    if (col == 0) return LineStart(i);
    const WordClass kind = ClassAt(line, col - 1);
    while (col > 0 && ClassAt(line, col - 1) == kind) --col;
    return LineStart(i) + col;
}

void MessageView::SelectWordAt(Offset x) {
    Select(WordStart(x), WordEnd(x));
}

}  // namespace segvane::core
