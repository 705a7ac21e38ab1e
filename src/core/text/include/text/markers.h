#pragma once

#include <string>
#include <string_view>

#include "text/terminators.h"

namespace segvane::core {

// Marker bytes: the printable Windows-1252 bytes that stand for the control bytes where the text
// is shown or copied as text. The view itself holds the control bytes.
inline constexpr char kCrMarker = '\xAB';  // «
inline constexpr char kLfMarker = '\xAC';  // ¬
inline constexpr char kFfMarker = '\x86';  // †
inline constexpr char kVtMarker = '\x87';  // ‡
inline constexpr char kFsMarker = '\xB6';  // ¶

// True for the five control bytes that have a marker: CR, LF, FF, VT and FS.
bool HasMarker(char byte);
// Every CR, LF, FF, VT and FS byte replaced by its marker; other bytes unchanged, same length.
std::string ToMarkers(std::string_view bytes);
// Every marker byte replaced by its control byte; other bytes unchanged, same length.
std::string FromMarkers(std::string_view text);
// The first terminator pattern, in priority order «¬, ¬«, ¬, «, that occurs anywhere in a text of
// marker bytes; empty when none does. The result points at static storage.
std::string_view ChooseTerminator(std::string_view text);

}  // namespace segvane::core
