#include "text/characters.h"
#include "text/message_view.h"
#include "message_view_impl.h"
#include "word_class.h"

namespace segvane::core {

namespace {

// A line's characters, read by byte column.
class LineCharacters {
public:
    LineCharacters(std::string_view line, TextEncoding encoding)
        : line_(line), encoding_(encoding) {}

    Offset Length() const { return static_cast<Offset>(line_.size()); }
    WordClass ClassAt(Offset col) const {
        return ClassOfCodePoint(
            CharacterAt(line_, static_cast<std::size_t>(col), encoding_).codePoint);
    }
    Offset Next(Offset col) const {
        return col + CharacterAt(line_, static_cast<std::size_t>(col), encoding_).length;
    }
    Offset Previous(Offset col) const {
        return static_cast<Offset>(
            CharacterStartIn(line_, static_cast<std::size_t>(col - 1), encoding_));
    }
    Offset Start(Offset col) const {
        return static_cast<Offset>(
            CharacterStartIn(line_, static_cast<std::size_t>(col), encoding_));
    }

private:
    std::string_view line_;
    TextEncoding encoding_;
};

// The run of one class around column col of a line: the character after col, or the one before
// it when col is at the line end or when only the character before belongs to a word.
std::pair<Offset, Offset> RunAround(const LineCharacters& line, Offset col) {
    const Offset length = line.Length();
    if (length == 0) return {0, 0};
    col = line.Start(col);
    Offset at = col < length ? col : line.Previous(length);
    if (at == col && col > 0 && line.ClassAt(at) != WordClass::Word &&
        line.ClassAt(line.Previous(col)) == WordClass::Word) {
        at = line.Previous(col);
    }
    const WordClass kind = line.ClassAt(at);
    Offset begin = at;
    Offset end = line.Next(at);
    while (begin > 0 && line.ClassAt(line.Previous(begin)) == kind) begin = line.Previous(begin);
    while (end < length && line.ClassAt(end) == kind) end = line.Next(end);
    return {begin, end};
}

}  // namespace

Offset MessageView::WordStart(Offset x) const {
    x = ClampOutOfBreak(x);
    const Offset i = LineOfOffset(x);
    const Offset start = LineStart(i);
    return start + RunAround(LineCharacters(Line(i), Encoding()), x - start).first;
}

Offset MessageView::WordEnd(Offset x) const {
    x = ClampOutOfBreak(x);
    const Offset i = LineOfOffset(x);
    const Offset start = LineStart(i);
    return start + RunAround(LineCharacters(Line(i), Encoding()), x - start).second;
}

// Past the run at the caret, then past the blanks after it; from a line end to the next line.
Offset MessageView::NextWordBoundary(Offset x) const {
    x = CharacterStart(x);
    const Offset i = LineOfOffset(x);
    const LineCharacters line(Line(i), Encoding());
    const Offset length = line.Length();
    Offset col = x - LineStart(i);
    if (col == length) return i + 1 < LineCount() ? LineStart(i + 1) : x;
    const WordClass kind = line.ClassAt(col);
    while (col < length && line.ClassAt(col) == kind) col = line.Next(col);
    while (col < length && line.ClassAt(col) == WordClass::Blank) col = line.Next(col);
    return LineStart(i) + col;
}

// Back over the blanks before the caret, then to the start of the run before them; from a line
// start to the end of the line before.
Offset MessageView::PreviousWordBoundary(Offset x) const {
    x = CharacterStart(x);
    const Offset i = LineOfOffset(x);
    const LineCharacters line(Line(i), Encoding());
    Offset col = x - LineStart(i);
    if (col == 0) return i > 0 ? impl_->EndOfLine(i - 1) : x;
    while (col > 0 && line.ClassAt(line.Previous(col)) == WordClass::Blank) {
        col = line.Previous(col);
    }
    if (col == 0) return LineStart(i);
    const WordClass kind = line.ClassAt(line.Previous(col));
    while (col > 0 && line.ClassAt(line.Previous(col)) == kind) col = line.Previous(col);
    return LineStart(i) + col;
}

void MessageView::SelectWordAt(Offset x) {
    Select(WordStart(x), WordEnd(x));
}

}  // namespace segvane::core
