/*
 * Checks MessageView's line storage, offsets and selection through its public calls. Lines are
 * appended whole with every byte, and each break between lines counts as two offsets. Out-of-range
 * lines and offsets are clamped rather than refused. SetSelStart and SetSelLength keep exact
 * offsets even inside a break, while Select moves both ends out of breaks and keeps the
 * selection's direction.
 */
#include "text/message_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace segvane::core {
namespace {

// Builds a view from whole lines and runs the view's own Check once all of them are in.
MessageView ViewOf(const std::vector<std::string>& lines) {
    MessageView view;
    for (const auto& line : lines) view.AppendLine(line);
    view.Check();
    return view;
}

TEST(MessageViewContent, EmptyViewAnswersEveryQuestion) {
    MessageView view;
    view.Check();
    // An empty view answers "" or 0 for any line index, negative ones included.
    EXPECT_EQ(view.LineCount(), 0);
    EXPECT_EQ(view.Line(0), "");
    EXPECT_EQ(view.Line(-1), "");
    EXPECT_EQ(view.LineLength(0), 0);
    EXPECT_EQ(view.LineStart(3), 0);
    EXPECT_EQ(view.LineOfOffset(5), 0);
    EXPECT_EQ(view.TextEnd(), 0);
    EXPECT_EQ(view.LongestLineLength(), 0);
    EXPECT_EQ(view.SelStart(), 0);
    EXPECT_EQ(view.SelLength(), 0);
    EXPECT_EQ(view.LineFromChar(), 0);
    EXPECT_EQ(view.LineIndex(), 0);
    EXPECT_EQ(view.SelectedText(), "");
    // The setters clamp to the empty text, so both read back as 0.
    view.SetSelStart(7);
    view.SetSelLength(4);
    EXPECT_EQ(view.SelStart(), 0);
    EXPECT_EQ(view.SelLength(), 0);
    EXPECT_EQ(view.ClampOutOfBreak(9), 0);
}

TEST(MessageViewContent, AppendedLinesAreKeptExactlyWithEveryByte) {
    const std::string allBytes = [] {
        std::string s;
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
        return s;
    }();
    // Embedded '\r' and '\n' stay bytes of their line, because only AppendLine starts a new line,
    // which gives 5 lines.
    const std::vector<std::string> lines = {"MSH|^~\\&|A", "", "a\rb\nc\r\n", allBytes, "x"};
    MessageView view = ViewOf(lines);
    ASSERT_EQ(view.LineCount(), 5);
    for (Offset i = 0; i < 5; ++i) {
        EXPECT_EQ(view.Line(i), lines[i]) << i;
        EXPECT_EQ(view.LineLength(i), static_cast<Offset>(lines[i].size())) << i;
    }
    EXPECT_EQ(view.Line(5), "");
    EXPECT_EQ(view.LineLength(5), 0);
    EXPECT_EQ(view.LongestLineLength(), 256);
    // The caret ends after the last appended line.
    EXPECT_EQ(view.Caret(), view.TextEnd());
    EXPECT_EQ(view.SelLength(), 0);
}

TEST(MessageViewContent, ClearLeavesNothingAndTheCaretAtZero) {
    MessageView view = ViewOf({"abc", "de"});
    // A selection made before Clear must not survive it.
    view.Select(1, 6);
    view.Clear();
    view.Check();
    EXPECT_EQ(view.LineCount(), 0);
    EXPECT_EQ(view.Caret(), 0);
    EXPECT_EQ(view.SelLength(), 0);
    EXPECT_EQ(view.LongestLineLength(), 0);
    view.AppendLine("z");
    EXPECT_EQ(view.LineCount(), 1);
    EXPECT_EQ(view.Line(0), "z");
}

TEST(MessageViewContent, ReadingALineMovesNoOtherLine) {
    MessageView view = ViewOf({"first line", "second", "third one"});
    // LineStart(1)+3 is the 'o' of "second"; deleting it leaves "secnd".
    view.SetSelStart(view.LineStart(1) + 3);
    view.DeleteForward();  // the buffer's gap now stands inside line 1, at least a byte wide
    const std::string_view first = view.Line(0);
    const std::string_view third = view.Line(2);
    const std::string_view second = view.Line(1);  // line 1 made contiguous: its bytes move
    EXPECT_EQ(second, "secnd");
    EXPECT_EQ(first, "first line");
    EXPECT_EQ(third, "third one");
    // Neither neighbour moved: reading them again gives the same bytes at the same place.
    EXPECT_EQ(view.Line(0).data(), first.data());
    EXPECT_EQ(view.Line(2).data(), third.data());
}

// Lines "abc", "", "de": starts 0, 5, 7; text end 9.
TEST(MessageViewOffsets, BreaksCountTwo) {
    const MessageView view = ViewOf({"abc", "", "de"});
    EXPECT_EQ(view.TextEnd(), 9);
    const std::vector<Offset> starts = {0, 5, 7};
    for (Offset i = 0; i < 3; ++i) EXPECT_EQ(view.LineStart(i), starts[i]) << i;
    // LineStart clamps the index into 0..LineCount()-1.
    EXPECT_EQ(view.LineStart(-4), 0);
    EXPECT_EQ(view.LineStart(3), 7);  // clamped to the last line
    struct Case {
        Offset offset, line, outOfBreak;
    };
    const Case cases[] = {
        {-3, 0, 0}, {0, 0, 0}, {3, 0, 3}, {4, 0, 3},  // 3 and 4 are line 0's break
        {5, 1, 5},  {6, 1, 5}, {7, 2, 7}, {9, 2, 9}, {10, 2, 9}, {1000, 2, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.LineOfOffset(c.offset), c.line) << c.offset;
        EXPECT_EQ(view.ClampOutOfBreak(c.offset), c.outOfBreak) << c.offset;
    }
}

TEST(MessageViewSelection, ProgramSetSelectionReadsBackExactly) {
    // "MSH|a«" then "PID|1": the field selection may end one offset into the break (7).
    struct Case {
        Offset selStart, selLength;  // as set
        Offset readStart, readLength, caret, lineFromChar, lineIndex;
        const char* text;
    };
    // Lines are "MSH|a«" 0-5, break 6-7 and "PID|1" 8-12, with the end at 13. In these cases
    // LineFromChar is the line of SelStart and LineIndex is the start of the caret's line. For
    // example, start 4 and length 4 put the caret at 8, which gives 0 and 8.
    const Case cases[] = {
        {0, 3, 0, 3, 3, 0, 0, "MSH"},
        {4, 3, 4, 3, 7, 0, 0, "a\xAB"},      // end inside the break: half a break is no text
        {4, 4, 4, 4, 8, 0, 8, "a\xAB\r\n"},  // the whole break
        {7, 1, 7, 1, 8, 0, 8, ""},           // the break's second half: no text
        {6, 1, 6, 1, 7, 0, 0, ""},           // its first half: no text either
        {8, 3, 8, 3, 11, 1, 8, "PID"},
        {11, 100, 11, 2, 13, 1, 8, "|1"},  // clamped to the text end
        {-5, 2, 0, 2, 2, 0, 0, "MS"},
        {9, -2, 9, 0, 9, 1, 8, ""},
    };
    MessageView view = ViewOf({"MSH|a\xAB", "PID|1"});
    for (const Case& c : cases) {
        // SetSelStart collapses the selection, so each case starts from length 0 whatever the case
        // before left.
        view.SetSelStart(c.selStart);
        EXPECT_EQ(view.SelLength(), 0);
        view.SetSelLength(c.selLength);
        view.Check();
        EXPECT_EQ(view.SelStart(), c.readStart) << c.selStart << "," << c.selLength;
        EXPECT_EQ(view.SelLength(), c.readLength) << c.selStart << "," << c.selLength;
        EXPECT_EQ(view.Caret(), c.caret) << c.selStart << "," << c.selLength;
        // In every case the selection runs forward, so the anchor is its start.
        EXPECT_EQ(view.Anchor(), c.readStart);
        EXPECT_EQ(view.LineFromChar(), c.lineFromChar) << c.selStart << "," << c.selLength;
        EXPECT_EQ(view.LineIndex(), c.lineIndex) << c.selStart << "," << c.selLength;
        EXPECT_EQ(view.SelectedText(), c.text) << c.selStart << "," << c.selLength;
    }
}

TEST(MessageViewSelection, UserSelectionKeepsItsDirectionAndLeavesBreaks) {
    MessageView view = ViewOf({"abc", "", "de"});
    struct Case {
        Offset anchor, caret;
        Offset readAnchor, readCaret, selStart, selLength, lineFromChar, lineIndex;
        const char* text;
    };
    const Case cases[] = {
        {1, 8, 1, 8, 1, 7, 0, 7, "bc\n\nd"},
        {8, 1, 8, 1, 1, 7, 0, 0, "bc\n\nd"},  // backwards: caret before the anchor
        {4, 6, 3, 5, 3, 2, 0, 5, "\n"},       // both ends leave their breaks
        {-1, 99, 0, 9, 0, 9, 0, 7, "abc\n\nde"},
        {2, 2, 2, 2, 2, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        view.Select(c.anchor, c.caret);
        view.Check();
        EXPECT_EQ(view.Anchor(), c.readAnchor) << c.anchor << "," << c.caret;
        EXPECT_EQ(view.Caret(), c.readCaret) << c.anchor << "," << c.caret;
        EXPECT_EQ(view.SelStart(), c.selStart) << c.anchor << "," << c.caret;
        EXPECT_EQ(view.SelLength(), c.selLength) << c.anchor << "," << c.caret;
        EXPECT_EQ(view.LineFromChar(), c.lineFromChar) << c.anchor << "," << c.caret;
        EXPECT_EQ(view.LineIndex(), c.lineIndex) << c.anchor << "," << c.caret;
        EXPECT_EQ(view.SelectedText("\n"), c.text) << c.anchor << "," << c.caret;
    }
}

TEST(MessageViewSelection, SetSelLengthKeepsTheStartOfABackwardSelection) {
    MessageView view = ViewOf({"abcdef"});
    // Select(5, 2) runs backward. SetSelLength keeps SelStart at 2 and puts the caret one past it,
    // at 3.
    view.Select(5, 2);
    view.SetSelLength(1);
    EXPECT_EQ(view.SelStart(), 2);
    EXPECT_EQ(view.SelLength(), 1);
    EXPECT_EQ(view.Caret(), 3);
}

}  // namespace
}  // namespace segvane::core
