#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTableView;
class QTimer;
class MessagesModel;

namespace segvane::editor {
class MessageEditor;
}

// View > Messages: the list of the file's messages (number, MSH-7, MSH-9, MSH-10, PID-5) with a
// filter of segvane-query --where conditions joined by " AND ". Choosing a row moves the caret
// to its message; the current row follows the caret. Hidden at start; the list is built only
// while it is shown, a run of lines at a time between events, with a Stop button while it runs
// and progress after 300 ms. Export... writes the listed rows to a CSV file.
class MessagesDock : public QDockWidget {
    Q_OBJECT
public:
    // Adds its item to `viewMenu`.
    MessagesDock(QMainWindow* window, segvane::editor::MessageEditor* editor, QMenu* viewMenu);

    // Asks where to export to; none when the user cancels. A file dialog unless replaced.
    using SaveDialog = std::function<std::optional<QString>(QWidget* parent)>;
    void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }

private:
    void Restart();
    void BuildSome();
    void FollowCaret();
    void ShowCount();
    void ShowRow(const QModelIndex& index);
    void Stop();
    void Export();

    segvane::editor::MessageEditor* editor_;
    MessagesModel* model_;
    QLineEdit* filter_;
    QLabel* status_;
    QPushButton* stop_;
    QPushButton* export_;
    SaveDialog saveDialog_;
    QTableView* table_;
    QTimer* work_;
    QElapsedTimer started_;
    bool stale_ = true;  // the text changed since the list was started
};
