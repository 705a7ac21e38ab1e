#include "Frmaboutbox.h"

#include <QCoreApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWindow>

#include "form/about_text.h"
#include "form/placement.h"
#include "ui_Frmaboutbox.h"
#include "web_address_launcher.h"

namespace {

using segvane::core::AboutLine;
using segvane::core::TextAttributes;
using segvane::core::TextColour;

QTextCharFormat CharFormat(const TextAttributes& attributes, const QWidget& control) {
    QTextCharFormat format;
    switch (attributes.colour) {
        case TextColour::Control:
            format.setForeground(control.palette().color(QPalette::WindowText));
            break;
        case TextColour::Black:
            format.setForeground(QColor(Qt::black));
            break;
        case TextColour::Blue:
            format.setForeground(QColor(Qt::blue));
            break;
    }
    format.setFontPointSize(attributes.pointSize ? *attributes.pointSize
                                                 : control.font().pointSizeF());
    format.setFontWeight(attributes.bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(attributes.underline);
    return format;
}

// The line as displayed (a paragraph that wraps shows as several) that holds a text position,
// without its line break.
QString DisplayedLineAt(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid()) return block.text();  // not laid out: the paragraph is one line
    return block.text().mid(line.textStart(), line.textLength());
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : TfrmAbout(&segvane::core::ProgramVersionInfo(), OpenWebAddressInBrowser, parent) {}

TfrmAbout::TfrmAbout(const segvane::core::VersionInfo* versionInfo, WebLauncher launcher,
                     QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()), launcher_(std::move(launcher)) {
    ui->setupUi(this);
    // A fixed box whose title bar offers only the close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The version text lies on the form's own background and points with an arrow.
    ui->reVerInfo->viewport()->setAutoFillBackground(false);
    ui->reVerInfo->viewport()->setCursor(Qt::ArrowCursor);
    connect(ui->reVerInfo, &PressNotifyingTextEdit::pressHandled, this,
            &TfrmAbout::reVerInfoMouseDown);
    ShowProductPicture();
    FormCreate(versionInfo);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate(const segvane::core::VersionInfo* versionInfo) {
    const segvane::core::AboutText text = segvane::core::FillAboutText(
        versionInfo, QCoreApplication::applicationName().toStdString());
    setWindowTitle(QString::fromStdString(text.caption));

    ui->reVerInfo->clear();
    QTextCursor cursor(ui->reVerInfo->document());
    bool firstLine = true;
    for (const AboutLine& line : text.lines) {
        const QTextCharFormat format = CharFormat(line.attributes, *ui->reVerInfo);
        // The paragraph keeps the format too, so an empty line shows in it.
        if (firstLine) {
            cursor.setBlockCharFormat(format);
        } else {
            cursor.insertBlock(QTextBlockFormat(), format);
        }
        cursor.insertText(QString::fromStdString(line.text), format);
        firstLine = false;
    }
    // The box opens on the beginning of its text, not scrolled to where the filling ended.
    ui->reVerInfo->moveCursor(QTextCursor::Start);
}

void TfrmAbout::reVerInfoMouseDown() {
    QTextCursor cursor = ui->reVerInfo->textCursor();
    const QString line = DisplayedLineAt(*ui->reVerInfo->document(), cursor.selectionEnd());
    const int selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    if (launcher_ && segvane::core::PressOpensWebAddress(line.toStdString(), selectionLength)) {
        launcher_(line);
    }
    cursor.setPosition(cursor.selectionStart());
    ui->reVerInfo->setTextCursor(cursor);
}

// The product picture scaled down proportionally into its frame, its background colour (that of
// the bottom-left pixel) transparent.
void TfrmAbout::ShowProductPicture() {
    QImage picture =
        QImage(QStringLiteral(":/pictures/about.bmp")).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return;
    const QRgb background = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x] == background) row[x] = qRgba(0, 0, 0, 0);
        }
    }
    const QSize frame = ui->Image1->size();
    if (picture.width() > frame.width() || picture.height() > frame.height()) {
        picture = picture.scaled(frame, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    ui->Image1->setPixmap(QPixmap::fromImage(picture));
}

void ShowAboutBox(QWidget* mainWindow) {
    TfrmAbout box(mainWindow);
    if (mainWindow != nullptr) {
        // The box's frame is not known before it is shown; it matches the main window's.
        const QRect owner = mainWindow->frameGeometry();
        const QMargins frame =
            mainWindow->windowHandle() ? mainWindow->windowHandle()->frameMargins() : QMargins();
        const QSize outer = box.size().grownBy(frame);
        const segvane::core::WindowPoint place = segvane::core::CentreOnOwner(
            {owner.x(), owner.y(), owner.width(), owner.height()}, outer.width(), outer.height());
        box.move(place.left, place.top);
    }
    box.exec();
}
