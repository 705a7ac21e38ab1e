#include "form/placement.h"

#include <algorithm>

namespace segvane::core {

WindowPoint CentreOnOwner(const WindowRect& owner, int width, int height) {
    // `/` truncates toward zero, for a window larger than its owner (a negative difference) too.
    return {std::max(0, owner.left + (owner.width - width) / 2),
            std::max(0, owner.top + (owner.height - height) / 2)};
}

}  // namespace segvane::core
