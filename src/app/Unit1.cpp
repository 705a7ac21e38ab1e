#include "Unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStatusBar>
#include <chrono>

#include "Frmaboutbox.h"
#include "core/ascii_codes.h"
#include "core/caret.h"
#include "core/dictionary.h"
#include "core/markers.h"
#include "core/message_file_io.h"
#include "core/message_view.h"
#include "core/windows1252.h"
#include "inspector_setup.h"
#include "message_editor.h"
#include "ui_Unit1.h"

namespace core = segvane::core;

namespace {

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

std::optional<QString> RunOpenFileDialog(QWidget* parent, const QString& last) {
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), last);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::string LocalPath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

// Why a file operation failed, without the file name that core's message starts with.
QString ReasonOf(const core::FileResult& result, const std::string& path) {
    std::string_view error = result.error;
    const std::string namePart = path + ": ";
    if (const auto at = error.find(namePart); !path.empty() && at != std::string_view::npos) {
        error.remove_prefix(at + namePart.size());
    }
    return QString::fromLocal8Bit(error.data(), static_cast<qsizetype>(error.size()));
}

}  // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      clickClock_(SteadyClockMs),
      openDialog_(RunOpenFileDialog),
      files_(&core::SystemFileSystem()) {
    ui_->setupUi(this);
    // The window's outer size holds a 579 x 354 client area besides the menu and status bars.
    move(200, 93);
    resize(579, 354 + ui_->MainMenu1->sizeHint().height() + ui_->statusBar->sizeHint().height());

    connect(ui_->Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(ui_->Save1, &QAction::triggered, this, &TForm1::Save1Click);
    connect(ui_->Saveas1, &QAction::triggered, this, &TForm1::Saveas1Click);
    connect(ui_->LoadASCIICodes1, &QAction::triggered, this, &TForm1::LoadASCIICodes1Click);
    connect(ui_->Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(ui_->About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(ui_->Memo1, &MessageEditor::keyReleased, this, &TForm1::Memo1KeyUp);
    connect(ui_->Memo1, &MessageEditor::mousePressed, this, &TForm1::Memo1MouseDown);
    connect(ui_->Memo1, &MessageEditor::mouseReleased, this, &TForm1::Memo1MouseUp);
    connect(ui_->Memo1, &MessageEditor::notice, this,
            [this](const QString& message) { statusBar()->showMessage(message); });

    InstallInspector(this, ui_->Memo1, ui_->Panel1, ui_->cboHL7Ver, ui_->MainMenu1);

    // The editor comes first in the tab order and has the focus when the window opens.
    ui_->Memo1->setFocus();
    FormCreate(arguments);
}

TForm1::~TForm1() = default;

void TForm1::SetClickClock(ClickClock clock) {
    clickClock_ = std::move(clock);
}
void TForm1::SetOpenDialog(OpenDialog dialog) {
    openDialog_ = std::move(dialog);
}

void TForm1::SetFileSystem(core::FileSystem& files) {
    files_ = &files;
}

MessageEditor* TForm1::Memo1() const {
    return ui_->Memo1;
}

void TForm1::FormCreate(const QStringList& arguments) {
    setWindowTitle(QCoreApplication::applicationName());
    ui_->Memo1->clear();
    if (arguments.size() == 2) LoadMessageFile(arguments.at(1), ui_->Memo1);
    clickTimes_.Reset();
}

void TForm1::LoadMessageFile(const QString& fileName, MessageEditor* editor) {
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - ") + fileName);
    const std::string path = LocalPath(fileName);
    core::FileResult result;
    {
        // The editor learns of the new lines even when reading throws (out of memory): the lines
        // read so far stay and the exception goes on to the event loop's display.
        const auto reset = qScopeGuard([editor] { editor->viewChanged(); });
        result = core::ReadMessageFile(path, editor->view(), {}, *files_);
    }
    const QString reason = ReasonOf(result, path);
    if (!result.ok) {
        statusBar()->showMessage(fileName.isEmpty()
                                     ? tr("Could not open: %1").arg(reason)
                                     : tr("Could not open %1: %2").arg(fileName, reason));
    } else if (result.partial) {
        statusBar()->showMessage(
            tr("Could not read all of %1: %2. Showing the lines read before the error.")
                .arg(fileName, reason));
    } else {
        statusBar()->clearMessage();
    }
}

void TForm1::Open1Click() {
    const std::optional<QString> chosen = openDialog_(this, openDialogFileName_);
    if (!chosen) return;
    openDialogFileName_ = *chosen;
    LoadMessageFile(openDialogFileName_, ui_->Memo1);
}

void TForm1::Save1Click() {
    if (openDialogFileName_.isEmpty()) {
        statusBar()->showMessage(tr("Nothing saved: no file has been chosen with File > Open."));
        return;
    }
    const std::string path = LocalPath(openDialogFileName_);
    const core::FileResult result = core::WriteMessageFile(path, ui_->Memo1->view(), *files_);
    if (!result.ok) {
        // After a failure part way through writing into the file itself, the reason names the
        // copy of its old contents.
        statusBar()->showMessage(
            result.backupPath.empty()
                ? tr("Could not save %1: %2. The file was left as it was.")
                      .arg(openDialogFileName_, ReasonOf(result, path))
                : tr("Could not save %1: %2.").arg(openDialogFileName_, ReasonOf(result, path)));
        return;
    }
    if (result.partial) {
        statusBar()->showMessage(QString::fromLocal8Bit(result.error));
        return;
    }
    constexpr int kConfirmationMs = 5000;
    statusBar()->showMessage(tr("Saved %1").arg(openDialogFileName_), kConfirmationMs);
}

void TForm1::Saveas1Click() {
    QMessageBox box(QMessageBox::NoIcon, tr("Message"), tr("Feature not available"),
                    QMessageBox::Ok, this);
    box.exec();
}

void TForm1::LoadASCIICodes1Click() {
    ui_->Memo1->clear();
    for (int code = 1; code <= 255; ++code) ui_->Memo1->appendLine(core::AsciiCodeLine(code));
}

void TForm1::Exit1Click() {
    QCoreApplication::quit();
}

void TForm1::About1Click() {
    ShowAboutBox(this);
}

void TForm1::UpdateCursorInfo(QLabel* colLabel, QLabel* rowLabel, QLabel* positionLabel,
                              MessageEditor* editor) {
    const core::CaretReport report = core::MakeCaretReport(editor->view(), ToBytes(VersionText()));
    rowLabel->setText(QString::number(report.row));
    colLabel->setText(QString::number(report.col));
    positionLabel->setText(QString::number(report.position));
    ShowField(report.field, report.key);
}

void TForm1::SelectField() {
    const std::optional<RecordedCaret> caret = LastCaretReport();
    if (!caret) return;
    const core::FieldSelection selection =
        core::SelectField(ui_->Memo1->view(), caret->row, caret->col, caret->pos);
    SetSelection(selection.selStart, selection.selLength);
}

void TForm1::SelectComponent() {
    const std::optional<RecordedCaret> caret = LastCaretReport();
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

std::optional<TForm1::RecordedCaret> TForm1::LastCaretReport() const {
    if (ui_->lblCursorX->text().isEmpty() || ui_->lblCursorY->text().isEmpty()) {
        return std::nullopt;
    }
    return RecordedCaret{ui_->lblCursorY->text().toLongLong(), ui_->lblCursorX->text().toLongLong(),
                         ui_->lblPIS->text().toLongLong()};
}

void TForm1::SetSelection(std::int64_t selStart, std::int64_t selLength) {
    ui_->Memo1->setSelStart(selStart);
    ui_->Memo1->setSelLength(selLength);
}

void TForm1::ShowField(const std::string& designation, const std::string& key) {
    ui_->lblField->setText(FromBytes(designation));
    ui_->lblFieldName->setText(FromBytes(core::LookupFieldName(key)));
}
