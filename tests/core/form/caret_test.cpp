/*
 * Tests the caret report and the two selections over a MessageView. MakeCaretReport turns the
 * view's selection start into a one-based row, column and position, a "segment . field"
 * designation and a key prefixed with the version. SelectField and SelectComponent take those
 * recorded numbers back to a selection start and length. Several cases feed a selection back
 * through the report to check that the designation holds. LiteralField and LiteralComponent
 * restate the selection rules one CharAt per step, and the real functions are compared with them
 * over a grid of numbers inside and outside the text.
 */
#include "form/caret.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "text/message_view.h"

namespace segvane::core {
namespace {

// Line starts 0, 44, 78, 80; lengths 42, 32, 0, 8.
const std::vector<std::string> kMessage = {
    "MSH|^~\\&|APP|FAC||RCV|X||ADT^A01|42|P|2.3\xAB",
    "PID|1||123^^^H~456||DOE^JOHN||M\xAB",
    "",
    "NTE|1|xy",
};

// The fixture loads kMessage into one view, where each line starts at the previous start plus its
// length plus two: 0 + 42 + 2 = 44.
class CaretTest : public ::testing::Test {
protected:
    explicit CaretTest(const std::vector<std::string>& lines = kMessage) {
        for (const std::string& line : lines) view_.AppendLine(line);
    }
    // Only the selection start is moved, and the report always uses version "2.3".
    CaretReport ReportAt(Offset caret) {
        view_.SetSelStart(caret);
        return MakeCaretReport(view_, "2.3");
    }
    // The designation the caret report gives after the selection is made.
    std::string FieldAfter(Offset selStart, Offset selLength) {
        view_.SetSelStart(selStart);
        view_.SetSelLength(selLength);
        return MakeCaretReport(view_, "2.3").field;
    }
    MessageView view_;
};

// CharAt takes a one-based position: zero and below clamp to the first character, positions past
// the end give an empty view, and neither extreme Offset wraps.
TEST(CharAt, ClampsAtBothEnds) {
    EXPECT_EQ(CharAt("abc", 1), "a");
    EXPECT_EQ(CharAt("abc", 3), "c");
    EXPECT_EQ(CharAt("abc", 4), "");
    EXPECT_EQ(CharAt("abc", 0), "a");
    EXPECT_EQ(CharAt("abc", -7), "a");
    EXPECT_EQ(CharAt("", 0), "");
    EXPECT_EQ(CharAt("", 1), "");
    EXPECT_EQ(CharAt("abc", std::numeric_limits<Offset>::max()), "");
    EXPECT_EQ(CharAt("abc", std::numeric_limits<Offset>::min()), "a");
}

// Position is one-based over the text without the two characters between lines: caret 44 begins
// row 2, so 44 + 1 - 2 = 43. A caret just before a separator still reports the field it ends. MSH
// counts one more than other segments, because caret 4 after "MSH|" is MSH . 2 but caret 48 after
// "PID|" is PID . 1.
TEST_F(CaretTest, ReportForACaretWithoutSelection) {
    const struct {
        Offset caret, row, col, position;
        std::string field, key;
    } cases[] = {
        {0, 1, 1, 1, "MSH . 1", "2.3MSH.1"},      {3, 1, 4, 4, "MSH . 1", "2.3MSH.1"},
        {4, 1, 5, 5, "MSH . 2", "2.3MSH.2"},      {9, 1, 10, 10, "MSH . 3", "2.3MSH.3"},
        {29, 1, 30, 30, "MSH . 9", "2.3MSH.9"},   {41, 1, 42, 42, "MSH . 12", "2.3MSH.12"},
        {42, 1, 43, 43, "MSH . 12", "2.3MSH.12"}, {44, 2, 1, 43, "PID . 0", "2.3PID.0"},
        {47, 2, 4, 46, "PID . 0", "2.3PID.0"},    {48, 2, 5, 47, "PID . 1", "2.3PID.1"},
        {68, 2, 25, 67, "PID . 5", "2.3PID.5"},   {78, 3, 1, 75, " . 0", "2.3.0"},
        {87, 4, 8, 82, "NTE . 2", "2.3NTE.2"},
    };
    for (const auto& c : cases) {
        const CaretReport r = ReportAt(c.caret);
        EXPECT_EQ(r.row, c.row) << c.caret;
        EXPECT_EQ(r.col, c.col) << c.caret;
        EXPECT_EQ(r.position, c.position) << c.caret;
        EXPECT_EQ(r.field, c.field) << c.caret;
        // The key joins the version, the segment name, a dot and the field number, without the
        // designation's spaces.
        EXPECT_EQ(r.key, c.key) << c.caret;
    }
}

TEST_F(CaretTest, ReportForASelection) {
    // Made with the keyboard from line 2 to line 4: Col counts from the caret's line.
    view_.Select(48, 82);
    CaretReport r = MakeCaretReport(view_, "2.3");
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(r.col, -31);
    EXPECT_EQ(r.position, 47);
    EXPECT_EQ(r.field, "PID . 0");
    EXPECT_EQ(view_.SelLength(), 34);

    // Within one line the column matches a plain caret: 64 - 44 + 1 = 21.
    view_.Select(64, 71);
    r = MakeCaretReport(view_, "2.3");
    EXPECT_EQ(r.row, 2);
    EXPECT_EQ(r.col, 21);
    EXPECT_EQ(r.position, 63);
    EXPECT_EQ(r.field, "PID . 5");
}

TEST_F(CaretTest, KeyTakesTheVersionAsItStands) {
    view_.SetSelStart(68);
    // An empty version leaves the key with no prefix at all.
    EXPECT_EQ(MakeCaretReport(view_, "").key, "PID.5");
    EXPECT_EQ(MakeCaretReport(view_, "2.4").key, "2.4PID.5");
}

TEST(CaretReport, SegmentRules) {
    MessageView view;
    // With no lines, row, column and position all stay at 1 and the segment name is empty.
    CaretReport r = MakeCaretReport(view, "2.3");  // empty view
    EXPECT_EQ(r.row, 1);
    EXPECT_EQ(r.col, 1);
    EXPECT_EQ(r.position, 1);
    EXPECT_EQ(r.field, " . 0");
    EXPECT_EQ(r.key, "2.3.0");

    view.AppendLine("msh|^~\\&|APP");  // the MSH rule is case-sensitive
    view.AppendLine("AB");             // a line shorter than a segment name
    view.SetSelStart(9);
    r = MakeCaretReport(view, "2.3");
    // Without the MSH rule, offset 9 has two '|' before it and gives field 2. An upper-case MSH
    // line would give 3.
    EXPECT_EQ(r.field, "msh . 2");
    EXPECT_EQ(r.key, "2.3msh.2");
    // The second line starts at 12 + 2 = 14. A line shorter than three characters gives its whole
    // text as the name.
    view.SetSelStart(14 + 2);
    EXPECT_EQ(MakeCaretReport(view, "2.3").field, "AB . 0");
}

// Caret 47 stands on the '|' after PID, so the left scan stops at once and the field to its right
// is taken: start 46 - 0 + 2 = 48, length 1. Caret 16 lies between two '|' and selects the empty
// field at 17.
TEST_F(CaretTest, FieldSelection) {
    const struct {
        Offset caret, row, col, pos, selStart, selLength;
        std::string field;
    } cases[] = {
        {0, 1, 1, 1, 0, 3, "MSH . 1"},      {3, 1, 4, 4, 4, 4, "MSH . 2"},
        {9, 1, 10, 10, 9, 3, "MSH . 3"},    {16, 1, 17, 17, 17, 0, "MSH . 5"},
        {29, 1, 30, 30, 25, 7, "MSH . 9"},  {38, 1, 39, 39, 38, 3, "MSH . 12"},
        {41, 1, 42, 42, 38, 4, "MSH . 12"}, {42, 1, 43, 43, 38, 5, "MSH . 12"},
        {44, 2, 1, 43, 44, 3, "PID . 0"},   {47, 2, 4, 46, 48, 1, "PID . 1"},
        {51, 2, 8, 50, 51, 11, "PID . 3"},  {64, 2, 21, 63, 64, 8, "PID . 5"},
        {78, 3, 1, 75, 78, 1, " . 0"},      {86, 4, 7, 81, 86, 1, "NTE . 2"},
        {87, 4, 8, 82, 86, 2, "NTE . 2"},
    };
    for (const auto& c : cases) {
        const CaretReport r = ReportAt(c.caret);
        // The recorded numbers must match the table first, since the table's numbers are the
        // selection's inputs.
        ASSERT_EQ((std::vector<Offset>{r.row, r.col, r.position}),
                  (std::vector<Offset>{c.row, c.col, c.pos}))
            << c.caret;
        const FieldSelection s = SelectField(view_, c.row, c.col, c.pos);
        EXPECT_EQ(s.selStart, c.selStart) << c.caret;
        EXPECT_EQ(s.selLength, c.selLength) << c.caret;
        // Reporting on the selection it made must give back the same designation.
        EXPECT_EQ(FieldAfter(s.selStart, s.selLength), c.field) << c.caret;
    }
}

// Caret 54 sits between two '^' and gives an empty component at 55. Caret 57 on H has '^' to its
// left and '~' to its right, so the scan widens left up to the field separator and selects
// "123^^^H" at 51, length 7.
TEST_F(CaretTest, ComponentSelection) {
    const struct {
        Offset caret, row, col, pos, selStart, selLength;
        std::string field;
    } cases[] = {
        {0, 1, 1, 1, 0, 3, "MSH . 1"},      {3, 1, 4, 4, 4, 0, "MSH . 2"},
        {4, 1, 5, 5, 4, 1, "MSH . 2"},      {6, 1, 7, 7, 6, 2, "MSH . 2"},
        {9, 1, 10, 10, 9, 3, "MSH . 3"},    {16, 1, 17, 17, 17, 0, "MSH . 5"},
        {25, 1, 26, 26, 25, 3, "MSH . 9"},  {29, 1, 30, 30, 29, 3, "MSH . 9"},
        {38, 1, 39, 39, 38, 3, "MSH . 12"}, {41, 1, 42, 42, 38, 4, "MSH . 12"},
        {42, 1, 43, 43, 38, 5, "MSH . 12"}, {44, 2, 1, 43, 44, 3, "PID . 0"},
        {51, 2, 8, 50, 51, 3, "PID . 3"},   {54, 2, 11, 53, 55, 0, "PID . 3"},
        {57, 2, 14, 56, 51, 7, "PID . 3"},  {59, 2, 16, 58, 59, 3, "PID . 3"},
        {64, 2, 21, 63, 64, 3, "PID . 5"},  {68, 2, 25, 67, 68, 4, "PID . 5"},
        {74, 2, 31, 73, 74, 1, "PID . 7"},  {78, 3, 1, 75, 78, 1, " . 0"},
        {86, 4, 7, 81, 86, 1, "NTE . 2"},
    };
    for (const auto& c : cases) {
        const CaretReport r = ReportAt(c.caret);
        ASSERT_EQ((std::vector<Offset>{r.row, r.col, r.position}),
                  (std::vector<Offset>{c.row, c.col, c.pos}))
            << c.caret;
        const ComponentSelection s = SelectComponent(view_, c.row, c.col, c.pos, "2.3");
        EXPECT_EQ(s.selStart, c.selStart) << c.caret;
        EXPECT_EQ(s.selLength, c.selLength) << c.caret;
        EXPECT_EQ(s.field, c.field) << c.caret;
        // The expected key is rebuilt from the designation: "2.3", the text before its first
        // space, a dot, the text after its last space.
        EXPECT_EQ(s.key, "2.3" + c.field.substr(0, c.field.find(' ')) + "." +
                             c.field.substr(c.field.rfind(' ') + 1))
            << c.caret;
        // The designation equals the one of the caret report that follows.
        EXPECT_EQ(FieldAfter(s.selStart, s.selLength), c.field) << c.caret;
    }
}

TEST(ComponentSelection, RepetitionsWithComponents) {
    MessageView view;
    const std::string line = "OBX|1|r~s^t~u^v|w^x\xAB";
    view.AppendLine(line);
    const struct {
        char before;
        std::string selected, field;
    } cases[] = {
        {'r', "r", "OBX . 2"},   {'s', "s^t", "OBX . 2"}, {'t', "s^t", "OBX . 2"},
        {'u', "u^v", "OBX . 2"}, {'v', "v", "OBX . 2"},   {'w', "w", "OBX . 3"},
        {'x', "w^x", "OBX . 3"},
    };
    for (const auto& c : cases) {
        const auto caret = static_cast<Offset>(line.find(c.before));
        view.SetSelStart(caret);
        const CaretReport r = MakeCaretReport(view, "2.3");
        const ComponentSelection s = SelectComponent(view, r.row, r.col, r.position, "2.3");
        EXPECT_EQ(line.substr(static_cast<std::size_t>(s.selStart),
                              static_cast<std::size_t>(s.selLength)),
                  c.selected)
            << c.before;
        EXPECT_EQ(s.field, c.field) << c.before;
    }
}

TEST_F(CaretTest, TripleClickSelectsTheFieldAroundTheComponent) {
    CaretReport r = ReportAt(69);  // first press, between J and O
    const ComponentSelection component = SelectComponent(view_, r.row, r.col, r.position, "2.3");
    view_.SetSelStart(component.selStart);
    view_.SetSelLength(component.selLength);
    r = MakeCaretReport(view_, "2.3");  // second press: JOHN, recorded at its start
    EXPECT_EQ(r.col, 25);
    // Starting from JOHN's column widens to DOE^JOHN, offsets 64 to 72.
    const FieldSelection field = SelectField(view_, r.row, r.col, r.position);
    EXPECT_EQ(field.selStart, 64);
    EXPECT_EQ(field.selLength, 8);
}

// The selections taken literally, one CharAt per step, for numbers in and around the text.
FieldSelection LiteralField(std::string_view line, Offset row, Offset col, Offset pos) {
    const auto length = static_cast<Offset>(line.size());
    // Left starts at col and right at col + 1, so the character at col belongs to the field unless
    // it is a '|'. The left scan ends at 0, where CharAt clamps, and the right scan ends at the
    // line's length.
    Offset left = col, nLeft = 0, right = col + 1, nRight = 0;
    while (CharAt(line, left) != "|" && left > 0) --left, ++nLeft;
    while (CharAt(line, right) != "|" && length > right) ++right, ++nRight;
    // Adding two per earlier line turns the one-based position back into a view offset: row 2,
    // position 46, nLeft 0 gives 48.
    return {pos - nLeft + 2 * (row - 1), nLeft + nRight};
}

ComponentSelection LiteralComponent(std::string_view line, Offset row, Offset col, Offset pos) {
    const auto length = static_cast<Offset>(line.size());
    const auto delimiter = [](std::string_view c) { return c == "^" || c == "|" || c == "~"; };
    // The rank orders '~' below '^' below '|'. Any other character or an empty view ranks 0,
    // because npos + 1 wraps to zero.
    const auto rank = [](std::string_view c) {
        return c.empty() ? 0 : static_cast<int>(std::string_view("~^|").find(c) + 1);
    };
    Offset left = col, nLeft = 0, right = col + 1, nRight = 0;
    while (!delimiter(CharAt(line, left)) && left > 0) --left, ++nLeft;
    while (!delimiter(CharAt(line, right)) && length > right) ++right, ++nRight;
    const std::string_view a = CharAt(line, left), b = CharAt(line, right);
    // When the two stops differ, the scan goes on past the higher-ranked side until it meets the
    // other side's separator or a '|'. In "r~s^t", the caret before s has '~' left and '^' right,
    // so the right side extends to the next '~' and gives "s^t".
    if (rank(a) < rank(b)) {
        while (CharAt(line, right) != a && CharAt(line, right) != "|" && length > right) {
            ++right, ++nRight;
        }
    } else if (rank(b) < rank(a)) {
        while (CharAt(line, left) != b && CharAt(line, left) != "|" && left > 0) --left, ++nLeft;
    }
    Offset count = 0;
    // The field number is the count of '|' at one-based positions 1 to left. MSH adds one because
    // its field 1 is the separator itself.
    for (Offset k = 1; k <= left; ++k) count += CharAt(line, k) == "|";
    if (line.substr(0, 3) == "MSH") ++count;
    return {pos - nLeft + 2 * (row - 1), nLeft + nRight,
            std::string(line.substr(0, 3)) + " . " + std::to_string(count), ""};
}

TEST(Selections, AnyRecordedNumbersGiveTheLiteralResult) {
    MessageView view;
    const std::vector<std::string> lines = {kMessage[0], kMessage[1], "",     "NTE|1|xy", "^a~b",
                                            "|x^",       "~",         "abc^", "a",        "^^||~~"};
    for (const std::string& line : lines) view.AppendLine(line);
    // Rows and columns run past both ends of the text, and the lines include separator-only and
    // separator-edged shapes.
    for (Offset row = -1; row <= static_cast<Offset>(lines.size()) + 1; ++row) {
        const std::string_view line = view.Line(row - 1);
        for (Offset col = -4; col <= 50; ++col) {
            // The position is unrelated to the column, so the arithmetic is checked for numbers a
            // real caret could never record.
            const Offset pos = 7 * col + row;
            const FieldSelection f = SelectField(view, row, col, pos);
            const FieldSelection lf = LiteralField(line, row, col, pos);
            EXPECT_EQ(f.selStart, lf.selStart) << row << "," << col;
            EXPECT_EQ(f.selLength, lf.selLength) << row << "," << col;
            const ComponentSelection c = SelectComponent(view, row, col, pos, "2.3");
            const ComponentSelection lc = LiteralComponent(line, row, col, pos);
            EXPECT_EQ(c.selStart, lc.selStart) << row << "," << col;
            EXPECT_EQ(c.selLength, lc.selLength) << row << "," << col;
            EXPECT_EQ(c.field, lc.field) << row << "," << col;
        }
    }
}

TEST(Selections, HugeNumbersAreHandledWithoutOverflow) {
    MessageView view;
    view.AppendLine("PID|1||DOE^JOHN");
    constexpr Offset kMax = std::numeric_limits<Offset>::max();
    constexpr Offset kMin = std::numeric_limits<Offset>::min();
    for (Offset row : {kMin, Offset{1}, kMax}) {
        for (Offset col : {kMin, kMax}) {
            // Position 0 with extreme rows and columns only has to keep both lengths non-negative.
            const FieldSelection f = SelectField(view, row, col, 0);
            const ComponentSelection c = SelectComponent(view, row, col, 0, "2.3");
            EXPECT_GE(f.selLength, 0);
            EXPECT_GE(c.selLength, 0);
        }
    }
    // Far past the end of line 1 the left scan comes back to its last separator and nothing
    // lies to the right: the selection ends at the recorded position.
    const FieldSelection f = SelectField(view, 1, kMax, 5);
    EXPECT_EQ(f.selStart + f.selLength, 5);
}

// The caret report and the selections read the segment that holds the caret with the delimiters
// of its message, in headers count field 1 as the separator, and leave framing out of the name.
TEST(CaretReport, ReadsTheSegmentWithItsMessagesDelimiters) {
    // '#' is the field separator and '@' the component separator, so before TEXT three '#' give
    // OBX . 3 and the component is TEXT alone. FHS and BHS count like MSH, and framing bytes
    // before MSH stay out of the name.
    const struct {
        std::vector<std::string> lines;
        Offset line;
        std::string before;  // the caret stands before its first occurrence in the line
        std::string field, fieldText, componentText;
    } cases[] = {
        {{"MSH#@!$%#APP\r", "OBX#1#ST#CODE@TEXT#x\r"}, 1, "TEXT", "OBX . 3", "CODE@TEXT", "TEXT"},
        {{"MSH#@!$%#APP\r", "OBX#1#ST#CODE@TEXT#x\r"}, 1, "ST", "OBX . 2", "ST", "ST"},
        {{"FHS|^~\\&|APP|FAC\r"}, 0, "APP", "FHS . 3", "APP", "APP"},
        {{"BHS|^~\\&|APP|FAC\r"}, 0, "FAC", "BHS . 4", "FAC", "FAC"},
        {{"\x0BMSH|^~\\&|APP|FAC\r"}, 0, "FAC", "MSH . 4", "FAC", "FAC"},
        {{"\x0CMSH|^~\\&|APP|FAC\r"}, 0, "APP", "MSH . 3", "APP", "APP"},
        // A lone CR inside an LF-ended line starts a segment.
        {{"MSH|^~\\&|A\n", "PID|1|X^Y\rPV1|2|Z\n"}, 1, "2|Z", "PV1 . 1", "2", "2"},
        {{"MSH|^~\\&|A\n", "PID|1|X^Y\rPV1|2|Z\n"}, 1, "Y", "PID . 2", "X^Y", "X^Y"},
        {{"MSH|^~\\&|A\n", "PID|1|X^Y\n"}, 1, "Y", "PID . 2", "X^Y", "X^Y"},
        // Each message of a batch with its own delimiters.
        {{"MSH#@!$%#A\r", "PID#1\r", "MSH|^~\\&|B\r", "PID|1|X^Y|Z\r"},
         3,
         "Y",
         "PID . 2",
         "X^Y",
         "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[static_cast<std::size_t>(c.line)] + " before " + c.before);
        MessageView view;
        for (const std::string& line : c.lines) view.AppendLine(line);
        const auto column =
            static_cast<Offset>(c.lines[static_cast<std::size_t>(c.line)].find(c.before));
        // The caret offset is the line's start in the view plus the column of the first occurrence
        // of the text in that line.
        view.SetSelStart(view.LineStart(c.line) + column);
        const CaretReport r = MakeCaretReport(view, "2.5");
        EXPECT_EQ(r.field, c.field);
        const std::string_view text = view.Line(c.line);
        // The lambda maps view offsets back into the line's own text by subtracting the line's
        // start.
        const auto selected = [&](Offset selStart, Offset selLength) {
            return std::string(
                text.substr(static_cast<std::size_t>(selStart - view.LineStart(c.line)),
                            static_cast<std::size_t>(selLength)));
        };
        const FieldSelection field = SelectField(view, r.row, r.col, r.position);
        EXPECT_EQ(selected(field.selStart, field.selLength), c.fieldText);
        const ComponentSelection component = SelectComponent(view, r.row, r.col, r.position, "2.5");
        EXPECT_EQ(selected(component.selStart, component.selLength), c.componentText);
        EXPECT_EQ(component.field, c.field);
    }
}

}  // namespace
}  // namespace segvane::core
