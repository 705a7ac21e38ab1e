#pragma once

namespace segvane::core {

struct WindowPoint {
    int left = 0;
    int top = 0;

    bool operator==(const WindowPoint&) const = default;
};

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a window of the given outer size goes to stand centred on the owner's outer frame: each
// half of the size difference is truncated toward zero, and a position that would be negative is
// raised to 0 so the title bar stays reachable.
WindowPoint CentreOnOwner(const WindowRect& owner, int width, int height);

}  // namespace segvane::core
