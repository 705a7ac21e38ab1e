#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/click_times.h"

class QLabel;

namespace segvane::core {
class FileSystem;
}
namespace segvane::editor {
class MessageEditor;
}
using segvane::editor::MessageEditor;

namespace Ui {
class TForm1;
}

// The main window: the message editor Memo1, the panel with the caret report and the field-name
// lookup, and the File and Help menus. The handlers read and write the controls and leave the
// message logic to core.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; used to tell double and triple clicks apart.
    using ClickClock = std::function<std::int64_t()>;
    // Runs the Open dialog; the chosen file's full path, or nothing when the user cancels. It gets
    // the dialog's parent and the file chosen last time (empty at first).
    using OpenDialog = std::function<std::optional<QString>(QWidget* parent, const QString& last)>;

    // arguments: the command line, program name first; exactly one more names a file to load.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetClickClock(ClickClock clock);
    void SetOpenDialog(OpenDialog dialog);
    // The files loading and saving go through: the system's, unless a test stands in between.
    void SetFileSystem(segvane::core::FileSystem& files);

    MessageEditor* Memo1() const;
    // The file File > Save writes to: the one chosen last in the Open dialog, empty before.
    QString OpenDialogFileName() const { return openDialogFileName_; }

    void LoadMessageFile(const QString& fileName, MessageEditor* editor);
    void UpdateCursorInfo(QLabel* colLabel, QLabel* rowLabel, QLabel* positionLabel,
                          MessageEditor* editor);
    void SelectField();
    void SelectComponent();

public slots:
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void LoadASCIICodes1Click();
    void Exit1Click();
    void About1Click();

private slots:
    void Memo1KeyUp();
    void Memo1MouseDown();
    void Memo1MouseUp();

private:
    void FormCreate(const QStringList& arguments);
    void ShowSelLength();
    QString VersionText() const;
    // Row, Col and Position of the last caret report, read back from the labels; nothing before
    // the first report.
    struct RecordedCaret {
        std::int64_t row = 0;
        std::int64_t col = 0;
        std::int64_t pos = 0;
    };
    std::optional<RecordedCaret> LastCaretReport() const;
    void SetSelection(std::int64_t selStart, std::int64_t selLength);
    void ShowField(const std::string& designation, const std::string& key);

    std::unique_ptr<Ui::TForm1> ui_;
    QString openDialogFileName_;
    segvane::core::ClickTimes clickTimes_;
    ClickClock clickClock_;
    OpenDialog openDialog_;
    segvane::core::FileSystem* files_;
};
