/*
 * Tests replacing a compiled Pattern's matches in a MessageView: ReplaceAll gathers matches over
 * runs of lines and applies them all as one undoable edit, CheckReplacement vets replacement text
 * beforehand, and ReplaceOne acts only on a match's exact range. Options takes the text, whether
 * case matters, whether it is an expression and an in-field path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "find/pattern.h"
#include "find/replace_all.h"
#include "test_options.h"
#include "view_lines.h"

namespace segvane::find {
namespace {

using core::LinesOf;
using core::ViewOf;
using Lines = std::vector<std::string>;

const Lines kBefore = {"MSH|^~\\&|A|B\r\n", "PID|1||Doe^John\r\n", "OBX|1|ST|doe||DOE doe\r",
                       "OBX|2|ST"};

struct ReplaceCase {
    const char* name;
    FindOptions options;
    std::string replacement;
    Lines after;
    // Number of matches expected; 0 also means the view stays as it was and nothing can be undone.
    core::Offset count;
};

TEST(ReplaceAll, ReplacesEveryMatchKeepingSegmentsAsOneUndoableStep) {
    const ReplaceCase cases[] = {
        {"literal with case",
         Options("doe", true),
         "Roe",
         {"MSH|^~\\&|A|B\r\n", "PID|1||Doe^John\r\n", "OBX|1|ST|Roe||DOE Roe\r", "OBX|2|ST"},
         2},
        {"literal without case, longer",
         Options("DOE", false),
         "Smith",
         {"MSH|^~\\&|A|B\r\n", "PID|1||Smith^John\r\n", "OBX|1|ST|Smith||Smith Smith\r",
          "OBX|2|ST"},
         4},
        {"literal to nothing",
         Options("|", true),
         "",
         {"MSH^~\\&AB\r\n", "PID1Doe^John\r\n", "OBX1STdoeDOE doe\r", "OBX2ST"},
         13},
        {"expression with groups",
         Options("([A-Z][a-z]+)\\^([A-Z][a-z]+)", true, true),
         "\\2 \\1",
         {"MSH|^~\\&|A|B\r\n", "PID|1||John Doe\r\n", "OBX|1|ST|doe||DOE doe\r", "OBX|2|ST"},
         1},
        {"expression, backslash written",
         Options("ST", true, true),
         "S\\\\T",
         {"MSH|^~\\&|A|B\r\n", "PID|1||Doe^John\r\n", "OBX|1|S\\T|doe||DOE doe\r", "OBX|2|S\\T"},
         2},
        {"in field",
         Options("doe", false, false, "OBX-5"),
         "x",
         {"MSH|^~\\&|A|B\r\n", "PID|1||Doe^John\r\n", "OBX|1|ST|doe||x x\r", "OBX|2|ST"},
         2},
        {"nothing found", Options("zzz", true), "x", kBefore, 0},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::MessageView view = ViewOf(kBefore);
        std::string error;
        const auto pattern = Pattern::Compile(c.options, error);
        ASSERT_NE(pattern, nullptr) << error;
        ASSERT_TRUE(pattern->CheckReplacement(c.replacement, error)) << error;
        ReplaceAll replace(*pattern, c.replacement);
        // Gathered in two runs of lines, as a caller keeping the window responsive does.
        replace.Gather(view, 0, 2);
        replace.Gather(view, 2, view.LineCount());
        EXPECT_EQ(replace.Count(), c.count);
        // Nothing found changes nothing: no change to tell.
        EXPECT_EQ(replace.Apply(view).has_value(), c.count > 0);
        view.Check();
        EXPECT_EQ(LinesOf(view), c.after);
        EXPECT_EQ(view.CanUndo(), c.count > 0);
        if (c.count == 0) continue;
        // One Undo brings every line back and leaves nothing more to undo, so the whole
        // replacement was a single step.
        ASSERT_TRUE(view.Undo());
        EXPECT_EQ(LinesOf(view), kBefore);
        EXPECT_FALSE(view.CanUndo());
    }
}

TEST(ReplaceAll, RefusesReplacementsThatBreakSegmentsOrNameNoGroup) {
    std::string error;
    const auto literal = Pattern::Compile(Options("doe", true), error);
    ASSERT_NE(literal, nullptr);
    // A CR or LF in the replacement is refused, since it would split the segment it is written
    // into.
    EXPECT_FALSE(literal->CheckReplacement("a\rb", error));
    EXPECT_FALSE(literal->CheckReplacement("a\nb", error));
    EXPECT_TRUE(literal->CheckReplacement("\\9", error));  // a literal writes it as it stands
    const auto expression = Pattern::Compile(Options("(d)oe", true, true), error);
    ASSERT_NE(expression, nullptr);
    // In an expression \1 names the first group and \0 the whole match; \2 fails, as there is only
    // one group.
    EXPECT_TRUE(expression->CheckReplacement("\\1\\0", error));
    EXPECT_FALSE(expression->CheckReplacement("\\2", error));
}

TEST(ReplaceOne, ReplacesTheSelectedMatchOnly) {
    core::MessageView view = ViewOf(kBefore);
    std::string error;
    const auto pattern = Pattern::Compile(Options("d(o)e", false, true), error);
    ASSERT_NE(pattern, nullptr);
    const auto first = FindNext(view, *pattern, view.LineStart(2));
    ASSERT_TRUE(first);
    // A range one byte short, or shifted by one, is not the match, so nothing is replaced.
    EXPECT_FALSE(ReplaceOne(view, *pattern, {first->from, first->to - 1}, "x"));
    EXPECT_FALSE(ReplaceOne(view, *pattern, {first->from + 1, first->to + 1}, "x"));
    // \1 inserts the group's "o", giving "[o]" in place of "doe".
    ASSERT_TRUE(ReplaceOne(view, *pattern, *first, "[\\1]"));
    EXPECT_EQ(view.Line(2), "OBX|1|ST|[o]||DOE doe\r");
    ASSERT_TRUE(view.Undo());
    EXPECT_EQ(LinesOf(view), kBefore);
}

}  // namespace
}  // namespace segvane::find
