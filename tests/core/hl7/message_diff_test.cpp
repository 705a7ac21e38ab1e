/*
 * Tests Differences, which compares two Messages and reports each difference with its path, the
 * left and right text and the byte ranges on each side. Segments are paired by name before
 * comparing, with AlignNames finding the longest common subsequence of names. Lines writes each
 * difference as one tab-separated string, so the rows compare plain text. The rows cover
 * differences that are not reported: line ends, framing, escapes written another way, trailing
 * empties and ignored paths. They also cover the finest-level reports, inserted or removed
 * segments, long messages and raw comparison.
 */
#include "hl7/message_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/hl7_message.h"
#include "hl7/segment_alignment.h"

namespace segvane::core {
namespace {

const std::string kMsh = "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|M1|P|2.5\r";
const std::string kPid = "PID|1||111^^^H^MR||DOE^JOHN^Q||19700101|M|||1 MAIN^^TOWN&CITY\r";
const std::string kObx = "OBX|1|TX|||first\rOBX|2|TX|||x\\S\\y\r";
const std::string kLeft = kMsh + kPid + kObx;

// Each difference as PATH<tab>LEFT<tab>RIGHT.
std::vector<std::string> Lines(const std::string& left, const std::string& right,
                               const DiffOptions& options = {}) {
    std::vector<std::string> lines;
    for (const Difference& d : Differences(Message(left), Message(right), options)) {
        lines.push_back(FormatPath(d.path) + "\t" + d.left + "\t" + d.right);
    }
    return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Replaces only the first match and makes the test fail if from does not occur.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

DiffOptions Ignoring(std::initializer_list<const char*> paths) {
    DiffOptions options;
    // A parse error is not checked here, so a malformed path would add a default Path.
    for (const char* path : paths) options.ignore.push_back(ParsePath(path).path);
    return options;
}

TEST(MessageDiff, ReportsEachDifferenceAtItsFinestLevel) {
    struct Row {
        const char* what;
        std::string right;
        std::vector<std::string> lines;
        DiffOptions options = {};
    };
    // The same message written with custom delimiters; x^y is written plainly, since ^ is no
    // delimiter here.
    const std::string custom =
        "MSH*%$!@*S*F*R*F*20240101**ADT%A01*M1*P*2.5\n"
        "PID*1**111%%%H%MR**DOE%JOHN%Q**19700101*M***1 MAIN%%TOWN@CITY\n"
        "OBX*1*TX***first\nOBX*2*TX***x^y\n";
    const Row rows[] = {
        {"equal", kLeft, {}},
        {"other line ends and framing",
         "\x0B" + Replaced(Replaced(kLeft, "\r", "\r\n"), "\r", "\n") + "\x1C\r",
         {}},
        {"a component", Replaced(kLeft, "DOE^JOHN", "DOE^JIM"), {"PID-5.2\tJOHN\tJIM"}},
        {"a field that is a leaf", Replaced(kLeft, "|M|", "|F|"), {"PID-8\tM\tF"}},
        {"a subcomponent", Replaced(kLeft, "TOWN&CITY", "TOWN&VILLE"), {"PID-11.3.2\tCITY\tVILLE"}},
        {"a subcomponent of a lone component",
         Replaced(kLeft, "|first", "|a&b"),
         {"OBX[1]-5.1.1\tfirst\ta", "OBX[1]-5.1.2\t\tb"}},
        {"an added repetition",
         Replaced(kLeft, "111^^^H^MR|", "111^^^H^MR~222^^^S|"),
         {"PID-3[2]\t\t222^^^S"}},
        {"a component of a repetition",
         Replaced(kLeft, "111^^^H^MR|", "111^^^H^XX|"),
         {"PID-3.5\tMR\tXX"}},
        {"a field on one side only", Replaced(kLeft, "CITY\r", "CITY||555\r"), {"PID-13\t\t555"}},
        {"an emptied field", Replaced(kLeft, "|19700101|", "||"), {"PID-7\t19700101\t"}},
        {"an inserted segment",
         Replaced(kLeft, "OBX|1", "NTE|1||note\rOBX|1"),
         {"NTE[1]\t\tNTE|1||note"}},
        {"a removed segment", kMsh + kPid + "OBX|1|TX|||first\r", {"OBX[2]\tOBX|2|TX|||x\\S\\y\t"}},
        {"a second occurrence", Replaced(kLeft, "x\\S\\y", "z"), {"OBX[2]-5\tx^y\tz"}},
        {"custom delimiters", custom, {"MSH-1\t|\t*", "MSH-2\t^~\\&\t%$!@"}},
        {"escapes written otherwise", Replaced(kLeft, "x\\S\\y", "x\\X5E\\y"), {}},
        {"escapes as written",
         Replaced(kLeft, "x\\S\\y", "x\\X5E\\y"),
         {"OBX[2]-5\tx\\S\\y\tx\\X5E\\y"},
         DiffOptions{.raw = true, .ignore = {}}},
        {"trailing empty elements", Replaced(Replaced(kLeft, "Q||", "Q^^||"), "MR||", "MR~||"), {}},
        {"empty fields after the last", Replaced(kLeft, "CITY\r", "CITY|||^~&|\r"), {}},
        {"ignored fields",
         Replaced(Replaced(kLeft, "20240101", "20250101"), "M1", "M2"),
         {},
         Ignoring({"MSH-7", "MSH-10"})},
        {"an ignored component of every repetition",
         Replaced(kLeft, "111^", "999^"),
         {},
         Ignoring({"PID-3.1"})},
        {"an ignored component is not the field",
         Replaced(kLeft, "|M|", "|F|"),
         {"PID-8\tM\tF"},
         Ignoring({"PID-8.2"})},
        {"an ignored segment",
         Replaced(kLeft, "OBX|1", "NTE|1\rOBX|1|X"),
         {},
         Ignoring({"NTE", "OBX"})},
        {"an ignored occurrence",
         Replaced(Replaced(kLeft, "first", "1st"), "x\\S", "z\\S"),
         {"OBX[1]-5\tfirst\t1st"},
         Ignoring({"OBX[2]"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Lines(kLeft, row.right, row.options), row.lines);
    }
}

// Occurrences are counted one way in short messages and another in long ones.
TEST(MessageDiff, NumbersOccurrencesInLongMessages) {
    std::string left = kMsh, right = kMsh;
    // 100 OBX segments on each side; the right changes the 70th value and adds an NTE after the
    // 80th, and only these two are reported.
    for (int i = 1; i <= 100; ++i) {
        const std::string n = std::to_string(i);
        left += "OBX|" + n + "|TX|||v" + n + "\r";
        right += "OBX|" + n + "|TX|||" + (i == 70 ? "w" : "v") + n + "\r";
        if (i == 80) right += "NTE|1||note\r";
    }
    EXPECT_EQ(Lines(left, right),
              (std::vector<std::string>{"OBX[70]-5\tv70\tw70", "NTE[1]\t\tNTE|1||note"}));
    // The occurrence number in an ignore path must match the one the difference is reported with.
    EXPECT_EQ(Lines(left, right, Ignoring({"OBX[70]-5", "NTE"})), std::vector<std::string>{});
}

TEST(MessageDiff, AlignedSegmentsStartWhereThePairedTextsStart) {
    // Inserts an NTE and a blank line before the first OBX; neither has a partner, so there are
    // four pairs: MSH, PID and both OBX.
    const std::string right = Replaced(kLeft, "OBX|1", "NTE|1||note\r\rOBX|1");
    const auto pairs = AlignedSegments(Message(kLeft), Message(right));
    ASSERT_EQ(pairs.size(), 4u);
    // Each pair holds the offsets on left and right where the paired segments' texts begin.
    EXPECT_EQ(pairs[0], (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(kLeft.substr(pairs[2].first, 5), "OBX|1");
    EXPECT_EQ(right.substr(pairs[2].second, 5), "OBX|1");
    EXPECT_EQ(right.substr(pairs[3].second, 5), "OBX|2");
}

TEST(MessageDiff, RangesPointAtTheElementsOnEachSide) {
    const std::string right = Replaced(kLeft, "DOE^JOHN", "DOE^JIM");
    // Ranges are byte offsets into each side's own text, so substrings of each side give the
    // differing values.
    const std::vector<Difference> found = Differences(Message(kLeft), Message(right));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(kLeft.substr(found[0].leftRange.begin, found[0].leftRange.size()), "JOHN");
    EXPECT_EQ(right.substr(found[0].rightRange.begin, found[0].rightRange.size()), "JIM");
}

// Splits on single spaces; the views point into text, which must outlive them.
std::vector<std::string_view> Names(const char* text) {
    std::vector<std::string_view> names;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        names.push_back(rest.substr(0, space));
        rest = space == std::string_view::npos ? "" : rest.substr(space + 1);
    }
    return names;
}

// Each step as L (left only), R (right only) or = (both), with the indexes checked to run in order.
std::string Script(const char* left, const char* right) {
    const std::vector<AlignedPair> steps = AlignNames(Names(left), Names(right));
    std::string script;
    std::size_t nextLeft = 0, nextRight = 0;
    for (const AlignedPair& step : steps) {
        // kNone marks a step with no segment on that side; the indexes that are present must rise
        // by one each time, so no name is skipped or repeated.
        if (step.left != AlignedPair::kNone) {
            EXPECT_EQ(step.left, nextLeft++);
        }
        if (step.right != AlignedPair::kNone) {
            EXPECT_EQ(step.right, nextRight++);
        }
        script += step.left == AlignedPair::kNone    ? 'R'
                  : step.right == AlignedPair::kNone ? 'L'
                                                     : '=';
    }
    // Every name on both sides is used exactly once.
    EXPECT_EQ(nextLeft, Names(left).size());
    EXPECT_EQ(nextRight, Names(right).size());
    return script;
}

TEST(SegmentAlignment, PairsTheLongestCommonSubsequence) {
    EXPECT_EQ(Script("MSH PID OBX OBX", "MSH PID OBX OBX"), "====");
    EXPECT_EQ(Script("MSH PID OBX OBX", "MSH PID NTE OBX OBX"), "==R==");
    EXPECT_EQ(Script("MSH PID NTE OBX", "MSH PID OBX"), "==L=");
    EXPECT_EQ(Script("MSH PID PV1 OBX", "MSH PID AL1 OBX"), "==LR=");
    // Names repeat here, so this checks the alignment of a true longest common subsequence: six
    // pairs out of eight and seven names.
    EXPECT_EQ(Script("MSH A B C A B B A", "MSH C B A B A C"), "=LL=R==L=R");
}

TEST(SegmentAlignment, StaysBoundedWhenTheListsHaveLittleInCommon) {
    // Lists three times kMaxEdits long share only their first name.
    std::vector<std::string_view> left(3 * kMaxEdits, "OBX"), right(3 * kMaxEdits, "NTE");
    left.front() = right.front() = "MSH";
    const std::vector<AlignedPair> steps = AlignNames(left, right);
    EXPECT_EQ(steps.front(), (AlignedPair{0, 0}));
    // MSH is paired, and each of the other n - 1 names on each side is left unpaired, giving 1 +
    // 2(n - 1) steps.
    EXPECT_EQ(steps.size(), 1 + 2 * (left.size() - 1));
}

}  // namespace
}  // namespace segvane::core
