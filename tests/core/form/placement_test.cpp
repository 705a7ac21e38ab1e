/*
 * Tests CentreOnOwner, which adds half of the owner's size minus the box's size, truncated toward
 * zero, to the owner's corner. A result below zero is raised to zero.
 */
#include "form/placement.h"

#include <gtest/gtest.h>

namespace segvane::core {
namespace {

TEST(CentreOnOwner, HalvesTruncateTowardZeroAndNegativesBecomeZero) {
    struct Case {
        WindowRect owner;
        int width, height;
        WindowPoint expected;
    };
    const Case cases[] = {
        {{200, 93, 587, 408}, 326, 262, {330, 166}},  // odd differences truncate
        {{0, 0, 318, 236}, 318, 236, {0, 0}},         // same size
        {{100, 100, 200, 100}, 301, 103, {50, 99}},   // -101/2 = -50, -3/2 = -1
        {{10, 10, 100, 100}, 400, 300, {0, 0}},       // larger box, raised to 0
        {{-500, -40, 300, 200}, 100, 100, {0, 10}},   // owner partly off screen
        {{1000, 700, 50, 30}, 318, 236, {866, 597}},
    };
    for (const Case& c : cases) {
        // Last case: 1000 + (50 - 318) / 2 = 1000 - 134 = 866, and 700 + (30 - 236) / 2 = 700 -
        // 103 = 597.
        const WindowPoint p = CentreOnOwner(c.owner, c.width, c.height);
        EXPECT_EQ(p, c.expected) << c.owner.left << "," << c.owner.top << " " << c.owner.width
                                 << "x" << c.owner.height << " box " << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace segvane::core
