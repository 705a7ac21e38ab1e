/*
 * UTF-8 helpers: encoding a code point, strictly decoding one, and fast scans for how many leading
 * bytes are ASCII or well-formed. DecodeUtf8, SequenceLength and ScanUtf8 accept the same lead
 * bytes 0xC2 to 0xF4; ScanUtf8 applies the remaining rules through per-lead ranges for the second
 * byte. Words of eight bytes are read with memcpy, so the text needs no alignment.
 */
#include "text/utf8.h"

#include <bit>
#include <cstring>

namespace segvane::core {

// The size of the value picks one to four bytes, e.g. U+00E9 is below 0x800 and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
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

// Requires pos < text.size(). On success pos stands after the character; on -1 it stands after the
// lead and any continuation bytes already read.
std::int32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so the range starts at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return -1;
        const auto next = static_cast<unsigned char>(text[pos]);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below the minimum 0x800), values past
    // U+10FFFF and surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<std::int32_t>(cp);
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// Each byte's top bit is masked; the first set one in memory order is the first non-ASCII byte,
// e.g. on little-endian a high byte at index 3 gives bit 31 and 31 / 8 = 3.
std::size_t AsciiPrefixLength(const char* text, std::size_t count) {
    std::size_t n = 0;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text);
    for (; n + 8 <= count; n += 8) {
        if (const std::uint64_t high = Load8(bytes + n) & kHighBits) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                       : std::countl_zero(high);
            return n + static_cast<std::size_t>(bit / 8);
        }
    }
    while (n < count && static_cast<unsigned char>(text[n]) < 0x80) ++n;
    return n;
}

// wellFormed counts the bytes before the stop; malformed is set only for an invalid sequence, and
// highBytes once any byte of 0x80 or above is met.
Utf8Scan ScanUtf8(const char* text, std::size_t size) {
    const auto* const start = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* p = start;
    const unsigned char* const end = start + size;
    Utf8Scan scan;
    const auto stop = [&](bool malformed) {
        scan.wellFormed = static_cast<std::size_t>(p - start);
        scan.malformed = malformed;
        return scan;
    };
    for (;;) {
        // ASCII: 32 bytes at a time, then 8, then up to the next byte of 0x80 or above.
        while (end - p >= 32 &&
               ((Load8(p) | Load8(p + 8) | Load8(p + 16) | Load8(p + 24)) & kHighBits) == 0) {
            p += 32;
        }
        p += AsciiPrefixLength(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
        if (p == end) return stop(false);
        scan.highBytes = true;
        // A run of characters of several bytes, as the well-formed table allows them: the second
        // byte's range depends on the lead (no overlong forms, surrogates or beyond U+10FFFF).
        // Branches, not tables: predicted, they keep one character from waiting on the last.
        while (p < end && *p >= 0x80) {
            const unsigned char lead = *p;
            if (lead < 0xC2 || lead > 0xF4) return stop(true);
            const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // A sequence cut off by the end is not malformed: wellFormed stops before its lead.
            if (end - p < length) return stop(false);
            // E0 needs A0 and up (no overlong), F0 needs 90 and up, ED stops at 9F (no
            // surrogates), F4 stops at 8F (nothing past U+10FFFF).
            const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            if (p[1] < low || p[1] > high) return stop(true);
            if (length > 2 && !IsContinuation(p[2])) return stop(true);
            if (length > 3 && !IsContinuation(p[3])) return stop(true);
            p += length;
        }
    }
}

// Gives 0 for continuation bytes and for leads that are never valid.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace segvane::core
