#pragma once

#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "error/result.h"
#include "io/grown_file.h"
#include "io/message_file_io.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace segvane::editor {
class MessageEditor;
}

namespace segvane::app {

// Keeps the window's text in step with its file while another program writes to it. The file is
// watched from the moment it is loaded whole or saved. An unmodified text takes in what the file
// gained at its end, and is loaded again at once after any other change, the caret on its line;
// a status-bar note says what happened. A modified text keeps the user's edits and shows a bar
// under the text: Reload (dropping the edits) or Keep mine. View > Follow keeps a caret at the end
// of the text at the end as the file grows, like tail -f. A save over a file that changed since
// it was loaded or saved asks first.
class FileOnDisk : public QObject {
    Q_OBJECT
public:
    // The answers of the question before writing over a changed file, and the buttons that give
    // them.
    enum class SaveChoice { Write, Elsewhere, Cancel };
    static constexpr QMessageBox::StandardButton kOverwrite = QMessageBox::Ignore;
    static constexpr QMessageBox::StandardButton kSaveElsewhere = QMessageBox::SaveAll;
    using Question =
        std::function<QMessageBox::StandardButton(const QString&, QMessageBox::StandardButtons)>;

    // Adds View > Follow at the end of viewMenu.
    FileOnDisk(QMainWindow* window, segvane::editor::MessageEditor* editor, QMenu* viewMenu);

    // A load of fileName ended: a file read whole is watched from now on, anything else is not.
    void Loaded(const QString& fileName,
                const segvane::core::Result<segvane::core::Loaded>& result);
    // The text was written to fileName, which is watched from now on.
    void Saved(const QString& fileName);
    // The text stands for no file any more.
    void Detached();
    // Before the text is written to fileName: asks when it is the watched file and another
    // program changed it since it was loaded or saved.
    SaveChoice BeforeSave(const QString& fileName, const Question& ask);

private:
    void Watch(const std::string& path);
    void Check();
    // A change other than growth taken in: the bar over a modified text, else loaded again.
    void ActOn(const segvane::core::DiskState& state);
    void Reload();
    void ShowBar(const QString& text, bool canReload);
    void KeepMine();
    void FollowToggled(bool on);
    QString Name() const;

    QMainWindow* window_;
    segvane::editor::MessageEditor* editor_;
    QFileSystemWatcher watcher_;
    QTimer* settle_;  // gathers a burst of change notices into one check
    QTimer* poll_;    // while following: looks also when no notice came
    QAction* follow_;
    QToolBar* bar_;
    QLabel* barText_;
    QPushButton* reload_;

    std::string path_;                                  // the watched file; empty: none
    std::optional<segvane::core::DiskStamp> held_;      // the file as loaded or saved
    std::optional<segvane::core::GrowPoint> point_;     // where a load stopped; none after a save
    std::optional<segvane::core::DiskStamp> keptOver_;  // the file state "Keep mine" answered
};

}  // namespace segvane::app
