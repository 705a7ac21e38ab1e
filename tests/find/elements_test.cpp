/*
 * Checks NextElement, which finds the next element a parsed path selects after a caret offset,
 * reading each message with the delimiters of its own header; results are byte ranges.
 */
#include "find/elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace segvane::find {
namespace {

using core::Offset;

TEST(GoTo, NextElementOfAPathAfterTheCaret) {
    core::MessageView view;
    for (const char* line :
         {"MSH|^~\\&|A|B|||20240101||ADT^A01|1|P|2.5\r", "PID|1||123~456^^^B||Doe^John\r",
          "OBX|1|ST|x||first\r", "OBX|2|ST|y||second\r", "MSH#$%*@#A#B#####ORU$R01#2#P#2.5\r",
          "PID#1##789##Roe$Jane\r", "OBX#1#ST#z##third"}) {
        view.AppendLine(line);
    }
    const auto path = [](const char* text) { return core::ParsePath(text).path; };
    // Shows a found range as its line, a colon and its bytes, such as "2:first", or "-" when
    // nothing is found, so each case compares as one string.
    const auto text = [&](std::optional<MatchRange> range) {
        if (!range) return std::string("-");
        const Offset line = view.LineOfOffset(range->from);
        const Offset start = view.LineStart(line);
        return std::to_string(line) + ":" +
               std::string(view.Line(line).substr(range->from - start, range->to - range->from));
    };
    struct Case {
        const char* path;
        Offset after;
        std::string expected;
    };
    // pid2 - 5 is byte 28 of the second MSH line, past its MSH-10 value "2" at byte 25, so the
    // case starting there finds nothing.
    const Offset pid2 = view.LineStart(5);
    const Case cases[] = {
        {"OBX-5", 0, "2:first"},
        {"OBX-5", view.LineStart(2) + 12, "3:second"},  // the caret at the start of the first
        {"OBX-5", view.LineStart(3) + 12, "6:third"},
        {"OBX-5", view.LineStart(6) + 12, "-"},
        {"OBX[2]-5", 0, "3:second"},
        {"PID-3[2].1", 0, "1:456"},
        {"PID-5.2", 0, "1:John"},
        {"PID-5.2", view.LineStart(2), "5:Jane"},  // the second message's own delimiters
        {"MSH-10", pid2 - 5, "-"},
        {"MSH-10", 0, "0:1"},
        {"MSH-10", view.LineStart(1), "4:2"},
        {"ZZZ-1", 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " after " + std::to_string(c.after));
        // A match that starts at the caret is passed over: from LineStart(2) + 12, where "first"
        // begins, the next OBX-5 is "second".
        EXPECT_EQ(text(NextElement(view, path(c.path), c.after)), c.expected);
    }
}

TEST(GoTo, ReachesSegmentsInsideALine) {
    // CR-only messages inside a CR LF line, the second with delimiters of its own.
    core::MessageView view;
    view.AppendLine("MSH|^~\\&|A\r\n");
    // One CR LF line holds four CR-ended segments; its MSH declares # and $, so PID-5.2 after John
    // is Jane.
    view.AppendLine("PID|1||1||Doe^John\rMSH#$%*@#B\rPID#1##2##Roe$Jane\rOBX#1#ST#z##third\r\n");
    const std::string_view line = view.Line(1);
    const auto at = [&](std::string_view text) {
        return view.LineStart(1) + static_cast<Offset>(line.find(text));
    };
    const auto range = [&](const char* path, Offset after) {
        return NextElement(view, core::ParsePath(path).path, after);
    };
    const auto jane = range("PID-5.2", at("John"));
    ASSERT_TRUE(jane);
    EXPECT_EQ(jane->from, at("Jane"));
    EXPECT_EQ(jane->to, at("Jane") + 4);
    const auto third = range("OBX-5", 0);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->from, at("third"));
    // From Jane's own first byte nothing follows, since the match at the caret is passed over.
    EXPECT_FALSE(range("PID-5.2", at("Jane")));
}

}  // namespace
}  // namespace segvane::find
