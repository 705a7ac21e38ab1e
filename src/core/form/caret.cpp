#include "form/caret.h"

#include <algorithm>
#include <string>

#include "text/message_view.h"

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

bool IsDelimiter(int c) {
    return c == '^' || c == '|' || c == '~';
}

// The rank of a boundary in "~^|": 1, 2, 3; 0 for anything else and the empty text.
int DelimiterRank(int c) {
    switch (c) {
        case '~':
            return 1;
        case '^':
            return 2;
        case '|':
            return 3;
        default:
            return 0;
    }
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

// The field number of a place after index `upTo` of the line: the separators at indexes 1..upTo,
// one more in an MSH segment, whose first separator is itself field 1.
Offset FieldNumber(std::string_view line, Offset upTo) {
    const Offset end = std::clamp<Offset>(upTo, 0, static_cast<Offset>(line.size()));
    Offset count = std::count(line.begin(), line.begin() + end, '|');
    if (line.starts_with("MSH")) ++count;
    return count;
}

// The designation ("PID . 5") and dictionary key ("2.3PID.5") of a field of the line.
void Designate(std::string_view line, Offset fieldNumber, std::string_view version,
               std::string& field, std::string& key) {
    const std::string_view segment = line.substr(0, 3);
    const std::string number = std::to_string(fieldNumber);
    field.assign(segment).append(" . ").append(number);
    key.assign(version).append(segment).append(".").append(number);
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
    Designate(line, FieldNumber(line, report.col - 1), version, report.field, report.key);
    return report;
}

FieldSelection SelectField(const MessageView& view, Offset row, Offset col, Offset pos) {
    row = Sane(row);
    col = Sane(col);
    pos = Sane(pos);
    const std::string_view line = view.Line(row - 1);
    const auto isSeparator = [](int c) { return c == '|'; };
    const Offset left = ScanLeft(line, col, isSeparator);
    const Offset right = ScanRight(line, col + 1, isSeparator);
    const Offset nLeft = col - left;
    const Offset nRight = right - (col + 1);
    return {pos - nLeft + 2 * (row - 1), nLeft + nRight};
}

ComponentSelection SelectComponent(const MessageView& view, Offset row, Offset col, Offset pos,
                                   std::string_view version) {
    row = Sane(row);
    col = Sane(col);
    pos = Sane(pos);
    const std::string_view line = view.Line(row - 1);
    Offset left = ScanLeft(line, col, IsDelimiter);
    Offset right = ScanRight(line, col + 1, IsDelimiter);
    const int a = Code(CharAt(line, left));
    const int b = Code(CharAt(line, right));
    // Where the boundaries differ in rank, the lower-ranked side moves on to the next byte equal
    // to the other boundary, or a separator: a component beside a repetition separator grows to
    // its whole repetition.
    if (DelimiterRank(a) < DelimiterRank(b)) {
        right = ScanRight(line, right, [a](int c) { return c == a || c == '|'; });
    } else if (DelimiterRank(b) < DelimiterRank(a)) {
        left = ScanLeft(line, left, [b](int c) { return c == b || c == '|'; });
    }
    const Offset nLeft = col - left;
    const Offset nRight = right - (col + 1);
    ComponentSelection selection;
    selection.selStart = pos - nLeft + 2 * (row - 1);
    selection.selLength = nLeft + nRight;
    Designate(line, FieldNumber(line, left), version, selection.field, selection.key);
    return selection;
}

}  // namespace segvane::core
