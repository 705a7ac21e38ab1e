/*
 * Finds CR and LF bytes in byte ranges: with SSE2, sixteen bytes are compared at once into a bit
 * mask, otherwise byte by byte. The forward and backward searches and the 64-byte mask all build
 * on that mask, and LineAt and LineStartAround turn the breaks found into line bounds, a CR LF
 * pair counting as one terminator.
 */
#include "hl7/line_breaks.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace segvane::core {
namespace {

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 at p is CR or LF.
unsigned BreakMask(const char* p) {
    // An unaligned load: p needs no alignment, but all 16 bytes from it must be readable.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
    const __m128i lf = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(cr, lf)));
}
#endif

}  // namespace

std::uint64_t LineBreakMask(const char* p) {
#if defined(__SSE2__)
    std::uint64_t mask = 0;
    for (int block = 0; block < 4; ++block) {
        // Block k fills bits 16k to 16k+15, so bit i still stands for byte i of the 64.
        mask |= static_cast<std::uint64_t>(BreakMask(p + 16 * block)) << (16 * block);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(IsBreak(p[i])) << i;
    return mask;
#endif
}

const char* FindLineBreak(const char* begin, const char* end) {
    const char* p = begin;
#if defined(__SSE2__)
    // Segments are often short: look at the first block alone before running two at a time.
    for (; end - p >= 16; p += 16) {
        if (const unsigned mask = BreakMask(p)) return p + std::countr_zero(mask);
        // Fewer than 48 bytes from p means the next two blocks are not both there, so the loop
        // goes on one block at a time.
        if (end - p < 48) continue;
        p += 16;
        const unsigned mask = BreakMask(p) | (BreakMask(p + 16) << 16);
        if (mask) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (IsBreak(*p)) return p;
    }
    return end;
}

const char* FindLineBreakBackward(const char* begin, const char* end) {
    const char* p = end;
#if defined(__SSE2__)
    for (; p - begin >= 16; p -= 16) {
        // The mask has 32 bits with at most the low 16 set, so 31 minus its leading zeros is the
        // highest set bit, the last break: for mask 0x5 that is 31 - 29 = 2.
        if (const unsigned mask = BreakMask(p - 16)) return p - 16 + (31 - std::countl_zero(mask));
    }
#endif
    while (p > begin) {
        if (IsBreak(*--p)) return p;
    }
    return nullptr;
}

LineSpan LineAt(std::string_view bytes, std::size_t from) {
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* const cut = FindLineBreak(data + from, end);
    LineSpan line{from, static_cast<std::size_t>(cut - data), static_cast<std::size_t>(cut - data)};
    if (cut != end) line.next = AfterLineBreak(bytes, line.end);
    return line;
}

std::size_t LineStartAround(std::string_view bytes, std::size_t offset) {
    if (bytes.empty()) return 0;
    std::size_t at = offset < bytes.size() ? offset : bytes.size() - 1;
    // The byte's own terminator is not the end of an earlier line.
    if (bytes[at] == '\n' && at > 0 && bytes[at - 1] == '\r') --at;
    const char* const found = FindLineBreakBackward(bytes.data(), bytes.data() + at);
    return found ? static_cast<std::size_t>(found - bytes.data()) + 1 : 0;
}

}  // namespace segvane::core
