/*
 * Compares paired messages and reports by output mode: one line for each difference, the number of
 * pairs that differ, or, for each path, how many pairs differed there. Take runs once per pair and
 * Write once per difference. Finish writes the count or the summary after the last pair.
 */
#include "query/diff_report.h"

#include <algorithm>
#include <charconv>

#include "hl7/message_pairing.h"
#include "hl7/one_line_value.h"
#include "query/hl7_query.h"

namespace segvane::core {
namespace {

// A count in digits, grouped by three with commas where `grouped` (10,000).
std::string Number(std::uint64_t n, bool grouped) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    std::string text(digits, end);
    if (grouped) {
        // Inserts commas from the right, so "1234567" gives "1,234,567" and a number of three
        // digits or fewer is left as it is.
        for (auto at = static_cast<std::ptrdiff_t>(text.size()) - 3; at > 0; at -= 3) {
            text.insert(static_cast<std::size_t>(at), 1, ',');
        }
    }
    return text;
}

}  // namespace

DiffReport::DiffReport(DiffOutput output, DiffOptions options, OutputBuffer& out)
    : output_(output), diff_(std::move(options)), out_(out) {}

void DiffReport::Take(const MessagePair& pair) {
    ++pairs_;
    // These are kept per pair, so Take has to reset them before each comparison.
    differences_ = 0;
    paths_.clear();
    const auto take = [&](const Difference& d) { Write(pair.label, d); };
    if (pair.left != nullptr && pair.right != nullptr) {
        diff_.Compare(*pair.left, *pair.right, take);
    } else {
        const bool onLeft = pair.left != nullptr;
        // A message without a partner produces a single difference, built by LoneMessage.
        take(LoneMessage(onLeft ? *pair.left : *pair.right, onLeft));
    }
    if (differences_ == 0) return;
    ++differing_;
    // Duplicate paths are removed, so each path counts at most once per pair however many
    // differences it had.
    std::sort(paths_.begin(), paths_.end());
    paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
    for (std::string& path : paths_) ++counts_[std::move(path)];
}

void DiffReport::Finish() {
    std::string& text = out_.Text();
    if (output_ == DiffOutput::Count) {
        // Count mode prints the number of pairs that differed, without grouping commas.
        text += Number(differing_, false) + "\n";
    } else if (output_ == DiffOutput::Summary) {
        std::vector<std::pair<std::string, std::uint64_t>> rows(counts_.begin(), counts_.end());
        // Sorts by count, highest first; the stable sort keeps counts_' own order among equal
        // counts.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        // Each row reads like "PID-5<TAB>12 of 1,000": the pairs that differed at that path, out
        // of all pairs.
        const std::string total = " of " + Number(pairs_, true) + "\n";
        for (const auto& [path, count] : rows) {
            text += path + "\t" + Number(count, true) + total;
            out_.MaybeFlush();
        }
    }
    out_.MaybeFlush();
}

void DiffReport::Write(const std::string& label, const Difference& d) {
    ++differences_;
    if (output_ == DiffOutput::Summary) paths_.push_back(FormatPath(d.path));
    if (output_ != DiffOutput::Differences) return;
    std::string& text = out_.Text();
    text += label;
    text += '\t';
    text += FormatPath(d.path);
    text += '\t';
    AppendOneLine(text, d.left);
    text += '\t';
    AppendOneLine(text, d.right);
    text += '\n';
    out_.MaybeFlush();
}

}  // namespace segvane::core
