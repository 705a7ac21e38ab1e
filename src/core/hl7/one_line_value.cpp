/*
 * Writes a decoded value on one line. Each control byte (below 0x20, or 0x7F) becomes a hex
 * escape, and a check reports whether a value holds any such byte.
 */
#include "hl7/one_line_value.h"

namespace segvane::core {

namespace {

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

void AppendOneLine(std::string& out, std::string_view decoded) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t plain = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const auto byte = static_cast<unsigned char>(decoded[i]);
        if (!IsControl(byte)) continue;
        // Plain bytes since the last escape go out as one run. A CR byte (0x0D), for example, then
        // becomes \X0D\, high nibble first.
        out.append(decoded.substr(plain, i - plain));
        out += "\\X";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
        out += '\\';
        plain = i + 1;
    }
    out.append(decoded.substr(plain));
}

bool HasControlByte(std::string_view value) {
    for (const char c : value) {
        if (IsControl(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

std::string OneLineValue(std::string_view decoded) {
    std::string out;
    // This covers the value without escapes; each escape adds four bytes.
    out.reserve(decoded.size());
    AppendOneLine(out, decoded);
    return out;
}

}  // namespace segvane::core
