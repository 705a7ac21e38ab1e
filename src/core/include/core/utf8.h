#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace segvane::core {

// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at pos and advances pos past it. Returns -1 for a malformed
// sequence (stray continuation, truncated, overlong, surrogate, beyond U+10FFFF); pos then moves
// past the lead byte and any continuation bytes that belong to it.
std::int32_t DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace segvane::core
