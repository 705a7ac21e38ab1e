#pragma once

#include <string_view>

namespace segvane::find {

// A line of the view without its terminator: the text a match must stay inside. The view cuts
// lines at every CR and LF, so such bytes stand only at a line's end.
inline std::string_view SegmentText(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

}  // namespace segvane::find
