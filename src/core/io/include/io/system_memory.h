#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace segvane::core {

// The memory the system reports as available for new allocations without swapping (Linux's
// MemAvailable); nothing where the system does not report it.
std::optional<std::uint64_t> AvailableMemoryBytes();

// The MemAvailable figure of a /proc/meminfo text, in bytes; nothing when it holds none.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo);

}  // namespace segvane::core
