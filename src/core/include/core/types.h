#pragma once

#include <cstdint>

namespace segvane::core {

// Offsets into the message view (every line break counts two) and the numbers shown in labels.
using Offset = std::int64_t;

}  // namespace segvane::core
