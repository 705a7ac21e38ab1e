/*
 * Aligns two lists of segment names into index pairs, with AlignedPair::kNone on the side that has
 * no partner. AlignNames pairs the common start and the common end directly, and hands only the
 * middle window to AlignByEdits, a shortest-edit search capped at kMaxEdits. When that search
 * gives up, PairInOrder aligns the window instead. Pairs come out in increasing order on both
 * sides, into a vector cleared first.
 */
#include "hl7/segment_alignment.h"

#include <algorithm>
#include <cstdint>

namespace segvane::core {
namespace {

using Names = std::vector<std::string_view>;

// The middle parts of the lists (after their common start, before their common end).
struct Window {
    std::size_t leftBegin, leftEnd, rightBegin, rightEnd;
};

void PairInOrder(const Names& left, const Names& right, const Window& w,
                 std::vector<AlignedPair>& out) {
    std::size_t i = w.leftBegin, j = w.rightBegin;
    // Pairs only the leading run of equal names. After the first mismatch every remaining name
    // stays unmatched, left-only ones first.
    while (i < w.leftEnd && j < w.rightEnd && SameName(left[i], right[j]))
        out.push_back({i++, j++});
    while (i < w.leftEnd) out.push_back({i++, AlignedPair::kNone});
    while (j < w.rightEnd) out.push_back({AlignedPair::kNone, j++});
}

// Myers' greedy search for the shortest edit script of the window, then its trace walked back.
// trace[d] holds the furthest x reached on diagonals -d-1..d+1 before round d. False when more
// than kMaxEdits edits are needed.
bool AlignByEdits(const Names& left, const Names& right, const Window& w,
                  std::vector<AlignedPair>& out) {
    const auto n = static_cast<std::int64_t>(w.leftEnd - w.leftBegin);
    const auto m = static_cast<std::int64_t>(w.rightEnd - w.rightBegin);
    const auto a = [&](std::int64_t x) { return left[w.leftBegin + static_cast<std::size_t>(x)]; };
    const auto b = [&](std::int64_t y) {
        return right[w.rightBegin + static_cast<std::size_t>(y)];
    };
    // n + m edits always suffice (drop every left name, add every right one), so the cap never
    // exceeds that. offset keeps k - 1 and k + 1 inside v for every k in -maxD..maxD.
    const std::int64_t maxD = std::min<std::int64_t>(n + m, static_cast<std::int64_t>(kMaxEdits));
    const std::int64_t offset = maxD + 1;
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * offset + 1), 0);
    const auto at = [&](std::vector<std::int64_t>& row, std::int64_t k) -> std::int64_t& {
        return row[static_cast<std::size_t>(k + offset)];
    };
    std::vector<std::vector<std::int64_t>> trace;
    std::int64_t found = -1;
    for (std::int64_t d = 0; d <= maxD && found < 0; ++d) {
        // The snapshot is taken before round d changes v; the walk back reads diagonal k of it at
        // index k + d + 1.
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (std::int64_t k = -d; k <= d; k += 2) {
            // The path either steps down from diagonal k + 1 (a right-only name) or right from k -
            // 1 (a left-only name), whichever reaches further. The outermost diagonals have only
            // one choice.
            std::int64_t x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1)))
                                 ? at(v, k + 1)
                                 : at(v, k - 1) + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && SameName(a(x), b(y))) ++x, ++y;
            at(v, k) = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return false;

    // Walked back from the end, the steps come out last first.
    std::vector<AlignedPair> steps;
    std::int64_t x = n, y = m;
    for (std::int64_t d = found; d >= 0; --d) {
        const std::vector<std::int64_t>& row = trace[static_cast<std::size_t>(d)];
        const auto prev = [&](std::int64_t k) { return row[static_cast<std::size_t>(k + d + 1)]; };
        const std::int64_t k = x - y;
        const std::int64_t prevK =
            (k == -d || (k != d && prev(k - 1) < prev(k + 1))) ? k + 1 : k - 1;
        const std::int64_t prevX = d == 0 ? 0 : prev(prevK);
        const std::int64_t prevY = d == 0 ? 0 : prevX - prevK;
        while (x > prevX && y > prevY) {
            --x, --y;
            steps.push_back({w.leftBegin + static_cast<std::size_t>(x),
                             w.rightBegin + static_cast<std::size_t>(y)});
        }
        if (d == 0) break;
        // An unchanged x means the step came down from diagonal k + 1, so right name prevY had no
        // partner. Otherwise left name prevX had none.
        if (x == prevX) {
            steps.push_back({AlignedPair::kNone, w.rightBegin + static_cast<std::size_t>(prevY)});
        } else {
            steps.push_back({w.leftBegin + static_cast<std::size_t>(prevX), AlignedPair::kNone});
        }
        x = prevX, y = prevY;
    }
    // Between two pairs, left-only steps first.
    std::reverse(steps.begin(), steps.end());
    // Each maximal run of unmatched steps is stably reordered: right-only 4 then left-only 2
    // becomes left 2 then right 4. A matched step gives end == i and is stepped over.
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t end = i;
        while (end < steps.size() &&
               (steps[end].left == AlignedPair::kNone || steps[end].right == AlignedPair::kNone)) {
            ++end;
        }
        std::stable_partition(steps.begin() + static_cast<std::ptrdiff_t>(i),
                              steps.begin() + static_cast<std::ptrdiff_t>(end),
                              [](const AlignedPair& s) { return s.right == AlignedPair::kNone; });
        i = end == i ? i + 1 : end;
    }
    out.insert(out.end(), steps.begin(), steps.end());
    return true;
}

}  // namespace

std::vector<AlignedPair> AlignNames(const Names& left, const Names& right) {
    std::vector<AlignedPair> steps;
    AlignNames(left, right, steps);
    return steps;
}

void AlignNames(const Names& left, const Names& right, std::vector<AlignedPair>& out) {
    out.clear();
    Window w{0, left.size(), 0, right.size()};
    while (w.leftBegin < w.leftEnd && w.rightBegin < w.rightEnd &&
           SameName(left[w.leftBegin], right[w.rightBegin])) {
        out.push_back({w.leftBegin++, w.rightBegin++});
    }
    std::size_t common = 0;
    // The bound on begin keeps the common end from reusing names already paired as common start.
    // For example, A B against A B B pairs two names at the start and leaves right 2 alone for the
    // window.
    while (w.leftEnd > w.leftBegin && w.rightEnd > w.rightBegin &&
           SameName(left[w.leftEnd - 1], right[w.rightEnd - 1])) {
        --w.leftEnd, --w.rightEnd, ++common;
    }
    if (!AlignByEdits(left, right, w, out)) PairInOrder(left, right, w, out);
    for (std::size_t i = 0; i < common; ++i) out.push_back({w.leftEnd + i, w.rightEnd + i});
}

}  // namespace segvane::core
