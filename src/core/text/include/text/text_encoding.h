#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace segvane::core {

// How the bytes of a file are shown and how typed text is stored.
enum class TextEncoding { Windows1252, Utf8 };

std::string_view EncodingName(TextEncoding encoding);  // "Windows-1252", "UTF-8"

// Text typed or pasted (UTF-8) as bytes of the encoding. refused holds the first character the
// encoding cannot store (U+FFFD for malformed input); bytes are then not to be used.
struct EncodedText {
    std::string bytes;
    std::optional<char32_t> refused;
};
EncodedText EncodeText(std::string_view utf8, TextEncoding encoding);

// Text to look for (UTF-8) as bytes of the encoding; in Windows-1252 a character without a byte
// becomes '?'.
std::string EncodeTextLossily(std::string_view utf8, TextEncoding encoding);

// Bytes of the encoding as UTF-8 text; in UTF-8, a byte that is not part of a well-formed
// character becomes U+FFFD.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

}  // namespace segvane::core
