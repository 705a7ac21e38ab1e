#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "text/types.h"

namespace segvane::editor {
class MessageEditor;
}

// Marks ranges of an editor's text (view offsets, each within one line): a see-through layer
// over the text that, at each repaint of the editor, paints the ranges on the visible lines.
class RangeHighlights : public QWidget {
    Q_OBJECT
public:
    explicit RangeHighlights(segvane::editor::MessageEditor* editor);
    void SetRanges(std::vector<std::pair<segvane::core::Offset, segvane::core::Offset>> ranges);
    const std::vector<std::pair<segvane::core::Offset, segvane::core::Offset>>& Ranges() const {
        return ranges_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    segvane::editor::MessageEditor* editor_;
    std::vector<std::pair<segvane::core::Offset, segvane::core::Offset>> ranges_;  // sorted
};
