#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "line_buffer.h"

namespace segvane::core {

// The cell columns of UTF-8 lines, where a character takes one or two cells and a byte's place
// alone does not tell its column. A line is walked from its start, except that long lines keep
// checkpoints: character starts with their cell, about every Spacing() bytes, from the line's
// start as far as a question has reached. An edit drops only the checkpoints it may have moved,
// so after a keystroke in a huge line the place of the columns on screen is found from a
// checkpoint close by, not from the line's start.
class CellColumns {
public:
    struct Place {
        std::ptrdiff_t byte = 0;
        std::ptrdiff_t cell = 0;
    };

    // The cells of the characters before byte col of line i; col starts a character.
    std::ptrdiff_t CellOf(const LineBuffer& buffer, std::ptrdiff_t line, std::ptrdiff_t col);
    // The character that covers cell `cell` of line i: where it starts and its first cell. Past
    // the line's last cell, the line's end and its cells.
    Place PlaceOfCell(const LineBuffer& buffer, std::ptrdiff_t line, std::ptrdiff_t cell);

    void Clear() { checkpoints_.clear(); }
    // Lines first.. are gone.
    void DropFrom(std::ptrdiff_t first) {
        checkpoints_.erase(checkpoints_.lower_bound(first), checkpoints_.end());
    }
    // Lines firstLine..lastLine were replaced from byte firstCol of firstLine on; they are now
    // lines firstLine..newLastLine, and the lines after them moved along.
    void Replaced(std::ptrdiff_t firstLine, std::ptrdiff_t firstCol, std::ptrdiff_t lastLine,
                  std::ptrdiff_t newLastLine);

    // False when a checkpoint is not where a walk from its line's start puts it.
    bool Valid(const LineBuffer& buffer) const;

    // Bytes between checkpoints; lines no longer than that keep none.
    static std::ptrdiff_t Spacing();
    // For tests: another spacing, so that short lines reach checkpoints; 0 restores the default.
    static void SetSpacingForTesting(std::ptrdiff_t bytes);

private:
    using Checkpoints = std::vector<Place>;

    // From `from` (a character start) over whole characters to the first that starts at or after
    // maxByte or would take the cells past maxCell. With points, a checkpoint is added whenever
    // the walk gets Spacing() bytes past the last one (which is `from`).
    static Place Walk(const LineBuffer& buffer, std::ptrdiff_t line, Place from,
                      std::ptrdiff_t maxByte, std::ptrdiff_t maxCell, Checkpoints* points);
    // The checkpoints of a long line, at least the one at its start.
    Checkpoints& PointsOf(std::ptrdiff_t line);

    std::map<std::ptrdiff_t, Checkpoints> checkpoints_;  // by line
};

}  // namespace segvane::core
