#include "form/click_times.h"

namespace segvane::core {
namespace {

constexpr std::int64_t kTripleClickMs = 500;
constexpr std::int64_t kDoubleClickMs = 800;

// True when `earlier` is set and lies less than limitMs before now. A time after now (it cannot
// happen with a monotonic clock) counts as within the limit. The difference is taken unsigned so
// that no pair of clock readings overflows.
bool Within(const std::optional<std::int64_t>& earlier, std::int64_t now, std::int64_t limitMs) {
    if (!earlier) return false;
    if (*earlier > now) return true;
    const auto elapsed = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*earlier);
    return elapsed < static_cast<std::uint64_t>(limitMs);
}

}  // namespace

void ClickTimes::Reset() {
    oldest_ = middle_ = newest_ = std::nullopt;
}

ClickAction ClickTimes::Press(std::int64_t nowMs) {
    oldest_ = middle_;
    middle_ = newest_;
    newest_ = nowMs;
    if (Within(oldest_, nowMs, kTripleClickMs)) return ClickAction::Field;
    if (Within(middle_, nowMs, kDoubleClickMs)) return ClickAction::Component;
    return ClickAction::None;
}

}  // namespace segvane::core
