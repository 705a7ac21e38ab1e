/*
 * Exercises MessageView editing on small files built by ViewOf and read back with LinesOf. It
 * covers typing, pasting, Enter, Backspace and Delete around segment terminators, and undo and
 * redo with typed runs grouped into one step. It also covers the saved mark behind IsModified, the
 * tracked longest line, and line views and parts read across the buffer gap. The tests call
 * view.Check() after their edits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "text/message_view.h"
#include "view_lines.h"

namespace segvane::core {
namespace {

using Lines = std::vector<std::string>;

// Each case starts from three segments as a file of CR-ended segments loads: "ab\r", "\r", "de"
// (offsets: a 0, b 1, CR 2, line end 3, break 3-4; CR 5, line end 6, break 6-7; d 8, e 9, end 10)
// with the selection anchor..caret, applies one edit, then checks the text and the caret, undoes
// (text and selection as before) and redoes (text and caret as after).
struct EditCase {
    // Serves as the test name through the instantiation's name generator, so it must be unique and
    // made only of letters, digits and underscores.
    const char* name;
    Offset anchor, caret;  // set with SetSelStart/SetSelLength when anchor <= caret
    std::function<void(MessageView&)> edit;
    Lines after;
    // The expected caret after the edit, and again after redo. It counts offsets as in the case
    // comment above, where a line end and its break take offsets of their own.
    Offset caretAfter;
};

class MessageViewEdit : public testing::TestWithParam<EditCase> {};

TEST_P(MessageViewEdit, AppliesUndoesAndRedoes) {
    const EditCase& c = GetParam();
    const Lines before = {"ab\r", "\r", "de"};
    MessageView view = ViewOf(before);
    // Every case has anchor <= caret, so the length is never negative. The start and length read
    // back are kept to compare with the selection that undo restores.
    view.SetSelStart(c.anchor);
    view.SetSelLength(c.caret - c.anchor);
    const Offset selStart = view.SelStart(), selLength = view.SelLength();

    c.edit(view);
    view.Check();
    EXPECT_EQ(LinesOf(view), c.after);
    EXPECT_EQ(view.Caret(), c.caretAfter);
    // Every edit here leaves an empty selection, including those that delete or replace a selected
    // range.
    EXPECT_EQ(view.SelLength(), 0);
    // An edit that leaves the text as it was must record no undo step, so the test stops there.
    // Examples are Backspace at the text start and Delete on half a break.
    const bool changed = c.after != before;
    ASSERT_EQ(view.CanUndo(), changed);
    if (!changed) return;

    EXPECT_TRUE(view.Undo());
    view.Check();
    EXPECT_EQ(LinesOf(view), before);
    // Undo restores the old selection, but an end inside a break comes back clamped out of it.
    // BackspaceInsideBreakActsAtLineEnd starts with the caret at 4, inside the break after "ab\r",
    // and expects ClampOutOfBreak(4).
    EXPECT_EQ(view.SelStart(), view.ClampOutOfBreak(selStart));
    EXPECT_EQ(view.SelStart() + view.SelLength(), view.ClampOutOfBreak(selStart + selLength));
    // One edit is exactly one undo step.
    EXPECT_FALSE(view.CanUndo());

    EXPECT_TRUE(view.Redo());
    view.Check();
    EXPECT_EQ(LinesOf(view), c.after);
    EXPECT_EQ(view.Caret(), c.caretAfter);
    EXPECT_FALSE(view.CanRedo());
}

// Each helper returns one edit. Insert and Replace capture their text by value, so the stored
// std::function keeps its own copy.
const auto Insert = [](std::string s) { return [s](MessageView& v) { v.InsertText(s); }; };
const auto Replace = [](Lines l) { return [l](MessageView& v) { v.ReplaceSelection(l); }; };
const auto Backspace = [](MessageView& v) { v.DeleteBackward(); };
const auto Delete = [](MessageView& v) { v.DeleteForward(); };
const auto Enter = [](MessageView& v) { v.SplitLine(); };

// TypedLineEndsMakeSegments: with the caret at 10, after "de", typing "x\ny" ends "dex" with a CR
// terminator and starts "y". "dex\r" starts at 8 with length 4, so the next line starts at 8 + 4 +
// 2 = 14, and the caret after "y" is 15.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageViewEdit,
    testing::Values(
        EditCase{"TypeInLine", 1, 1, Insert("X"), {"aXb\r", "\r", "de"}, 2},
        EditCase{"TypeAfterTerminatorGoesBeforeIt", 3, 3, Insert("X"), {"abX\r", "\r", "de"}, 3},
        EditCase{"TypeIntoLineOfOnlyATerminator", 5, 5, Insert("q"), {"ab\r", "q\r", "de"}, 6},
        EditCase{"TypeBytesThatLookLikeMarkers",
                 9,
                 9,
                 Insert("\xAB\xAC"),
                 {"ab\r", "\r",
                  "d\xAB\xAC"
                  "e"},
                 11},
        EditCase{
            "TypedLineEndsMakeSegments", 10, 10, Insert("x\ny"), {"ab\r", "\r", "dex\r", "y"}, 15},
        EditCase{"TypeOverSelectionAcrossBreaks", 1, 9, Insert("Z"), {"aZe"}, 2},
        EditCase{"TypeOverATerminatorJoinsTheLines", 2, 4, Insert("Z"), {"abZ\r", "de"}, 3},
        EditCase{"EnterMidLine", 1, 1, Enter, {"a\r", "b\r", "\r", "de"}, 4},
        EditCase{
            "EnterAfterTerminatorAddsALineOfItAlone", 3, 3, Enter, {"ab\r", "\r", "\r", "de"}, 5},
        EditCase{
            "EnterAtEndTakesTheTerminatorAbove", 10, 10, Enter, {"ab\r", "\r", "de\r", ""}, 13},
        EditCase{
            "PasteLines", 8, 8, Replace({"1", "", "2"}), {"ab\r", "\r", "1\r", "\r", "2de"}, 16},
        EditCase{"PasteOverAll", 0, 10, Replace({"x", "y"}), {"x\r", "y"}, 5},
        EditCase{"ReplaceWithNothing", 0, 10, Replace({}), {""}, 0},
        EditCase{"BackspaceByte", 2, 2, Backspace, {"a\r", "\r", "de"}, 1},
        EditCase{"BackspaceAtLineStartTakesTheTerminator", 8, 8, Backspace, {"ab\r", "de"}, 5},
        EditCase{"BackspaceAfterTerminatorJoins", 3, 3, Backspace, {"ab\r", "de"}, 2},
        EditCase{"BackspaceAtTextStart", 0, 0, Backspace, {"ab\r", "\r", "de"}, 0},
        EditCase{"BackspaceInsideBreakActsAtLineEnd", 4, 4, Backspace, {"ab\r", "de"}, 2},
        EditCase{"BackspaceSelection", 1, 6, Backspace, {"ade"}, 1},
        EditCase{"DeleteByte", 8, 8, Delete, {"ab\r", "\r", "e"}, 8},
        EditCase{"DeleteTerminatorJoins", 2, 2, Delete, {"ab\r", "de"}, 2},
        EditCase{"DeleteAtLineEndJoins", 3, 3, Delete, {"ab\r", "de"}, 2},
        EditCase{"DeleteInsideBreakActsAtLineEnd", 4, 4, Delete, {"ab\r", "de"}, 2},
        EditCase{"DeleteAtTextEnd", 10, 10, Delete, {"ab\r", "\r", "de"}, 10},
        EditCase{"DeleteSelectionFromLineEnd", 3, 8, Delete, {"abde"}, 2},
        EditCase{"DeleteHalfBreakSelectionDeletesNothing", 3, 4, Delete, {"ab\r", "\r", "de"}, 3}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Two-byte terminators stay whole: nothing goes between their bytes, and taking one byte of them
// takes both with the break.
TEST(MessageViewEditing, TwoByteTerminatorsStayWhole) {
    // Each case loads its own lines and sets only a caret, since no case selects anything.
    struct Case {
        const char* name;
        Lines before;
        Offset caret;
        std::function<void(MessageView&)> edit;
        Lines after;
    };
    const auto type = [](std::string s) { return [s](MessageView& v) { v.InsertText(s); }; };
    // In "a\r\n", offset 2 is on the LF, so a typed byte goes after "a", before the CR. Enter
    // copies the two-byte terminator of the line it splits. A pasted CR LF is one break, written
    // with the line's own LF.
    const Case cases[] = {
        {"TypeBetweenCrAndLf", {"a\r\n", "b\r\n"}, 2, type("x"), {"ax\r\n", "b\r\n"}},
        {"TypeBetweenLfAndCr", {"a\n\r", "b\n\r"}, 2, type("x"), {"ax\n\r", "b\n\r"}},
        {"EnterWritesCrLf",
         {"ab\r\n", "c"},
         1,
         [](MessageView& v) { v.SplitLine(); },
         {"a\r\n", "b\r\n", "c"}},
        {"EnterWritesLfCr",
         {"ab\n\r"},
         1,
         [](MessageView& v) { v.SplitLine(); },
         {"a\n\r", "b\n\r"}},
        {"BackspaceAfterLfTakesBoth",
         {"a\r\n", "b"},
         3,
         [](MessageView& v) { v.DeleteBackward(); },
         {"ab"}},
        {"DeleteLfAloneTakesBoth",
         {"a\r\n", "b"},
         2,
         [](MessageView& v) { v.DeleteForward(); },
         {"ab"}},
        {"LastLineLosesItsTerminatorOnly",
         {"a\r\n", "b\r\n"},
         8,
         [](MessageView& v) { v.DeleteBackward(); },
         {"a\r\n", "b"}},
        {"EnterInAnEmptyViewWritesCr", {}, 0, [](MessageView& v) { v.SplitLine(); }, {"\r", ""}},
        {"PastedCrLfIsOneBreak", {"ab\n"}, 1, type("1\r\n2"), {"a1\n", "2b\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageView view = ViewOf(c.before);
        view.SetSelStart(c.caret);
        c.edit(view);
        view.Check();
        EXPECT_EQ(LinesOf(view), c.after);
        // A single Undo must restore the lines, so each of these edits is one step, however many
        // bytes it takes or adds.
        view.Undo();
        EXPECT_EQ(LinesOf(view), c.before);
    }
}

TEST(MessageViewUndo, WalksEveryStepBackAndForth) {
    // Four steps are recorded: the typed "2", the split, "PID" given in one call, and the
    // Backspace.
    MessageView view = ViewOf({"MSH|1"});
    EXPECT_FALSE(view.CanUndo());
    view.SetSelStart(5);
    view.InsertText("2");
    view.SplitLine();
    view.InsertText("PID");
    view.DeleteBackward();
    const Lines final = {"MSH|12\r", "PI"};
    EXPECT_EQ(LinesOf(view), final);

    const std::vector<Lines> history = {
        {"MSH|1"}, {"MSH|12"}, {"MSH|12\r", ""}, {"MSH|12\r", "PID"}};
    // Each Undo gives back the state before one step, newest first.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        ASSERT_TRUE(view.Undo());
        view.Check();
        EXPECT_EQ(LinesOf(view), *it);
    }
    EXPECT_FALSE(view.Undo());
    for (std::size_t k = 1; k < history.size(); ++k) {
        ASSERT_TRUE(view.Redo());
        EXPECT_EQ(LinesOf(view), history[k]);
    }
    ASSERT_TRUE(view.Redo());
    EXPECT_EQ(LinesOf(view), final);
    EXPECT_FALSE(view.Redo());

    // A new edit after an undo drops the steps that could have been redone.
    view.Undo();
    view.InsertText("X");
    EXPECT_FALSE(view.CanRedo());
    EXPECT_EQ(LinesOf(view), (Lines{"MSH|12\r", "PIDX"}));
}

// How many Undo calls take each edit sequence back to the start: a run of typed bytes is one.
TEST(MessageViewUndo, ARunOfTypingIsUndoneAtOnce) {
    struct Case {
        const char* name;
        std::function<void(MessageView&)> edit;
        // How many Undo calls must succeed before CanUndo turns false.
        int steps;
        Lines after;
    };
    // Types one byte per InsertText call, as keystrokes arrive. A single call with several bytes
    // is the pasted text of PastedTextBetween.
    const auto type = [](MessageView& view, std::string_view text) {
        for (const char c : text) view.InsertText(std::string(1, c));
    };
    // A run ends when anything but typing comes between: moving the caret, a Backspace, a paste or
    // Enter. OverASelection shows that typing over a selection forms one step with the typing
    // after it.
    const Case cases[] = {
        {"Run", [&](MessageView& v) { type(v, "PID"); }, 1, {"MSH|PID"}},
        {"OverASelection", [&](MessageView& v) { v.Select(0, 3), type(v, "ab"); }, 1, {"ab|"}},
        {"CaretMovedBetween",
         [&](MessageView& v) { type(v, "1"), v.SetSelStart(0), type(v, "2"); },
         2,
         {"2MSH|1"}},
        {"DeleteBetween",
         [&](MessageView& v) { type(v, "a"), v.DeleteBackward(), type(v, "b"); },
         3,
         {"MSH|b"}},
        {"PastedTextBetween",
         [&](MessageView& v) { type(v, "a"), v.InsertText("bc"), type(v, "d"); },
         3,
         {"MSH|abcd"}},
        {"BreakBetween",
         [&](MessageView& v) { type(v, "a"), v.SplitLine(), type(v, "b"); },
         3,
         {"MSH|a\r", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageView view = ViewOf({"MSH|"});
        view.SetSelStart(4);
        c.edit(view);
        EXPECT_EQ(LinesOf(view), c.after);
        // Kept to check that replaying every step also puts the caret back where the edits left
        // it.
        const Offset caret = view.Caret();
        for (int k = 0; k < c.steps; ++k) ASSERT_TRUE(view.Undo());
        EXPECT_FALSE(view.CanUndo());
        EXPECT_EQ(LinesOf(view), Lines{"MSH|"});
        while (view.Redo()) {
        }
        EXPECT_EQ(LinesOf(view), c.after);
        EXPECT_EQ(view.Caret(), caret);
        view.Check();
    }
    // Typing after an undo starts a new run instead of joining the undone one.
    MessageView view = ViewOf({"MSH|"});
    view.SetSelStart(4);
    type(view, "ab");
    view.Undo();
    type(view, "c");
    view.Undo();
    EXPECT_EQ(LinesOf(view), Lines{"MSH|"});
}

// AppendLine and Clear both leave nothing to undo, even right after an edit that could have been
// undone.
TEST(MessageViewUndo, ClearAndAppendDropTheHistory) {
    MessageView view = ViewOf({"a"});
    view.InsertText("b");
    ASSERT_TRUE(view.CanUndo());
    view.AppendLine("c");
    EXPECT_FALSE(view.CanUndo());
    view.InsertText("d");
    view.Clear();
    EXPECT_FALSE(view.CanUndo());
    EXPECT_FALSE(view.Undo());
}

// Whether the text differs from the one last marked saved, after each of a series of steps. The
// view starts from "MSH|" with the caret at its end, just loaded and so marked saved.
TEST(MessageViewSaved, ModifiedUntilUndoOrRedoReturnsToTheSavedText) {
    struct Case {
        const char* name;
        // Each step and whether the view is modified after it.
        std::vector<std::pair<std::function<void(MessageView&)>, bool>> steps;
    };
    // The type helper makes one keystroke, so consecutive type steps form one run.
    const auto type = [](char c) {
        return [c](MessageView& v) { v.InsertText(std::string(1, c)); };
    };
    const auto undo = [](MessageView& v) { v.Undo(); };
    const auto redo = [](MessageView& v) { v.Redo(); };
    const auto save = [](MessageView& v) { v.MarkSaved(); };
    // In TypingSavedHalfWay the run "ab" is cut at the save. The first undo takes only "b", back
    // to the saved "MSH|a"; the second takes "a" and leaves the text modified again.
    // ClearedOrAppended stays modified after undo, because Clear drops the history.
    const Case cases[] = {
        {"UndoBackToTheLoadedText", {{type('a'), true}, {type('b'), true}, {undo, false}}},
        {"RedoAwayAndBackAgain", {{type('a'), true}, {undo, false}, {redo, true}, {undo, false}}},
        {"EditThatChangesNothing",
         {{[](MessageView& v) { v.Select(0, 1), v.InsertText("M"); }, false}}},
        // Typing goes on in the step of its run, but not past the point where it was saved.
        {"TypingSavedHalfWay",
         {{type('a'), true}, {save, false}, {type('b'), true}, {undo, false}, {undo, true}}},
        {"SavedThenUndone", {{type('a'), true}, {save, false}, {undo, true}, {redo, false}}},
        // A new edit after undoing past the saved point drops the steps that led there.
        {"SavedTextNoLongerReachable",
         {{type('a'), true}, {save, false}, {undo, true}, {type('b'), true}, {undo, true}}},
        {"ClearedOrAppended", {{[](MessageView& v) { v.Clear(); }, true}, {undo, true}}},
        {"AppendedThenSaved", {{[](MessageView& v) { v.AppendLine("PID"); }, true}, {save, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageView view = ViewOf({"MSH|"});
        view.SetSelStart(4);
        // Marks the loaded text as saved, so every case starts unmodified.
        view.MarkSaved();
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            c.steps[k].first(view);
            view.Check();
            EXPECT_EQ(view.IsModified(), c.steps[k].second) << "after step " << k;
        }
    }
    // A new empty view counts as unmodified, but one filled by ViewOf counts as modified until
    // MarkSaved.
    EXPECT_FALSE(MessageView().IsModified());
    EXPECT_TRUE(ViewOf({"MSH|"}).IsModified());
}

TEST(MessageViewUndo, TypingIntoAnEmptyViewIsUndoneToNoLines) {
    MessageView view;
    view.InsertText("x");
    EXPECT_EQ(LinesOf(view), Lines{"x"});
    view.Undo();
    view.Check();
    // Undo restores the line count too: zero lines, not one empty line.
    EXPECT_EQ(view.LineCount(), 0);
    view.Redo();
    EXPECT_EQ(LinesOf(view), Lines{"x"});
    // Deleting in an empty view changes nothing and records nothing.
    MessageView empty;
    empty.DeleteBackward();
    empty.DeleteForward();
    empty.InsertText("");
    EXPECT_EQ(empty.LineCount(), 0);
    EXPECT_FALSE(empty.CanUndo());
}

TEST(MessageViewEditing, LongestLineFollowsEdits) {
    MessageView view = ViewOf({"abcdef", "xy"});
    EXPECT_EQ(view.LongestLineLength(), 6);
    view.SetSelStart(3);
    view.SplitLine();  // "abc\r", "def", "xy"
    // A line's length includes its terminator, so "abc\r", at 4 bytes, is now the longest.
    EXPECT_EQ(view.LongestLineLength(), 4);
    view.SetSelStart(view.TextEnd());
    view.InsertText("1234");
    EXPECT_EQ(view.LongestLineLength(), 6);
    view.Undo();
    view.Undo();
    // The two undos take back "1234" and the split, so "abcdef" is the longest again.
    EXPECT_EQ(view.LongestLineLength(), 6);
    view.Check();
}

TEST(MessageViewEditing, EditsLeaveOtherLinesUntouchedInALongLine) {
    const std::string longLine(100000, 'q');
    MessageView view = ViewOf({"first", longLine, "last"});
    // The insert lands in the middle of a 100000-byte line. Only that line may change, and its
    // bytes on each side of the insert stay as they were.
    view.SetSelStart(view.LineStart(1) + 50000);
    view.InsertText("M");
    EXPECT_EQ(view.Line(0), "first");
    EXPECT_EQ(view.Line(2), "last");
    const std::string_view middle = view.Line(1);
    EXPECT_EQ(middle.size(), longLine.size() + 1);
    EXPECT_EQ(middle[50000], 'M');
    EXPECT_EQ(middle.substr(0, 50000), longLine.substr(0, 50000));
    view.Check();
}

// Line views stay valid while other lines are read, also when the last edit left the gap inside
// one of them.
TEST(MessageViewEditing, LineViewsSurviveReadingOtherLines) {
    MessageView view = ViewOf({"alpha", "bravo", "charlie"});
    view.SetSelStart(view.LineStart(1) + 2);
    view.InsertText("_");  // the gap now sits inside "br_avo"
    const std::string_view first = view.Line(0);
    const std::string_view third = view.Line(2);
    // The middle line is read last, after the lines on both sides; each view must still show its
    // own line.
    const std::string_view second = view.Line(1);
    EXPECT_EQ(first, "alpha");
    EXPECT_EQ(third, "charlie");
    EXPECT_EQ(second, "br_avo");
    // A second insert moves the gap into the first line. Views taken after it must still read both
    // edited lines correctly.
    view.SetSelStart(view.LineStart(0) + 1);
    view.InsertText("+");
    const std::string_view firstAgain = view.Line(0);
    const std::string_view secondAgain = view.Line(1);
    EXPECT_EQ(view.Line(2), "charlie");
    EXPECT_EQ(firstAgain, "a+lpha");
    EXPECT_EQ(secondAgain, "br_avo");
}

TEST(MessageViewEditing, LinePartsAreCutToTheLineAndStayValid) {
    MessageView view = ViewOf({"0123456789", "abc"});
    view.SetSelStart(5);
    view.InsertText("_");  // "01234_56789", the gap after the '_'
    struct Case {
        Offset line, col, count;
        const char* part;
    };
    // Parts are clamped to the line. A negative column starts at 0 with the count kept, giving
    // "01". A column at the line's end, a negative count or a line out of range gives an empty
    // part. "4_5" spans the inserted byte.
    const Case cases[] = {
        {0, 0, 3, "012"},          {0, 4, 3, "4_5"}, {0, 8, 99, "789"},
        {0, -2, 2, "01"},          {0, 11, 1, ""},   {0, 3, -1, ""},
        {1, 1, 5, "bc"},           {2, 0, 1, ""},    {-1, 0, 1, ""},
        {0, 0, 11, "01234_56789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.LinePart(c.line, c.col, c.count), c.part) << c.line << "," << c.col;
    }
    // Parts that do not overlap stay valid while each other are read.
    view.SetSelStart(3);
    view.InsertText("+");  // "012+34_56789", the gap after the '+'
    // With the gap after "+", between columns 3 and 4, the gap falls inside the left part (columns
    // 0 to 4), while the right part covers columns 6 to 11.
    const std::string_view right = view.LinePart(0, 6, 6);
    const std::string_view left = view.LinePart(0, 0, 5);
    EXPECT_EQ(left, "012+3");
    EXPECT_EQ(right, "_56789");
    view.Check();
}

}  // namespace
}  // namespace segvane::core
