#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace segvane::core {

// A vector with a gap: elements [0, part1) stand before the gap, the rest after it. Inserting or
// deleting at the gap costs only the elements inserted or deleted; moving the gap costs the
// elements it passes. Growth is geometric, so appending n elements costs O(n) in all.
template <typename T>
class SplitVector {
public:
    std::ptrdiff_t Length() const { return length_; }

    T ValueAt(std::ptrdiff_t pos) const {
        assert(pos >= 0 && pos < length_);
        return pos < part1_ ? body_[pos] : body_[pos + gap_];
    }
    T& Ref(std::ptrdiff_t pos) {
        assert(pos >= 0 && pos < length_);
        return pos < part1_ ? body_[pos] : body_[pos + gap_];
    }

    SplitVector() = default;
    SplitVector(const SplitVector&) = delete;
    SplitVector& operator=(const SplitVector&) = delete;
    ~SplitVector() { std::free(body_); }

    // Keeps the memory, as std::vector::clear does: the editor's one view takes file after file,
    // and fresh pages from the system cost more than reading the file.
    void Clear() {
        length_ = part1_ = 0;
        gap_ = capacity_;
    }

    void Insert(std::ptrdiff_t pos, T value) { InsertRange(pos, &value, 1); }
    void InsertRange(std::ptrdiff_t pos, const T* values, std::ptrdiff_t count) {
        assert(pos >= 0 && pos <= length_ && count >= 0);
        if (count == 0) return;
        RoomFor(count);
        GapTo(pos);
        std::copy(values, values + count, body_ + part1_);
        part1_ += count;
        gap_ -= count;
        length_ += count;
    }
    void DeleteRange(std::ptrdiff_t pos, std::ptrdiff_t count) {
        assert(pos >= 0 && count >= 0 && pos + count <= length_);
        if (count == 0) return;
        if (pos == 0 && count == length_) {
            length_ = part1_ = 0;
            gap_ = capacity_;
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
        if (body_ == nullptr) return nullptr;
        return pos < part1_ ? body_ + pos : body_ + pos + gap_;
    }

    // Copies elements [pos, pos + count) out without moving the gap.
    template <typename Out>
    void CopyOut(std::ptrdiff_t pos, std::ptrdiff_t count, Out out) const {
        assert(pos >= 0 && count >= 0 && pos + count <= length_);
        const std::ptrdiff_t before = std::clamp<std::ptrdiff_t>(part1_ - pos, 0, count);
        const T* b = body_;
        out = std::copy(b + pos, b + pos + before, out);
        std::copy(b + pos + before + gap_, b + pos + count + gap_, out);
    }

    // Moves elements so that the gap starts at pos.
    void GapTo(std::ptrdiff_t pos) {
        assert(pos >= 0 && pos <= length_);
        if (pos == part1_) return;
        T* b = body_;
        if (pos < part1_) {
            std::move_backward(b + pos, b + part1_, b + part1_ + gap_);
        } else {
            std::move(b + part1_ + gap_, b + pos + gap_, b + part1_);
        }
        part1_ = pos;
    }

    // Makes room for count more elements without further reallocation. The buffer grows by half
    // its size through realloc, which for large blocks remaps pages instead of copying them.
    void RoomFor(std::ptrdiff_t count) {
        if (gap_ < count)
            Reallocate(capacity_ + count + std::max<std::ptrdiff_t>(capacity_ / 2, 16));
    }

    // Room for capacity elements in all. Memory far beyond that (left by an earlier, larger
    // content) is given back, so a small text after a huge one does not keep it.
    void Reserve(std::ptrdiff_t capacity) {
        constexpr std::ptrdiff_t kSlack = (64 << 20) / sizeof(T);
        capacity = std::max(capacity, length_);
        if (capacity > capacity_) {
            Reallocate(capacity);
        } else if (capacity_ > 2 * capacity + kSlack) {
            Reallocate(std::max<std::ptrdiff_t>(capacity, 16));
        }
    }

    // Room for keep + count elements after the last one, without further reallocation; the first
    // keep of them hold what they held, provided the gap stood at the end since they were
    // written. Returns the first of them. They are no elements until Commit takes them in.
    T* SpaceAtEnd(std::ptrdiff_t keep, std::ptrdiff_t count) {
        GapTo(length_);
        if (gap_ < keep + count) {
            Reallocate(capacity_ + keep + count + std::max<std::ptrdiff_t>(capacity_ / 2, 16));
        }
        return body_ + length_;
    }
    // The first count slots after the last element, written through SpaceAtEnd, become elements.
    void Commit(std::ptrdiff_t count) {
        assert(part1_ == length_ && count >= 0 && count <= gap_);
        part1_ += count;
        length_ += count;
        gap_ -= count;
    }

    // The last count elements go back to being room after the last element, their values kept
    // there as SpaceAtEnd hands them out (Commit takes them in again).
    void Uncommit(std::ptrdiff_t count) {
        assert(count >= 0 && count <= length_);
        GapTo(length_);
        part1_ -= count;
        length_ -= count;
        gap_ += count;
    }

    std::ptrdiff_t Capacity() const { return capacity_; }

    // False when the gap or the counts disagree with the memory held.
    bool Valid() const {
        return part1_ >= 0 && part1_ <= length_ && gap_ >= 0 && length_ + gap_ == capacity_ &&
               (body_ == nullptr) == (capacity_ == 0);
    }

private:
    static_assert(std::is_trivially_copyable_v<T>, "the buffer moves elements with realloc");

    // The gap moves to the end first, so realloc keeps the elements and the gap's contents.
    void Reallocate(std::ptrdiff_t capacity) {
        GapTo(length_);
        void* body = std::realloc(body_, static_cast<std::size_t>(capacity) * sizeof(T));
        if (body == nullptr) throw std::bad_alloc();
        body_ = static_cast<T*>(body);
        gap_ += capacity - capacity_;
        capacity_ = capacity;
    }

    T* body_ = nullptr;
    std::ptrdiff_t capacity_ = 0;
    std::ptrdiff_t length_ = 0;  // elements held
    std::ptrdiff_t part1_ = 0;   // elements before the gap
    std::ptrdiff_t gap_ = 0;     // free slots in the gap
};

}  // namespace segvane::core
