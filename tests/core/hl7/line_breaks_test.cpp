/*
 * Tests the line break search and line spans. FindLineBreak returns the first CR or LF at or after
 * begin, or end if there is none. FindLineBreakBackward returns the last break before end, or
 * nullptr. LineAt gives a LineSpan of a line's start, the end of its text and where the next line
 * starts. LineStartAround maps any offset to the start of the line it belongs to.
 */
#include "hl7/line_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace segvane::core {
namespace {

TEST(LineBreaks, FindsTheFirstAndLastBreakAtEveryPlaceInLongAndShortRuns) {
    // A break at every position of runs long enough to cross the blocks searched at once.
    for (std::size_t length = 0; length <= 130; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const char brk : {'\r', '\n'}) {
                std::string bytes(length, 'x');
                if (at < length) bytes[at] = brk;
                const char* begin = bytes.data();
                const char* end = begin + length;
                // With no break, the forward search returns end, which is at bytes from begin.
                ASSERT_EQ(FindLineBreak(begin, end) - begin, static_cast<std::ptrdiff_t>(at))
                    << length << " " << at;
                const char* last = FindLineBreakBackward(begin, end);
                // The backward search gives nullptr when there is no break, which is compared as
                // -1.
                ASSERT_EQ(last ? last - begin : -1, at < length ? static_cast<int>(at) : -1)
                    << length << " " << at;
            }
        }
    }
}

TEST(LineBreaks, AgreeWithAPlainSearchOnRandomBytes) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 200, 'a');
        for (char& c : bytes) {
            const unsigned draw = random() % 20;
            // 0xFF bytes sit among the letters and breaks, checking that high bytes are never
            // taken for a break.
            c = static_cast<char>(draw == 0   ? '\r'
                                  : draw == 1 ? '\n'
                                  : draw == 2 ? 0xFF
                                              : 'a' + draw);
        }
        const std::size_t from = bytes.empty() ? 0 : random() % bytes.size();
        const std::size_t first = bytes.find_first_of("\r\n", from);
        EXPECT_EQ(FindLineBreak(bytes.data() + from, bytes.data() + bytes.size()),
                  bytes.data() + (first == std::string::npos ? bytes.size() : first));
        // find_last_of with from - 1 searches up to and including from - 1, the same range as the
        // backward search up to data + from; when from is 0 that range is empty and the
        // expectation uses nullptr.
        const std::size_t last = bytes.find_last_of("\r\n", from == 0 ? 0 : from - 1);
        const char* found = FindLineBreakBackward(bytes.data(), bytes.data() + from);
        EXPECT_EQ(found, from == 0 || last == std::string::npos ? nullptr : bytes.data() + last);
    }
}

TEST(LineBreaks, LinesEndAtCrLfOrCrLf) {
    // CR LF is one break, but LF then CR is two, so D's LF is followed by an empty line ended by
    // its own CR.
    const std::string bytes = "A\r\nBB\nC\rD\n\rE";
    // A at 0, CR LF; BB at 3, LF; C at 6, CR; D at 8, LF; empty at 10, CR; E at 11.
    const LineSpan expected[] = {{0, 1, 3},  {3, 5, 6},    {6, 7, 8},
                                 {8, 9, 10}, {10, 10, 11}, {11, 12, 12}};
    std::size_t at = 0;
    for (const LineSpan& line : expected) {
        EXPECT_EQ(LineAt(bytes, at), line) << at;
        for (std::size_t offset = line.begin; offset < line.next; ++offset) {
            // Every offset from the line start up to the next line, the break bytes included,
            // belongs to that line.
            EXPECT_EQ(LineStartAround(bytes, offset), line.begin) << offset;
        }
        at = line.next;
    }
    // An offset past the end gives the start of the last line, E at 11.
    EXPECT_EQ(LineStartAround(bytes, 99), 11u);
    // The end offset just after a final break belongs to the line that break ended, not to a new
    // empty line.
    EXPECT_EQ(LineStartAround("AB\r\n", 4), 0u);
    EXPECT_EQ(LineStartAround("", 0), 0u);
    // LineAt at the end of the text gives an empty span there.
    EXPECT_EQ(LineAt("AB\r", 3), (LineSpan{3, 3, 3}));
}

}  // namespace
}  // namespace segvane::core
