/*
 * Counts how often each distinct string occurs, using an open-addressing hash table with linear
 * probing. A slot holds a tag taken from the hash and a 1-based entry index, with 0 meaning empty.
 * Entries live in fixed-size blocks and hold the hash, the count and the offset of the value in
 * the shared bytes_ string.
 */
#include "query/value_counts.h"

#include <algorithm>

namespace segvane::core {

void ValueCounts::Add(std::string_view value, std::uint64_t hash) {
    // Keeps the table at most half full: 16 slots hold up to 8 values, and adding a 9th grows it
    // first.
    if (2 * (size_ + 1) > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.entry == 0) {
            if ((size_ & (kBlockEntries - 1)) == 0) {
                blocks_.push_back(std::make_unique_for_overwrite<Entry[]>(kBlockEntries));
            }
            EntryAt(size_++) = {hash, 1, bytes_.size()};
            bytes_.append(value);
            // size_ has already been incremented, so the slot stores the entry's index plus one.
            slot = {tag, static_cast<std::uint32_t>(size_)};
            return;
        }
        // Comparing tags first skips most string comparisons on collisions.
        if (slot.tag == tag && ValueOf(slot.entry - 1) == value) {
            ++EntryAt(slot.entry - 1).count;
            return;
        }
    }
}

// Rebuilds the slots from the stored hashes alone. Entries and bytes_ stay where they are, so
// entry indices do not change.
void ValueCounts::Grow() {
    // Past 2^32 values the slots could not name an entry; no caller keeps that many.
    slots_.assign(std::max<std::size_t>(16, 2 * slots_.size()), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::uint64_t hash = EntryAt(i).hash;
        std::size_t at = static_cast<std::size_t>(hash) & mask;
        while (slots_[at].entry != 0) at = (at + 1) & mask;
        slots_[at] = {TagOf(hash), static_cast<std::uint32_t>(i + 1)};
    }
}

}  // namespace segvane::core
