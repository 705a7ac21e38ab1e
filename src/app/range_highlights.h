#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "text/types.h"

namespace segvane::editor {
class MessageEditor;
}

// Marks ranges of an editor's text (view offsets, each within one line): a see-through layer
// over the text that, at each repaint of the editor, paints the ranges on the visible lines. The
// ranges are those set, or those a subclass finds on the visible lines (VisibleRanges).
class RangeHighlights : public QWidget {
    Q_OBJECT
public:
    RangeHighlights(segvane::editor::MessageEditor* editor, QColor colour);
    void SetRanges(std::vector<std::pair<segvane::core::Offset, segvane::core::Offset>> ranges);
    const std::vector<std::pair<segvane::core::Offset, segvane::core::Offset>>& Ranges() const {
        return ranges_;
    }

protected:
    using RangeSink = std::function<void(segvane::core::Offset from, segvane::core::Offset to)>;
    // Hands `mark` the ranges to paint that stand on lines first..last; by default the ranges set.
    virtual void VisibleRanges(segvane::core::Offset first, segvane::core::Offset last,
                               const RangeSink& mark) const;
    segvane::editor::MessageEditor* Editor() const { return editor_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    segvane::editor::MessageEditor* editor_;
    QColor colour_;
    std::vector<std::pair<segvane::core::Offset, segvane::core::Offset>> ranges_;  // sorted
};
