/*
 * Answers questions about Unicode code points for a fixed-pitch view: how many cells a character
 * takes, whether it has a glyph, and what to draw in its place. The wide and invisible sets are
 * sorted range tables searched by InRanges. Code points below 0x80 go to the Windows-1252 byte
 * functions, so ASCII reads the same in both encodings. Both tables must stay sorted by first and
 * must not overlap, or the binary search misses entries.
 */
#include "text/code_points.h"

#include <algorithm>
#include <array>

#include "text/windows1252.h"

namespace segvane::core {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

template <std::size_t N>
bool InRanges(const std::array<Range, N>& ranges, char32_t cp) {
    // upper_bound finds the first range starting after cp, so only the range before it can hold
    // cp. For example, 0x3042 lands on {0x3400, …}, and the range before, {0x3041, 0x33FF}, holds
    // it.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                     [](char32_t c, const Range& r) { return c < r.first; });
    return it != ranges.begin() && cp <= std::prev(it)->last;
}

// East Asian Wide (W) and Fullwidth (F) blocks, in order.
constexpr std::array<Range, 30> kWide = {{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x26A1, 0x26A1},   {0x2705, 0x2705},   {0x2728, 0x2728},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F900, 0x1FAFF}, {0x20000, 0x3FFFD},
}};

// Format characters and separators without a glyph, in order.
constexpr std::array<Range, 13> kInvisible = {{
    {0x0600, 0x0605},
    {0x061C, 0x061C},
    {0x06DD, 0x06DD},
    {0x070F, 0x070F},
    {0x180E, 0x180E},
    {0x200B, 0x200F},
    {0x2028, 0x202E},
    {0x2060, 0x206F},
    {0xFDD0, 0xFDEF},
    {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},
    {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kSoftHyphen = 0xAD;

}  // namespace

int CellWidth(char32_t cp) {
    // The 0x1100 test skips the search for everything below the first wide range, which includes
    // all Latin text.
    return cp >= 0x1100 && InRanges(kWide, cp) ? 2 : 1;
}

bool IsPrintableCodePoint(char32_t cp) {
    if (cp < 0x80) return HasPrintableGlyph(static_cast<unsigned char>(cp));
    // 0x80..0x9F are the C1 controls.
    if (cp < 0xA0) return false;
    // The mask matches the last two code points of every plane, e.g. 0x1FFFE and 0x1FFFF, while
    // 0xFFFD gives 0xFFFC and stays printable.
    if ((cp & 0xFFFE) == 0xFFFE || cp > 0x10FFFF) return false;  // noncharacters
    return !InRanges(kInvisible, cp);
}

char32_t GlyphForCodePoint(char32_t cp) {
    if (cp < 0x80) return GlyphForByte(static_cast<unsigned char>(cp));
    if (!IsPrintableCodePoint(cp)) return kReplacement;
    // The soft hyphen passes the printability test, so it is swapped for a hyphen only here.
    return cp == kSoftHyphen ? U'-' : cp;
}

}  // namespace segvane::core
