#include "range_highlights.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "editor/message_editor.h"

namespace core = segvane::core;

RangeHighlights::RangeHighlights(segvane::editor::MessageEditor* editor)
    : QWidget(editor->viewport()), editor_(editor) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    editor->viewport()->installEventFilter(this);
    setGeometry(editor->viewport()->rect());
    show();
}

void RangeHighlights::SetRanges(std::vector<std::pair<core::Offset, core::Offset>> ranges) {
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

void RangeHighlights::paintEvent(QPaintEvent*) {
    const core::MessageView& view = editor_->view();
    if (ranges_.empty() || view.LineCount() == 0) return;
    const int lineHeight = std::max(1, editor_->cellRect(0).height());
    const core::Offset first = editor_->firstVisibleLine();
    const core::Offset last = std::min(view.LineCount() - 1, first + height() / lineHeight + 1);
    const core::Offset from = view.LineStart(first);
    const core::Offset to = view.LineStart(last) + view.LineLength(last);
    QPainter painter(this);
    const QColor mark(255, 120, 120, 110);
    auto range = std::lower_bound(ranges_.begin(), ranges_.end(), std::pair{from, from});
    for (; range != ranges_.end() && range->first <= to; ++range) {
        const QRect begin = editor_->cellRect(range->first);
        const QRect end = editor_->cellRect(range->second);
        if (begin.left() < width() && end.left() > 0) {
            painter.fillRect(
                QRect(QPoint(begin.left(), begin.top()), QPoint(end.left() - 1, begin.bottom())),
                mark);
        }
    }
}
