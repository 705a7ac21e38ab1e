#pragma once

#include <cstdint>

namespace segvane::core {

enum class ClickAction { None, Component, Field };

// The times of the last three presses, in milliseconds of a monotonic clock. Three presses within
// less than 500 ms make a field selection, two within less than 800 ms a component selection.
class ClickTimes {
public:
    void Reset();
    ClickAction Press(std::int64_t nowMs);
};

}  // namespace segvane::core
