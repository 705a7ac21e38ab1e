#pragma once

#include <cstdint>
#include <optional>

namespace segvane::core {

enum class ClickAction { None, Component, Field };

// The times of the last three presses, in milliseconds of a monotonic clock. Three presses within
// less than 500 ms make a field selection, two within less than 800 ms a component selection.
// A time not yet set stands for a moment long past, so no press made right after Reset() counts
// as a multi-click, whatever the clock reads.
class ClickTimes {
public:
    void Reset();
    ClickAction Press(std::int64_t nowMs);

private:
    std::optional<std::int64_t> oldest_;
    std::optional<std::int64_t> middle_;
    std::optional<std::int64_t> newest_;
};

}  // namespace segvane::core
