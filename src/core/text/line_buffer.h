#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "line_starts.h"
#include "split_vector.h"

namespace segvane::core {

// The bytes of all lines, back to back without breaks, in one gap buffer, and where each line
// starts. Knows nothing of offsets or line breaks: positions here are byte positions.
class LineBuffer {
public:
    std::ptrdiff_t Lines() const { return starts_.Lines(); }
    std::ptrdiff_t Start(std::ptrdiff_t i) const { return starts_.Start(i); }
    std::ptrdiff_t Length(std::ptrdiff_t i) const { return Start(i + 1) - Start(i); }
    std::ptrdiff_t LongestLength() const {
        return lengthCounts_.empty() ? 0 : lengthCounts_.rbegin()->first;
    }
    const LineStarts& Starts() const { return starts_; }

    // Line i's bytes, contiguous; valid until the next change. Reading a line may move the gap,
    // but only across that line's own bytes, so views of other lines stay valid.
    std::string_view Line(std::ptrdiff_t i) const { return Part(i, 0, Length(i)); }
    // Bytes [col, col + count) of line i, contiguous; moves only those bytes.
    std::string_view Part(std::ptrdiff_t i, std::ptrdiff_t col, std::ptrdiff_t count) const;
    // Copies bytes [col, col + count) of line i to out without moving anything.
    void CopyPart(std::ptrdiff_t i, std::ptrdiff_t col, std::ptrdiff_t count, char* out) const {
        bytes_.CopyOut(Start(i) + col, count, out);
    }

    void Clear();
    void Reserve(std::ptrdiff_t bytes, std::ptrdiff_t lines) {
        bytes_.Reserve(bytes);
        starts_.Reserve(lines);
    }
    void Append(std::string_view text);
    // Bulk loading: room for keep + count bytes after the last line, the first keep of them as
    // the last call left them (nothing else may change the buffer in between). Then Append with
    // lengths makes the first bytes there new last lines of those lengths.
    char* SpaceAfterLines(std::ptrdiff_t keep, std::ptrdiff_t count) {
        return bytes_.SpaceAtEnd(keep, count);
    }
    void Append(std::span<const std::ptrdiff_t> lengths);
    // Lines first.. are no lines any more: their bytes stand after the last line as
    // SpaceAfterLines left them, for SpaceAfterLines(their length, ...) and Append(lengths).
    void Reopen(std::ptrdiff_t first);
    // Replaces the bytes from (first line, column) to (last line, column) with the given lines,
    // which stand joined by line breaks: n lines put n - 1 breaks in. Lines must not be empty.
    void Replace(std::ptrdiff_t firstLine, std::ptrdiff_t firstCol, std::ptrdiff_t lastLine,
                 std::ptrdiff_t lastCol, const std::vector<std::string>& lines);
    // Replaces count bytes of line i from column col with text, which holds no line break.
    void ReplaceInLine(std::ptrdiff_t i, std::ptrdiff_t col, std::ptrdiff_t count,
                       std::string_view text);
    // Bytes of lines first..end-1 back to back, contiguous.
    std::string_view Run(std::ptrdiff_t first, std::ptrdiff_t end) const {
        return Part(first, 0, Start(end) - Start(first));
    }
    // The line holding byte position pos (the last line for a position at or past the end).
    std::ptrdiff_t LineOfByte(std::ptrdiff_t pos) const {
        return starts_.LastLineAtOrBefore(
            pos, [](std::ptrdiff_t, std::ptrdiff_t start) { return start; });
    }
    // The bytes of the same kind of range, as lines.
    std::vector<std::string> Text(std::ptrdiff_t firstLine, std::ptrdiff_t firstCol,
                                  std::ptrdiff_t lastLine, std::ptrdiff_t lastCol) const;

    // False when an internal invariant is broken.
    bool Valid() const;

private:
    void CountLength(std::ptrdiff_t length, int change);

    // Reading a line moves the gap: not a visible change, so the buffer is mutable.
    mutable SplitVector<char> bytes_;
    LineStarts starts_;
    // How many lines have each length. Distinct lengths are few (at most about the square root
    // of twice the byte count), so this stays small and gives the longest line at once.
    std::map<std::ptrdiff_t, std::ptrdiff_t> lengthCounts_;
};

}  // namespace segvane::core
