// Every move of the caret, whatever made it, is told once: the panel, the status bar's place and
// the path line agree afterwards; edits are refused while a file loads; the context menu acts on
// the place clicked. Driven by real keys and mouse on the main window.

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "form/caret.h"
#include "form_test_support.h"
#include "inspector_dock.h"
#include "inspector_model.h"
#include "message_navigation.h"

using namespace segvane::test;
namespace core = segvane::core;
using segvane::editor::MessageEditor;

namespace {

// Batch headers (lines 0-1), message 1 at lines 2-4, message 2 at lines 5-6.
const QByteArray kBatch =
    "FHS|^~\\&|LAB\r\nBHS|^~\\&|LAB\r\n"
    "MSH|^~\\&|A|B|||20240101||ADT^A01|MSG1|P|2.5\r\nPID|1||123||Doe^John\r\nPV1|1\r\n"
    "MSH|^~\\&|A|B|||20240102||ADT^A08|MSG2|P|2.5\r\nPID|1||456||Roe^Jane\r\n";

std::int64_t FakeClock() {
    static std::int64_t now = 0;
    return now += 5000;  // never a double click
}

// The message number of the caret's line: message 1 holds lines 2-4, message 2 lines 5-6.
int MessageOfCaret(TForm1& form) {
    const core::MessageView& view = form.Memo1()->view();
    const core::Offset line = view.LineOfOffset(view.Caret());
    return line >= 5 ? 2 : line >= 2 ? 1 : 0;
}

// The panel, the status bar's place and the path line all tell where the caret is now.
void CheckEverythingAgrees(TForm1& form) {
    const core::MessageView& view = form.Memo1()->view();
    const core::CaretReport report = core::MakeCaretReport(
        view, Find<QComboBox>(form, "cboHL7Ver")->currentText().toStdString());
    QCOMPARE(Text(form, "lblCursorY"), QString::number(report.row));
    QCOMPARE(Text(form, "lblCursorX"), QString::number(report.col));
    QCOMPARE(Text(form, "lblPIS"), QString::number(report.position));
    QCOMPARE(Text(form, "lblField"), QString::fromStdString(report.field));
    QCOMPARE(Text(form, "lblSelLen"), QString::number(view.SelLength()));
    QTRY_VERIFY2(Text(form, "lblMessagePlace")
                     .startsWith(QStringLiteral("Message %1 of 2").arg(MessageOfCaret(form))),
                 qPrintable(Text(form, "lblMessagePlace")));
    // The path line names the segment the panel's field designation names.
    const QString segment = QString::fromStdString(report.field).left(3);
    QTRY_VERIFY2(Text(form, "lblInspectorPath").startsWith(segment),
                 qPrintable(Text(form, "lblInspectorPath") + " / " + segment));
}

}  // namespace

class CaretFollowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    std::unique_ptr<TForm1> Start() {
        auto form = StartForm({WriteFixture(dir_, "batch.hl7", kBatch)});
        form->SetClickClock(FakeClock);
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        return form;
    }

private slots:
    void everyMoveTellsThePanelThePlaceAndThePathLine_data() {
        QTest::addColumn<std::function<void(TForm1&)>>("act");
        QTest::addColumn<int>("message");
        QTest::newRow("find") << std::function<void(TForm1&)>([](TForm1& form) {
            QTest::keyClick(form.Memo1(), Qt::Key_F, Qt::ControlModifier);
            auto* field = Find<QLineEdit>(form, "findText");
            QTest::keyClicks(field, QStringLiteral("Roe"));
            QTest::keyClick(field, Qt::Key_Return);
        }) << 2;
        QTest::newRow("go to") << std::function<void(TForm1&)>([](TForm1& form) {
            form.findChild<MessageNavigation*>()->SetPrompt(
                [](QWidget*) { return std::optional<QString>(QStringLiteral("PID-5")); });
            QTest::keyClick(form.Memo1(), Qt::Key_G, Qt::ControlModifier);
        }) << 1;
        QTest::newRow("next message from the menu")
            << std::function<void(TForm1&)>([](TForm1& form) {
                   ChooseMenuItem(form, Qt::Key_S, Qt::Key_N);
                   ChooseMenuItem(form, Qt::Key_S, Qt::Key_N);
               })
            << 2;
        QTest::newRow("a Messages dock row, double clicked")
            << std::function<void(TForm1&)>([](TForm1& form) {
                   ChooseMenuItem(form, Qt::Key_V, Qt::Key_M);
                   auto* table = Find<QTableView>(form, "messagesTable");
                   QTRY_COMPARE(Text(form, "messagesStatus"), QStringLiteral("2 message(s)"));
                   const QPoint at = table->visualRect(table->model()->index(1, 1)).center();
                   // A double click: the first click, then the second one, which Qt tells apart.
                   QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
                   QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
                   QCOMPARE(QApplication::focusWidget(), form.Memo1());
               })
            << 2;
        QTest::newRow("an Inspector row") << std::function<void(TForm1&)>([](TForm1& form) {
            QTest::keyClick(form.Memo1(), Qt::Key_Down, Qt::AltModifier);  // into message 1
            QTest::keyClick(form.Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
            auto* dock = form.findChild<InspectorDock*>(QStringLiteral("Inspector"));
            QTreeView* tree = dock->treeView();
            QTRY_VERIFY(tree->model()->rowCount() > 1);
            tree->setFocus();
            tree->setCurrentIndex(tree->model()->index(1, 0));  // the PID segment's row
            QTest::keyClick(tree, Qt::Key_Down);                // its first field
        }) << 1;
        QTest::newRow("undo from the Edit menu") << std::function<void(TForm1&)>([](TForm1& form) {
            MessageEditor* editor = form.Memo1();
            for (int i = 0; i < 6; ++i) QTest::keyClick(editor, Qt::Key_Down);
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, QStringLiteral("x"));
            QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
            ChooseMenuItem(form, Qt::Key_E, Qt::Key_U);
        }) << 2;
    }

    void everyMoveTellsThePanelThePlaceAndThePathLine() {
        QFETCH(std::function<void(TForm1&)>, act);
        QFETCH(int, message);
        auto form = Start();
        QCOMPARE(Text(*form, "lblCursorY"), QStringLiteral("1"));
        act(*form);
        QCOMPARE(MessageOfCaret(*form), message);
        CheckEverythingAgrees(*form);
    }

    // Keys and the mouse in the editor keep their own timing: the panel is written on the
    // release; a load leaves it as it was.
    void inputKeepsItsTimingAndALoadLeavesThePanel() {
        auto form = Start();
        MessageEditor* editor = form->Memo1();
        QTest::keyPress(editor, Qt::Key_Down);
        QCOMPARE(Text(*form, "lblCursorY"), QStringLiteral("1"));
        QTest::keyRelease(editor, Qt::Key_Down);
        QCOMPARE(Text(*form, "lblCursorY"), QStringLiteral("2"));
        AnswerOpenDialog(*form, WriteFixture(dir_, "other.hl7", "MSH|^~\\&|X\r\n"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QTRY_COMPARE(editor->view().LineCount(), 1);
        QCOMPARE(Text(*form, "lblCursorY"), QStringLiteral("2"));
    }

    // While a big file loads in the background nothing edits the text the window still shows,
    // whatever asks; the load then ends with the file's bytes.
    void noEditReachesTheTextWhileAFileLoads() {
        const QString big = dir_.filePath(QStringLiteral("big.hl7"));
        QByteArray bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += "MSH|^~\\&|A|B|||2024||ADT^A01|" + QByteArray::number(i) +
                     "|P|2.5\r\nPID|1||Roe\r\n";
        WriteBytes(big, bytes);
        auto form = Start();
        form->SetBackgroundLoadThreshold(1);
        MessageEditor* editor = form->Memo1();
        const QList<QByteArray> before = Lines(*form);
        AnswerOpenDialog(*form, big);
        QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(editor->isReadOnly());

        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(Find<QLineEdit>(*form, "findText"), QStringLiteral("Roe"));
        QTest::keyClicks(Find<QLineEdit>(*form, "replaceText"), QStringLiteral("X"));
        QTest::mouseClick(Find<QPushButton>(*form, "replaceAll"), Qt::LeftButton);
        QCOMPARE(StatusText(*form),
                 QStringLiteral("A file is still loading: wait for it, or cancel it."));
        QTest::mouseClick(Find<QPushButton>(*form, "replaceOne"), Qt::LeftButton);
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QVERIFY(!editor->applyEdit([](core::MessageView& view) { return view.InsertText("x"); }));
        QCOMPARE(Lines(*form), before);

        QTRY_VERIFY_WITH_TIMEOUT(!editor->isReadOnly(), 20000);
        QCOMPARE(Lines(*form).join(), bytes);
        QVERIFY(!editor->isModified());
    }
};

QTEST_MAIN(CaretFollowsTest)
#include "tst_caret_follows.moc"
