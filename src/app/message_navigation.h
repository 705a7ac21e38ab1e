#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "views/view_messages.h"

class QLabel;
class QMainWindow;
class QMenu;
class QTimer;

namespace segvane::editor {
class MessageEditor;
}

// The Search menu's ways around a file: Go to (a line number, or a path whose next element after
// the caret is selected), Next and Previous message; and the status bar's place of the caret,
// "Message 12 of 2,208,307 · Segment 3 of 9". The messages are counted a run of lines at a time
// between events, so a huge batch never freezes the window.
class MessageNavigation : public QObject {
    Q_OBJECT
public:
    // Asks for the line number or path; nothing when the user cancels.
    using Prompt = std::function<std::optional<QString>(QWidget* parent)>;

    // Adds its items to `menu` (the window's Search menu).
    MessageNavigation(QMainWindow* window, segvane::editor::MessageEditor* editor, QMenu* menu);
    void SetPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

    void GoTo();
    // Line numbers count from 1; a path selects its next element after the caret, from the top
    // again when there is none below.
    void GoTo(const QString& target);
    void NextMessage();
    void PreviousMessage();

private:
    void ShowPlace();
    void CountSomeMessages();
    void SelectAndShow(segvane::core::Offset anchor, segvane::core::Offset caret);
    void Tell(const QString& message);

    QMainWindow* window_;
    segvane::editor::MessageEditor* editor_;
    QLabel* place_;
    QTimer* counting_;
    Prompt prompt_;
    segvane::core::MessageIndex index_;
    // What the view was when the index was started: a load or edit since means counting again.
    segvane::core::Offset indexedLines_ = -1;
    segvane::core::Offset indexedEnd_ = -1;
};
