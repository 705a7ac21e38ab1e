#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// Loading done the straightforward way, the model that the tests and the load fuzzer hold the
// loader to: after every piece the terminator is chosen by searching the whole pending text, and
// its first occurrence is searched for again after every line.
inline std::vector<std::string> ReferenceSplit(std::string_view file) {
    std::vector<std::string> lines;
    std::string pending;
    while (!file.empty()) {
        std::size_t n = std::min<std::size_t>(7999, file.size());
        const std::size_t lf = file.substr(0, n).find('\n');
        if (lf != std::string_view::npos) n = lf + 1;
        pending += file.substr(0, n);
        file.remove_prefix(n);
        std::string t;
        for (const char* pattern : {"\r\n", "\n\r", "\n", "\r"}) {
            if (pending.find(pattern) != std::string::npos) {
                t = pattern;
                break;
            }
        }
        if (t.empty()) continue;
        for (;;) {
            const std::size_t at = pending.find(t);
            if (at == std::string::npos) break;
            const auto p = static_cast<long long>(at) + 1;
            const auto length = static_cast<long long>(pending.size());
            if (p >= length - 2) break;
            const std::size_t e = at + t.size();
            lines.push_back(pending.substr(0, e));
            pending.erase(0, e);
        }
    }
    if (!pending.empty()) lines.push_back(pending);
    return lines;
}

}  // namespace segvane::core
