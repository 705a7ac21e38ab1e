/*
 * Checks EncodeText and DecodeText against fixed cases, each keyed by the input text so that a
 * failure names it. EncodeText either yields the bytes of the chosen encoding or reports a
 * character that encoding cannot hold. DecodeText turns bytes of either encoding back into UTF-8.
 */
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace segvane::core {
namespace {

TEST(EncodeText, StoresWhatTheEncodingHoldsAndRefusesTheRest) {
    const struct {
        const char* utf8;
        TextEncoding encoding;
        std::string bytes;
        std::optional<char32_t> refused;
    } cases[] = {
        {"Zo\xC3\xAB \xE2\x82\xAC", TextEncoding::Windows1252, "Zo\xEB \x80", std::nullopt},
        {"\xC2\xAB", TextEncoding::Windows1252, "\xAB", std::nullopt},  // « is data
        {"a\xCE\xA9", TextEncoding::Windows1252, "", U'\u03A9'},        // Ω has no byte
        {"\xE4\xB8\xAD", TextEncoding::Windows1252, "", U'\u4E2D'},     // 中
        {"\xE4\xB8\xAD\xCE\xA9", TextEncoding::Utf8, "\xE4\xB8\xAD\xCE\xA9", std::nullopt},
        {"\xF0\x9F\x98\x80", TextEncoding::Utf8, "\xF0\x9F\x98\x80", std::nullopt},
        {"a\xFF", TextEncoding::Utf8, "", U'\uFFFD'},
    };
    for (const auto& c : cases) {
        const EncodedText encoded = EncodeText(c.utf8, c.encoding);
        EXPECT_EQ(encoded.refused, c.refused) << c.utf8;
        // Bytes are compared only when nothing is refused, so a refusing case leaves its expected
        // bytes empty and they are never checked.
        if (!c.refused) {
            EXPECT_EQ(encoded.bytes, c.bytes) << c.utf8;
        }
    }
}

TEST(DecodeText, ShowsEveryByte) {
    // The single Windows-1252 byte 0xEB becomes the two bytes C3 AB, while CR and the VT control
    // byte pass through unchanged rather than being dropped.
    EXPECT_EQ(DecodeText("Zo\xEB\r\x0B", TextEncoding::Windows1252), "Zo\xC3\xAB\r\x0B");
    EXPECT_EQ(DecodeText("Zo\xC3\xAB", TextEncoding::Utf8), "Zo\xC3\xAB");
    // Each invalid byte gives one replacement character.
    EXPECT_EQ(DecodeText("a\xC3\xFF"
                         "b",
                         TextEncoding::Utf8),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace segvane::core
