#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace segvane::core {

// Marker bytes: the printable Windows-1252 bytes that stand for the control bytes inside the view.
inline constexpr char kCrMarker = '\xAB';  // «
inline constexpr char kLfMarker = '\xAC';  // ¬
inline constexpr char kFfMarker = '\x86';  // †
inline constexpr char kVtMarker = '\x87';  // ‡
inline constexpr char kFsMarker = '\xB6';  // ¶

// Every CR, LF, FF, VT and FS byte replaced by its marker; other bytes unchanged, same length.
std::string ToMarkers(std::string_view bytes);
// Every marker byte replaced by its control byte; other bytes unchanged, same length.
std::string FromMarkers(std::string_view text);
// Appends bytes to out with every control byte of the marker table replaced by its marker.
void AppendToMarkers(std::string& out, std::string_view bytes);
// ToMarkers over count bytes where they stand.
void ToMarkersInPlace(char* bytes, std::size_t count);
// Appends text to out with every marker byte replaced by its control byte.
void AppendFromMarkers(std::string& out, std::string_view text);
// The first terminator pattern, in priority order «¬, ¬«, ¬, «, that occurs anywhere in text;
// empty when none does. The result points at static storage.
std::string_view ChooseTerminator(std::string_view text);

}  // namespace segvane::core
