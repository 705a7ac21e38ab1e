/*
 * Splits text into lines at every CR, LF or CR LF pair and drops the break bytes; n breaks give n
 * + 1 lines, so empty text gives one empty line.
 */
#include "text/line_ends.h"

namespace segvane::core {

std::vector<std::string> SplitAtLineEnds(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char b = text[i];
        if (b != '\r' && b != '\n') {
            lines.back() += b;
            continue;
        }
        if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.emplace_back();
    }
    return lines;
}

}  // namespace segvane::core
