#pragma once

#include "text/types.h"

namespace segvane::core {

// What one edit did to a view: lines firstLine .. firstLine + linesRemoved of the text before it
// became lines firstLine .. firstLine + linesAdded, and the offsets from..from + removed became
// from..from + inserted. Every line after those is as it was, moved by linesAdded - linesRemoved
// lines and Shift() offsets. Listeners update only what the change reaches.
struct TextChange {
    Offset firstLine = 0;
    Offset linesRemoved = 0;
    Offset linesAdded = 0;
    Offset from = 0;
    Offset removed = 0;
    Offset inserted = 0;

    Offset LineShift() const { return linesAdded - linesRemoved; }
    Offset Shift() const { return inserted - removed; }
    bool operator==(const TextChange&) const = default;
};

}  // namespace segvane::core
