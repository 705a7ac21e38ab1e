/*
 * Holds a text as one byte sequence (bytes_), the line starts over it (starts_), and a map from
 * each line length to the number of lines of that length (lengthCounts_). Every edit takes the
 * counts of the lines it touches out before it changes bytes and starts, then counts the resulting
 * lines back in, so the map always matches the lines. Valid checks this against a fresh count. The
 * span Append and Reopen pair with bytes_ Commit and Uncommit: they take in or hand back bytes
 * that already lie after the text, without copying them.
 */
#include "line_buffer.h"

#include <array>

namespace segvane::core {

std::string_view LineBuffer::Part(std::ptrdiff_t i, std::ptrdiff_t col,
                                  std::ptrdiff_t count) const {
    // An empty part returns an empty view without asking bytes_ for a pointer.
    if (count == 0) return {};
    return {bytes_.RangePointer(Start(i) + col, count), static_cast<std::size_t>(count)};
}

void LineBuffer::Clear() {
    bytes_.Clear();
    starts_.Clear();
    lengthCounts_.clear();
}

void LineBuffer::Append(std::string_view text) {
    const auto length = static_cast<std::ptrdiff_t>(text.size());
    bytes_.InsertRange(bytes_.Length(), text.data(), length);
    starts_.Append(length);
    CountLength(length, +1);
}

void LineBuffer::Append(std::span<const std::ptrdiff_t> lengths) {
    std::ptrdiff_t bytes = 0;
    // Most lines are short: counted in a flat table first, so the map sees each length once.
    constexpr std::ptrdiff_t kShort = 1024;
    // For example, 1000 lines of length 10 raise shortCounts[10] to 1000, and the map is then
    // updated once with +1000. Lengths of 1024 or more go to the map one by one.
    std::array<std::ptrdiff_t, kShort> shortCounts{};
    for (const std::ptrdiff_t length : lengths) {
        bytes += length;
        if (length < kShort) {
            ++shortCounts[static_cast<std::size_t>(length)];
        } else {
            CountLength(length, +1);
        }
    }
    for (std::ptrdiff_t length = 0; length < kShort; ++length) {
        // Only nonzero counts are merged, so no map entry is ever left at zero.
        if (const std::ptrdiff_t n = shortCounts[static_cast<std::size_t>(length)]) {
            lengthCounts_[length] += n;
        }
    }
    // Takes in the bytes that were placed after the text; none are copied here.
    bytes_.Commit(bytes);
    starts_.Append(lengths);
}

void LineBuffer::Reopen(std::ptrdiff_t first) {
    // Counts and the byte total are read while the starts of the dropped lines still exist, before
    // DropFrom removes them.
    for (std::ptrdiff_t i = first; i < Lines(); ++i) CountLength(Length(i), -1);
    const std::ptrdiff_t bytes = Start(Lines()) - Start(first);
    starts_.DropFrom(first);
    bytes_.Uncommit(bytes);
}

void LineBuffer::Replace(std::ptrdiff_t firstLine, std::ptrdiff_t firstCol, std::ptrdiff_t lastLine,
                         std::ptrdiff_t lastCol, const std::vector<std::string>& lines) {
    for (std::ptrdiff_t i = firstLine; i <= lastLine; ++i) CountLength(Length(i), -1);

    // Out: the bytes in between, and the starts of the lines after the first.
    const std::ptrdiff_t from = Start(firstLine) + firstCol;
    const std::ptrdiff_t removed = Start(lastLine) + lastCol - from;
    bytes_.DeleteRange(from, removed);
    for (std::ptrdiff_t i = firstLine; i < lastLine; ++i) starts_.Join(firstLine);
    starts_.Resize(firstLine, -removed);

    // In: all bytes at once where the gap already stands, then a start after each break.
    std::ptrdiff_t pos = from;
    for (const std::string& line : lines) {
        bytes_.InsertRange(pos, line.data(), static_cast<std::ptrdiff_t>(line.size()));
        pos += static_cast<std::ptrdiff_t>(line.size());
    }
    // The first line grows by all inserted bytes, then is cut after each element but the last, at
    // from plus the sizes of the elements so far.
    starts_.Resize(firstLine, pos - from);
    pos = from;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        pos += static_cast<std::ptrdiff_t>(lines[k].size());
        starts_.Split(firstLine + static_cast<std::ptrdiff_t>(k), pos);
    }

    const auto added = static_cast<std::ptrdiff_t>(lines.size());
    for (std::ptrdiff_t i = firstLine; i < firstLine + added; ++i) CountLength(Length(i), +1);
}

void LineBuffer::ReplaceInLine(std::ptrdiff_t i, std::ptrdiff_t col, std::ptrdiff_t count,
                               std::string_view text) {
    const auto length = static_cast<std::ptrdiff_t>(text.size());
    const std::ptrdiff_t before = Length(i);
    const std::ptrdiff_t from = Start(i) + col;
    bytes_.DeleteRange(from, count);
    bytes_.InsertRange(from, text.data(), length);
    // Equal sizes leave the line's length unchanged, so the starts and counts stay as they are.
    if (length == count) return;
    starts_.Resize(i, length - count);
    CountLength(before, -1);
    CountLength(before + length - count, +1);
}

std::vector<std::string> LineBuffer::Text(std::ptrdiff_t firstLine, std::ptrdiff_t firstCol,
                                          std::ptrdiff_t lastLine, std::ptrdiff_t lastCol) const {
    std::vector<std::string> lines;
    for (std::ptrdiff_t i = firstLine; i <= lastLine; ++i) {
        // The first line starts at firstCol and the last ends at lastCol; when firstLine equals
        // lastLine, both apply to the same line.
        const std::ptrdiff_t begin = i == firstLine ? firstCol : 0;
        const std::ptrdiff_t end = i == lastLine ? lastCol : Length(i);
        std::string& line = lines.emplace_back(static_cast<std::size_t>(end - begin), '\0');
        bytes_.CopyOut(Start(i) + begin, end - begin, line.begin());
    }
    return lines;
}

void LineBuffer::CountLength(std::ptrdiff_t length, int change) {
    auto& count = lengthCounts_[length];
    count += change;
    // Lengths no line has are erased, so the map compares equal to the fresh count built in Valid.
    if (count == 0) lengthCounts_.erase(length);
}

bool LineBuffer::Valid() const {
    // The start after the last line must equal the total number of bytes.
    if (!bytes_.Valid() || !starts_.Valid() || Start(Lines()) != bytes_.Length()) return false;
    std::map<std::ptrdiff_t, std::ptrdiff_t> counts;
    for (std::ptrdiff_t i = 0; i < Lines(); ++i) ++counts[Length(i)];
    return counts == lengthCounts_;
}

}  // namespace segvane::core
