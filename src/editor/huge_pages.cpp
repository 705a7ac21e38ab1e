#include "editor/huge_pages.h"

#include "core/large_blocks.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace segvane::editor {

#if defined(__linux__)
namespace {

// Advice only: a refusal leaves the block as it was, so the result is not checked.
void AdviseHugePages(void* block, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + bytes) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void UseHugePagesForText() {
    core::SetLargeBlockHook(AdviseHugePages);
}
#else
void UseHugePagesForText() {}
#endif

}  // namespace segvane::editor
