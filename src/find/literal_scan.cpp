/*
 * Finds a byte string in text, exactly through memmem or with ASCII letters in either case. For
 * the case-blind search, the constructor picks as anchor the byte least common in HL7 text. Find
 * scans for that byte 16 bytes at a time with Mask16 (SSE2 when built with it, else a plain loop),
 * then checks the whole string at each candidate with MatchesAt.
 */
#include "literal_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace segvane::find {

namespace {

bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// How common a byte is in HL7 text, roughly: delimiters, digits and blanks most, letters next.
int Commonness(char c) {
    // Higher means more common. Bytes outside these groups, such as upper-case letters, rate 0 and
    // make the best anchors.
    if (c == '|' || c == '^' || c == '~' || c == '&' || c == ' ') return 3;
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') return 2;
    if (IsLowerLetter(c)) return 1;
    return 0;
}

// Bit i set where (p[i] | fold) == target, for the 16 bytes at p.
[[maybe_unused]] std::uint32_t Mask16(const char* p, char fold, char target) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(fold));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(folded, _mm_set1_epi8(target))));
#else
    std::uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) mask |= static_cast<std::uint32_t>((p[i] | fold) == target) << i;
    return mask;
#endif
}

}  // namespace

LiteralScan::LiteralScan(std::string bytes, bool caseBlind)
    : bytes_(std::move(bytes)), caseBlind_(caseBlind) {
    // Ties keep the earliest byte. For "pid|x", the letters rate 1 and '|' rates 3, so the anchor
    // stays at 0.
    for (std::size_t i = 1; i < bytes_.size(); ++i) {
        if (Commonness(bytes_[i]) < Commonness(bytes_[anchor_])) anchor_ = i;
    }
}

bool LiteralScan::MatchesAt(const char* p) const {
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        const char c = bytes_[i];
        // Only lower-case letters of the string fold the text byte with 0x20. Every other byte
        // must be equal, which is why case-blind bytes must come in lower case.
        if ((IsLowerLetter(c) ? static_cast<char>(p[i] | 0x20) : p[i]) != c) return false;
    }
    return true;
}

std::size_t LiteralScan::Find(std::string_view text, std::size_t from) const {
    // Checking the length after `from` avoids an unsigned underflow. Text too short for the string
    // gives npos.
    if (from > text.size() || bytes_.size() > text.size() - from) return std::string_view::npos;
    if (!caseBlind_) {
        const void* hit =
            memmem(text.data() + from, text.size() - from, bytes_.data(), bytes_.size());
        return hit == nullptr
                   ? std::string_view::npos
                   : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    }
    const char target = bytes_[anchor_];
    // OR-ing 0x20 maps 'A' to 'a' but leaves '|' as it is, so only a letter anchor is folded.
    const char fold = IsLowerLetter(target) ? 0x20 : 0;
    // Candidates for the anchor byte lie in [first, last]; each is checked whole.
    const char* const first = text.data() + from + anchor_;
    // This is the last anchor position at which the whole string still fits. With 20 bytes of
    // text, a 5-byte string and anchor 2, it is position 17, and the string ends at byte 20.
    const char* const last = text.data() + text.size() - (bytes_.size() - anchor_);
    const auto check = [&](const char* p) { return MatchesAt(p - anchor_); };
    const char* p = first;
    // Blocks are used only while 16 bytes from p lie before `last`, so a block never reads past
    // the text; the rest is scanned byte by byte.
    for (; last - p >= 16; p += 16) {
        // Clearing the lowest set bit tests candidates left to right, so the first match in the
        // block is returned.
        for (std::uint32_t mask = Mask16(p, fold, target); mask != 0; mask &= mask - 1) {
            const char* at = p + std::countr_zero(mask);
            if (check(at)) return static_cast<std::size_t>(at - anchor_ - text.data());
        }
    }
    for (; p <= last; ++p) {
        if ((*p | fold) == target && check(p)) {
            return static_cast<std::size_t>(p - anchor_ - text.data());
        }
    }
    return std::string_view::npos;
}

}  // namespace segvane::find
