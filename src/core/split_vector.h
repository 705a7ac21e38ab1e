#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace segvane::core {

// A vector with a gap: elements [0, part1) stand before the gap, the rest after it. Inserting or
// deleting at the gap costs only the elements inserted or deleted; moving the gap costs the
// elements it passes. Growth is geometric, so appending n elements costs O(n) in all.
template <typename T>
class SplitVector {
public:
    std::ptrdiff_t Length() const { return length_; }
    std::ptrdiff_t GapPosition() const { return part1_; }

    T ValueAt(std::ptrdiff_t pos) const {
        assert(pos >= 0 && pos < length_);
        return pos < part1_ ? body_[pos] : body_[pos + gap_];
    }
    void SetValueAt(std::ptrdiff_t pos, T value) { Ref(pos) = value; }
    T& Ref(std::ptrdiff_t pos) {
        assert(pos >= 0 && pos < length_);
        return pos < part1_ ? body_[pos] : body_[pos + gap_];
    }

    void Clear() {
        body_.clear();
        body_.shrink_to_fit();
        length_ = part1_ = gap_ = 0;
    }

    void Insert(std::ptrdiff_t pos, T value) { InsertRange(pos, &value, 1); }
    void InsertRange(std::ptrdiff_t pos, const T* values, std::ptrdiff_t count) {
        assert(pos >= 0 && pos <= length_ && count >= 0);
        if (count == 0) return;
        RoomFor(count);
        GapTo(pos);
        std::copy(values, values + count, body_.begin() + part1_);
        part1_ += count;
        gap_ -= count;
        length_ += count;
    }
    void DeleteRange(std::ptrdiff_t pos, std::ptrdiff_t count) {
        assert(pos >= 0 && count >= 0 && pos + count <= length_);
        if (count == 0) return;
        if (pos == 0 && count == length_) {
            length_ = part1_ = 0;
            gap_ = static_cast<std::ptrdiff_t>(body_.size());
            return;
        }
        GapTo(pos);
        gap_ += count;
        length_ -= count;
    }

    // Elements [pos, pos + count) as one contiguous run. When the gap lies inside the run it moves
    // to the nearer end of the run, so only elements of the run move: runs that do not overlap it
    // keep their addresses.
    const T* RangePointer(std::ptrdiff_t pos, std::ptrdiff_t count) {
        assert(pos >= 0 && count >= 0 && pos + count <= length_);
        if (pos < part1_ && part1_ < pos + count) {
            GapTo(part1_ - pos <= pos + count - part1_ ? pos : pos + count);
        }
        if (body_.empty()) return nullptr;
        return pos < part1_ ? body_.data() + pos : body_.data() + pos + gap_;
    }

    // Moves elements so that the gap starts at pos.
    void GapTo(std::ptrdiff_t pos) {
        assert(pos >= 0 && pos <= length_);
        if (pos == part1_) return;
        auto b = body_.begin();
        if (pos < part1_) {
            std::move_backward(b + pos, b + part1_, b + part1_ + gap_);
        } else {
            std::move(b + part1_ + gap_, b + pos + gap_, b + part1_);
        }
        part1_ = pos;
    }

    // Makes room for count more elements without further reallocation.
    void RoomFor(std::ptrdiff_t count) {
        if (gap_ >= count) return;
        const auto size = static_cast<std::ptrdiff_t>(body_.size());
        const std::ptrdiff_t grow = std::max<std::ptrdiff_t>(size / 4, 16);
        GapTo(length_);
        // reserve first: a bare resize would double the capacity behind our back.
        body_.reserve(static_cast<std::size_t>(size + count + grow));
        body_.resize(static_cast<std::size_t>(size + count + grow));
        gap_ = static_cast<std::ptrdiff_t>(body_.size()) - length_;
    }

    std::size_t Capacity() const { return body_.size(); }

private:
    std::vector<T> body_;
    std::ptrdiff_t length_ = 0;  // elements held
    std::ptrdiff_t part1_ = 0;   // elements before the gap
    std::ptrdiff_t gap_ = 0;     // free slots in the gap
};

}  // namespace segvane::core
