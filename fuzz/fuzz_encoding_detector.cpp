// The encoding detector, fed a file in arbitrary pieces, tells the same encoding as the rules
// applied the slow, obvious way to the whole file: split into lines, the first MSH split into
// fields and repetitions, every character decoded.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/encoding_detector.h"
#include "text/utf8.h"

using namespace segvane::core;

namespace {

// Aborts rather than returning, so the fuzzer records any broken check as a crash with its input.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Always yields at least one part, and adjacent separators give empty parts: "a||b" split on '|'
// gives "a", "", "b".
std::vector<std::string> Split(std::string_view text, auto isSeparator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (isSeparator(c)) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Blanks and tabs are trimmed at both ends and ASCII letters raised to capitals, so " unicode
// utf-8\t" matches.
bool IsUnicodeUtf8(std::string value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.back())) value.pop_back();
    value.erase(0, value.find_first_not_of(" \t") == std::string::npos
                       ? value.size()
                       : value.find_first_not_of(" \t"));
    for (char& c : value) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return value == "UNICODE UTF-8";
}

// MSH-18 of the first MSH segment says UNICODE UTF-8 in one of its repetitions.
bool FirstMshSaysUtf8(std::string_view file) {
    for (std::string line : Split(file, [](char c) { return c == '\r' || c == '\n'; })) {
        // Leading vertical tab, 0x1C and form feed bytes are skipped before looking for the
        // segment name.
        const std::size_t name = line.find_first_not_of("\v\x1C\f");
        if (name == std::string::npos || line.compare(name, 3, "MSH") != 0) continue;
        if (line.size() <= name + 3) return false;
        // The byte right after "MSH" is the field separator, so "MSH|" gives '|'.
        const char separator = line[name + 3];
        const std::vector<std::string> fields =
            Split(std::string_view(line).substr(name + 4), [&](char c) { return c == separator; });
        // Fewer than 17 fields means the segment has no MSH-18, and only this first MSH is ever
        // looked at.
        if (fields.size() < 17) return false;  // fields[k] is MSH-(k + 2)
        // The second character of MSH-2 is the repetition separator; without one, MSH-18 is tested
        // whole.
        const char repetition = fields[0].size() >= 2 ? fields[0][1] : '\0';
        for (const std::string& value :
             Split(fields[16], [&](char c) { return repetition != '\0' && c == repetition; })) {
            if (IsUnicodeUtf8(value)) return true;
        }
        return false;
    }
    return false;
}

TextEncoding Expected(std::string_view file) {
    // Either a leading byte order mark or MSH-18 settles it as UTF-8 before any byte is decoded.
    if (file.starts_with("\xEF\xBB\xBF") || FirstMshSaysUtf8(file)) return TextEncoding::Utf8;
    bool high = false;
    // The loop has no increment, so it relies on DecodeUtf8 moving pos past each character.
    for (std::size_t pos = 0; pos < file.size();) {
        high = high || static_cast<unsigned char>(file[pos]) >= 0x80;
        if (DecodeUtf8(file, pos) < 0) return TextEncoding::Windows1252;
    }
    // Valid throughout: UTF-8 only if some byte is 0x80 or above, so pure ASCII counts as
    // Windows-1252.
    return high ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto pieceSeed = input.ConsumeIntegral<std::uint32_t>();
    const std::string file = input.ConsumeRemainingBytesAsString();
    EncodingDetector detector;
    // Forcing the seed odd keeps a zero seed from giving a fixed start.
    std::uint32_t state = pieceSeed | 1;
    for (std::size_t at = 0; at < file.size();) {
        state = state * 1664525u + 1013904223u;
        // Pieces run from 0 to 69 bytes; an empty piece is still passed to Take, and the next one
        // differs because state moves on.
        const std::size_t length = std::min<std::size_t>(file.size() - at, state % 70);
        detector.Take(std::string_view(file).substr(at, length));
        at += length;
    }
    // An empty file calls Take never, so this checks Result with no input against Expected of "".
    Require(detector.Result() == Expected(file));
    return 0;
}
