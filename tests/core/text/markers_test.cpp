/*
 * Checks the byte mapping between a file and its shown form. ToMarkers turns five control bytes
 * into marker bytes, FromMarkers turns them back, and every other byte is left alone.
 * ChooseTerminator picks a segment terminator from the markers present.
 */
#include "text/markers.h"

#include <gtest/gtest.h>

#include <string>

namespace segvane::core {
namespace {

TEST(Markers, ControlBytesBecomeMarkersAndBack) {
    const std::string file =
        "\x0B"
        "MSH|^~\\&\r\nPID|\f|\n\x1C\r";
    const std::string shown =
        "\x87"
        "MSH|^~\\&\xAB\xAC"
        "PID|\x86|\xAC\xB6\xAB";
    EXPECT_EQ(ToMarkers(file), shown);
    EXPECT_EQ(FromMarkers(shown), file);
}

TEST(Markers, EveryOtherByteStaysInBothDirections) {
    const std::string markers = "\xAB\xAC\x86\x87\xB6";
    // The two strings pair up by position: markers[k] is what controls[k] is shown as.
    const std::string controls = "\r\n\f\v\x1C";
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        // Each byte is checked only in the direction in which it is not one of the five mapped
        // bytes.
        if (controls.find(one) == std::string::npos) {
            EXPECT_EQ(ToMarkers(one), one) << b;
        }
        if (markers.find(one) == std::string::npos) {
            EXPECT_EQ(FromMarkers(one), one) << b;
        }
    }
    // The same for all bytes in one text, long enough to be converted in blocks.
    std::string all, toMarkers, fromMarkers;
    // Builds the expected results from the same pairing, so all 256 bytes go through each
    // conversion in one call.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::size_t control = controls.find(c), marker = markers.find(c);
        all += c;
        toMarkers += control == std::string::npos ? c : markers[control];
        fromMarkers += marker == std::string::npos ? c : controls[marker];
    }
    EXPECT_EQ(ToMarkers(all), toMarkers);
    EXPECT_EQ(FromMarkers(all), fromMarkers);
    // A marker byte standing in a file as data is indistinguishable from a marker.
    EXPECT_EQ(ToMarkers(markers), markers);
    EXPECT_EQ(FromMarkers(markers), controls);
    // The zero bytes are kept, and so are the bytes after them.
    std::string zeros("a\0b\0", 4);
    EXPECT_EQ(ToMarkers(zeros), zeros);
}

// Only which patterns occur matters, not their counts or order. A CR LF pair anywhere wins, then
// LF CR, then LF, then CR; text with no CR or LF marker gives an empty result.
TEST(ChooseTerminator, PriorityDependsOnlyOnWhichPatternsOccur) {
    const std::string crLf = "\xAB\xAC", lfCr = "\xAC\xAB", lf = "\xAC", cr = "\xAB";
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"MSH|a|b\x86\x87\xB6", ""},
        {"a\xAB"
         "b\xAB",
         cr},
        {"a\xAB"
         "b\xAC"
         "c",
         lf},  // both, never next to each other: LF wins
        {"a\xAC"
         "b\xAB"
         "c\xAC",
         lf},
        {"a\xAC\xAB"
         "b",
         lfCr},
        {"a\xAC\xAB"
         "b\xAB\xAC",
         crLf},  // CR LF anywhere wins
        {"x\xAB\xAC"
         "a\xAC"
         "b",
         crLf},
        {"\xAC\xAB\xAC", crLf},  // overlapping pairs
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseTerminator(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace segvane::core
