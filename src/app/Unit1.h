#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "form/click_times.h"
#include "io/save_target.h"
#include "save_elsewhere.h"
#include "text/text_encoding.h"

class BackgroundLoad;
class LoadProgress;
class MllpTools;
class QLabel;
class QMenu;

namespace segvane::core {
class FileSystem;
struct Loaded;
template <class T>
class Result;
}  // namespace segvane::core
namespace segvane::editor {
class MessageEditor;
}
namespace segvane::app {
class FileOnDisk;
class RecentFiles;
class RecoveryJournal;
class WindowSettings;
}  // namespace segvane::app

namespace Ui {
class TForm1;
}

// The main window: the message editor Memo1, the panel with the caret report and the field-name
// lookup, and the File, Edit, View and Help menus. The handlers read and write the controls and
// leave the message logic to core. Edits are never dropped without asking: replacing or closing
// changed text asks to save it first.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; used to tell double and triple clicks apart.
    using ClickClock = std::function<std::int64_t()>;
    // Runs the Open dialog; the chosen file's full path, or nothing when the user cancels. It gets
    // the dialog's parent and the file chosen last time (empty at first).
    using OpenDialog = std::function<std::optional<QString>(QWidget* parent, const QString& last)>;
    // Runs the Save dialog for text that has no file yet; the chosen path, or nothing.
    using SaveDialog = std::function<std::optional<QString>(QWidget* parent)>;
    // Asks the user a question in a message box with these buttons; the one chosen (Cancel when
    // the box is closed).
    using Question = std::function<QMessageBox::StandardButton(
        QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)>;

    // arguments: the command line, program name first; exactly one more names a file to load.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetClickClock(ClickClock clock);
    void SetOpenDialog(OpenDialog dialog);
    void SetSaveDialog(SaveDialog dialog);
    void SetQuestion(Question question);
    // The files loading and saving go through: the system's, unless a test stands in between.
    void SetFileSystem(segvane::core::FileSystem& files);
    // Files of this size or more load while the window is up, on a thread of their own.
    static constexpr std::uint64_t kBackgroundLoadBytes = 64 * 1024 * 1024;
    void SetBackgroundLoadThreshold(std::uint64_t bytes);

    segvane::editor::MessageEditor* Memo1() const;

    // Puts the window as these settings left it (its geometry, docks and recent files), and
    // keeps them there when the window closes.
    void AttachSettings(std::shared_ptr<const segvane::app::WindowSettings> settings);
    // At start: offers the unsaved edits that windows which ended without closing left behind.
    void OfferRecovery();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void LoadASCIICodes1Click();
    void Exit1Click();
    void About1Click();
    void Memo1KeyUp();
    void Memo1MouseDown();
    void Memo1MouseUp();

private:
    void ConnectMenus();
    void FormCreate(const QStringList& arguments);
    // View > Encoding and the status bar's label show the encoding the editor reads the file in.
    void SetUpEncodingChoice();
    void ShowEncoding(segvane::core::TextEncoding encoding);
    void LoadMessageFile(const QString& fileName, segvane::editor::MessageEditor* editor);
    // False, with a status-bar message, when loading the file would take more memory than is
    // left.
    bool MemoryAllowsLoading(const QString& fileName, const std::string& path, std::uint64_t size);
    void StartBackgroundLoad(const QString& fileName, bool existed,
                             segvane::editor::MessageEditor* editor);
    void FinishBackgroundLoad(const QString& fileName, bool existed,
                              segvane::editor::MessageEditor* editor);
    // While a file loads in the background: the editor read-only, nothing else to load.
    void SetLoading(bool loading);
    // Whether the text may be replaced now (not while a file loads: says so).
    bool TextMayBeReplaced();
    bool MayStopListening();
    QMenu* AddMenuBeforeHelp(const QString& title, const QString& objectName);
    void ShowLoadResult(const QString& fileName,
                        const segvane::core::Result<segvane::core::Loaded>& result, bool existed);
    void SetCaption(const std::optional<QString>& fileName);
    // Asks what to do with unsaved edits before they would be replaced or closed: true when the
    // text may go (saved, discarded, or not changed at all).
    bool SaveOrDiscardEdits();
    // File > Save: true when the text was written.
    bool SaveToTarget();
    // Writes the text to fileName, which becomes the file Save writes; after a failure, offers
    // another file.
    bool WriteTo(const QString& fileName);
    // File > Save a Copy…: the text written to a chosen file; its own file stays the one Save
    // writes.
    void SaveACopy();
    // question_, asked with this window as the parent.
    segvane::app::Ask Ask();

    void UpdateCursorInfo(QLabel* colLabel, QLabel* rowLabel, QLabel* positionLabel,
                          segvane::editor::MessageEditor* editor);
    void SelectField();
    void SelectComponent();
    void ShowSelLength();
    QString VersionText() const;
    // Row, Col and Position of the last caret report, kept when the labels are written; the
    // field and component selections read them.
    struct RecordedCaret {
        std::int64_t row = 0;
        std::int64_t col = 0;
        std::int64_t pos = 0;
    };
    void SetSelection(std::int64_t selStart, std::int64_t selLength);
    void ShowField(const std::string& designation, const std::string& key);
    // Text that belongs to no file: File > New (empty), and the message or answer Tools > Send
    // and Listen open in the editor.
    void ShowUntitledText(const std::string& bytes);
    // File > Open Recent chose a file: opened, or taken off the list when it is gone.
    void OpenRecent(const QString& fileName);

    std::unique_ptr<Ui::TForm1> ui_;
    QLabel* lblEncoding_ = nullptr;  // permanent, at the right of the status bar
    QString openDialogFileName_;     // the file chosen last in the Open dialog
    segvane::core::SaveTarget saveTarget_;
    segvane::core::ClickTimes clickTimes_;
    ClickClock clickClock_;
    OpenDialog openDialog_;
    SaveDialog saveDialog_;
    Question question_;
    segvane::core::FileSystem* files_;
    std::uint64_t backgroundLoadBytes_ = kBackgroundLoadBytes;
    LoadProgress* progress_;
    std::unique_ptr<BackgroundLoad> load_;  // the load running, if any
    segvane::app::RecentFiles* recent_;
    MllpTools* mllpTools_;
    segvane::app::RecoveryJournal* recovery_;
    segvane::app::FileOnDisk* fileOnDisk_ = nullptr;
    std::shared_ptr<const segvane::app::WindowSettings> settings_;
    std::optional<RecordedCaret> caretReport_;  // the last one; nothing before the first report
};
