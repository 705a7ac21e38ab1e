/*
 * Tests how a compiled Pattern finds text in a MessageView: ForEachMatch walks the matches of a
 * range of lines, CountMatches must count the same, and FindNext and FindPrevious return the match
 * nearest an offset. Each segment is searched without its CR or LF, so nothing matches across a
 * line end, and an in-field path limits the search to the element it selects, read with each
 * message's own delimiters. A large generated view checks the run-by-run search against a plain
 * search of every line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "find/pattern.h"
#include "find/search.h"
#include "test_options.h"
#include "view_lines.h"

namespace segvane::find {
namespace {

using core::Offset;
using core::ViewOf;

// Two messages, the second with its own delimiters (# $ % * @), a blank segment and CR LF ends.
const std::vector<std::string> kLines = {
    "MSH|^~\\&|APP|FAC|||20240101||ADT^A01|1|P|2.5\r",
    "PID|1||123^^^A~456^^^B||Doe^John||19800101|M\r",
    "OBX|1|ST|x||alpha beta\r",
    "OBX|2|ST|y||Alpha^BETA\r",
    "MSH#$%*@#APP#FAC#####ORU$R01#2#P#2.5\r\n",
    "PID#1##789$$$C##Roe$Jane\r\n",
    "\r\n",
    "OBX#1#ST#z##gamma alpha$Alpha",
};

// Every match as "line:text".
std::vector<std::string> AllMatches(const core::MessageView& view, const FindOptions& options) {
    std::string error;
    const auto pattern = Pattern::Compile(options, error);
    EXPECT_NE(pattern, nullptr) << error;
    std::vector<std::string> found;
    if (!pattern) return found;
    // hit offsets count from the start of the segment the match lies in; returning true lets the
    // walk go on to every match.
    ForEachMatch(view, *pattern, 0, view.LineCount(), [&](const Match& m) {
        found.push_back(std::to_string(m.line) + ":" +
                        std::string(m.segment.substr(m.hit.begin, m.hit.end - m.hit.begin)));
        return true;
    });
    // Counting must agree with the walk, so every case also checks CountMatches.
    EXPECT_EQ(CountMatches(view, *pattern, 0, view.LineCount()), static_cast<Offset>(found.size()));
    return found;
}

struct FindCase {
    const char* name;
    FindOptions options;
    std::vector<std::string> matches;
};

TEST(Find, FindsWhatTheOptionsAsk) {
    using V = std::vector<std::string>;
    const FindCase cases[] = {
        {"literal with case", Options("alpha", true), V{"2:alpha", "7:alpha"}},
        {"literal without case", Options("ALPHA", false),
         V{"2:alpha", "3:Alpha", "7:alpha", "7:Alpha"}},
        {"literal holding expression bytes", Options("^~\\&", true), V{"0:^~\\&"}},
        {"matches do not overlap", Options("aa", true, false), V{}},
        {"expression with a required literal", Options("gamma [a-z]+", true, true),
         V{"7:gamma alpha"}},
        {"expression without case", Options("al(pha)", false, true),
         V{"2:alpha", "3:Alpha", "7:alpha", "7:Alpha"}},
        {"expression with nothing required", Options("[0-9]{8}", true, true),
         V{"0:20240101", "1:19800101"}},
        {"^ anchors at a segment's start", Options("^OBX", true, true),
         V{"2:OBX", "3:OBX", "7:OBX"}},
        {"$ anchors before the terminator", Options("[A-Z]+$", true, true), V{"1:M", "3:BETA"}},
        {"an empty match is passed over", Options("\\bM\\b", true, true), V{"1:M"}},
        // Nothing is found across a line end, whatever the pattern.
        {"literal CR", Options("\r", true), V{}},
        {"literal across a terminator", Options("beta\rOBX", true), V{}},
        {"expression across a line end", Options("beta\\s+OBX", true, true), V{}},
        {"expression of any bytes", Options("(?s)BETA.", true, true), V{}},
        {"negated class stops at the end", Options("Jane[^x]", true, true), V{}},
        // In field: only inside what the path selects, with each message's delimiters.
        {"in field", Options("e", true, false, "PID-5"), V{"1:e", "5:e", "5:e"}},
        {"in field, second message", Options("Roe", true, false, "PID-5"), V{"5:Roe"}},
        {"in field, component", Options("J", false, false, "PID-5.2"), V{"1:J", "5:J"}},
        {"in field, occurrence", Options("alpha", false, false, "OBX[2]-5"), V{"3:Alpha"}},
        {"in field, repetition", Options("[0-9]+", true, true, "PID-3[2]"), V{"1:456"}},
        {"in field, ^ at the field's start", Options("^[A-Z]", true, true, "OBX-5"), V{"3:A"}},
        {"in field, MSH-9", Options("O", true, false, "MSH-9"), V{"4:O"}},
    };
    const core::MessageView view = ViewOf(kLines);
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllMatches(view, c.options), c.matches);
    }
}

TEST(Find, RefusesWhatCannotBeSearched) {
    const std::pair<FindOptions, const char*> cases[] = {
        {Options("", true), "Nothing to find."},
        {Options("a(b", true, true), "Regular expression: missing ): a(b"},
        {Options("x*", true, true), "The regular expression matches empty text"},
        {Options("a", true, false, "PID-"), "In field: "},
    };
    for (const auto& [options, message] : cases) {
        std::string error;
        EXPECT_EQ(Pattern::Compile(options, error), nullptr) << options.text;
        // rfind(message, 0) == 0 checks the message only as a prefix, so an error may add details
        // after it, as after "In field: ".
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(Find, NextAndPreviousFromAnOffset) {
    const core::MessageView view = ViewOf(kLines);
    std::string error;
    const auto pattern = Pattern::Compile(Options("alpha", false), error);
    ASSERT_NE(pattern, nullptr);
    const Offset line2 = view.LineStart(2), line3 = view.LineStart(3), line7 = view.LineStart(7);
    const MatchRange first{line2 + 12, line2 + 17};
    const MatchRange second{line3 + 12, line3 + 17};
    const MatchRange last{line7 + 24, line7 + 29};
    // FindNext counts a match starting at the offset itself, so from first.from it returns first;
    // one byte later it moves on to second.
    EXPECT_EQ(FindNext(view, *pattern, 0), first);
    EXPECT_EQ(FindNext(view, *pattern, first.from), first);
    EXPECT_EQ(FindNext(view, *pattern, first.from + 1), second);
    EXPECT_EQ(FindNext(view, *pattern, last.from + 1), std::nullopt);
    // FindPrevious wants a match starting before the offset: from second.from it gives first, from
    // one byte later second itself, and from first.from nothing.
    EXPECT_EQ(FindPrevious(view, *pattern, view.TextEnd()), last);
    EXPECT_EQ(FindPrevious(view, *pattern, second.from), first);
    EXPECT_EQ(FindPrevious(view, *pattern, second.from + 1), second);
    EXPECT_EQ(FindPrevious(view, *pattern, first.from), std::nullopt);
}

// Searching by runs of lines and by required bytes gives what a plain search of every line gives,
// over several runs, with matches at run edges and long lines.
TEST(Find, AgreesWithAPlainSearchOverManyRuns) {
    core::MessageView view;
    std::vector<std::string> lines;
    for (int i = 0; i < 60000; ++i) {
        std::string line = "OBX|" + std::to_string(i) + "|ST|";
        line += std::string(static_cast<std::size_t>(i % 97) * (i % 1000 == 0 ? 400 : 1), 'q');
        if (i % 7 == 0) line += "NeedleX";
        if (i % 11 == 0) line += "needlex|needleX";
        line += i % 3 ? "\r" : "\r\n";
        lines.push_back(line);
        view.AppendLine(line);
    }
    for (const FindOptions& options :
         {Options("NeedleX", true), Options("needlex", false),
          Options("needle[xX]\\|?", true, true), Options("NEEDLE.", false, true)}) {
        SCOPED_TRACE(options.text);
        std::string error;
        const auto pattern = Pattern::Compile(options, error);
        ASSERT_NE(pattern, nullptr);
        std::vector<MatchRange> expected;
        for (Offset i = 0; i < view.LineCount(); ++i) {
            // The expected result strips the line's terminator and searches again from each hit's
            // end, so its matches never overlap.
            std::string text = lines[static_cast<std::size_t>(i)];
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
            std::size_t at = 0;
            for (auto hit = pattern->FindIn(text, at); hit; hit = pattern->FindIn(text, at)) {
                expected.push_back(
                    {view.LineStart(i) + Offset(hit->begin), view.LineStart(i) + Offset(hit->end)});
                at = hit->end;
            }
        }
        std::vector<MatchRange> found;
        ForEachMatch(view, *pattern, 0, view.LineCount(), [&](const Match& m) {
            // RangeOf turns a match into absolute byte offsets, the same form as LineStart(i) plus
            // the hit's offsets.
            found.push_back(RangeOf(view, m));
            return true;
        });
        EXPECT_EQ(found, expected);
        // Backwards through the runs too, from the end and from the middle.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FindPrevious(view, *pattern, view.TextEnd()), expected.back());
        // The middle match's neighbours in expected are what stepping back from its start, or
        // forward from one byte past it, must reach.
        const MatchRange& middle = expected[expected.size() / 2];
        EXPECT_EQ(FindPrevious(view, *pattern, middle.from), expected[expected.size() / 2 - 1]);
        EXPECT_EQ(FindNext(view, *pattern, middle.from + 1), expected[expected.size() / 2 + 1]);
    }
}

}  // namespace
}  // namespace segvane::find
