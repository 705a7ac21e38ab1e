/*
 * Converts text between UTF-8 and the two file encodings. EncodeText refuses input it cannot hold
 * exactly and reports the first code point that failed, EncodeTextLossily substitutes instead, and
 * DecodeText turns file bytes into UTF-8. Windows-1252 goes through the windows1252 helpers; UTF-8
 * is only validated, since its bytes pass through unchanged.
 */
#include "text/text_encoding.h"

#include "text/utf8.h"
#include "text/windows1252.h"

namespace segvane::core {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1252";
}

EncodedText EncodeText(std::string_view utf8, TextEncoding encoding) {
    EncodedText result;
    if (encoding == TextEncoding::Windows1252) {
        result.refused = Utf8ToWindows1252Exact(utf8, result.bytes);
        return result;
    }
    // DecodeUtf8 advances pos; the first invalid sequence makes the result U+FFFD with bytes still
    // empty.
    for (std::size_t pos = 0; pos < utf8.size();) {
        if (DecodeUtf8(utf8, pos) < 0) {
            result.refused = kReplacement;
            return result;
        }
    }
    result.bytes = utf8;
    return result;
}

std::string EncodeTextLossily(std::string_view utf8, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? std::string(utf8) : Utf8ToWindows1252(utf8);
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252) return Windows1252ToUtf8(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        const std::int32_t cp = DecodeUtf8(bytes, pos);
        if (cp < 0) {
            // One replacement per byte, so every invalid byte stays visible.
            AppendUtf8(out, kReplacement);
            // Restart one byte on: for "\xE2\x82A" decoding fails at 'A', then 0x82 fails alone,
            // giving two U+FFFD and then 'A'.
            pos = start + 1;
        } else {
            out.append(bytes.substr(start, pos - start));
        }
    }
    return out;
}

}  // namespace segvane::core
