/*
 * Checks MessageView::ReplaceWithinLines, which applies a sorted list of patches as one undoable
 * step. Each patch names a byte range inside one line and how many bytes of a single shared text
 * replace it. The texts are taken from the shared text one after another. The tests compare the
 * resulting lines, the reported TextChange and the moved selection, show that refused lists change
 * nothing, and check LinesBytes and LineOfByte, which count bytes with the breaks left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/message_view.h"
#include "view_lines.h"

namespace segvane::core {
namespace {

using Lines = std::vector<std::string>;
using Patch = MessageView::Patch;

// Lines "ab|cd\r" (offsets 0-5, break 6-7), "x|ab\r\n" (8-13, break 14-15), "ab" (16-17).
const Lines kBefore = {"ab|cd\r", "x|ab\r\n", "ab"};

TEST(MessageViewPatches, ReplacesInManyLinesAsOneStepAndUndoesIt) {
    MessageView view = ViewOf(kBefore);
    view.Select(3, 12);  // c..a of line 1
    const std::vector<Patch> patches = {{0, 2, 3}, {3, 5, 0}, {10, 12, 1}, {16, 18, 3}};
    // The change spans the patches: offsets 0..18 of lines 0-2 became 0..17.
    EXPECT_EQ(view.ReplaceWithinLines(patches,
                                      "XYZ"
                                      "Q"
                                      "abc"),
              (TextChange{.firstLine = 0,
                          .linesRemoved = 3,
                          .linesAdded = 3,
                          .from = 0,
                          .removed = 18,
                          .inserted = 17}));
    view.Check();
    EXPECT_EQ(LinesOf(view), (Lines{"XYZ|\r", "x|Q\r\n", "abc"}));
    // The anchor was inside a replaced range: it goes to the start of the replacement; the caret
    // moves with the text before it (it stood at the end of a replaced range: after "Q").
    EXPECT_EQ(view.Anchor(), 4);
    EXPECT_EQ(view.Caret(), 10);

    // Undo reports the inverse change, 17 bytes back to 18, and puts the selection back at 3..12.
    EXPECT_EQ(view.Undo(), (TextChange{.firstLine = 0,
                                       .linesRemoved = 3,
                                       .linesAdded = 3,
                                       .from = 0,
                                       .removed = 17,
                                       .inserted = 18}));
    view.Check();
    EXPECT_EQ(LinesOf(view), kBefore);
    EXPECT_EQ(view.Anchor(), 3);
    EXPECT_EQ(view.Caret(), 12);
    EXPECT_FALSE(view.CanUndo());

    ASSERT_TRUE(view.Redo());
    view.Check();
    EXPECT_EQ(LinesOf(view), (Lines{"XYZ|\r", "x|Q\r\n", "abc"}));
    EXPECT_EQ(view.Caret(), 10);
}

TEST(MessageViewPatches, RefusesPatchesThatWouldBreakSegmentsOrOverlap) {
    struct Case {
        const char* name;
        std::vector<Patch> patches;
        std::string texts;
    };
    const Case cases[] = {
        {"reaches into a terminator", {{3, 6, 1}}, "z"},
        {"reaches into the line break", {{13, 15, 1}}, "z"},
        {"spans two lines", {{4, 9, 1}}, "z"},
        {"overlaps the one before", {{0, 3, 1}, {2, 4, 1}}, "zz"},
        {"out of order", {{8, 9, 1}, {0, 1, 1}}, "zz"},
        {"texts too short", {{0, 1, 2}}, "z"},
        {"texts too long", {{0, 1, 1}}, "zz"},
        {"a line break put in", {{0, 1, 2}}, "z\r"},
        {"past the end", {{18, 19, 1}}, "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageView view = ViewOf(kBefore);
        EXPECT_FALSE(view.ReplaceWithinLines(c.patches, c.texts));
        EXPECT_EQ(LinesOf(view), kBefore);
        // A refused list leaves no undo step behind.
        EXPECT_FALSE(view.CanUndo());
    }
}

TEST(MessageViewPatches, ManyPatchesOverManyLinesMatchAPlainRebuild) {
    // Long enough that the line search is used between far patches, and the gap moves often.
    Lines before, after;
    std::vector<Patch> patches;
    std::string texts;
    MessageView view;
    Offset offset = 0;
    // Each line is "OBX|", its number, "|ST|", i%7 'v's and '\r'; the number starts 4 bytes in,
    // and offsets advance by the line size plus 2 for the break.
    for (int i = 0; i < 2000; ++i) {
        const std::string line =
            "OBX|" + std::to_string(i) + "|ST|" + std::string(i % 7, 'v') + "\r";
        before.push_back(line);
        view.AppendLine(line);
        std::string replaced = line;
        // Multiples of 3 are skipped except those with i%50 == 1, such as 51 and 201.
        if (i % 3 != 0 || i % 50 == 1) {  // runs of near lines and far jumps
            const std::string text = i % 2 ? "Z" : "LONGER";
            patches.push_back(
                {offset + 4, offset + 4 + Offset(std::to_string(i).size()), Offset(text.size())});
            texts += text;
            replaced.replace(4, std::to_string(i).size(), text);
        }
        after.push_back(replaced);
        offset += Offset(line.size()) + 2;
    }
    // All patches form one step, so a single Undo must restore every line.
    ASSERT_TRUE(view.ReplaceWithinLines(patches, texts));
    view.Check();
    EXPECT_EQ(LinesOf(view), after);
    ASSERT_TRUE(view.Undo());
    view.Check();
    EXPECT_EQ(LinesOf(view), before);
}

TEST(MessageViewPatches, LinesBytesRunBackToBackAndMapBackToLines) {
    MessageView view = ViewOf(kBefore);
    // LinesBytes(first, last) joins lines first..last-1 with no break bytes; a last past the count
    // is clamped, and equal bounds give an empty string.
    EXPECT_EQ(view.LinesBytes(0, 3), "ab|cd\rx|ab\r\nab");
    EXPECT_EQ(view.LinesBytes(1, 2), "x|ab\r\n");
    EXPECT_EQ(view.LinesBytes(2, 9), "ab");
    EXPECT_EQ(view.LinesBytes(1, 1), "");
    for (const auto& [position, line] :
         {std::pair<Offset, Offset>{0, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}, {13, 2}, {99, 2}}) {
        EXPECT_EQ(view.LineOfByte(position), line) << position;
    }
}

}  // namespace
}  // namespace segvane::core
