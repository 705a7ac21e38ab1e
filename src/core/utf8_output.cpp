/*
 * Turns message bytes into UTF-8 text. Bytes that are all ASCII are copied unchanged and count as
 * UTF-8 without running the detector; other bytes go through DetectEncoding and DecodeText.
 */
#include "core/utf8_output.h"

#include <algorithm>

#include "core/encoding_detector.h"

namespace segvane::core {
namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TextEncoding MessageTextEncoding(std::string_view messageBytes) {
    return IsAscii(messageBytes) ? TextEncoding::Utf8 : DetectEncoding(messageBytes);
}

void AppendAsUtf8(std::string& out, std::string_view bytes, TextEncoding encoding) {
    if (IsAscii(bytes)) {
        out.append(bytes);
    } else {
        out += DecodeText(bytes, encoding);
    }
}

}  // namespace segvane::core
