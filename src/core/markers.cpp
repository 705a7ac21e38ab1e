/*
 * Swaps five control bytes (CR, LF, FF, VT and 0x1C) with the marker characters, in either
 * direction, over whole buffers. A compile-time list of pairs drives a branch-free byte function,
 * which also builds a 256-entry table used for the tail. The main loop first checks each 256-byte
 * run for any byte in the pairs' range and rewrites only the runs that have one. ChooseTerminator
 * picks which marker sequence ends a text's lines.
 */
#include "core/markers.h"

#include <algorithm>
#include <array>

namespace segvane::core {
namespace {

struct BytePair {
    unsigned char from;
    unsigned char to;
};
using Substitution = std::array<BytePair, 5>;

constexpr auto Byte(char c) {
    return static_cast<unsigned char>(c);
}

constexpr Substitution kToMarkers = {{{'\r', Byte(kCrMarker)},
                                      {'\n', Byte(kLfMarker)},
                                      {'\f', Byte(kFfMarker)},
                                      {'\v', Byte(kVtMarker)},
                                      {0x1C, Byte(kFsMarker)}}};
constexpr Substitution kFromMarkers = {{{Byte(kCrMarker), '\r'},
                                        {Byte(kLfMarker), '\n'},
                                        {Byte(kFfMarker), '\f'},
                                        {Byte(kVtMarker), '\v'},
                                        {Byte(kFsMarker), 0x1C}}};

// Branch-free with the pairs as constants, so that the compiler turns the block loop below into
// vector instructions: loading a large file spends much of its time here.
template <const Substitution& pairs>
constexpr unsigned char Substitute(unsigned char c) {
    // -static_cast<int>(true) is all ones, so flip gives from ^ to when c matches a pair and 0
    // otherwise. XOR with c then turns from into to.
    const auto flip = [c](const BytePair& pair) {
        return static_cast<unsigned char>((pair.from ^ pair.to) &
                                          -static_cast<int>(c == pair.from));
    };
    return c ^ flip(pairs[0]) ^ flip(pairs[1]) ^ flip(pairs[2]) ^ flip(pairs[3]) ^ flip(pairs[4]);
}

template <const Substitution& pairs>
constexpr std::array<unsigned char, 256> MakeTable() {
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = Substitute<pairs>(static_cast<unsigned char>(i));
    }
    return table;
}

template <const Substitution& pairs>
void SubstituteInPlace(char* text, std::size_t n) {
    // The table is built from the same Substitute function, so the byte-at-a-time tail gives the
    // same result as the block loops.
    static constexpr std::array<unsigned char, 256> kTable = MakeTable<pairs>();
    auto* p = reinterpret_cast<unsigned char*>(text);
    // Most long runs hold no byte to replace: a cheap range test (also vectorised) skips them.
    constexpr auto kRange =
        std::minmax({pairs[0].from, pairs[1].from, pairs[2].from, pairs[3].from, pairs[4].from});
    constexpr std::size_t kTestedBlock = 256;
    constexpr std::size_t kBlock = 32;
    const auto substitute = [](unsigned char* block, std::size_t size) {
        for (std::size_t j = 0; j < size; ++j) block[j] = Substitute<pairs>(block[j]);
    };
    std::size_t i = 0;
    for (; i + kTestedBlock <= n; i += kTestedBlock) {
        unsigned char* block = p + i;
        unsigned char inRange = 0;
        for (std::size_t j = 0; j < kTestedBlock; ++j) {
            // The unsigned wrap makes a two-sided range test into one comparison. For kToMarkers
            // the range is 10..28, so byte 5 becomes 251, which is not at most 18.
            inRange |=
                static_cast<unsigned char>(block[j] - kRange.first) <= kRange.second - kRange.first;
        }
        // A block with an in-range byte that is not one of the five is still rewritten; Substitute
        // leaves such bytes unchanged, so this costs only time.
        if (inRange != 0) substitute(block, kTestedBlock);
    }
    // Bytes left over after the 256-byte runs go through 32-byte blocks without the range test,
    // then through the table one at a time.
    for (; i + kBlock <= n; i += kBlock) substitute(p + i, kBlock);
    for (; i < n; ++i) p[i] = kTable[p[i]];
}

template <const Substitution& pairs>
void AppendSubstituted(std::string& out, std::string_view text) {
    const std::size_t old = out.size();
    out.append(text);
    // Only the newly appended part is substituted; what out held before stays as it was.
    SubstituteInPlace<pairs>(out.data() + old, text.size());
}

constexpr char kCrLf[] = {kCrMarker, kLfMarker};
constexpr char kLfCr[] = {kLfMarker, kCrMarker};

}  // namespace

void AppendToMarkers(std::string& out, std::string_view bytes) {
    AppendSubstituted<kToMarkers>(out, bytes);
}

void ToMarkersInPlace(char* bytes, std::size_t count) {
    SubstituteInPlace<kToMarkers>(bytes, count);
}

void AppendFromMarkers(std::string& out, std::string_view text) {
    AppendSubstituted<kFromMarkers>(out, text);
}

std::string ToMarkers(std::string_view bytes) {
    std::string out;
    AppendToMarkers(out, bytes);
    return out;
}

std::string FromMarkers(std::string_view text) {
    std::string out;
    AppendFromMarkers(out, text);
    return out;
}

// Patterns are tried in order: CR LF, LF CR, LF, CR. Because pairs come first, a text holding CR
// LF pairs gives the pair even though its LFs also match alone. Returns an empty view when none is
// found.
std::string_view ChooseTerminator(std::string_view text) {
    static constexpr std::string_view kPatterns[] = {
        std::string_view(kCrLf, 2), std::string_view(kLfCr, 2), std::string_view(&kLfMarker, 1),
        std::string_view(&kCrMarker, 1)};
    for (std::string_view pattern : kPatterns) {
        if (text.find(pattern) != std::string_view::npos) return pattern;
    }
    return {};
}

}  // namespace segvane::core
