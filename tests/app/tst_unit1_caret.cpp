// The caret report, double and triple clicks, and the code listing, driven by real key and mouse
// events on the editor.

#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;
using segvane::editor::MessageEditor;
namespace core = segvane::core;

namespace {

// Four editor lines: two CR-terminated segments, an empty line (made with Enter) and a segment
// without a terminator. Line starts are the offsets 0, 44, 78 and 80.
const QByteArray kMessage =
    "MSH|^~\\&|APP|FAC||RCV|X||ADT^A01|42|P|2.3\rPID|1||123^^^H~456||DOE^JOHN||M\rNTE|1|xy";

struct Caret {
    int line;
    int column;  // 0-based
};

// The place of an offset of the four-line message (line 3 holds only a CR).
Caret CaretAt(int offset) {
    const int starts[] = {81, 78, 44, 0};
    for (int i = 0; i < 4; ++i) {
        if (offset >= starts[i]) return {3 - i, offset - starts[i]};
    }
    return {0, 0};
}

void MoveCaretByKeys(MessageEditor* editor, int offset) {
    const Caret caret = CaretAt(offset);
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < caret.line; ++i) QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Home);
    for (int i = 0; i < caret.column; ++i) QTest::keyClick(editor, Qt::Key_Right);
}

QPoint PointOf(MessageEditor* editor, core::Offset offset) {
    return editor->cellRect(offset).center();
}

// Closes the context menu that a right-button press opens, once it is up. The timer goes with
// its owner at the latest: a deleteLater() posted inside the menu's own event loop may never run.
void CloseNextPopup(QObject& owner) {
    auto* timer = new QTimer(&owner);
    auto ticks = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup && ++*ticks < 100) return;
        timer->stop();
        timer->deleteLater();
        if (popup) popup->close();
    });
    timer->start();
}

struct Report {
    QString row, col, position, field, name;
};

Report ReportOf(TForm1& form) {
    return {Text(form, "lblCursorY"), Text(form, "lblCursorX"), Text(form, "lblPIS"),
            Text(form, "lblField"), Text(form, "lblFieldName")};
}

}  // namespace

class TestUnit1Caret : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString messagePath_;
    std::int64_t now_ = 0;

    // The four-line message loaded from the command line, version 2.3 typed into the combo box,
    // and a click clock under the test's control.
    std::unique_ptr<TForm1> StartWithMessage() {
        auto form = StartForm({messagePath_});
        MessageEditor* editor = form->Memo1();
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Return);
        auto* version = Find<QComboBox>(*form, "cboHL7Ver");
        QTest::mouseClick(version->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(version->lineEdit(), QStringLiteral("2.3"));
        editor->setFocus();
        now_ = 1'000'000;
        form->SetClickClock([this] { return now_; });
        return form;
    }

    void ClickAt(TForm1& form, std::int64_t timeMs, core::Offset offset,
                 Qt::MouseButton button = Qt::LeftButton) {
        now_ = 1'000'000 + timeMs;
        if (button == Qt::RightButton) CloseNextPopup(form);
        QTest::mouseClick(form.Memo1()->viewport(), button, {}, PointOf(form.Memo1(), offset));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        messagePath_ = dir_.filePath(QStringLiteral("message.hl7"));
        WriteBytes(messagePath_, kMessage);
    }

    void typingAVersionCompletesIt() {
        auto form = StartForm();
        auto* version = Find<QComboBox>(*form, "cboHL7Ver");
        QTest::mouseClick(version->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(version->lineEdit(), QStringLiteral("2"));
        QCOMPARE(version->currentText(), QStringLiteral("2.1"));
        QCOMPARE(version->lineEdit()->selectedText(), QStringLiteral(".1"));
        QTest::keyClicks(version->lineEdit(), QStringLiteral(".4"));
        QCOMPARE(version->currentText(), QStringLiteral("2.4"));
        QCOMPARE(version->count(), 4);

        // A text that begins no item stays as typed, also once the box loses the focus, and
        // the list is not extended by it.
        QTest::keyClick(version->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(version->lineEdit(), QStringLiteral("2.5"));
        QCOMPARE(version->currentText(), QStringLiteral("2.5"));
        QTest::keyClick(version->lineEdit(), Qt::Key_Return);
        QTest::keyClick(version->lineEdit(), Qt::Key_Tab);
        QCOMPARE(version->currentText(), QStringLiteral("2.5"));
        QCOMPARE(version->count(), 4);
    }

    void caretReport_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        auto row = [](const char* tag, int offset, int r, int c, int p, const char* field,
                      const char* name) {
            QTest::newRow(tag) << offset << QString::number(r) << QString::number(c)
                               << QString::number(p) << QString::fromLatin1(field)
                               << QString::fromLatin1(name);
        };
        row("start of MSH", 0, 1, 1, 1, "MSH . 1", "Field Separator");
        row("before the first separator", 3, 1, 4, 4, "MSH . 1", "Field Separator");
        row("before ^", 4, 1, 5, 5, "MSH . 2", "Encoding Characters");
        row("before APP", 9, 1, 10, 10, "MSH . 3", "Sending Application");
        row("before A01", 29, 1, 30, 30, "MSH . 9", "Message Type");
        row("before the marker", 41, 1, 42, 42, "MSH . 12", "Version ID");
        row("end of line 1", 42, 1, 43, 43, "MSH . 12", "Version ID");
        row("start of PID", 44, 2, 1, 43, "PID . 0", "");
        row("before the PID separator", 47, 2, 4, 46, "PID . 0", "");
        row("after the PID separator", 48, 2, 5, 47, "PID . 1", "Set ID - PID");
        row("before JOHN", 68, 2, 25, 67, "PID . 5", "Patient Name");
        // Enter at the start of line 3 made a line of only the terminator, shown as its marker.
        row("line of only a terminator", 78, 3, 1, 75, "\xAB . 0", "");
        row("before the last y", 88, 4, 8, 83, "NTE . 2", "Source of Comment");
    }
    void caretReport() {
        QFETCH(int, offset);
        QFETCH(QString, row);
        QFETCH(QString, col);
        QFETCH(QString, position);
        QFETCH(QString, field);
        QFETCH(QString, name);
        auto form = StartWithMessage();
        QCOMPARE(Lines(*form).size(), 4);

        MoveCaretByKeys(form->Memo1(), offset);
        QCOMPARE(form->Memo1()->view().SelStart(), offset);
        Report report = ReportOf(*form);
        QCOMPARE(report.row, row);
        QCOMPARE(report.col, col);
        QCOMPARE(report.position, position);
        QCOMPARE(report.field, field);
        QCOMPARE(report.name, name);
        QCOMPARE(Text(*form, "lblSelLen"), QStringLiteral("0"));

        // A mouse press elsewhere, then one at the offset, reports the same.
        ClickAt(*form, 0, offset == 0 ? 9 : 0);
        ClickAt(*form, 5000, offset);
        report = ReportOf(*form);
        QCOMPARE(report.row, row);
        QCOMPARE(report.col, col);
        QCOMPARE(report.position, position);
        QCOMPARE(report.field, field);
        QCOMPARE(report.name, name);
    }

    void keyboardSelectionReportsItsStartLineAndCaretLine() {
        auto form = StartWithMessage();
        MoveCaretByKeys(form->Memo1(), 48);
        for (int i = 0; i < 32; ++i) {
            QTest::keyClick(form->Memo1(), Qt::Key_Right, Qt::ShiftModifier);
        }
        QCOMPARE(form->Memo1()->view().Caret(), 82);
        const Report report = ReportOf(*form);
        QCOMPARE(report.row, QStringLiteral("2"));
        QCOMPARE(report.col, QStringLiteral("-32"));
        QCOMPARE(report.position, QStringLiteral("47"));
        QCOMPARE(report.field, QStringLiteral("PID . 0"));
        QCOMPARE(Text(*form, "lblSelLen"), QStringLiteral("34"));
    }

    void emptyVersionFindsNoName() {
        auto form = StartWithMessage();
        Find<QComboBox>(*form, "cboHL7Ver")->lineEdit()->clear();
        MoveCaretByKeys(form->Memo1(), 68);
        QCOMPARE(Text(*form, "lblField"), QStringLiteral("PID . 5"));
        QCOMPARE(Text(*form, "lblFieldName"), QString());
    }

    void mouseReleaseRefreshesOnlyTheSelectionLength() {
        auto form = StartWithMessage();
        MessageEditor* editor = form->Memo1();
        QTest::mousePress(editor->viewport(), Qt::LeftButton, {}, PointOf(editor, 64));
        QTest::mouseMove(editor->viewport(), PointOf(editor, 71));
        QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, PointOf(editor, 71));
        QCOMPARE(editor->view().SelLength(), 7);
        QCOMPARE(Text(*form, "lblSelLen"), QStringLiteral("7"));
        QCOMPARE(Text(*form, "lblCursorX"), QStringLiteral("21"));
        QCOMPARE(Text(*form, "lblPIS"), QStringLiteral("63"));
    }

    void multiClicks_data() {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        // Presses on the J of JOHN (offset 68): JOHN is the component, DOE^JOHN the field.
        QTest::newRow("first press") << QList<int>{0} << 68 << 0;
        QTest::newRow("0, 300") << QList<int>{0, 300} << 68 << 4;
        QTest::newRow("0, 700") << QList<int>{0, 700} << 68 << 4;
        QTest::newRow("0, 800") << QList<int>{0, 800} << 68 << 0;
        QTest::newRow("0, 200, 400") << QList<int>{0, 200, 400} << 64 << 8;
        QTest::newRow("0, 300, 600") << QList<int>{0, 300, 600} << 68 << 4;
        QTest::newRow("0, 150, 300, 450") << QList<int>{0, 150, 300, 450} << 64 << 8;
        QTest::newRow("0, 1000, 1300") << QList<int>{0, 1000, 1300} << 68 << 4;
    }
    void multiClicks() {
        QFETCH(QList<int>, times);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        auto form = StartWithMessage();
        for (int time : times) ClickAt(*form, time, 68);
        QCOMPARE(form->Memo1()->view().SelStart(), selStart);
        QCOMPARE(form->Memo1()->view().SelLength(), selLength);
        QCOMPARE(Text(*form, "lblField"), QStringLiteral("PID . 5"));
        QCOMPARE(Text(*form, "lblFieldName"), QStringLiteral("Patient Name"));
        QCOMPARE(Text(*form, "lblCursorX"), QString::number(selStart - 44 + 1));
    }

    void doubleClickSelectsAroundTheFirstPress() {
        auto form = StartWithMessage();
        ClickAt(*form, 0, 64);    // D of DOE
        ClickAt(*form, 300, 68);  // J of JOHN
        QCOMPARE(form->Memo1()->view().SelStart(), 64);
        QCOMPARE(form->Memo1()->view().SelLength(), 3);
    }

    void rightButtonPressCountsLikeALeftOne() {
        auto form = StartWithMessage();
        ClickAt(*form, 0, 68);
        ClickAt(*form, 300, 68, Qt::RightButton);
        QCOMPARE(form->Memo1()->view().SelStart(), 68);
        QCOMPARE(form->Memo1()->view().SelLength(), 4);
    }

    void systemDoubleClickSelectsTheComponent() {
        auto form = StartWithMessage();
        form->SetClickClock([this] { return now_ += 100; });
        // H of 123^^^H~456: the component bounded by ^ and ~ widens to the whole repetition.
        // What the window system delivers: press, release, double-click press, release.
        QWidget* viewport = form->Memo1()->viewport();
        const QPoint h = PointOf(form->Memo1(), 57);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, h);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, h);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, h);
        QCOMPARE(form->Memo1()->view().SelStart(), 51);
        QCOMPARE(form->Memo1()->view().SelLength(), 7);
        QCOMPARE(Text(*form, "lblField"), QStringLiteral("PID . 3"));
    }

    // A message with its own delimiters: the clicks select and name its fields and components by
    // them; in a batch header field 1 is the separator, as in MSH.
    void clicksReadTheMessagesOwnDelimiters_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("designation");
        QTest::newRow("custom") << QByteArray("MSH#@!$%#APP\rOBX#1#ST#CODE@TEXT#x\r")
                                << QByteArray("TEXT") << "CODE@TEXT"
                                << "TEXT"
                                << "OBX . 3";
        QTest::newRow("batch header")
            << QByteArray("FHS|^~\\&|APP|F^G|Z\rMSH|^~\\&|X\r") << QByteArray("G") << "F^G"
            << "G"
            << "FHS . 4";
    }
    void clicksReadTheMessagesOwnDelimiters() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, target);
        QFETCH(QString, field);
        QFETCH(QString, component);
        QFETCH(QString, designation);
        auto form = StartForm({WriteFixture(dir_, "custom.hl7", file)});
        form->SetClickClock([this] { return now_; });
        const core::Offset offset =
            2 * file.left(file.indexOf(target)).count('\r') + file.indexOf(target);
        const auto selected = [&form] {
            return QString::fromStdString(form->Memo1()->view().SelectedText());
        };
        ClickAt(*form, 0, offset);
        QCOMPARE(Text(*form, "lblField"), designation);
        ClickAt(*form, 300, offset);
        QCOMPARE(selected(), component);
        QCOMPARE(Text(*form, "lblField"), designation);
        ClickAt(*form, 10000, offset);
        ClickAt(*form, 10200, offset);
        ClickAt(*form, 10400, offset);
        QCOMPARE(selected(), field);
        QCOMPARE(Text(*form, "lblField"), designation);
    }

    void codeListingReplacesTheText() {
        auto form = StartWithMessage();
        // The edited message is dropped for the file, the first listing for the second, and the
        // second is written over the file.
        const auto answers =
            AnswerQuestions(*form, {QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Save});
        AnswerOpenDialog(*form, messagePath_);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        MoveCaretByKeys(form->Memo1(), 68);
        const Report before = ReportOf(*form);
        const QString caption = Caption(*form);

        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_L);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_L);  // a second run gives the same 255 lines
        const QList<QByteArray> lines = Lines(*form);
        QCOMPARE(lines.size(), 255);
        QCOMPARE(lines.first(), QByteArray("001     \x01"));
        QCOMPARE(lines.at(9), QByteArray("010     \n"));
        QCOMPARE(lines.at(31), QByteArray("032      "));
        QCOMPARE(lines.at(170), QByteArray("171     \xAB"));
        QCOMPARE(lines.at(171), QByteArray("172     \xAC"));
        QCOMPARE(lines.last(), QByteArray("255     \xFF"));

        const Report after = ReportOf(*form);
        QCOMPARE(after.row, before.row);
        QCOMPARE(after.col, before.col);
        QCOMPARE(after.field, before.field);
        QCOMPARE(after.name, before.name);
        QCOMPARE(Caption(*form), caption + "*");  // the same caption, marked as changed

        // Save writes the listing over the file chosen in the Open dialog, every byte as it is,
        // once the user agrees.
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(answers->asked.size(), 3);
        const QByteArray saved = ReadBytes(messagePath_);
        WriteBytes(messagePath_, kMessage);
        QCOMPARE(saved.size(), 255 * 9);
        QCOMPARE(saved.at(170 * 9 + 8), '\xAB');
        QCOMPARE(saved.at(171 * 9 + 8), '\xAC');
        QCOMPARE(saved.at(9 * 9 + 8), '\n');
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestUnit1Caret test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1_caret.moc"
