/*
 * Hands each block of at least kLargeBlockBytes to a hook that can be set at any time; smaller
 * blocks, or no hook, do nothing.
 */
#include "core/large_blocks.h"

#include <atomic>

namespace segvane::core {
namespace {

std::atomic<LargeBlockHook> hook{nullptr};

}  // namespace

void SetLargeBlockHook(LargeBlockHook newHook) {
    hook.store(newHook, std::memory_order_relaxed);
}

void NoteBlock(void* block, std::size_t bytes) {
    if (bytes < kLargeBlockBytes) return;
    if (const LargeBlockHook advise = hook.load(std::memory_order_relaxed)) advise(block, bytes);
}

}  // namespace segvane::core
