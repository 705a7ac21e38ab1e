#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/value_counts.h"
#include "query/value_sketches.h"

namespace segvane::core {

// What the values of one path over many messages look like: how many messages, how many with a
// value (not empty), how many distinct values, the most frequent ones, the shortest and the
// longest. Counts are exact up to `exactLimit` distinct values; past that the distinct count
// comes from a DistinctEstimate and the frequent values from FrequentValues, and the report
// says so.
class FieldStats {
public:
    static constexpr std::size_t kExactLimit = 1'000'000;
    explicit FieldStats(std::size_t exactLimit = kExactLimit, std::size_t top = 10);
    ~FieldStats();
    FieldStats(FieldStats&&) noexcept = default;
    FieldStats& operator=(FieldStats&&) noexcept = default;

    // One message's value; empty when it has none.
    void Add(std::string_view value);

    // Appends the report, each line "PATH<tab>WHAT<tab>...": messages, with value, distinct
    // (and "estimated ..." past the limit), shortest and longest (length in bytes, value), then
    // up to `top` lines "top<tab>COUNT<tab>VALUE" (and "estimated ..." past the limit). Values
    // are written on one line each (see AppendOneLine).
    void AppendReport(std::string& out, std::string_view path) const;

    bool Exact() const { return sketches_ == nullptr; }

private:
    void LeaveExactCounts();
    // While exact: the n most frequent values with their counts, then by value.
    std::vector<std::pair<std::string_view, std::uint64_t>> MostFrequent(std::size_t n) const;

    std::size_t exactLimit_;
    std::size_t top_;
    std::uint64_t messages_ = 0;
    std::uint64_t withValue_ = 0;
    std::string shortest_, longest_;
    ValueCounts counts_;  // while exact
    struct Sketches {
        DistinctEstimate distinct;
        FrequentValues frequent;
        explicit Sketches(std::size_t capacity) : frequent(capacity) {}
    };
    std::unique_ptr<Sketches> sketches_;  // past the limit
};

}  // namespace segvane::core
