#include "match_highlights.h"

#include <QEvent>
#include <QPainter>

#include "find/search.h"
#include "editor/message_editor.h"

namespace core = segvane::core;

MatchHighlights::MatchHighlights(segvane::editor::MessageEditor* editor)
    : QWidget(editor->viewport()), editor_(editor) {
    setObjectName(QStringLiteral("matchHighlights"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    editor->viewport()->installEventFilter(this);
    setGeometry(editor->viewport()->rect());
    show();
}

void MatchHighlights::SetPattern(const segvane::find::Pattern* pattern) {
    pattern_ = pattern;
    update();
}

bool MatchHighlights::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::Resize) {
        setGeometry(editor_->viewport()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void MatchHighlights::paintEvent(QPaintEvent*) {
    if (pattern_ == nullptr) return;
    const core::MessageView& view = editor_->view();
    if (view.LineCount() == 0) return;
    const int lineHeight = std::max(1, editor_->cellRect(0).height());
    const core::Offset first = editor_->firstVisibleLine();
    const core::Offset end = first + height() / lineHeight + 1;
    QPainter painter(this);
    const QColor mark(255, 200, 0, 110);
    segvane::find::ForEachMatch(
        view, *pattern_, view.LineStart(first), end, [&](const segvane::find::Match& match) {
            const segvane::find::MatchRange range = RangeOf(view, match);
            const QRect from = editor_->cellRect(range.from);
            const QRect to = editor_->cellRect(range.to);
            if (from.left() < width() && to.left() > 0) {
                painter.fillRect(
                    QRect(QPoint(from.left(), from.top()), QPoint(to.left() - 1, from.bottom())),
                    mark);
            }
            return true;
        });
}
