/*
 * Tests ClickTimes::Press, which classifies each press time as None, Component or Field from the
 * presses before it. In these tables a second press less than 800 after the first gives Component
 * and a quick third press gives Field. Reset makes the next press count as a first press again.
 */
#include "form/click_times.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace segvane::core {
namespace {

using A = ClickAction;

std::vector<ClickAction> PressAll(ClickTimes& clicks, const std::vector<std::int64_t>& times) {
    std::vector<ClickAction> actions;
    for (std::int64_t t : times) actions.push_back(clicks.Press(t));
    return actions;
}

// The borders lie between 799 and 800 for the second press, and between 499 and 500 after 0 and
// 200 for the third. A press 1000 after the last starts a new sequence.
TEST(ClickTimes, PressSequences) {
    const struct {
        std::vector<std::int64_t> times;
        std::vector<ClickAction> actions;
    } cases[] = {
        {{0}, {A::None}},  // a first press at time 0 after a reset is no multi-click
        {{0, 300}, {A::None, A::Component}},
        {{0, 700}, {A::None, A::Component}},
        {{0, 799}, {A::None, A::Component}},
        {{0, 800}, {A::None, A::None}},
        {{0, 200, 400}, {A::None, A::Component, A::Field}},
        {{0, 200, 499}, {A::None, A::Component, A::Field}},
        {{0, 200, 500}, {A::None, A::Component, A::Component}},
        {{0, 300, 600}, {A::None, A::Component, A::Component}},
        {{0, 150, 300, 450}, {A::None, A::Component, A::Field, A::Field}},
        {{0, 1000, 1300}, {A::None, A::None, A::Component}},
        {{-5000, -4900}, {A::None, A::Component}},
        {{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
         {A::None, A::None}},
    };
    for (const auto& c : cases) {
        ClickTimes clicks;
        // A fresh ClickTimes for each case keeps earlier presses from carrying over.
        EXPECT_EQ(PressAll(clicks, c.times), c.actions) << "first press at " << c.times[0];
    }
}

TEST(ClickTimes, ResetForgetsEarlierPresses) {
    ClickTimes clicks;
    PressAll(clicks, {0, 100});
    clicks.Reset();
    EXPECT_EQ(clicks.Press(150), A::None);
    EXPECT_EQ(clicks.Press(200), A::Component);
}

TEST(ClickTimes, ATimeBeforeAnEarlierPressCountsAsWithinTheLimit) {
    ClickTimes clicks;
    PressAll(clicks, {10000, 20000});
    // A press earlier than the ones before it still counts as quick and continues the sequence to
    // Field.
    EXPECT_EQ(clicks.Press(5000), A::Field);
}

}  // namespace
}  // namespace segvane::core
