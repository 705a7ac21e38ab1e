#include "io/system_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace segvane::core {

std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    for (std::size_t at = 0; at < meminfo.size();) {
        const std::size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        std::uint64_t kibibytes = 0;
        const auto [rest, error] =
            std::from_chars(line.data(), line.data() + line.size(), kibibytes);
        if (error != std::errc() || rest == line.data()) return std::nullopt;
        // The kernel writes the figure in KiB ("kB") on every version that has it.
        if (kibibytes > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
        return kibibytes * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> AvailableMemoryBytes() {
    std::ifstream in("/proc/meminfo");
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return ParseMemAvailable(text);
}

}  // namespace segvane::core
