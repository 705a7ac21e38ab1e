/*
 * Writes a UTF-8 view as one quoted JSON string, copying each run of plain bytes in a single
 * append and escaping only the quote, the backslash and control bytes.
 */
#include "query/json_text.h"

namespace segvane::core {

void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Every byte of a multibyte UTF-8 sequence is at least 0x80, so it stays in the pending
        // run untouched.
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        // Flushes the run before the byte being escaped; the next run starts just after it.
        out.append(utf8.substr(plain, i - plain));
        plain = i + 1;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
        }
    }
    // Flushes the last run; empty input yields just "".
    out.append(utf8.substr(plain));
    out += '"';
}

}  // namespace segvane::core
