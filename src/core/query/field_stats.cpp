/*
 * Gathers statistics on one column's values. Distinct values are counted exactly in counts_ until
 * there are more than exactLimit of them. At that point it switches to a HyperLogLog estimate of
 * distinct values and a Space-Saving sketch of frequent values, both seeded from the exact counts.
 * AppendReport writes exact or estimated figures according to which mode is active.
 */
#include "query/field_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "hl7/one_line_value.h"

namespace segvane::core {
namespace {

void AppendNumber(std::string& out, std::uint64_t number) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

// The values the frequent-values sketch keeps: many more than are shown, so that the shown
// ones are rarely pushed out.
std::size_t SketchCapacity(std::size_t top) {
    // With 5 shown values the sketch keeps 1,000; with 20 it keeps 2,000.
    return std::max<std::size_t>(1'000, 100 * top);
}

}  // namespace

FieldStats::FieldStats(std::size_t exactLimit, std::size_t top)
    : exactLimit_(exactLimit), top_(top) {}

FieldStats::~FieldStats() = default;

void FieldStats::Add(std::string_view value) {
    ++messages_;
    // An empty value counts toward messages but toward nothing else.
    if (value.empty()) return;
    // Only a strictly shorter or longer value replaces the current one, so among values of equal
    // length the first one seen is kept.
    if (withValue_ == 0 || value.size() < shortest_.size()) shortest_ = value;
    if (withValue_ == 0 || value.size() > longest_.size()) longest_ = value;
    ++withValue_;
    const std::uint64_t hash = HashValue(value);
    if (sketches_ != nullptr) {
        sketches_->distinct.AddHash(hash);
        sketches_->frequent.Add(value);
        return;
    }
    counts_.Add(value, hash);
    // The switch happens once, when counts_ goes past the limit; after that sketches_ is set and
    // every later value goes to the sketches.
    if (counts_.Size() > exactLimit_) LeaveExactCounts();
}

std::vector<std::pair<std::string_view, std::uint64_t>> FieldStats::MostFrequent(
    std::size_t n) const {
    std::vector<std::pair<std::string_view, std::uint64_t>> counted;
    counted.reserve(counts_.Size());
    counts_.ForEach([&counted](std::string_view value, std::uint64_t, std::uint64_t count) {
        counted.emplace_back(value, count);
    });
    n = std::min(n, counted.size());
    std::partial_sort(counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(n),
                      counted.end(), [](const auto& a, const auto& b) {
                          // Ties in count are broken by value, so the order does not depend on the
                          // hash table's iteration order.
                          return a.second != b.second ? a.second > b.second : a.first < b.first;
                      });
    counted.resize(n);
    return counted;
}

void FieldStats::LeaveExactCounts() {
    sketches_ = std::make_unique<Sketches>(SketchCapacity(top_));
    // The sketches start from the exact counts: the most frequent values so far with no error.
    counts_.ForEach([this](std::string_view, std::uint64_t hash, std::uint64_t) {
        sketches_->distinct.AddHash(hash);
    });
    // Seeds the sketch with the exact counts of up to its capacity of the most frequent values, so
    // those start without error.
    for (const auto& [value, count] : MostFrequent(SketchCapacity(top_))) {
        sketches_->frequent.Add(value, count);
    }
    // Replaces the exact counts with an empty table, which frees their memory; distinct and top
    // are read from the sketches from then on.
    counts_ = ValueCounts();
}

void FieldStats::AppendReport(std::string& out, std::string_view path) const {
    const auto line = [&](std::string_view what) {
        out.append(path);
        out += '\t';
        out.append(what);
        out += '\t';
    };
    line("messages");
    AppendNumber(out, messages_);
    out += '\n';
    line("with value");
    AppendNumber(out, withValue_);
    out += '\n';
    line("distinct");
    if (sketches_ == nullptr) {
        AppendNumber(out, counts_.Size());
    } else {
        AppendNumber(out, sketches_->distinct.Estimate());
        out += "\testimated (HyperLogLog, standard error 0.8%) past ";
        AppendNumber(out, exactLimit_);
        out += " distinct values";
    }
    out += '\n';
    // Shortest and longest are left out when no message had a value.
    for (const auto& [what, value] : {std::pair{"shortest", &shortest_}, {"longest", &longest_}}) {
        if (withValue_ == 0) break;
        line(what);
        AppendNumber(out, value->size());
        out += '\t';
        AppendOneLine(out, *value);
        out += '\n';
    }
    std::vector<FrequentValues::Entry> top;
    if (sketches_ != nullptr) {
        top = sketches_->frequent.Top(top_);
    } else {
        for (const auto& [value, count] : MostFrequent(top_)) {
            // Exact counts carry an error of 0; the error is only printed in sketch mode.
            top.push_back({std::string(value), count, 0});
        }
    }
    for (const FrequentValues::Entry& entry : top) {
        line("top");
        AppendNumber(out, entry.count);
        out += '\t';
        AppendOneLine(out, entry.value);
        if (sketches_ != nullptr) {
            out += "\testimated (Space-Saving): at most ";
            AppendNumber(out, entry.error);
            out += " too high";
        }
        out += '\n';
    }
}

}  // namespace segvane::core
