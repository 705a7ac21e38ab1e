#include "word_class.h"

#include <algorithm>
#include <array>

namespace segvane::core {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The punctuation, symbol, space and control blocks from U+0100 on, in order: no letters.
constexpr std::array<Range, 16> kNoLetters = {{
    {0x02C2, 0x02DF},    // modifier symbols: circumflex, tilde
    {0x02E5, 0x02FF},    // tone letters and other modifier symbols
    {0x037E, 0x037E},    // Greek question mark
    {0x0387, 0x0387},    // Greek ano teleia
    {0x055A, 0x055F},    // Armenian punctuation
    {0x0589, 0x058A},    // Armenian full stop and hyphen
    {0x060C, 0x060D},    // Arabic comma
    {0x061B, 0x061F},    // Arabic semicolon and question mark
    {0x2000, 0x2BFF},    // spaces, punctuation, currency, arrows, mathematics, shapes, symbols
    {0x2E00, 0x2E7F},    // supplemental punctuation
    {0x3000, 0x3004},    // ideographic space and CJK punctuation
    {0x3008, 0x3020},    // CJK brackets and marks
    {0xFE10, 0xFE6F},    // vertical, compatibility and small forms
    {0xFF01, 0xFF0F},    // fullwidth punctuation
    {0xFFF0, 0xFFFF},    // specials, the replacement character among them
    {0x1F000, 0x1FAFF},  // game pieces, emoji and pictographs
}};

bool IsLetterBeyondLatin1(char32_t cp) {
    const auto it = std::upper_bound(kNoLetters.begin(), kNoLetters.end(), cp,
                                     [](char32_t c, const Range& r) { return c < r.first; });
    const bool excluded = it != kNoLetters.begin() && cp <= std::prev(it)->last;
    const bool formatOrPrivate = cp == 0xFEFF || (cp >= 0xE000 && cp <= 0xF8FF);
    return !excluded && !formatOrPrivate;
}

bool IsLetter(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    if (cp < 0x100) {
        if (cp == 0xAA || cp == 0xB5 || cp == 0xBA) return true;
        return cp >= 0xC0 && cp != 0xD7 && cp != 0xF7;
    }
    return IsLetterBeyondLatin1(cp);
}

}  // namespace

WordClass ClassOfCodePoint(std::int32_t codePoint) {
    if (codePoint < 0) return WordClass::Other;
    const auto cp = static_cast<char32_t>(codePoint);
    if ((cp >= '0' && cp <= '9') || cp == '_' || IsLetter(cp)) return WordClass::Word;
    if (cp == ' ' || cp == '\t') return WordClass::Blank;
    return WordClass::Other;
}

}  // namespace segvane::core
