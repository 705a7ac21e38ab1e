/*
 * Holds two summaries of a stream of values. DistinctEstimate is a HyperLogLog-style count of
 * distinct hashes: the top kIndexBits bits of a hash pick a register, and the register keeps the
 * highest rank seen. FrequentValues keeps at most capacity values with counts in a space-saving
 * scheme. A kArity-ary min-heap by count finds the least counted entry, place_ maps entries to
 * heap positions, and where_ maps values to entries.
 */
#include "query/value_sketches.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace segvane::core {
// The standard library's hash, finished with a mixer: its result for short strings need not
// spread over every bit.
std::uint64_t HashValue(std::string_view value) {
    // Xor-shift and multiply rounds spread the standard hash's bits so that the high and low bits
    // both vary.
    std::uint64_t h = std::hash<std::string_view>{}(value);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

DistinctEstimate::DistinctEstimate() : registers_(std::size_t{1} << kIndexBits, 0) {}

void DistinctEstimate::AddHash(std::uint64_t h) {
    // The rank is the number of leading zeros in the remaining bits plus one, so remaining bits
    // starting 001 give rank 3. If all remaining bits are zero, the rank is 64 - kIndexBits + 1.
    const std::size_t index = static_cast<std::size_t>(h >> (64 - kIndexBits));
    const std::uint64_t rest = h << kIndexBits;
    const auto rank =
        static_cast<std::uint8_t>(rest == 0 ? 64 - kIndexBits + 1 : std::countl_zero(rest) + 1);
    registers_[index] = std::max(registers_[index], rank);
}

// The raw estimate is alpha·m²/Σ2^-r over the m registers. With every register still zero, the sum
// is m and linear counting gives m·log(1) = 0.
std::uint64_t DistinctEstimate::Estimate() const {
    const double m = static_cast<double>(registers_.size());
    double sum = 0;
    std::size_t zeros = 0;
    for (const std::uint8_t r : registers_) {
        sum += std::ldexp(1.0, -r);
        zeros += r == 0;
    }
    const double alpha = 0.7213 / (1 + 1.079 / m);
    double estimate = alpha * m * m / sum;
    // Few values: linear counting of the empty registers is the better estimate.
    if (estimate <= 2.5 * m && zeros > 0) estimate = m * std::log(m / static_cast<double>(zeros));
    return static_cast<std::uint64_t>(std::llround(estimate));
}

// The capacity is raised to at least 1, so a full table always has a heap root to replace.
FrequentValues::FrequentValues(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {
    entries_.reserve(capacity_);
    place_.reserve(capacity_);
    heap_.reserve(capacity_);
    where_.reserve(capacity_);
}

// When a value is already held, its count only grows, so in the min-heap it can only move down. A
// new value is appended and sifted up while there is room. Otherwise it replaces the heap root.
void FrequentValues::Add(std::string_view value, std::uint64_t count) {
    const auto found = where_.find(value);
    if (found != where_.end()) {
        entries_[found->second].count += count;
        SiftDown(place_[found->second]);
        return;
    }
    if (entries_.size() < capacity_) {
        const std::size_t entry = entries_.size();
        entries_.push_back({std::string(value), count, 0});
        place_.push_back(heap_.size());
        heap_.push_back(entry);
        where_.emplace(entries_.back().value, entry);
        SiftUp(heap_.size() - 1);
        return;
    }
    // The least counted value gives its place; the newcomer inherits its count as the error.
    // Its map node is reused for the newcomer.
    const std::size_t entry = heap_.front();
    Entry& least = entries_[entry];
    // The map node is taken out, rekeyed with the new value and put back, so no node is allocated.
    auto node = where_.extract(least.value);
    least.value.assign(value);
    // If the evicted value had count 5 and the newcomer arrives with count 1, the newcomer gets
    // count 6 with error 5.
    least.error = least.count;
    least.count += count;
    node.key() = least.value;
    where_.insert(std::move(node));
    SiftDown(0);
}

// Swaps with the smallest of up to kArity children until none is smaller.
void FrequentValues::SiftDown(std::size_t at) {
    for (;;) {
        std::size_t smallest = at;
        const std::size_t first = kArity * at + 1;
        for (std::size_t child = first; child < std::min(first + kArity, heap_.size()); ++child) {
            if (Less(child, smallest)) smallest = child;
        }
        if (smallest == at) return;
        Swap(at, smallest);
        at = smallest;
    }
}

void FrequentValues::SiftUp(std::size_t at) {
    while (at > 0 && Less(at, (at - 1) / kArity)) {
        Swap(at, (at - 1) / kArity);
        at = (at - 1) / kArity;
    }
}

// Keeps place_ the inverse of heap_ for both entries moved.
void FrequentValues::Swap(std::size_t a, std::size_t b) {
    std::swap(heap_[a], heap_[b]);
    place_[heap_[a]] = a;
    place_[heap_[b]] = b;
}

// Works on a copy so that the heap stays intact. Entries are ordered by count, highest first, and
// ties go to the smaller value.
std::vector<FrequentValues::Entry> FrequentValues::Top(std::size_t n) const {
    std::vector<Entry> entries = entries_;
    const auto first = [](const Entry& a, const Entry& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    };
    n = std::min(n, entries.size());
    std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n),
                      entries.end(), first);
    entries.resize(n);
    return entries;
}

}  // namespace segvane::core
