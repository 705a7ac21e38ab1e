#pragma once

#include <cstdint>

namespace segvane::core {

// Offsets into the message view (every line break counts two), and the row, column and position
// numbers of a caret report.
using Offset = std::int64_t;

}  // namespace segvane::core
