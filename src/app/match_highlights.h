#pragma once

#include "range_highlights.h"

namespace segvane::find {
class Pattern;
}

// Marks every match on screen, searching only the visible lines at each repaint.
class MatchHighlights : public RangeHighlights {
    Q_OBJECT
public:
    explicit MatchHighlights(segvane::editor::MessageEditor* editor);
    // The pattern whose matches are marked; nullptr: none.
    void SetPattern(const segvane::find::Pattern* pattern);

protected:
    void VisibleRanges(segvane::core::Offset first, segvane::core::Offset last,
                       const RangeSink& mark) const override;

private:
    const segvane::find::Pattern* pattern_ = nullptr;
};
