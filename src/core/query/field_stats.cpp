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
    return std::max<std::size_t>(1'000, 100 * top);
}

}  // namespace

FieldStats::FieldStats(std::size_t exactLimit, std::size_t top)
    : exactLimit_(exactLimit), top_(top) {}

FieldStats::~FieldStats() = default;

void FieldStats::Add(std::string_view value) {
    ++messages_;
    if (value.empty()) return;
    if (withValue_ == 0 || value.size() < shortest_.size()) shortest_ = value;
    if (withValue_ == 0 || value.size() > longest_.size()) longest_ = value;
    ++withValue_;
    if (sketches_ != nullptr) {
        sketches_->distinct.Add(value);
        sketches_->frequent.Add(value);
        return;
    }
    const auto found = counts_.find(value);
    if (found != counts_.end()) {
        ++found->second;
        return;
    }
    counts_.emplace(value, 1);
    if (counts_.size() > exactLimit_) LeaveExactCounts();
}

void FieldStats::LeaveExactCounts() {
    sketches_ = std::make_unique<Sketches>(SketchCapacity(top_));
    // The sketches start from the exact counts: the most frequent values so far with no error.
    std::vector<std::pair<std::string_view, std::uint64_t>> seen(counts_.begin(), counts_.end());
    const std::size_t keep = std::min(seen.size(), SketchCapacity(top_));
    std::partial_sort(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(keep), seen.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t i = 0; i < seen.size(); ++i) {
        sketches_->distinct.Add(seen[i].first);
        if (i < keep) sketches_->frequent.Add(seen[i].first, seen[i].second);
    }
    StringMap<std::uint64_t>().swap(counts_);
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
        AppendNumber(out, counts_.size());
    } else {
        AppendNumber(out, sketches_->distinct.Estimate());
        out += "\testimated (HyperLogLog, standard error 0.8%) past ";
        AppendNumber(out, exactLimit_);
        out += " distinct values";
    }
    out += '\n';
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
        std::vector<std::pair<std::string_view, std::uint64_t>> counted(counts_.begin(),
                                                                        counts_.end());
        const std::size_t n = std::min(top_, counted.size());
        std::partial_sort(counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(n),
                          counted.end(), [](const auto& a, const auto& b) {
                              return a.second != b.second ? a.second > b.second : a.first < b.first;
                          });
        for (std::size_t i = 0; i < n; ++i) {
            top.push_back({std::string(counted[i].first), counted[i].second, 0});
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
