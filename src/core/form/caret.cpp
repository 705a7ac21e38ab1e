#include "form/caret.h"

#include <algorithm>
#include <string>

#include "hl7/header.h"
#include "text/message_view.h"
#include "views/view_messages.h"

namespace segvane::core {

std::string_view CharAt(std::string_view line, Offset k) {
    if (line.empty() || k > static_cast<Offset>(line.size())) return {};
    return {line.data() + (k < 1 ? 0 : k - 1), 1};
}

namespace {

// A one-character text of CharAt as a number that compares quickly: its byte, or kNoByte for the
// empty text.
constexpr int kNoByte = -1;

int Code(std::string_view c) {
    return c.empty() ? kNoByte : static_cast<unsigned char>(c.front());
}

// The rank of a boundary among a segment's delimiters: repetition 1, component 2, field 3; 0 for
// anything else and the empty text.
int DelimiterRank(int c, const Delimiters& delimiters) {
    if (c == kNoByte) return 0;
    const char byte = static_cast<char>(c);
    if (byte == delimiters.field) return 3;
    if (byte == delimiters.component) return 2;
    if (byte == delimiters.repetition) return 1;
    return 0;
}

// Recorded row, col and pos numbers may hold any value; they are clamped to a range no text
// reaches, so that the arithmetic below cannot overflow.
constexpr Offset kNumberLimit = Offset{1} << 60;

Offset Sane(Offset v) {
    return std::clamp(v, -kNumberLimit, kNumberLimit);
}

// Moves left from index `left` while CharAt(line, left) does not stop the scan and left > 0, and
// returns where it stops. Indexes past the end all read as the empty text, so they are passed in
// one step; the rest is one pass over the line.
template <typename Stops>
Offset ScanLeft(std::string_view line, Offset left, Stops stops) {
    const auto length = static_cast<Offset>(line.size());
    if (left > length) {
        if (stops(Code(CharAt(line, left)))) return left;
        left = length;
    }
    while (left > 0 && !stops(Code(CharAt(line, left)))) --left;
    return left;
}

// Moves right from index `right` while CharAt(line, right) does not stop the scan and the line is
// longer than right, and returns where it stops. Indexes below 1 all read as the first byte, so
// they are passed in one step.
template <typename Stops>
Offset ScanRight(std::string_view line, Offset right, Stops stops) {
    const auto length = static_cast<Offset>(line.size());
    if (right < 1) {
        if (stops(Code(CharAt(line, right))) || length <= right) return right;
        right = std::min<Offset>(1, length);
    }
    while (right < length && !stops(Code(CharAt(line, right)))) ++right;
    return right;
}

// The segment of a line that holds a byte of it, and the delimiters it is written with: those a
// header declares itself, else those of the message's MSH (the standard ones outside a message).
struct LineSegment {
    Offset begin = 0;       // where the segment starts in the line, framing bytes included
    Offset end = 0;         // where the next one starts, or the line's end
    std::string_view text;  // its bytes from begin on, without the line's terminator
    bool header = false;
    Delimiters delimiters;
};

// The bytes at the head of a segment that hold its framing, name and declared delimiters.
constexpr Offset kHeaderHeadLength = 256;

LineSegment SegmentAt(const MessageView& view, Offset row0, std::string_view line, Offset at) {
    LineSegment found;
    at = std::clamp<Offset>(at, 0, static_cast<Offset>(line.size()));
    found.end = static_cast<Offset>(line.size());
    ForEachSegmentOfLine(line, 0, [&](Offset column, std::string_view text) {
        if (column > at) {
            found.end = column;
            return false;
        }
        found.begin = column;
        found.text = text;
        return true;
    });
    if (const std::optional<HeaderDeclaration> header = ReadHeader(found.text)) {
        found.header = true;
        found.delimiters = header->delimiters;
    } else if (const std::optional<Offset> msh =
                   MessageStart(view, view.LineStart(row0) + found.begin)) {
        const Offset mshLine = view.LineOfOffset(*msh);
        found.delimiters = ReadDelimiters(
            view.LinePart(mshLine, *msh - view.LineStart(mshLine), kHeaderHeadLength));
    }
    return found;
}

// The field number of a place after index `upTo` of the line: the segment's field separators
// before it, one more in a header, whose first separator is itself field 1.
Offset FieldNumber(std::string_view line, const LineSegment& segment, Offset upTo) {
    const Offset end = std::clamp<Offset>(upTo, segment.begin, static_cast<Offset>(line.size()));
    Offset count =
        std::count(line.begin() + segment.begin, line.begin() + end, segment.delimiters.field);
    if (segment.header) ++count;
    return count;
}

// The designation ("PID . 5") and dictionary key ("2.3PID.5") of a field of the segment.
void Designate(std::string_view line, const LineSegment& segment, Offset fieldNumber,
               std::string_view version, std::string& field, std::string& key) {
    // The name is read from the line itself: a line of only its terminator is named by it.
    const std::string_view bytes = line.substr(static_cast<std::size_t>(segment.begin));
    const std::string_view name = bytes.substr(FramingPrefixLength(bytes), 3);
    const std::string number = std::to_string(fieldNumber);
    field.assign(name).append(" . ").append(number);
    key.assign(version).append(name).append(".").append(number);
}

}  // namespace

CaretReport MakeCaretReport(const MessageView& view, std::string_view version) {
    CaretReport report;
    const Offset selStart = view.SelStart();
    const Offset row0 = view.LineFromChar();
    report.row = row0 + 1;
    report.col = selStart - view.LineIndex() + 1;
    report.position = selStart + 1 - 2 * row0;
    const std::string_view line = view.Line(row0);
    // Only the separators strictly before the caret count; none when Col is zero or negative.
    const LineSegment segment = SegmentAt(view, row0, line, report.col - 1);
    Designate(line, segment, FieldNumber(line, segment, report.col - 1), version, report.field,
              report.key);
    return report;
}

// The bytes of a line that a double or triple click reads: the segment that holds the recorded
// caret, as if it stood on a line of its own, and the caret's column in them.
struct ClickedSegment {
    LineSegment segment;
    std::string_view bytes;
    Offset col = 0;
};

ClickedSegment SegmentClicked(const MessageView& view, Offset row, Offset col) {
    ClickedSegment clicked;
    const std::string_view line = view.Line(row - 1);
    clicked.segment = SegmentAt(view, row - 1, line, col - 1);
    clicked.bytes =
        line.substr(static_cast<std::size_t>(clicked.segment.begin),
                    static_cast<std::size_t>(clicked.segment.end - clicked.segment.begin));
    clicked.col = col - clicked.segment.begin;
    return clicked;
}

FieldSelection SelectField(const MessageView& view, Offset row, Offset col, Offset pos) {
    row = Sane(row);
    col = Sane(col);
    pos = Sane(pos);
    const ClickedSegment clicked = SegmentClicked(view, row, col);
    const std::string_view line = clicked.bytes;
    const int separator = static_cast<unsigned char>(clicked.segment.delimiters.field);
    const auto isSeparator = [separator](int c) { return c == separator; };
    const Offset left = ScanLeft(line, clicked.col, isSeparator);
    const Offset right = ScanRight(line, clicked.col + 1, isSeparator);
    const Offset nLeft = clicked.col - left;
    const Offset nRight = right - (clicked.col + 1);
    return {pos - nLeft + 2 * (row - 1), nLeft + nRight};
}

ComponentSelection SelectComponent(const MessageView& view, Offset row, Offset col, Offset pos,
                                   std::string_view version) {
    row = Sane(row);
    col = Sane(col);
    pos = Sane(pos);
    const ClickedSegment clicked = SegmentClicked(view, row, col);
    const std::string_view line = clicked.bytes;
    const Delimiters& delimiters = clicked.segment.delimiters;
    const auto isDelimiter = [&delimiters](int c) { return DelimiterRank(c, delimiters) > 0; };
    const int fieldSeparator = static_cast<unsigned char>(delimiters.field);
    Offset left = ScanLeft(line, clicked.col, isDelimiter);
    Offset right = ScanRight(line, clicked.col + 1, isDelimiter);
    const int a = Code(CharAt(line, left));
    const int b = Code(CharAt(line, right));
    // Where the boundaries differ in rank, the lower-ranked side moves on to the next byte equal
    // to the other boundary, or a separator: a component beside a repetition separator grows to
    // its whole repetition.
    if (DelimiterRank(a, delimiters) < DelimiterRank(b, delimiters)) {
        right = ScanRight(line, right,
                          [a, fieldSeparator](int c) { return c == a || c == fieldSeparator; });
    } else if (DelimiterRank(b, delimiters) < DelimiterRank(a, delimiters)) {
        left = ScanLeft(line, left,
                        [b, fieldSeparator](int c) { return c == b || c == fieldSeparator; });
    }
    const Offset nLeft = clicked.col - left;
    const Offset nRight = right - (clicked.col + 1);
    ComponentSelection selection;
    selection.selStart = pos - nLeft + 2 * (row - 1);
    selection.selLength = nLeft + nRight;
    const Offset upTo = clicked.segment.begin + left;
    const std::string_view wholeLine = view.Line(row - 1);
    Designate(wholeLine, clicked.segment, FieldNumber(wholeLine, clicked.segment, upTo), version,
              selection.field, selection.key);
    return selection;
}

}  // namespace segvane::core
