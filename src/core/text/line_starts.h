#pragma once

#include <cstddef>
#include <span>

#include "split_vector.h"

namespace segvane::core {

// The byte position where each line starts in the byte buffer, plus the end of the last line.
// A change of length inside a line shifts every later start; the shift is kept as a pending step
// (starts after stepLine_ still lack stepLength_) and applied lazily, so typing in one place costs
// O(1) on average instead of O(lines).
class LineStarts {
public:
    LineStarts() { starts_.Insert(0, 0); }

    std::ptrdiff_t Lines() const { return starts_.Length() - 1; }

    // Start of line i for i in 0..Lines(); Start(Lines()) is the end of the last line.
    std::ptrdiff_t Start(std::ptrdiff_t i) const {
        std::ptrdiff_t pos = starts_.ValueAt(i);
        return i > stepLine_ ? pos + stepLength_ : pos;
    }

    void Clear() {
        starts_.Clear();
        starts_.Insert(0, 0);
        stepLine_ = 0;
        stepLength_ = 0;
    }

    void Reserve(std::ptrdiff_t lines) { starts_.Reserve(lines + 1); }

    // A new last line of the given length.
    void Append(std::ptrdiff_t length) {
        ApplyStep(Lines());
        starts_.Insert(starts_.Length(), Start(Lines()) + length);
    }

    // New last lines of the given lengths.
    void Append(std::span<const std::ptrdiff_t> lengths) {
        ApplyStep(Lines());
        std::ptrdiff_t start = Start(Lines());
        std::ptrdiff_t* out = starts_.SpaceAtEnd(0, static_cast<std::ptrdiff_t>(lengths.size()));
        for (const std::ptrdiff_t length : lengths) *out++ = start += length;
        starts_.Commit(static_cast<std::ptrdiff_t>(lengths.size()));
        stepLine_ = Lines();
    }

    // Lines first.. end: the starts after line first go.
    void DropFrom(std::ptrdiff_t first) {
        ApplyStep(Lines());
        starts_.DeleteRange(first + 1, Lines() - first);
        stepLine_ = Lines();
    }

    // Line i grows by delta bytes (negative: shrinks): every later start moves.
    void Resize(std::ptrdiff_t i, std::ptrdiff_t delta) {
        if (delta == 0) return;
        if (stepLength_ == 0) {
            stepLine_ = i;
        } else if (i >= stepLine_) {
            ApplyStep(i);
        } else if (i >= stepLine_ - Lines() / 10) {
            BackStep(i);
        } else {
            ApplyStep(Lines());
            stepLine_ = i;
        }
        stepLength_ += delta;
    }

    // Splits line i at byte position pos: line i ends at pos, a new line i + 1 starts there.
    void Split(std::ptrdiff_t i, std::ptrdiff_t pos) {
        if (stepLine_ < i) ApplyStep(i);
        starts_.Insert(i + 1, pos);
        ++stepLine_;
    }

    // Joins line i and line i + 1 (removes the start of line i + 1).
    void Join(std::ptrdiff_t i) {
        if (i + 1 > stepLine_) ApplyStep(i + 1);
        starts_.DeleteRange(i + 1, 1);
        --stepLine_;
    }

    // The last line i whose key(i, Start(i)) is <= x, by binary search; 0 when there are no
    // lines. The key must grow with i (the caller adds the offsets of the line breaks).
    template <typename Key>
    std::ptrdiff_t LastLineAtOrBefore(std::ptrdiff_t x, Key key) const {
        std::ptrdiff_t lo = 0, hi = Lines() - 1;  // answer in [lo, hi]
        while (lo < hi) {
            const std::ptrdiff_t mid = lo + (hi - lo + 1) / 2;
            if (key(mid, Start(mid)) <= x) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        return lo;
    }

    // For Check(): starts never decrease and the first is 0.
    bool Valid() const {
        if (!starts_.Valid() || stepLine_ < 0 || stepLine_ > Lines() || Start(0) != 0) {
            return false;
        }
        for (std::ptrdiff_t i = 0; i < Lines(); ++i) {
            if (Start(i) > Start(i + 1)) return false;
        }
        return true;
    }

private:
    // Adds the pending step to the starts of lines stepLine_ + 1 .. upTo.
    void ApplyStep(std::ptrdiff_t upTo) {
        if (stepLength_ != 0) {
            for (std::ptrdiff_t i = stepLine_ + 1; i <= upTo; ++i) starts_.Ref(i) += stepLength_;
        }
        stepLine_ = upTo;
        if (stepLine_ >= Lines()) {
            stepLine_ = Lines();
            stepLength_ = 0;
        }
    }
    // Takes the pending step back from the starts of lines downTo + 1 .. stepLine_.
    void BackStep(std::ptrdiff_t downTo) {
        if (stepLength_ != 0) {
            for (std::ptrdiff_t i = downTo + 1; i <= stepLine_; ++i) starts_.Ref(i) -= stepLength_;
        }
        stepLine_ = downTo;
    }

    SplitVector<std::ptrdiff_t> starts_;
    std::ptrdiff_t stepLine_ = 0;  // starts after this line lack stepLength_
    std::ptrdiff_t stepLength_ = 0;
};

}  // namespace segvane::core
