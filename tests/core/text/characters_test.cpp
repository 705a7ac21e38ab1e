#include "text/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/code_points.h"

namespace segvane::core {
namespace {

// Each character of the text as "codepoint/length/cells", walking from the start.
std::vector<std::string> Walk(std::string_view text, TextEncoding encoding) {
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Character c = CharacterAt(text, pos, encoding);
        out.push_back(std::to_string(c.codePoint) + "/" + std::to_string(c.length) + "/" +
                      std::to_string(c.cells));
        pos += c.length;
    }
    return out;
}

TEST(Characters, SplitsUtf8IntoCharactersAndInvalidBytes) {
    using V = std::vector<std::string>;
    const struct {
        const char* what;
        std::string bytes;
        V characters;
    } cases[] = {
        {"ASCII", "a|", V{"97/1/1", "124/1/1"}},
        {"2, 3 and 4 bytes", "\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80",
         V{"246/2/1", "8364/3/1", "128512/4/2"}},
        {"a wide ideograph", "\xE4\xB8\xAD", V{"20013/3/2"}},
        {"a stray continuation byte",
         "\xAB"
         "a",
         V{"-1/1/1", "97/1/1"}},
        {"a lead byte cut short",
         "\xE4\xB8"
         "a",
         V{"-1/1/1", "-1/1/1", "97/1/1"}},
        {"a lead byte at the end", "a\xC3", V{"97/1/1", "-1/1/1"}},
        {"overlong", "\xC0\xAF", V{"-1/1/1", "-1/1/1"}},
        {"a surrogate", "\xED\xA0\x80", V{"-1/1/1", "-1/1/1", "-1/1/1"}},
        {"after a character, more continuation bytes", "\xC3\xB6\xB6", V{"246/2/1", "-1/1/1"}},
        {"control bytes are characters", std::string("\r\0", 2), V{"13/1/1", "0/1/1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Walk(c.bytes, TextEncoding::Utf8), c.characters) << c.what;
    }
    // In Windows-1252 every byte is a character, of the code point it stands for.
    EXPECT_EQ(Walk("\xC3\x80\x81", TextEncoding::Windows1252),
              (V{"195/1/1", "8364/1/1", "129/1/1"}));
}

// From any byte, the start of the character holding it is the one a walk from the start gives.
TEST(Characters, FindsTheStartOfTheCharacterHoldingAByte) {
    const std::string text =
        "a\xC3\xB6\xE4\xB8\xAD\xF0\x9F\x98\x80\xB6\xB6\xE4\xB8"
        "b\x80";
    std::vector<std::size_t> starts(text.size() + 1);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharacterAt(text, pos, TextEncoding::Utf8).length;
        for (std::size_t k = 0; k < length; ++k) starts[pos + k] = pos;
        pos += length;
    }
    starts[text.size()] = text.size();
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        EXPECT_EQ(CharacterStartIn(text, pos, TextEncoding::Utf8), starts[pos]) << pos;
        EXPECT_EQ(CharacterStartIn(text, pos, TextEncoding::Windows1252), pos);
    }
}

TEST(Characters, CountsCellsUpToABytesOrCellsLimit) {
    // a ö 中 b: bytes 0, 1, 3, 6; cells 0, 1, 2, 4.
    const std::string text =
        "a\xC3\xB6\xE4\xB8\xAD"
        "b";
    const struct {
        std::size_t maxBytes;
        std::int64_t maxCells;
        std::size_t bytes;
        std::int64_t cells;
    } cases[] = {
        {99, 99, 7, 5}, {3, 99, 3, 2}, {2, 99, 3, 2},  // a character that starts before the limit
        {99, 2, 3, 2},  {99, 3, 3, 2},                 // 中 would pass 3 cells
        {99, 4, 6, 4},  {0, 99, 0, 0}, {99, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CellCount count = CountCells(text, c.maxBytes, c.maxCells, TextEncoding::Utf8);
        EXPECT_EQ(count.bytes, c.bytes) << c.maxBytes << " " << c.maxCells;
        EXPECT_EQ(count.cells, c.cells) << c.maxBytes << " " << c.maxCells;
    }
    const CellCount plain = CountCells(text, 5, 3, TextEncoding::Windows1252);
    EXPECT_EQ(plain.bytes, 3u);
    EXPECT_EQ(plain.cells, 3);
    // Long ASCII runs and the characters between them.
    std::string mixed;
    for (int i = 0; i < 100; ++i)
        mixed += std::string(static_cast<std::size_t>(i % 13), 'x') + "\xD0\x96";
    const CellCount all = CountCells(mixed, mixed.size(), 1'000'000, TextEncoding::Utf8);
    EXPECT_EQ(all.bytes, mixed.size());
    EXPECT_EQ(all.cells, static_cast<std::int64_t>(mixed.size()) - 100);
}

TEST(CodePoints, WidthsAndGlyphs) {
    EXPECT_EQ(CellWidth(U'a'), 1);
    EXPECT_EQ(CellWidth(U'\u00F6'), 1);
    EXPECT_EQ(CellWidth(U'\u0416'), 1);  // Cyrillic
    EXPECT_EQ(CellWidth(U'\u0301'), 1);  // a combining mark takes a cell of its own
    EXPECT_EQ(CellWidth(U'\u4E2D'), 2);
    EXPECT_EQ(CellWidth(U'\uAC00'), 2);  // Hangul
    EXPECT_EQ(CellWidth(U'\uFF21'), 2);  // fullwidth A
    EXPECT_EQ(CellWidth(U'\uFF61'), 1);  // halfwidth katakana
    EXPECT_EQ(CellWidth(U'\U0001F600'), 2);
    EXPECT_EQ(CellWidth(U'\U00020000'), 2);

    EXPECT_EQ(GlyphForCodePoint(U'\r'), U'\u240D');      // control pictures, as in Windows-1252
    EXPECT_EQ(GlyphForCodePoint(U'\u0085'), U'\uFFFD');  // a C1 control
    EXPECT_EQ(GlyphForCodePoint(U'\uFEFF'), U'\uFFFD');  // the byte order mark
    EXPECT_EQ(GlyphForCodePoint(U'\u200B'), U'\uFFFD');
    EXPECT_EQ(GlyphForCodePoint(U'\uFFFF'), U'\uFFFD');
    EXPECT_EQ(GlyphForCodePoint(U'\u00AD'), U'-');
    EXPECT_EQ(GlyphForCodePoint(U'\u4E2D'), U'\u4E2D');
    EXPECT_TRUE(IsPrintableCodePoint(U'\u00A0'));
    EXPECT_FALSE(IsPrintableCodePoint(U'\u009F'));
}

}  // namespace
}  // namespace segvane::core
