#include "query/utf8_output.h"

#include "io/encoding_detector.h"
#include "text/utf8.h"

namespace segvane::core {
bool IsAscii(std::string_view bytes) {
    return AsciiPrefixLength(bytes.data(), bytes.size()) == bytes.size();
}

TextEncoding MessageTextEncoding(std::string_view messageBytes) {
    // Well-formed UTF-8 is read as UTF-8 whatever MSH-18 says: only other bytes need the
    // detector's look at the header.
    const Utf8Scan scan = ScanUtf8(messageBytes.data(), messageBytes.size());
    return scan.wellFormed == messageBytes.size() ? TextEncoding::Utf8
                                                  : DetectEncoding(messageBytes);
}

void AppendAsUtf8(std::string& out, std::string_view bytes, TextEncoding encoding) {
    if (IsAscii(bytes)) {
        out.append(bytes);
    } else {
        out += DecodeText(bytes, encoding);
    }
}

}  // namespace segvane::core
