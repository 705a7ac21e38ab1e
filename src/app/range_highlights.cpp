/*
 * A see-through child of the editor's viewport, kept at the viewport's size through an event
 * filter, paints bars over text ranges. SetRanges sorts the ranges so VisibleRanges can
 * binary-search to the visible ones; paintEvent works out the visible lines and fills each range's
 * cells.
 */
#include "range_highlights.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "editor/message_editor.h"

namespace core = segvane::core;

RangeHighlights::RangeHighlights(segvane::editor::MessageEditor* editor, QColor colour)
    : QWidget(editor->viewport()), editor_(editor), colour_(colour) {
    // Clicks pass through to the text beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    editor->viewport()->installEventFilter(this);
    setGeometry(editor->viewport()->rect());
    show();
}

void RangeHighlights::SetRanges(std::vector<std::pair<core::Offset, core::Offset>> ranges) {
    // Sorted by start, then end, as the lower_bound in VisibleRanges needs.
    std::sort(ranges.begin(), ranges.end());
    ranges_ = std::move(ranges);
    update();
}

bool RangeHighlights::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::Resize) {
        setGeometry(editor_->viewport()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void RangeHighlights::VisibleRanges(core::Offset first, core::Offset last,
                                    const RangeSink& mark) const {
    const core::MessageView& view = editor_->view();
    const core::Offset from = view.LineStart(first);
    const core::Offset to = view.LineStart(last) + view.LineLength(last);
    // Finds the first range starting at or after the first visible line's start; the loop stops at
    // the first start past the last line's end.
    auto range = std::lower_bound(ranges_.begin(), ranges_.end(), std::pair{from, from});
    for (; range != ranges_.end() && range->first <= to; ++range) mark(range->first, range->second);
}

void RangeHighlights::paintEvent(QPaintEvent*) {
    const core::MessageView& view = editor_->view();
    if (view.LineCount() == 0) return;
    const int lineHeight = std::max(1, editor_->cellRect(0).height());
    const core::Offset first = editor_->firstVisibleLine();
    // With 20-pixel lines and a 300-pixel layer, last is first + 16: 15 whole lines plus one part
    // line, capped at the last line.
    const core::Offset last = std::min(view.LineCount() - 1, first + height() / lineHeight + 1);
    QPainter painter(this);
    VisibleRanges(first, last, [&](core::Offset from, core::Offset to) {
        const QRect begin = editor_->cellRect(from);
        const QRect end = editor_->cellRect(to);
        if (begin.left() < width() && end.left() > 0) {
            painter.fillRect(
                QRect(QPoint(begin.left(), begin.top()), QPoint(end.left() - 1, begin.bottom())),
                colour_);
        }
    });
}
