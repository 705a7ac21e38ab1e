#include "Unit1.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QScopeGuard>
#include <QStatusBar>
#include <QUrl>
#include <chrono>
#include <functional>
#include <vector>

#include "Frmaboutbox.h"
#include "background_load.h"
#include "compare_dock.h"
#include "definitions/dictionary.h"
#include "error/error.h"
#include "error/result.h"
#include "file_on_disk.h"
#include "find_bar.h"
#include "form/ascii_codes.h"
#include "form/caret.h"
#include "inspector_setup.h"
#include "io/encoding_detector.h"
#include "io/load_estimate.h"
#include "io/message_file.h"
#include "io/message_file_io.h"
#include "io/system_memory.h"
#include "load_progress.h"
#include "message_navigation.h"
#include "messages_dock.h"
#include "mllp_listen_dock.h"
#include "mllp_tools.h"
#include "panel_splitter.h"
#include "question_box.h"
#include "recent_files.h"
#include "recovery_journal.h"
#include "recovery_offer.h"
#include "region_focus.h"
#include "reported.h"
#include "save_elsewhere.h"
#include "save_leftovers_question.h"
#include "text/markers.h"
#include "text/message_view.h"
#include "text/windows1252.h"
#include "ui_Unit1.h"
#include "window_settings.h"

namespace core = segvane::core;
using segvane::editor::CaretOrigin;
using segvane::editor::EditorAction;
using segvane::editor::MessageEditor;

namespace {

// The window's client area: the panel and the editor beside it, without menu and status bars.
constexpr QSize kClientSize(679, 354);
constexpr int kConfirmationMs = 5000;

// Message text is Windows-1252 bytes; the controls show Unicode, control bytes as their markers.
QString FromBytes(std::string_view bytes) {
    return QString::fromStdString(core::Windows1252ToUtf8(core::ToMarkers(bytes)));
}
std::string ToBytes(const QString& text) {
    return core::Utf8ToWindows1252(text.toStdString());
}

std::int64_t SteadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// HL7 message files offered before all files.
QString MessageFileFilters() {
    return QCoreApplication::translate("TForm1",
                                       "HL7 messages (*.hl7 *.hl7v2 *.msg *.txt *.dat);;"
                                       "All files (*)");
}

std::optional<QString> RunOpenFileDialog(QWidget* parent, const QString& last) {
    const QString chosen =
        QFileDialog::getOpenFileName(parent, QString(), last, MessageFileFilters());
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::optional<QString> RunSaveFileDialog(QWidget* parent, const QString& folder) {
    const QString chosen =
        QFileDialog::getSaveFileName(parent, QString(), folder, MessageFileFilters());
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::string LocalPath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

// The file an error concerns, as the window names it.
QString FileOf(const core::Error& error) {
    return QFile::decodeName(QByteArray::fromStdString(error.path));
}

// Why it failed: the part of the error's sentence after the file name.
QString ReasonOf(const core::Error& error) {
    return QString::fromLocal8Bit(core::Reason(error));
}

core::LoadEnd EndOf(const core::Result<core::Loaded>& result, bool existed) {
    if (result.ok()) return result->readError ? core::LoadEnd::Partial : core::LoadEnd::Complete;
    return existed ? core::LoadEnd::Unreadable : core::LoadEnd::Missing;
}

// The first local file among dropped or dragged data, if any.
std::optional<QString> DroppedFile(const QMimeData* data) {
    if (!data) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return std::nullopt;
}

}  // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      clickClock_(SteadyClockMs),
      openDialog_(RunOpenFileDialog),
      // The Save dialog starts in the folder of the file opened or saved last.
      saveDialog_([this](QWidget* parent) {
          return RunSaveFileDialog(parent, QFileInfo(recent_->Files().value(0)).path());
      }),
      question_(segvane::app::AskInMessageBox),
      files_(&core::SystemFileSystem()),
      progress_(new LoadProgress(this)) {
    ui_->setupUi(this);
    segvane::app::SetUpPanelSplitter(ui_->panelSplitter, ui_->Panel1, ui_->Memo1);
    recent_ = new segvane::app::RecentFiles(ui_->File1, ui_->Save1, this);
    connect(recent_, &segvane::app::RecentFiles::openRequested, this, &TForm1::OpenRecent);
    statusBar()->addPermanentWidget(progress_);
    connect(progress_, &LoadProgress::cancelRequested, this, [this] {
        if (load_) load_->Cancel();
    });
    move(200, 93);
    resize(kClientSize.width(), kClientSize.height() + ui_->MainMenu1->sizeHint().height() +
                                    ui_->statusBar->sizeHint().height());
    setAcceptDrops(true);
    ConnectMenus();
    connect(ui_->Memo1, &MessageEditor::keyReleased, this, &TForm1::Memo1KeyUp);
    connect(ui_->Memo1, &MessageEditor::mousePressed, this, &TForm1::Memo1MouseDown);
    connect(ui_->Memo1, &MessageEditor::mouseReleased, this, &TForm1::Memo1MouseUp);
    // A move made by one of the program's features tells the panel at once, as a key release
    // does after a key; a load leaves the panel as it was.
    connect(ui_->Memo1, &MessageEditor::caretMoved, this, [this](CaretOrigin origin) {
        if (origin == CaretOrigin::Program) Memo1KeyUp();
    });
    // The features' menus stand between View and Help.
    QMenu* search = AddMenuBeforeHelp(tr("&Search"), QStringLiteral("Search1"));
    QMenu* tools = AddMenuBeforeHelp(tr("&Tools"), QStringLiteral("Tools1"));
    new MessageNavigation(this, ui_->Memo1, search);
    new FindBar(this, ui_->Memo1, search);
    new MessagesDock(this, ui_->Memo1, ui_->View1);
    fileOnDisk_ = new segvane::app::FileOnDisk(this, ui_->Memo1, ui_->View1);
    connect(ui_->Memo1, &MessageEditor::notice, this,
            [this](const QString& message) { statusBar()->showMessage(message); });
    connect(ui_->Memo1, &MessageEditor::modificationChanged, this, &TForm1::setWindowModified);

    mllpTools_ = new MllpTools(this, ui_->Memo1, tools,
                               [this](const std::string& bytes) { ShowUntitledText(bytes); });
    new CompareDock(this, ui_->Memo1, tools);
    InstallInspector(this, ui_->Memo1, ui_->Panel1, ui_->cboHL7Ver, ui_->View1);

    SetUpEncodingChoice();
    recovery_ = new segvane::app::RecoveryJournal(
        ui_->Memo1, segvane::app::RecoveryJournal::DefaultFolder(),
        [this] {
            return segvane::app::RecoveryJournal::Target{saveTarget_.Path(), saveTarget_.Next()};
        },
        statusBar(), this);
    segvane::app::InstallRegionFocus(this, ui_->Memo1, ui_->Panel1);

    // The editor comes first in the tab order and has the focus when the window opens.
    ui_->Memo1->setFocus();
    FormCreate(arguments);
}

TForm1::~TForm1() = default;

QMenu* TForm1::AddMenuBeforeHelp(const QString& title, const QString& objectName) {
    auto* menu = new QMenu(title, ui_->MainMenu1);
    menu->setObjectName(objectName);
    ui_->MainMenu1->insertMenu(ui_->Help1->menuAction(), menu);
    return menu;
}

void TForm1::SetUpEncodingChoice() {
    auto* choice = new QActionGroup(this);
    choice->addAction(ui_->Windows12521);
    choice->addAction(ui_->UTF81);
    connect(ui_->Windows12521, &QAction::triggered, this,
            Reported(this, [this] { ui_->Memo1->setEncoding(core::TextEncoding::Windows1252); }));
    connect(ui_->UTF81, &QAction::triggered, this,
            Reported(this, [this] { ui_->Memo1->setEncoding(core::TextEncoding::Utf8); }));
    lblEncoding_ = new QLabel(this);
    lblEncoding_->setObjectName(QStringLiteral("lblEncoding"));
    statusBar()->addPermanentWidget(lblEncoding_);
    connect(ui_->Memo1, &MessageEditor::encodingChanged, this, &TForm1::ShowEncoding);
    ShowEncoding(ui_->Memo1->encoding());
}

void TForm1::ShowEncoding(core::TextEncoding encoding) {
    ui_->Windows12521->setChecked(encoding == core::TextEncoding::Windows1252);
    ui_->UTF81->setChecked(encoding == core::TextEncoding::Utf8);
    const std::string_view name = core::EncodingName(encoding);
    lblEncoding_->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void TForm1::ConnectMenus() {
    auto* newText = new QAction(tr("&New"), this);
    newText->setObjectName(QStringLiteral("New1"));
    newText->setShortcut(QKeySequence::New);
    ui_->File1->insertAction(ui_->Open1, newText);
    connect(newText, &QAction::triggered, this, Reported(this, [this] { ShowUntitledText({}); }));
    connect(ui_->Open1, &QAction::triggered, this, Reported(this, &TForm1::Open1Click));
    connect(ui_->Save1, &QAction::triggered, this, Reported(this, &TForm1::Save1Click));
    segvane::app::AddSaveACopy(ui_->File1, ui_->Saveas1, Reported(this, &TForm1::SaveACopy));
    connect(ui_->Saveas1, &QAction::triggered, this, Reported(this, &TForm1::Saveas1Click));
    connect(ui_->LoadASCIICodes1, &QAction::triggered, this,
            Reported(this, &TForm1::LoadASCIICodes1Click));
    connect(ui_->Exit1, &QAction::triggered, this, Reported(this, &TForm1::Exit1Click));
    connect(ui_->About1, &QAction::triggered, this, Reported(this, &TForm1::About1Click));

    MessageEditor* editor = ui_->Memo1;
    struct EditItem {
        QAction* action;
        EditorAction command;
        std::function<void()> run;
    };
    const std::vector<EditItem> editItems = {
        {ui_->Undo1, EditorAction::Undo, [editor] { editor->undo(); }},
        {ui_->Redo1, EditorAction::Redo, [editor] { editor->redo(); }},
        {ui_->Cut1, EditorAction::Cut, [editor] { editor->cut(); }},
        {ui_->Copy1, EditorAction::Copy, [editor] { editor->copy(); }},
        {ui_->Paste1, EditorAction::Paste, [editor] { editor->paste(); }},
        {ui_->Delete1, EditorAction::Delete, [editor] { editor->deleteSelection(); }},
        {ui_->SelectAll1, EditorAction::SelectAll, [editor] { editor->selectAll(); }},
    };
    for (const EditItem& item : editItems)
        connect(item.action, &QAction::triggered, editor, Reported(this, item.run));
    // The open menu shows which commands apply; closed, every item stays enabled so that its
    // keys reach the editor (a command that does not apply does nothing).
    connect(ui_->Edit1, &QMenu::aboutToShow, this, [editor, editItems] {
        for (const EditItem& item : editItems)
            item.action->setEnabled(editor->canRun(item.command));
    });
    connect(ui_->Edit1, &QMenu::aboutToHide, this, [editItems] {
        for (const EditItem& item : editItems) item.action->setEnabled(true);
    });

    connect(ui_->ZoomIn1, &QAction::triggered, editor, Reported(editor, &MessageEditor::zoomIn));
    connect(ui_->ZoomOut1, &QAction::triggered, editor, Reported(editor, &MessageEditor::zoomOut));
    connect(ui_->NormalSize1, &QAction::triggered, editor,
            Reported(editor, &MessageEditor::resetZoom));
}

void TForm1::SetClickClock(ClickClock clock) {
    clickClock_ = std::move(clock);
}
void TForm1::SetOpenDialog(OpenDialog dialog) {
    openDialog_ = std::move(dialog);
}
void TForm1::SetSaveDialog(SaveDialog dialog) {
    saveDialog_ = std::move(dialog);
}
void TForm1::SetQuestion(Question question) {
    question_ = std::move(question);
}

void TForm1::SetFileSystem(core::FileSystem& files) {
    files_ = &files;
}
void TForm1::SetBackgroundLoadThreshold(std::uint64_t bytes) {
    backgroundLoadBytes_ = bytes;
}

MessageEditor* TForm1::Memo1() const {
    return ui_->Memo1;
}

void TForm1::FormCreate(const QStringList& arguments) {
    SetCaption(std::nullopt);
    ui_->Memo1->clear();
    if (arguments.size() == 2) LoadMessageFile(arguments.at(1), ui_->Memo1);
    clickTimes_.Reset();
}

// The application title, then " - " and the file name once there is one; "[*]" is where Qt puts
// the modified mark.
void TForm1::SetCaption(const std::optional<QString>& fileName) {
    QString caption = QCoreApplication::applicationName();
    if (fileName) {
        QString escaped = *fileName;  // a "[*]" in the name itself is shown as it is
        caption += QStringLiteral(" - ") +
                   escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    }
    setWindowTitle(caption + QStringLiteral("[*]"));
}

void TForm1::LoadMessageFile(const QString& fileName, MessageEditor* editor) {
    const std::string path = LocalPath(fileName);
    // What an unfinished save of the file left is dealt with before the file is looked at.
    const QString leftovers =
        fileName.isEmpty() ? QString() : segvane::app::AskAboutSaveLeftovers(path, Ask(), *files_);
    core::FileStatus status;
    const int statusError = fileName.isEmpty() ? 0 : files_->Status(path, status);
    // What cannot even be looked at (a loop of links, a folder that cannot be entered) counts as
    // there, so Save never writes over it.
    const bool existed = statusError != 0 || status.kind != core::FileStatus::Kind::Missing;
    if (statusError == 0 && status.kind == core::FileStatus::Kind::Regular) {
        if (!MemoryAllowsLoading(fileName, path, status.size)) return;
        if (status.size >= backgroundLoadBytes_) {
            StartBackgroundLoad(fileName, existed, editor);
            return;
        }
    }
    SetCaption(fileName);
    core::Result<core::Loaded> result = core::Loaded{};
    {
        // The editor takes the lines even when reading throws (out of memory): the lines read so
        // far stay and the exception goes on to whoever asked for them: the command's report
        // (Reported), or at start-up the program's exception box.
        core::MessageView view;
        const auto install = qScopeGuard([&] { editor->setView(std::move(view)); });
        result = core::ReadMessageFile(path, view, {}, *files_);
    }
    ShowLoadResult(fileName, result, existed);
    if (!leftovers.isEmpty()) statusBar()->showMessage(leftovers);
}

// A file is opened only when what loading it takes (its bytes and its lines, with a margin)
// fits in the memory left to the process: the system's available memory and its cgroup's limit.
bool TForm1::MemoryAllowsLoading(const QString& fileName, const std::string& path,
                                 std::uint64_t size) {
    const std::optional<std::uint64_t> available = core::MemoryForLoading();
    if (!available) return true;
    const QLocale locale;
    const auto shown = [&locale](std::uint64_t bytes) {
        return locale.formattedDataSize(static_cast<qint64>(bytes));
    };
    if (size > *available) {
        statusBar()->showMessage(tr("Not opened: %1 is %2, more than the %3 of memory available.")
                                     .arg(fileName, shown(size), shown(*available)));
        return false;
    }
    // Only a file whose lines could take more than is left is looked into: at worst every
    // byte ends a line.
    const std::uint64_t worst = size + (size + 1) * core::kLoadBytesPerLine;
    if (worst + worst / 10 <= *available) return true;
    const std::uint64_t needed = core::EstimatedLoadBytes(*files_, path, size).value_or(size);
    if (needed + needed / 10 > *available) {
        statusBar()->showMessage(tr("Not opened: %1 is %2, but its lines would take about %3 of "
                                    "memory, more than the %4 available.")
                                     .arg(fileName, shown(size), shown(needed), shown(*available)));
        return false;
    }
    return true;
}

// The editor keeps its text and the window its caption until the new text is all there: a
// cancelled load leaves both as they were.
void TForm1::StartBackgroundLoad(const QString& fileName, bool existed, MessageEditor* editor) {
    load_ = std::make_unique<BackgroundLoad>(LocalPath(fileName), *files_);
    connect(load_.get(), &BackgroundLoad::finished, this,
            [this, fileName, existed, editor] { FinishBackgroundLoad(fileName, existed, editor); });
    SetLoading(true);
    statusBar()->showMessage(tr("Opening %1").arg(fileName));
    progress_->Watch([load = load_.get()] { return std::pair(load->Done(), load->Total()); });
}

void TForm1::FinishBackgroundLoad(const QString& fileName, bool existed, MessageEditor* editor) {
    // Deleted once its finished() signal, which runs this, is over.
    BackgroundLoad* load = load_.release();
    load->deleteLater();
    SetLoading(false);
    if (!load->Result().ok() && load->Result().error().code == core::ErrorCode::Cancelled) {
        statusBar()->showMessage(tr("Opening %1 cancelled.").arg(fileName), kConfirmationMs);
        return;
    }
    SetCaption(fileName);
    editor->setView(load->TakeView());
    ShowLoadResult(fileName, load->Result(), existed);
}

bool TForm1::TextMayBeReplaced() {
    if (!load_) return true;
    statusBar()->showMessage(tr("A file is still loading: wait for it, or cancel it."));
    return false;
}

void TForm1::SetLoading(bool loading) {
    ui_->Memo1->setReadOnly(loading, tr("A file is still loading: wait for it, or cancel it."));
    ui_->Open1->setEnabled(!loading);
    ui_->LoadASCIICodes1->setEnabled(!loading);
    if (!loading) progress_->Stop();
}

void TForm1::ShowLoadResult(const QString& fileName, const core::Result<core::Loaded>& result,
                            bool existed) {
    saveTarget_.Loaded(fileName.toStdString(), EndOf(result, existed));
    fileOnDisk_->Loaded(fileName, result);
    if (!result.ok()) {
        const core::Error& error = result.error();
        statusBar()->showMessage(
            error.path.empty() ? tr("Could not open: %1").arg(ReasonOf(error))
                               : tr("Could not open %1: %2").arg(FileOf(error), ReasonOf(error)));
    } else if (const std::optional<core::Error>& error = result->readError) {
        statusBar()->showMessage(
            tr("Could not read all of %1: %2. Showing the lines read before the error.")
                .arg(FileOf(*error), ReasonOf(*error)));
    } else {
        statusBar()->clearMessage();
    }
    if (result.ok() && !fileName.isEmpty()) recent_->Add(QFileInfo(fileName).absoluteFilePath());
}

bool TForm1::SaveOrDiscardEdits() {
    if (!ui_->Memo1->isModified()) return true;
    const QString file = QString::fromStdString(saveTarget_.Path());
    const QString text =
        file.isEmpty() ? tr("The text has been changed. Do you want to save it?")
                       : tr("The text has been changed. Do you want to save it to %1?").arg(file);
    switch (question_(this, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
        case QMessageBox::Save:
            return SaveToTarget();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

void TForm1::Open1Click() {
    if (!TextMayBeReplaced() || !SaveOrDiscardEdits()) return;
    // The dialog starts at the open file (in its folder), else at the one chosen last.
    const QString openFile = QFile::decodeName(QByteArray::fromStdString(saveTarget_.Path()));
    const std::optional<QString> chosen =
        openDialog_(this, openFile.isEmpty() ? openDialogFileName_ : openFile);
    if (!chosen) return;
    openDialogFileName_ = *chosen;
    LoadMessageFile(openDialogFileName_, ui_->Memo1);
}

void TForm1::Save1Click() {
    SaveToTarget();
}

bool TForm1::SaveToTarget() {
    const QString target = QString::fromStdString(saveTarget_.Path());
    switch (saveTarget_.Next()) {
        case core::SaveAction::RefuseUnread:
            statusBar()->showMessage(
                tr("Nothing saved: %1 could not be read, so it is not written over.").arg(target));
            return false;
        case core::SaveAction::RefusePartial:
            statusBar()->showMessage(
                tr("Nothing saved: only part of %1 could be read, and saving would cut it short.")
                    .arg(target));
            return false;
        case core::SaveAction::AskForName: {
            const std::optional<QString> chosen = saveDialog_(this);
            return chosen && WriteTo(*chosen);
        }
        case core::SaveAction::ConfirmListing:
            if (question_(this,
                          tr("The text is the ASCII code listing. Do you want to write it over "
                             "%1?")
                              .arg(target),
                          QMessageBox::Save | QMessageBox::Cancel) != QMessageBox::Save) {
                return false;
            }
            return WriteTo(target);
        case core::SaveAction::Write:
            return WriteTo(target);
    }
    return false;
}

bool TForm1::WriteTo(const QString& fileName) {
    const auto ask = [this](const QString& text, QMessageBox::StandardButtons buttons) {
        return question_(this, text, buttons);
    };
    switch (fileOnDisk_->BeforeSave(fileName, ask)) {
        case segvane::app::FileOnDisk::SaveChoice::Write:
            break;
        case segvane::app::FileOnDisk::SaveChoice::Elsewhere: {
            const std::optional<QString> chosen = saveDialog_(this);
            if (!chosen || !WriteTo(*chosen)) return false;
            SetCaption(*chosen);
            return true;
        }
        case segvane::app::FileOnDisk::SaveChoice::Cancel:
            return false;
    }
    const std::string path = LocalPath(fileName);
    const core::Result<core::Saved> result =
        core::WriteMessageFile(path, ui_->Memo1->view(), *files_);
    if (!result.ok()) {
        statusBar()->showMessage(segvane::app::SaveFailureText(result.error()));
        // The text is not lost: it may go to another file, which becomes the one Save writes.
        const std::optional<QString> other = segvane::app::OfferAnotherFile(
            result.error(), Ask(), [this] { return saveDialog_(this); });
        return other && WriteTo(*other);
    }
    saveTarget_.Saved(fileName.toStdString());
    SetCaption(fileName);
    recent_->Add(QFileInfo(fileName).absoluteFilePath());
    fileOnDisk_->Saved(fileName);
    ui_->Memo1->markSaved();
    // Saved, but a system crash in the next moments might still bring the old file back.
    if (result->folderNotSynced) {
        statusBar()->showMessage(QString::fromLocal8Bit(core::Describe(*result->folderNotSynced)));
    } else {
        statusBar()->showMessage(tr("Saved %1").arg(fileName), kConfirmationMs);
    }
    return true;
}

segvane::app::Ask TForm1::Ask() {
    return [this](const QString& text, QMessageBox::StandardButtons buttons) {
        return question_(this, text, buttons);
    };
}

void TForm1::SaveACopy() {
    const std::optional<QString> chosen = saveDialog_(this);
    if (!chosen) return;
    // A copy over the file itself is a save of it, under Save's rules.
    const QString target = QString::fromStdString(saveTarget_.Path());
    if (!target.isEmpty() && QFileInfo(*chosen) == QFileInfo(target)) {
        SaveToTarget();
        return;
    }
    // The text keeps its file and its modified state: the copy is not what Save writes.
    const core::Result<core::Saved> result =
        core::WriteMessageFile(LocalPath(*chosen), ui_->Memo1->view(), *files_);
    if (!result.ok()) {
        statusBar()->showMessage(segvane::app::SaveFailureText(result.error()));
        return;
    }
    statusBar()->showMessage(tr("Saved a copy in %1").arg(*chosen), kConfirmationMs);
}

void TForm1::Saveas1Click() {
    QMessageBox box(QMessageBox::NoIcon, tr("Message"), tr("Feature not available"),
                    QMessageBox::Ok, this);
    box.exec();
}

void TForm1::LoadASCIICodes1Click() {
    if (!TextMayBeReplaced() || !SaveOrDiscardEdits()) return;
    ui_->Memo1->setLines(core::AsciiCodeLines());
    saveTarget_.ListingShown();
    fileOnDisk_->Detached();
}

void TForm1::ShowUntitledText(const std::string& bytes) {
    if (!TextMayBeReplaced() || !SaveOrDiscardEdits()) return;
    // A new text, a received message or an answer belongs to no file: Save asks where to write
    // it. A new text is unmodified; a message the program made is not (no file holds it).
    if (bytes.empty()) {
        ui_->Memo1->clear();
    } else {
        ui_->Memo1->setLines(core::SplitMessageFile(bytes));
        ui_->Memo1->setEncoding(core::DetectEncoding(bytes));
    }
    saveTarget_.Detached();
    fileOnDisk_->Detached();
    SetCaption(std::nullopt);
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::About1Click() {
    ShowAboutBox(this);
}

void TForm1::AttachSettings(std::shared_ptr<const segvane::app::WindowSettings> settings) {
    settings_ = std::move(settings);
    settings_->RestoreWindow(*this);
    // A file opened from the command line stays first.
    recent_->SetFiles(recent_->Files() + settings_->RecentFiles());
}

void TForm1::OfferRecovery() {
    segvane::app::OfferRecovery(
        this, ui_->Memo1, *recovery_, question_, statusBar(),
        [this](const core::SaveTarget& target) {
            saveTarget_ = target;
            SetCaption(target.Path().empty()
                           ? std::nullopt
                           : std::optional(QString::fromStdString(target.Path())));
        });
}

void TForm1::OpenRecent(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) {
        recent_->Remove(fileName);
        statusBar()->showMessage(
            tr("%1 no longer exists; it was taken off the recent files.").arg(fileName));
        return;
    }
    if (TextMayBeReplaced() && SaveOrDiscardEdits()) LoadMessageFile(fileName, ui_->Memo1);
}

// Closing while messages come in stops the listener: asked first, as senders may be waiting.
bool TForm1::MayStopListening() {
    const quint16 port = mllpTools_->listenDock()->listeningPort();
    return port == 0 ||
           question_(this,
                     tr("Messages are being received on port %1. Closing the window stops "
                        "listening. Close it?")
                         .arg(port),
                     QMessageBox::Close | QMessageBox::Cancel) == QMessageBox::Close;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (MayStopListening() && SaveOrDiscardEdits()) {
        load_.reset();  // a load still running is cancelled
        if (settings_) settings_->Save(*this, recent_->Files());
        recovery_->Finish();
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!load_ && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const std::optional<QString> file = DroppedFile(event->mimeData());
    if (!file) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the drag's source is not kept waiting on the question about
    // unsaved edits.
    QMetaObject::invokeMethod(
        this,
        [this, name = *file] {
            if (TextMayBeReplaced() && SaveOrDiscardEdits()) LoadMessageFile(name, ui_->Memo1);
        },
        Qt::QueuedConnection);
}

void TForm1::UpdateCursorInfo(QLabel* colLabel, QLabel* rowLabel, QLabel* positionLabel,
                              MessageEditor* editor) {
    const core::CaretReport report = core::MakeCaretReport(editor->view(), ToBytes(VersionText()));
    rowLabel->setText(QString::number(report.row));
    colLabel->setText(QString::number(report.col));
    positionLabel->setText(QString::number(report.position));
    caretReport_ = RecordedCaret{report.row, report.col, report.position};
    ShowField(report.field, report.key);
}

void TForm1::SelectField() {
    const std::optional<RecordedCaret>& caret = caretReport_;
    if (!caret) return;
    const core::FieldSelection selection =
        core::SelectField(ui_->Memo1->view(), caret->row, caret->col, caret->pos);
    SetSelection(selection.selStart, selection.selLength);
}

void TForm1::SelectComponent() {
    const std::optional<RecordedCaret>& caret = caretReport_;
    if (!caret) return;
    const core::ComponentSelection selection = core::SelectComponent(
        ui_->Memo1->view(), caret->row, caret->col, caret->pos, ToBytes(VersionText()));
    SetSelection(selection.selStart, selection.selLength);
    ShowField(selection.field, selection.key);
}

void TForm1::Memo1KeyUp() {
    UpdateCursorInfo(ui_->lblCursorX, ui_->lblCursorY, ui_->lblPIS, ui_->Memo1);
    ShowSelLength();
}

void TForm1::Memo1MouseDown() {
    switch (clickTimes_.Press(clickClock_())) {
        case core::ClickAction::Field:
            SelectField();
            break;
        case core::ClickAction::Component:
            SelectComponent();
            break;
        case core::ClickAction::None:
            break;
    }
    UpdateCursorInfo(ui_->lblCursorX, ui_->lblCursorY, ui_->lblPIS, ui_->Memo1);
}

void TForm1::Memo1MouseUp() {
    ShowSelLength();
}

void TForm1::ShowSelLength() {
    ui_->lblSelLen->setText(QString::number(ui_->Memo1->view().SelLength()));
}

QString TForm1::VersionText() const {
    return ui_->cboHL7Ver->currentText();
}

void TForm1::SetSelection(std::int64_t selStart, std::int64_t selLength) {
    ui_->Memo1->setSelStart(selStart);
    ui_->Memo1->setSelLength(selLength);
}

void TForm1::ShowField(const std::string& designation, const std::string& key) {
    ui_->lblField->setText(FromBytes(designation));
    ui_->lblFieldName->setText(FromBytes(core::LookupFieldName(key)));
}
