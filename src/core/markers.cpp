#include "core/markers.h"

#include <array>

namespace segvane::core {
namespace {

using ByteTable = std::array<char, 256>;

// A byte-for-byte substitution table: identity except for the given pairs.
constexpr ByteTable MakeTable(std::string_view from, std::string_view to) {
    ByteTable table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<char>(i);
    for (std::size_t i = 0; i < from.size(); ++i) {
        table[static_cast<unsigned char>(from[i])] = to[i];
    }
    return table;
}

constexpr std::string_view kControlBytes = "\r\n\f\v\x1C";
constexpr char kMarkerBytes[] = {kCrMarker, kLfMarker, kFfMarker, kVtMarker, kFsMarker};
constexpr std::string_view kMarkers(kMarkerBytes, sizeof kMarkerBytes);

constexpr ByteTable kToMarkers = MakeTable(kControlBytes, kMarkers);
constexpr ByteTable kFromMarkers = MakeTable(kMarkers, kControlBytes);

void AppendSubstituted(std::string& out, std::string_view text, const ByteTable& table) {
    const std::size_t old = out.size();
    out.append(text);
    char* p = out.data() + old;
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = table[static_cast<unsigned char>(p[i])];
}

constexpr char kCrLf[] = {kCrMarker, kLfMarker};
constexpr char kLfCr[] = {kLfMarker, kCrMarker};

}  // namespace

void AppendToMarkers(std::string& out, std::string_view bytes) {
    AppendSubstituted(out, bytes, kToMarkers);
}

void AppendFromMarkers(std::string& out, std::string_view text) {
    AppendSubstituted(out, text, kFromMarkers);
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
