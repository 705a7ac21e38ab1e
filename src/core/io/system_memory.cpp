/*
 * Estimates how many bytes of memory a load may still use. It takes the kernel's MemAvailable
 * figure from /proc/meminfo and the room left under each memory cgroup limit on this process's
 * cgroup and its ancestors, and keeps the smaller. The parsers take plain text and a reader
 * callback; AvailableMemoryBytes and MemoryForLoading feed them the real /proc and /sys/fs/cgroup
 * files. Each function returns nothing when it finds no figure, and MemoryForLoading then uses
 * whichever source gave one.
 */
#include "io/system_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace segvane::core {

// Finds the first line that starts with "MemAvailable:", skips the blanks after it and parses the
// leading digits: "MemAvailable:   2048 kB" gives 2048 * 1024 = 2097152. A missing key, or no
// digits after it, gives nothing.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    for (std::size_t at = 0; at < meminfo.size();) {
        // min turns npos into the text's size, so a last line with no newline is still read; at
        // then moves past the end and the loop stops.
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

namespace {

// Empty when the file cannot be opened; the callers treat empty text as no figure.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// A limit or usage file's figure; nothing for "max", an unlimited v1 limit or no figure.
std::optional<std::uint64_t> Figure(std::string_view text) {
    // Any value at or above 2^62 is taken as no limit, which covers the huge figure v1 writes.
    constexpr std::uint64_t kUnlimited = std::uint64_t{1} << 62;  // v1 writes about 2^63
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n"), text.size()));
    std::uint64_t value = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || rest == text.data() || value >= kUnlimited) return std::nullopt;
    return value;
}

}  // namespace

// Each line of /proc/self/cgroup for the v2 hierarchy, or for a v1 hierarchy with the memory
// controller, is followed from the process's cgroup up to the root. The result is the least "limit
// minus usage" over all those levels. A level with no finite limit adds nothing, so with no limits
// at all the result is empty.
std::optional<std::uint64_t> CgroupMemoryLeft(
    std::string_view cgroups, const std::function<std::string(const std::string&)>& read) {
    std::optional<std::uint64_t> least;
    for (std::size_t at = 0; at < cgroups.size();) {
        const std::size_t end = std::min(cgroups.find('\n', at), cgroups.size());
        const std::string_view line = cgroups.substr(at, end - at);
        at = end + 1;
        // hierarchy:controllers:path; v2 has hierarchy 0 and no controllers.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string path(line.substr(second + 1));
        std::string base;
        std::string limitFile;
        std::string usageFile;
        if (controllers.empty() && line.substr(0, first) == "0") {
            limitFile = "memory.max";
            usageFile = "memory.current";
        } else if (("," + std::string(controllers) + ",").find(",memory,") != std::string::npos) {
            base = "/memory";
            limitFile = "memory.limit_in_bytes";
            usageFile = "memory.usage_in_bytes";
        } else {
            continue;
        }
        // The process's cgroup, then each ancestor up to the root.
        while (true) {
            // The root "/" adds nothing to the base, so there is no doubled slash: in v2, "/a/b"
            // gives "/a/b/" and "/" gives "/", while in v1 "/" gives "/memory/".
            const std::string folder = base + (path == "/" ? std::string() : path) + "/";
            const std::optional<std::uint64_t> limit = Figure(read(folder + limitFile));
            if (limit) {
                // A missing usage figure counts as zero, and usage above the limit counts as no
                // room left rather than wrapping.
                const std::uint64_t used = Figure(read(folder + usageFile)).value_or(0);
                const std::uint64_t left = *limit > used ? *limit - used : 0;
                least = least ? std::min(*least, left) : left;
            }
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.rfind('/');
            // Drops the last part of the path: "/a/b" becomes "/a", and "/a" (slash at 0) becomes
            // "/", which is read once more before the loop ends.
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return least;
}

std::optional<std::uint64_t> AvailableMemoryBytes() {
    const std::string text = ReadText("/proc/meminfo");
    if (text.empty()) return std::nullopt;
    return ParseMemAvailable(text);
}

std::optional<std::uint64_t> MemoryForLoading() {
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    const std::optional<std::uint64_t> cgroups =
        CgroupMemoryLeft(ReadText("/proc/self/cgroup"),
                         [](const std::string& path) { return ReadText("/sys/fs/cgroup" + path); });
    // When both are known the smaller wins; otherwise the one that exists is used, or nothing.
    if (available && cgroups) return std::min(*available, *cgroups);
    return available ? available : cgroups;
}

}  // namespace segvane::core
