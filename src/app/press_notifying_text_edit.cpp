/*
 * Runs QTextEdit's own handling first, then emits pressHandled, so listeners find the caret
 * already moved.
 */
#include "press_notifying_text_edit.h"

void PressNotifyingTextEdit::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    emit pressHandled();
}

void PressNotifyingTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    emit pressHandled();
}
