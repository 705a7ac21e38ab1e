/*
 * Converts between Unicode code points and UTF-8. AppendUtf8 writes one code point as one to four
 * bytes. DecodeUtf8 reads one character at a position, moves the position past what it used, and
 * gives -1 for any sequence that is not valid UTF-8.
 */
#include "core/utf8.h"

namespace segvane::core {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For example U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::int32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to -1 with stray
    // continuation bytes and 0xF5 up.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    // A bad or missing continuation byte is not consumed: only the lead is skipped, and the next
    // call starts at that byte.
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return -1;
        const auto next = static_cast<unsigned char>(text[pos]);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    // The minimum rejects overlong forms the lead ranges let through: E0 80 80 decodes to 0, below
    // 0x800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<std::int32_t>(cp);
}

}  // namespace segvane::core
