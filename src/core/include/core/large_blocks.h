#pragma once

#include <cstddef>

namespace segvane::core {

// The text storage takes its blocks from the allocator with realloc; the blocks of a big file run
// to hundreds of megabytes, and the system's handling of their fresh pages can cost more than
// reading the file. A platform layer may advise the system about such blocks (huge pages, say)
// through a hook, called with every block of at least kLargeBlockBytes right after the storage
// got it. The core gives no advice of its own: without a hook nothing is called.
using LargeBlockHook = void (*)(void* block, std::size_t bytes);
inline constexpr std::size_t kLargeBlockBytes = std::size_t{8} << 20;

void SetLargeBlockHook(LargeBlockHook hook);
// The storage reports a block it got; calls the hook for a large one.
void NoteBlock(void* block, std::size_t bytes);

}  // namespace segvane::core
