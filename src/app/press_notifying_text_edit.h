#pragma once

#include <QTextEdit>

// A text edit that reports every mouse-button press after handling it itself: the caret already
// stands at the pointer and, on the second press of a double click, the word is already selected.
class PressNotifyingTextEdit : public QTextEdit {
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;

signals:
    void pressHandled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The window system delivers the second press of a double click as this event alone.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
