#include "text/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace segvane::core {
namespace {

struct GlyphCase {
    unsigned char byte;
    char32_t glyph;
    bool printable;
};

TEST(Windows1252, GlyphsOfTellingBytes) {
    // clang-format off
    const GlyphCase cases[] = {
        {0x00, 0x2400, false},  // NUL as ␀
        {0x09, 0x2409, false},  // tab as ␉
        {0x0A, 0x240A, false},
        {0x0D, 0x240D, false},
        {0x1C, 0x241C, false},
        {0x7F, 0x2421, false},  // DEL as ␡
        {0x81, 0xFFFD, false},  // the five unassigned codes
        {0x8D, 0xFFFD, false},
        {0x8F, 0xFFFD, false},
        {0x90, 0xFFFD, false},
        {0x9D, 0xFFFD, false},
        {0x20, 0x0020, true},
        {'|',  U'|',   true},
        {0x7E, U'~',   true},
        {0x80, 0x20AC, true},   // €
        {0x86, 0x2020, true},   // † FF marker
        {0x87, 0x2021, true},   // ‡ VT marker
        {0x9F, 0x0178, true},   // Ÿ
        {0xA0, 0x00A0, true},
        {0xAB, 0x00AB, true},   // « CR marker
        {0xAC, 0x00AC, true},   // ¬ LF marker
        {0xAD, U'-',   true},   // soft hyphen: drawn as a hyphen, not invisibly
        {0xB6, 0x00B6, true},   // ¶ FS marker
        {0xFF, 0x00FF, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(GlyphForByte(c.byte), c.glyph);
        EXPECT_EQ(HasPrintableGlyph(c.byte), c.printable);
    }
}

TEST(Windows1252, EveryByteHasAVisibleGlyph) {
    int placeholders = 0;
    for (int b = 0; b < 256; ++b) {
        const char32_t glyph = GlyphForByte(static_cast<unsigned char>(b));
        EXPECT_TRUE(glyph == 0x20 || glyph > 0x20) << b;
        EXPECT_FALSE(glyph >= 0x7F && glyph <= 0x9F) << b;  // never an invisible control
        if (!HasPrintableGlyph(static_cast<unsigned char>(b))) ++placeholders;
    }
    EXPECT_EQ(placeholders, 32 + 1 + 5);
}

TEST(Windows1252, AllBytesSurviveTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252, ConvertsToUtf8) {
    EXPECT_EQ(Windows1252ToUtf8("MSH|\x80\x86\x87\xAB\xAC\xB6\xE9"),
              "MSH|\u20AC\u2020\u2021\u00AB\u00AC\u00B6\u00E9");
    EXPECT_EQ(Windows1252ToUtf8(std::string("\x00\r\n\x81", 4)),
              std::string("\x00\r\n\xC2\x81", 5));
}

TEST(Windows1252, ConvertsFromUtf8) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\u20AC \u2020\u2021 \u00E9\u00FF", "\x80 \x86\x87 \xE9\xFF"},
        {"\u0394", "?"},            // Greek capital delta: no byte
        {"\U0001F600x", "?x"},      // beyond the BMP: one '?'
        {"\u0085", "?"},            // a C1 code point whose byte means … in Windows-1252
        {"\u008D", "\x8D"},         // an unassigned byte's own code point converts back
        {"a\x80z", "a?z"},          // stray continuation byte
        {"a\xC3", "a?"},            // truncated sequence at the end
        {"\xC3(", "?("},            // truncated sequence: the next character is kept
        {"\xC0\xAF", "??"},         // overlong lead byte
        {"\xE0\x80\xAF", "?"},      // overlong three-byte form
        {"\xED\xA0\x80", "?"},      // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "?"},  // beyond U+10FFFF
        {"\xFF", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
    }
}

}  // namespace
}  // namespace segvane::core
