/*
 * Checks HL7 unescaping in three ways: against a table of raw values, by appending to text that is
 * already there, and by cutting random values in two. The table shows which escape sequences are
 * decoded, under the standard and under custom delimiters, and which are copied through unchanged.
 * The cut test checks that unescaping the two pieces on either side of the position
 * SafeUnescapeCut returns gives the same text as unescaping the whole value.
 */
#include "hl7/hl7_escape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace segvane::core {
namespace {

TEST(Hl7Escape, DecodesTheDelimiterAndHexSequencesAndKeepsTheRest) {
    const Delimiters standard;
    // The aggregate order is field, component, repetition, escape, subcomponent, as the custom row
    // shows: !F! gives *, !S! %, !R! $, !E! ! and !T! @.
    const Delimiters custom{'*', '%', '$', '!', '@'};
    struct Row {
        const char* raw;
        // Held by reference, so the rows point at the two locals above, which outlive the array.
        const Delimiters& delimiters;
        std::string value;
    };
    const Row rows[] = {
        {"plain", standard, "plain"},
        {"", standard, ""},
        {R"(a\F\b\S\c\T\d\R\e\E\f)", standard, R"(a|b^c&d~e\f)"},
        {R"(\F\\F\)", standard, "||"},
        {R"(\X41\\X0D0A\\x41\\X4a6b\)", standard, std::string("A\r\n") + R"(\x41\)" + "Jk"},
        {R"(\X00\)", standard, std::string(1, '\0')},
        // Kept as written: formatting, character sets, malformed hex, unknown and unclosed.
        {R"(\H\bold\N\ \.br\ \C2842\ \M2442\ \Zx\)", standard,
         R"(\H\bold\N\ \.br\ \C2842\ \M2442\ \Zx\)"},
        {R"(\X\ \X4\ \X4G\ \X414\)", standard, R"(\X\ \X4\ \X4G\ \X414\)"},
        {R"(\\ \f\ \FF\)", standard, R"(\\ \f\ \FF\)"},
        {R"(end\F)", standard, R"(end\F)"},
        {R"(\F\ and \)", standard, R"(| and \)"},
        // A kept sequence does not hide the one after it.
        {R"(\H\\F\)", standard, R"(\H\|)"},
        {"!F!!S!!T!!R!!E!!X7A!", custom, "*%@$!z"},
        {R"(\F\)", custom, R"(\F\)"},
    };
    for (const Row& row : rows) {
        // Names the failing raw value in the message when an expectation in this iteration fails.
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(Unescape(row.raw, row.delimiters), row.value);
    }
}

TEST(Hl7Escape, AppendsAfterWhatIsThere) {
    std::string out = "x:";
    // Appends the decoded value after the existing "x:" rather than replacing it.
    AppendUnescaped(out, R"(a\S\b)", Delimiters{});
    EXPECT_EQ(out, "x:a^b");
}

// SafeUnescapeCut moves a cut that lands inside an open escape sequence forward past it; the fixed
// cases at the end trace this with numbers.
TEST(Hl7Escape, ValuesCutWhereNoSequenceIsOpenUnescapeAsWhole) {
    const Delimiters delimiters;
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string raw(random() % 40, 'a');
        // The literal has seven characters, so index 7 picks its terminating NUL and values also
        // hold zero bytes among the backslashes, escape letters and hex digits.
        for (char& c : raw) c = "\\FSX4a1"[random() % 8];
        // The value of at can reach size + 1, past the end, so the lower bound on the cut below is
        // clamped with min.
        const std::size_t at = random() % (raw.size() + 2);
        const std::size_t cut = SafeUnescapeCut(raw, at, '\\');
        ASSERT_GE(cut, std::min(at, raw.size()));
        ASSERT_LE(cut, raw.size());
        std::string pieces = Unescape(std::string_view(raw).substr(0, cut), delimiters);
        // The second piece is decoded onto the end of the first, so the join happens inside
        // AppendUnescaped.
        AppendUnescaped(pieces, std::string_view(raw).substr(cut), delimiters);
        EXPECT_EQ(pieces, Unescape(raw, delimiters)) << raw << " cut at " << cut;
    }
    // In ab\F\cd, offset 3 lies inside \F\, which spans 2 to 4, so the cut moves to 5, just past
    // the closing backslash.
    EXPECT_EQ(SafeUnescapeCut(R"(ab\F\cd)", 3, '\\'), 5u);
    // Offset 2 is the opening backslash itself, so cutting there leaves the whole sequence in the
    // second piece and the cut stays put.
    EXPECT_EQ(SafeUnescapeCut(R"(ab\F\cd)", 2, '\\'), 2u);
    // In ab\Fcd the sequence opened at 2 is never closed, so the cut moves to 6, the end of the
    // value.
    EXPECT_EQ(SafeUnescapeCut(R"(ab\Fcd)", 4, '\\'), 6u);
}

}  // namespace
}  // namespace segvane::core
