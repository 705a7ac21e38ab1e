#include <gtest/gtest.h>

#include "text/message_view.h"

namespace segvane::core {
namespace {

// Line 0: "PID|1||DOE^JOHN  x_9«" (« is the CR marker 0xAB); line 1: the Windows-1252 letters
// 0xC9 0xE9 and the multiplication sign 0xD7; line 2: empty. Offsets: line 0 from 0 (end 21, break
// 21-22), line 1 from 23 (end 26), line 2 at 28.
MessageView WordsView() {
    MessageView view;
    view.AppendLine("PID|1||DOE^JOHN  x_9\xAB");
    view.AppendLine("\xC9\xE9\xD7");
    view.AppendLine("");
    return view;
}

TEST(MessageViewWords, RunAroundAnOffset) {
    const MessageView view = WordsView();
    struct Case {
        Offset x, start, end;
    };
    const Case cases[] = {
        {0, 0, 3},    {2, 0, 3},    {3, 0, 3},     // between a word and '|' the word wins
        {5, 4, 5},    {6, 5, 7},                   // "1", then the run "||"
        {8, 7, 10},   {10, 7, 10},  {11, 11, 15},  // DOE, then JOHN after '^'
        {15, 11, 15}, {16, 15, 17},                // "  "
        {17, 17, 20}, {20, 17, 20},                // x_9 is one word; the marker is not a letter
        {21, 20, 21}, {22, 20, 21},                // at the line end and inside the break
        {23, 23, 25}, {25, 23, 25}, {26, 25, 26},  // accented letters; the sign 0xD7 is not
        {28, 28, 28}, {99, 28, 28},                // an empty line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.WordStart(c.x), c.start) << c.x;
        EXPECT_EQ(view.WordEnd(c.x), c.end) << c.x;
    }
}

TEST(MessageViewWords, CtrlArrowsStopAtRunsAndCrossLineBreaks) {
    const MessageView view = WordsView();
    struct Case {
        Offset x, next, previous;
    };
    const Case cases[] = {
        {0, 3, 0},    {3, 4, 0},    {4, 5, 3},
        {7, 10, 5},   {15, 17, 11},  // blanks after JOHN are skipped going right and left
        {17, 20, 11}, {21, 23, 20}, {22, 23, 20},  // from the line end on to the next line
        {23, 25, 21}, {26, 28, 25}, {28, 28, 26},  // the last line's end stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.NextWordBoundary(c.x), c.next) << c.x;
        EXPECT_EQ(view.PreviousWordBoundary(c.x), c.previous) << c.x;
    }
}

TEST(MessageViewWords, SelectWordAtSelectsTheRun) {
    MessageView view = WordsView();
    view.SelectWordAt(12);
    EXPECT_EQ(view.SelectedText(), "JOHN");
    EXPECT_EQ(view.Anchor(), 11);
    EXPECT_EQ(view.Caret(), 15);
    view.Check();
}

}  // namespace
}  // namespace segvane::core
