#include "cell_columns.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "text/characters.h"

namespace segvane::core {

namespace {

constexpr std::ptrdiff_t kDefaultSpacing = 1024;
std::ptrdiff_t spacing = kDefaultSpacing;

// Bytes copied out of the buffer at a time; a character that starts in the last kLookAhead of
// them is read with the next block, so that it is never taken for cut off.
constexpr std::ptrdiff_t kBlockBytes = 16 * 1024;
constexpr std::ptrdiff_t kLookAhead = 3;
constexpr std::ptrdiff_t kNoLimit = std::numeric_limits<std::ptrdiff_t>::max();

}  // namespace

std::ptrdiff_t CellColumns::Spacing() {
    return spacing;
}

void CellColumns::SetSpacingForTesting(std::ptrdiff_t bytes) {
    spacing = bytes > 0 ? bytes : kDefaultSpacing;
}

CellColumns::Place CellColumns::Walk(const LineBuffer& buffer, std::ptrdiff_t line, Place from,
                                     std::ptrdiff_t maxByte, std::ptrdiff_t maxCell,
                                     Checkpoints* points) {
    const std::ptrdiff_t length = buffer.Length(line);
    maxByte = std::min(maxByte, length);
    Place at = from;
    std::array<char, kBlockBytes> block;
    while (at.byte < maxByte && at.cell < maxCell) {
        const std::ptrdiff_t n = std::min(kBlockBytes, length - at.byte);
        buffer.CopyPart(line, at.byte, n, block.data());
        const std::string_view text(block.data(), static_cast<std::size_t>(n));
        const std::ptrdiff_t blockStart = at.byte;
        const std::ptrdiff_t usable = blockStart + (at.byte + n == length ? n : n - kLookAhead);
        // In steps that end at the next checkpoint due, or at the block's or the walk's end.
        for (;;) {
            std::ptrdiff_t stop = std::min(usable, maxByte);
            if (points != nullptr) stop = std::min(stop, points->back().byte + Spacing());
            const CellCount count = CountCells(
                text.substr(static_cast<std::size_t>(at.byte - blockStart)),
                static_cast<std::size_t>(stop - at.byte), maxCell - at.cell, TextEncoding::Utf8);
            at.byte += static_cast<std::ptrdiff_t>(count.bytes);
            at.cell += count.cells;
            if (points != nullptr && at.byte >= points->back().byte + Spacing()) {
                points->push_back(at);
            }
            if (at.byte < stop) return at;  // the next character would pass maxCell
            if (at.byte >= usable || at.byte >= maxByte || at.cell >= maxCell) break;
        }
    }
    return at;
}

CellColumns::Checkpoints& CellColumns::PointsOf(std::ptrdiff_t line) {
    Checkpoints& points = checkpoints_[line];
    if (points.empty()) points.push_back({0, 0});
    return points;
}

std::ptrdiff_t CellColumns::CellOf(const LineBuffer& buffer, std::ptrdiff_t line,
                                   std::ptrdiff_t col) {
    if (buffer.Length(line) <= Spacing())
        return Walk(buffer, line, {}, col, kNoLimit, nullptr).cell;
    Checkpoints& points = PointsOf(line);
    const auto after =
        std::upper_bound(points.begin(), points.end(), col,
                         [](std::ptrdiff_t c, const Place& p) { return c < p.byte; });
    const Place from = *std::prev(after);
    return Walk(buffer, line, from, col, kNoLimit, after == points.end() ? &points : nullptr).cell;
}

CellColumns::Place CellColumns::PlaceOfCell(const LineBuffer& buffer, std::ptrdiff_t line,
                                            std::ptrdiff_t cell) {
    if (buffer.Length(line) <= Spacing()) return Walk(buffer, line, {}, kNoLimit, cell, nullptr);
    Checkpoints& points = PointsOf(line);
    const auto after =
        std::upper_bound(points.begin(), points.end(), cell,
                         [](std::ptrdiff_t c, const Place& p) { return c < p.cell; });
    const Place from = *std::prev(after);
    return Walk(buffer, line, from, kNoLimit, cell, after == points.end() ? &points : nullptr);
}

void CellColumns::Replaced(std::ptrdiff_t firstLine, std::ptrdiff_t firstCol,
                           std::ptrdiff_t lastLine, std::ptrdiff_t newLastLine) {
    if (checkpoints_.empty()) return;
    // A character before the edit may have read up to three bytes past its start to be told
    // complete or not: a checkpoint stays only when those bytes all lie before the edit.
    if (const auto first = checkpoints_.find(firstLine); first != checkpoints_.end()) {
        Checkpoints& points = first->second;
        const auto moved =
            std::upper_bound(points.begin() + 1, points.end(), firstCol - kLookAhead,
                             [](std::ptrdiff_t c, const Place& p) { return c < p.byte; });
        points.erase(moved, points.end());
    }
    checkpoints_.erase(checkpoints_.upper_bound(firstLine), checkpoints_.upper_bound(lastLine));
    const std::ptrdiff_t shift = newLastLine - lastLine;
    if (shift == 0) return;
    std::map<std::ptrdiff_t, Checkpoints> after;
    after.swap(checkpoints_);
    for (auto& [line, points] : after) {
        checkpoints_.emplace(line > lastLine ? line + shift : line, std::move(points));
    }
}

bool CellColumns::Valid(const LineBuffer& buffer) const {
    for (const auto& [line, points] : checkpoints_) {
        if (line < 0 || line >= buffer.Lines() || points.empty()) return false;
        if (points.front().byte != 0 || points.front().cell != 0) return false;
        // One walk over the line, from each checkpoint found right to the next.
        for (std::size_t k = 1; k < points.size(); ++k) {
            if (points[k].byte <= points[k - 1].byte) return false;
            const Place walked =
                Walk(buffer, line, points[k - 1], points[k].byte, kNoLimit, nullptr);
            if (walked.byte != points[k].byte || walked.cell != points[k].cell) return false;
        }
    }
    return true;
}

}  // namespace segvane::core
