#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// Distinct values with how often each was seen, held compactly for millions of them: their bytes
// one after another in one buffer, an entry per value in the order first seen, and an
// open-addressing table of small slots that point at the entries (growing it moves only slots).
class ValueCounts {
public:
    // One sighting of a value; `hash` is its HashValue.
    void Add(std::string_view value, std::uint64_t hash);
    std::size_t Size() const { return size_; }

    // Calls f(std::string_view value, std::uint64_t hash, std::uint64_t count) for each value.
    template <typename F>
    void ForEach(F&& f) const {
        for (std::size_t i = 0; i < size_; ++i) f(ValueOf(i), EntryAt(i).hash, EntryAt(i).count);
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::uint64_t count = 0;
        std::size_t begin = 0;  // the value's place in bytes_; it ends where the next begins
    };
    struct Slot {
        std::uint32_t tag = 0;    // the hash's high half
        std::uint32_t entry = 0;  // 1 + the entry's index; 0: a free slot
    };
    // Entries stand in blocks that never move: growing is one new block, not a copy of all.
    static constexpr int kBlockBits = 12;
    static constexpr std::size_t kBlockEntries = std::size_t{1} << kBlockBits;
    Entry& EntryAt(std::size_t i) const {
        return blocks_[i >> kBlockBits][i & (kBlockEntries - 1)];
    }
    std::string_view ValueOf(std::size_t entry) const {
        const std::size_t begin = EntryAt(entry).begin;
        const std::size_t end = entry + 1 < size_ ? EntryAt(entry + 1).begin : bytes_.size();
        return std::string_view(bytes_).substr(begin, end - begin);
    }
    static std::uint32_t TagOf(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }
    void Grow();

    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::size_t size_ = 0;     // entries
    std::vector<Slot> slots_;  // a power of two of them, at most half in use
    std::string bytes_;
};

}  // namespace segvane::core
