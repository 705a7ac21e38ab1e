/*
 * Swaps five control bytes with marker characters and back, using two 256-entry lookup tables
 * built at compile time; every other byte maps to itself.
 */
#include "text/markers.h"

#include <array>

namespace segvane::core {
namespace {

constexpr char kControls[] = {'\r', '\n', '\f', '\v', '\x1C'};
constexpr char kMarkers[] = {kCrMarker, kLfMarker, kFfMarker, kVtMarker, kFsMarker};

using ByteTable = std::array<char, 256>;

// Starts from the identity mapping, then overrides the five listed bytes; the unsigned char index
// keeps bytes above 127 from going negative.
constexpr ByteTable MakeTable(const char (&from)[5], const char (&to)[5]) {
    ByteTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) table[b] = static_cast<char>(b);
    for (std::size_t i = 0; i < 5; ++i) table[static_cast<unsigned char>(from[i])] = to[i];
    return table;
}

constexpr ByteTable kToMarkers = MakeTable(kControls, kMarkers);
constexpr ByteTable kFromMarkers = MakeTable(kMarkers, kControls);

std::string Substitute(std::string_view text, const ByteTable& table) {
    std::string out(text);
    for (char& c : out) c = table[static_cast<unsigned char>(c)];
    return out;
}

}  // namespace

bool HasMarker(char byte) {
    // True exactly when the forward table changes the byte.
    return kToMarkers[static_cast<unsigned char>(byte)] != byte;
}

std::string ToMarkers(std::string_view bytes) {
    return Substitute(bytes, kToMarkers);
}

std::string FromMarkers(std::string_view text) {
    return Substitute(text, kFromMarkers);
}

std::string_view ChooseTerminator(std::string_view text) {
    // Terminators are searched for in their marker form, so this reads text in the form ToMarkers
    // gives.
    const auto bytes = TerminatorBytes<kCrMarker, kLfMarker>;
    const Terminator t = ChooseTerminatorBy(
        [&](Terminator pattern) { return text.find(bytes(pattern)) != std::string_view::npos; });
    return bytes(t);
}

}  // namespace segvane::core
