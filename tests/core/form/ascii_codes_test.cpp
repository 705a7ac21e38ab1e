/*
 * Tests that AsciiCodeLine writes a code as three zero-padded digits, five spaces and then the raw
 * byte, that AsciiCodeLines lists codes 1 to 255 in order, and that codes outside a byte give an
 * empty string.
 */
#include "form/ascii_codes.h"

#include <gtest/gtest.h>

namespace segvane::core {
namespace {

TEST(AsciiCodes, LinesAreThreeDigitsFiveSpacesAndTheByte) {
    const struct {
        int code;
        std::string line;
    } cases[] = {
        {1, std::string("001     \x01")},
        {7, "007     \x07"},
        {9, "009     \t"},
        {10, "010     \n"},
        {13, "013     \r"},
        {32, "032      "},
        {42, "042     *"},
        {65, "065     A"},
        {124, "124     |"},
        {171, "171     \xAB"},
        {172, "172     \xAC"},
        {200, "200     \xC8"},
        {255, "255     \xFF"},
    };
    // Control bytes such as tab, LF and CR appear raw as the ninth character, not escaped; the
    // streamed code names the failing case.
    for (const auto& c : cases) EXPECT_EQ(AsciiCodeLine(c.code), c.line) << c.code;
}

TEST(AsciiCodes, ListingHasCodes1To255InOrder) {
    const auto lines = AsciiCodeLines();
    ASSERT_EQ(lines.size(), 255u);
    for (int code = 1; code <= 255; ++code) {
        const std::string& line = lines[static_cast<std::size_t>(code - 1)];
        ASSERT_EQ(line.size(), 9u);
        EXPECT_EQ(std::stoi(line.substr(0, 3)), code);
        // The cast to unsigned char keeps bytes above 127 from comparing as negative chars.
        EXPECT_EQ(static_cast<unsigned char>(line[8]), code);
    }
}

TEST(AsciiCodes, CodesOutsideAByteGiveNothing) {
    EXPECT_EQ(AsciiCodeLine(-1), "");
    EXPECT_EQ(AsciiCodeLine(256), "");
    // Code 0 is still a byte, so it gives a nine-character line ending in NUL; the explicit length
    // keeps that NUL, which a plain literal would cut off.
    EXPECT_EQ(AsciiCodeLine(0), std::string("000     \0", 9));
}

}  // namespace
}  // namespace segvane::core
