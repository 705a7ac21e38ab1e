#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace segvane::core {

// Hashes strings and views alike, so that a map keyed by strings is searched without a copy.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};
template <typename T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

// A 64-bit hash of a value with well-mixed bits, for the tables and sketches of values.
std::uint64_t HashValue(std::string_view value);

// The number of distinct values in a stream, estimated in fixed memory (HyperLogLog with 2^14
// registers: a standard error of about 0.8%).
class DistinctEstimate {
public:
    DistinctEstimate();
    void Add(std::string_view value) { AddHash(HashValue(value)); }
    void AddHash(std::uint64_t hash);
    std::uint64_t Estimate() const;
    static constexpr double kStandardError = 1.04 / 128.0;  // 1.04 / sqrt(2^14)

private:
    static constexpr int kIndexBits = 14;
    std::vector<std::uint8_t> registers_;
};

// The most frequent values of a stream, kept in fixed memory (Space-Saving): `capacity` values
// with counts that may be too high by at most their `error`; every value seen more often than
// (values seen) / capacity times is among them.
class FrequentValues {
public:
    explicit FrequentValues(std::size_t capacity);

    // Adds `count` sightings of a value.
    void Add(std::string_view value, std::uint64_t count = 1);

    struct Entry {
        std::string value;
        std::uint64_t count = 0;  // at least the true count
        std::uint64_t error = 0;  // count minus error is at most the true count
    };
    // The entries, most frequent first (then by value).
    std::vector<Entry> Top(std::size_t n) const;

private:
    // Heap moves change only positions: no value is looked up on the way. A replaced value's
    // count is often equal to many others' and sifts far down: a wide heap keeps that short.
    static constexpr std::size_t kArity = 4;
    void SiftDown(std::size_t at);
    void SiftUp(std::size_t at);
    void Swap(std::size_t a, std::size_t b);
    bool Less(std::size_t a, std::size_t b) const {
        return entries_[heap_[a]].count < entries_[heap_[b]].count;
    }

    std::size_t capacity_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> place_;  // per entry: its place in heap_
    std::vector<std::size_t> heap_;   // entries, a min-heap on count (kArity children each)
    StringMap<std::size_t> where_;    // value -> its entry
};

}  // namespace segvane::core
