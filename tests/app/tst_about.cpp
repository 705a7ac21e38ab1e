/*
 * Tests the about box built from a program's version table: the lines it shows and their formats,
 * which lines a double click or a selection hands to its launcher, and the size and layout of the
 * dialog. It also checks ShowAboutBox, the launcher that hands only real web addresses to the
 * desktop, and the program icon. Each test builds a Box, which shows the dialog and records every
 * line the launcher receives together with the selection at that moment. pointInWord turns a shown
 * word into a viewport point, so clicks land as a user's would.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "Frmaboutbox.h"
#include "form/version_info.h"
#include "program_icon.h"
#include "web_address_launcher.h"

using segvane::core::VersionInfo;
using segvane::core::VersionString;

namespace {

// Builds a table with a single translation whose name spells that translation's two values as hex
// digits, holding the given name and value pairs.
VersionInfo EnglishTable(std::vector<VersionString> strings) {
    return {.translations = {{0x0409, 0x04E4}},
            .stringTables = {{.name = "040904E4", .strings = std::move(strings)}}};
}

// Catches what the real launcher hands to the desktop for http and https addresses.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Registered by its name as a desktop URL handler, so it has to be a slot.
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class TestAbout : public QObject {
    Q_OBJECT

private:
    // A shown box over the given table whose launcher records what it is asked to open.
    struct Box {
        QStringList launched;
        // Stays -1 until the launcher runs; it is read while the launch happens, before the box
        // collapses the selection.
        int selectionStartAtLaunch = -1;
        std::unique_ptr<TfrmAbout> dialog;

        explicit Box(const VersionInfo* info) {
            // The launcher captures this Box, so a Box has to stay where it was built.
            dialog = std::make_unique<TfrmAbout>(info, [this](const QString& line) {
                launched.append(line);
                selectionStartAtLaunch = text()->textCursor().selectionStart();
            });
            dialog->show();
            // Clicks and cursor rectangles need a laid-out, exposed window.
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        }
        QTextEdit* text() const { return dialog->findChild<QTextEdit*>("reVerInfo"); }
        QStringList lines() const {
            QStringList result;
            // One entry per paragraph: a paragraph wrapped over several displayed lines counts
            // once.
            for (QTextBlock b = text()->document()->begin(); b.isValid(); b = b.next()) {
                result.append(b.text());
            }
            return result;
        }
        // The viewport point inside the character `offset` characters into the first `word`.
        QPoint pointInWord(const QString& word, int offset = 1) const {
            QTextCursor found = text()->document()->find(word);
            if (found.isNull()) qFatal("word not shown: %s", qPrintable(word));
            QTextCursor at(text()->document());
            // The cursor goes offset characters into the found word, and its caret rectangle marks
            // that spot on the screen.
            at.setPosition(found.selectionStart() + offset);
            const QRect caret = text()->cursorRect(at);
            // Two pixels right of the caret is inside that character rather than on its left edge,
            // so a click there puts the caret after it.
            return QPoint(caret.left() + 2, caret.center().y());
        }
        void doubleClick(const QString& word) {
            QTest::mouseDClick(text()->viewport(), Qt::LeftButton, {}, pointInWord(word));
        }
    };

    // Checks the paragraph's own format as well as every format range of its text, so an empty
    // paragraph is checked too.
    static void verifyFormat(const QTextBlock& block, const QColor& colour, qreal pointSize,
                             bool bold, bool underline) {
        // The paragraph's own format (what an empty line shows in) and that of its text.
        QList<QTextCharFormat> formats{block.charFormat()};
        for (const QTextLayout::FormatRange& range : block.textFormats()) {
            formats.append(range.format);
        }
        for (const QTextCharFormat& format : formats) {
            QCOMPARE(format.foreground().color(), colour);
            QCOMPARE(format.fontPointSize(), pointSize);
            QCOMPARE(format.fontWeight() == QFont::Bold, bold);
            QCOMPARE(format.fontUnderline(), underline);
        }
    }

private slots:
    // The titles expected below end with this name.
    void initTestCase() { QCoreApplication::setApplicationName("Segvane"); }

    // With the program's own table there is no product line: the first seven paragraphs use the
    // control's text colour, and the address and the empty paragraph after it are blue and
    // underlined.
    void programVersionInfoLinesAndAttributes() {
        Box box(&segvane::core::ProgramVersionInfo());
        QCOMPARE(box.dialog->windowTitle(), QString("About - Segvane"));
        QCOMPARE(box.lines(), (QStringList{"By:   Segvane Software", "", "Product Version:   1.2f",
                                           "File Version:   1.2.0.8", "", "Phone:   +1 555 0100",
                                           "", "http://www.segvane.example.com", ""}));
        const QColor windowText = box.text()->palette().color(QPalette::WindowText);
        const qreal controlSize = box.text()->font().pointSizeF();
        QCOMPARE(controlSize, 8.0);
        QTextBlock block = box.text()->document()->begin();
        // Paragraphs 0 to 6 run from "By:" to the empty line before the address.
        for (int i = 0; i < 7; ++i, block = block.next()) {
            verifyFormat(block, windowText, controlSize, false, false);
        }
        for (int i = 0; i < 2; ++i, block = block.next()) {
            verifyFormat(block, QColor(Qt::blue), controlSize, false, true);
        }
    }

    void productNameTitleAndTwelvePointLines() {
        const VersionInfo info = EnglishTable({{"ProductName", "HL7 Viewer"},
                                               {"CompanyName", "Maker"},
                                               {"LegalCopyright", "2026 Maker"},
                                               {"ProductVersion", "3.0"},
                                               {"FileVersion", "3.0.0.1"},
                                               {"Phone", "555"},
                                               {"WebSite", "http://maker.example.com"}});
        Box box(&info);
        QCOMPARE(box.lines(),
                 (QStringList{"HL7 Viewer", "By:   Maker", "", "Copyright:   2026 Maker", "",
                              "Product Version:   3.0", "File Version:   3.0.0.1", "",
                              "Phone:   555", "", "http://maker.example.com", ""}));
        // The text is taller than the control; the box opens on its title.
        QVERIFY(box.text()->verticalScrollBar()->maximum() > 0);
        // The box opens scrolled to the top, on the product line.
        QCOMPARE(box.text()->verticalScrollBar()->value(), 0);
        QTextBlock block = box.text()->document()->begin();
        verifyFormat(block, Qt::black, 12, true, false);
        // Paragraphs 1 to 9 are plain black; the last two are the blue underlined address and the
        // empty line after it.
        for (int i = 0; i < 9; ++i) verifyFormat(block = block.next(), Qt::black, 12, false, false);
        for (int i = 0; i < 2; ++i) verifyFormat(block = block.next(), Qt::blue, 12, false, true);
    }

    // A table whose values are all empty shows nothing and keeps the titled caption; a missing
    // table gives a plain caption and one message line.
    void emptyValuesAndNoVersionInformation() {
        const VersionInfo allEmpty = EnglishTable(
            {{"ProductName", ""}, {"CompanyName", ""}, {"ProductVersion", ""}, {"WebSite", ""}});
        Box empty(&allEmpty);
        QCOMPARE(empty.dialog->windowTitle(), QString("About - Segvane"));
        QVERIFY(empty.text()->document()->isEmpty());

        Box none(nullptr);
        QCOMPARE(none.dialog->windowTitle(), QString("About"));
        QCOMPARE(none.lines(), QStringList{"No version information available."});
        // Neither word is on an address line, so neither double click launches anything.
        none.doubleClick("version");
        none.doubleClick("available");
        QVERIFY(none.launched.isEmpty());
    }

    // What is launched depends on the line the double click lands on: the address line whatever
    // word is hit, nothing for the phone line, and the whole line when it contains "http", as the
    // maker line does.
    void doubleClickOpensTheLineItLandsOn_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("launched");
        QTest::newRow("web address") << "Maker"
                                     << "segvane" << QStringList{"http://www.segvane.example.com"};
        QTest::newRow("address scheme") << "Maker"
                                        << "http" << QStringList{"http://www.segvane.example.com"};
        QTest::newRow("phone line") << "Maker"
                                    << "555" << QStringList{};
        QTest::newRow("maker named like an address") << "http.com Ltd"
                                                     << "Ltd" << QStringList{"By:   http.com Ltd"};
    }
    // Each row builds a fresh box with the row's company name and double-clicks the row's word.
    void doubleClickOpensTheLineItLandsOn() {
        QFETCH(QString, company);
        QFETCH(QString, word);
        QFETCH(QStringList, launched);
        const VersionInfo info = EnglishTable({{"CompanyName", company.toStdString()},
                                               {"Phone", "+1 555 0100"},
                                               {"WebSite", "http://www.segvane.example.com"}});
        Box box(&info);
        box.doubleClick(word);
        QCOMPARE(box.launched, launched);
        // Afterwards the selection has collapsed to its start.
        QVERIFY(!box.text()->textCursor().hasSelection());
        // Once a line is launched, the caret is left at the start of the selection that was
        // current at that moment.
        if (!launched.isEmpty()) {
            QCOMPARE(box.text()->textCursor().position(), box.selectionStartAtLaunch);
        }
    }

    // A single left or right click on the address launches nothing.
    void singleClicksOpenNothing() {
        Box box(&segvane::core::ProgramVersionInfo());
        QTextEdit* text = box.text();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, box.pointInWord("segvane"));
        QTest::mouseClick(text->viewport(), Qt::RightButton, {}, box.pointInWord("segvane"));
        // Below the last line: the caret goes to the last, empty line.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {},
                          QPoint(20, text->viewport()->height() - 3));
        // The click three pixels above the viewport's bottom edge lies below the text, and the
        // caret goes to the last block.
        QCOMPARE(text->textCursor().block(), text->document()->lastBlock());
        QVERIFY(box.launched.isEmpty());
    }

    // The selection runs from the phone line to the address line, and the line where it ends
    // decides what is launched.
    void shiftClickSelectionEndingOnTheAddressOpensIt() {
        Box box(&segvane::core::ProgramVersionInfo());
        QTextEdit* text = box.text();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, box.pointInWord("Phone"));
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          box.pointInWord("example", 3));
        QCOMPARE(box.launched, QStringList{"http://www.segvane.example.com"});
        // The caret collapses to the first click: one character into "Phone", because pointInWord
        // uses offset 1.
        QCOMPARE(text->textCursor().position(),
                 box.text()->document()->find("Phone").selectionStart() + 1);
    }

    // One long website value wraps over more than two displayed lines; only the displayed line
    // that holds the double click counts.
    void wrappedAddressOpensOnlyItsDisplayedLine() {
        const std::string address =
            "http://www.segvane.example.com/downloads/current and the notes that come with "
            "every release of the program, which wrap onto further lines";
        const VersionInfo info = EnglishTable({{"WebSite", address}});
        Box box(&info);
        const QTextBlock block = box.text()->document()->begin();
        QVERIFY(block.layout()->lineCount() > 2);

        // "further" sits on a later displayed line of the same paragraph, so nothing is launched.
        box.doubleClick("further");  // a later displayed line, without "http"
        QVERIFY(box.launched.isEmpty());

        box.doubleClick("segvane");
        QCOMPARE(box.launched.size(), 1);
        const QString shown = box.launched.first();
        // What is launched is the text of the first displayed line only, as many characters as its
        // layout holds.
        QCOMPARE(shown, block.text().left(block.layout()->lineAt(0).textLength()));
        QVERIFY(QString::fromStdString(address).startsWith(shown));
        QVERIFY(shown.contains(".com") && !shown.contains("further"));
    }

    // The dialog has a fixed size with only a close button; the text is a read-only, frameless,
    // wrapping area that takes no Tab focus and shows an arrow cursor.
    void formSettings() {
        Box box(&segvane::core::ProgramVersionInfo());
        TfrmAbout& dialog = *box.dialog;
        QCOMPARE(dialog.size(), QSize(318, 236));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));

        auto* ok = dialog.findChild<QPushButton*>("btnOK");
        QCOMPARE(ok->geometry(), QRect(133, 208, 75, 25));
        QCOMPARE(ok->text(), QString("OK"));
        QVERIFY(ok->isDefault());
        QVERIFY(!ok->icon().isNull());

        QTextEdit* text = box.text();
        QCOMPARE(text->geometry(), QRect(84, 4, 233, 189));
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->frameShape(), QFrame::NoFrame);
        QVERIFY(text->verticalScrollBar()->isVisible());
        QCOMPARE(text->lineWrapMode(), QTextEdit::WidgetWidth);
        QVERIFY(!(text->focusPolicy() & Qt::TabFocus));
        // The arrow cursor is checked before and after the mouse moves over the text.
        QCOMPARE(text->viewport()->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(text->viewport(), box.pointInWord("Phone"));
        QCOMPARE(text->viewport()->cursor().shape(), Qt::ArrowCursor);
        // No field of its own: the form's background shows below the last line.
        const QImage shot = dialog.grab().toImage();
        // Ten pixels in and three up from the bottom of the text area, the pixel has the window
        // colour.
        QCOMPARE(shot.pixelColor(text->geometry().left() + 10, text->geometry().bottom() - 3),
                 dialog.palette().color(QPalette::Window));
        // Tab never stops in the text; focus starts on the button.
        QCOMPARE(QApplication::focusWidget(), ok);
        // The OK button has the focus at the start, and Tab does not move it into the text.
        QTest::keyClick(&dialog, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != text);
    }

    // The picture is scaled to fit 73 x 69, keeping its proportions, and its background is
    // transparent.
    void pictureFitsItsFrameWithTransparentBackground() {
        Box box(&segvane::core::ProgramVersionInfo());
        auto* image = box.dialog->findChild<QLabel*>("Image1");
        QCOMPARE(image->geometry(), QRect(4, 4, 73, 69));
        const QImage picture = image->pixmap().toImage();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= 73 && picture.height() <= 69);
        // Fitting means that at least one side fills the frame.
        QVERIFY(picture.width() == 73 || picture.height() == 69);
        // Allows up to one pixel of rounding: width 73 and height 69 give 73*129 - 69*137 = -36,
        // within 137.
        QVERIFY(qAbs(picture.width() * 129 - picture.height() * 137) <= 137);  // 137 x 129
        // Two left corners must be transparent and a point at half width and a quarter of the
        // height must be opaque.
        QCOMPARE(qAlpha(picture.pixel(0, picture.height() - 1)), 0);
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 4)), 255);
    }

    // Clicking OK accepts and hides the box; Return does the same after a click has put the focus
    // in the text.
    void okButtonAndEnterClose() {
        Box clicked(nullptr);
        QTest::mouseClick(clicked.dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QCOMPARE(clicked.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!clicked.dialog->isVisible());

        // Enter after a click in the text still presses the default button.
        Box entered(&segvane::core::ProgramVersionInfo());
        QTest::mouseClick(entered.text()->viewport(), Qt::LeftButton, {},
                          entered.pointInWord("Phone"));
        // The click is what moves the focus into the text, since Tab never does.
        QCOMPARE(QApplication::focusWidget(), entered.text());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(entered.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!entered.dialog->isVisible());
    }

    // ShowAboutBox runs the box modally, so the check has to run inside that modal loop.
    void helpAboutShowsAModalBoxCentredOnTheMainWindowAndDestroysIt() {
        QWidget mainWindow;
        mainWindow.setGeometry(200, 93, 587, 408);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        const QRect owner = mainWindow.frameGeometry();

        QPointer<TfrmAbout> shown;
        QRect outer;
        // A zero-time timer fires from within the modal loop, records the box's frame and closes
        // it; QPointer becomes null once the box is deleted.
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            if (shown) {
                outer = shown->frameGeometry();
                shown->close();
            }
        });
        ShowAboutBox(&mainWindow);
        QVERIFY(outer.isValid());  // a box was shown modally
        QVERIFY(shown.isNull());   // and destroyed once closed
        // The box's frame is centred on the owner's frame, with integer division: an owner at x
        // 200 and 600 wide, with a box 320 wide, gives x 200 + 140 = 340.
        QCOMPARE(outer.topLeft(), QPoint(owner.x() + (owner.width() - outer.width()) / 2,
                                         owner.y() + (owner.height() - outer.height()) / 2));
    }

    // Only lines holding a real http or https address reach the desktop, and only the address part
    // goes: the text after the first space is left out.
    void realLauncherOpensOnlyTheWebAddress() {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        OpenWebAddressInBrowser("http://www.segvane.example.com");
        OpenWebAddressInBrowser("By:   https://maker.example.com/a?b=c more words");
        OpenWebAddressInBrowser("By:   http.com Ltd");                    // no address
        OpenWebAddressInBrowser("Phone:   ; xdg-open /etc/passwd .com");  // no address
        OpenWebAddressInBrowser("http//broken .com");
        // The handlers are removed before the catcher goes out of scope, so no route points at a
        // deleted object.
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl("http://www.segvane.example.com"),
                                              QUrl("https://maker.example.com/a?b=c")}));
    }

    // Each of the three sizes has to be present and opaque at its centre.
    void programIconHasItsThreeSizes() {
        const QIcon icon = ProgramIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 32, 48}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(icon.pixmap(size).toImage().pixelColor(size / 2, size / 2).alpha(), 255);
        }
    }
};

// Creates the application object, then runs every private slot as a test.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
