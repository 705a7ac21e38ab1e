#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/file_system.h"

namespace segvane::core {

// What loading a file takes in memory, beyond its bytes: each line costs the view its start and
// its cell columns' bookkeeping, and a line longer than the read blocks is copied while it grows.
inline constexpr std::uint64_t kLoadBytesPerLine = 16;
inline constexpr std::size_t kLoadSampleBytes = std::size_t{1} << 20;

// The memory a file of `size` bytes whose first bytes are `sample` takes loaded: its bytes, plus
// the per-line cost of the lines the sample's line breaks promise for the whole file; a sample
// with no break at all (one segment of megabytes) stands for a line that is copied once whole.
std::uint64_t EstimatedLoadBytes(std::uint64_t size, std::string_view sample);

// The same for a file, its first megabyte read through `files`; nothing when it cannot be read.
std::optional<std::uint64_t> EstimatedLoadBytes(FileSystem& files, const std::string& path,
                                                std::uint64_t size);

}  // namespace segvane::core
