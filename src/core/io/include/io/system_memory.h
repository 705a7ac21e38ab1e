#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace segvane::core {

// The memory the system reports as available for new allocations without swapping (Linux's
// MemAvailable); nothing where the system does not report it.
std::optional<std::uint64_t> AvailableMemoryBytes();

// The MemAvailable figure of a /proc/meminfo text, in bytes; nothing when it holds none.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo);

// What the memory cgroups of the process leave it: for its cgroup and each ancestor, the limit
// less the usage (cgroup v1 memory.limit_in_bytes and memory.usage_in_bytes, v2 memory.max and
// memory.current); the smallest. `cgroups` is the text of /proc/self/cgroup; `read` gives a file
// of the cgroup file system by its path below /sys/fs/cgroup (empty when there is none). Nothing
// when no cgroup on the way has a limit. The available memory of the system does not see these
// limits: a process over one is killed, not swapped.
std::optional<std::uint64_t> CgroupMemoryLeft(
    std::string_view cgroups, const std::function<std::string(const std::string&)>& read);

// The memory a load may take: the smaller of the system's available memory and what the
// process's cgroups leave it; nothing when neither is known.
std::optional<std::uint64_t> MemoryForLoading();

}  // namespace segvane::core
