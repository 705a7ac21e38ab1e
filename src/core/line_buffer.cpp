/*
 * Keeps all lines' bytes in bytes_, with starts_ marking where each line begins and lengthCounts_
 * counting how many lines have each length. Every edit updates all three, so Valid can check each
 * against the others.
 */
#include "line_buffer.h"

namespace segvane::core {

// An empty line returns an empty view without asking bytes_ for a pointer.
std::string_view LineBuffer::Line(std::ptrdiff_t i) const {
    const std::ptrdiff_t length = Length(i);
    if (length == 0) return {};
    return {bytes_.RangePointer(Start(i), length), static_cast<std::size_t>(length)};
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

void LineBuffer::Insert(std::ptrdiff_t i, std::ptrdiff_t col, std::string_view text) {
    const auto count = static_cast<std::ptrdiff_t>(text.size());
    if (count == 0) return;
    const std::ptrdiff_t old = Length(i);
    bytes_.InsertRange(Start(i) + col, text.data(), count);
    starts_.Resize(i, count);
    // Moves one line's count from its old length to its new one: inserting 3 bytes into a 5-byte
    // line takes one from 5 and adds one to 8.
    CountLength(old, -1);
    CountLength(old + count, +1);
}

void LineBuffer::Erase(std::ptrdiff_t i, std::ptrdiff_t col, std::ptrdiff_t count) {
    if (count == 0) return;
    const std::ptrdiff_t old = Length(i);
    bytes_.DeleteRange(Start(i) + col, count);
    starts_.Resize(i, -count);
    CountLength(old, -1);
    CountLength(old - count, +1);
}

void LineBuffer::Split(std::ptrdiff_t i, std::ptrdiff_t col) {
    const std::ptrdiff_t old = Length(i);
    starts_.Split(i, Start(i) + col);
    CountLength(old, -1);
    // One line of length old becomes two, of col and old - col: splitting a 10-byte line at 4
    // removes a 10 and adds a 4 and a 6.
    CountLength(col, +1);
    CountLength(old - col, +1);
}

void LineBuffer::Join(std::ptrdiff_t i) {
    const std::ptrdiff_t first = Length(i);
    const std::ptrdiff_t second = Length(i + 1);
    starts_.Join(i);
    CountLength(first, -1);
    CountLength(second, -1);
    CountLength(first + second, +1);
}

void LineBuffer::CountLength(std::ptrdiff_t length, int change) {
    auto& count = lengthCounts_[length];
    count += change;
    // Entries that reach zero are erased, so the map can equal the one Valid rebuilds.
    if (count == 0) lengthCounts_.erase(length);
}

bool LineBuffer::Valid() const {
    // The start past the last line must equal the total byte count, and the length counts must
    // match ones rebuilt line by line.
    if (!starts_.Valid() || Start(Lines()) != bytes_.Length()) return false;
    std::map<std::ptrdiff_t, std::ptrdiff_t> counts;
    for (std::ptrdiff_t i = 0; i < Lines(); ++i) ++counts[Length(i)];
    return counts == lengthCounts_;
}

}  // namespace segvane::core
