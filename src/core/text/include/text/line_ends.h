#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// The text cut at every line end (CR LF, LF or CR), which is dropped: n line ends give n + 1
// lines, so the result is never empty.
std::vector<std::string> SplitAtLineEnds(std::string_view text);

}  // namespace segvane::core
