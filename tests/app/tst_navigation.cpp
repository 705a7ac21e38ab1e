// Go to, Next and Previous message, and the caret's place among the messages in the status bar,
// driven by real keys on the main window.

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "message_navigation.h"
#include "segvane_application.h"

using namespace segvane::test;
namespace core = segvane::core;
using segvane::editor::MessageEditor;

namespace {

// A framed batch: batch headers (lines 0-1), message 1 at lines 2-5 (its frame's end on a line of
// its own), message 2 at lines 6-7, batch trailers (lines 8-9).
const QByteArray kBatch =
    "FHS|^~\\&|LAB\r\nBHS|^~\\&|LAB\r\n"
    "\x0bMSH|^~\\&|A|B|||20240101||ADT^A01|MSG1|P|2.5\r\nPID|1||123||Doe^John\r\nPV1|1\r\n\x1c\r\n"
    "\x0bMSH|^~\\&|A|B|||20240102||ADT^A08|MSG2|P|2.5\r\nPID|1||456||Roe^Jane\r\n"
    "BTS|2\r\nFTS|1";

QString Place(TForm1& form) {
    return Text(form, "lblMessagePlace");
}

core::Offset CaretLine(TForm1& form) {
    const core::MessageView& view = form.Memo1()->view();
    return view.LineOfOffset(view.Caret());
}

QString Selected(TForm1& form) {
    return QString::fromStdString(form.Memo1()->view().SelectedText());
}

}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    std::unique_ptr<TForm1> Start() {
        auto form = StartForm({WriteFixture(dir_, "batch.hl7", kBatch)});
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        return form;
    }

    // Ctrl+G answered with `target`.
    static void GoTo(TForm1& form, const QString& target) {
        form.findChild<MessageNavigation*>()->SetPrompt(
            [target](QWidget*) { return std::optional<QString>(target); });
        QTest::keyClick(form.Memo1(), Qt::Key_G, Qt::ControlModifier);
    }

private slots:
    void nextAndPreviousMessageMoveToTheMshLines() {
        auto form = Start();
        MessageEditor* editor = form->Memo1();
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(CaretLine(*form), 2);
        QTRY_COMPARE(Place(*form), QStringLiteral("Message 1 of 2 · Segment 1 of 4"));
        QTest::keyClick(editor, Qt::Key_Down);  // a plain arrow: the place follows the caret
        QCOMPARE(Place(*form), QStringLiteral("Message 1 of 2 · Segment 2 of 4"));
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(CaretLine(*form), 6);
        QCOMPARE(Place(*form), QStringLiteral("Message 2 of 2 · Segment 1 of 2"));
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(CaretLine(*form), 6);
        QCOMPARE(StatusText(*form), QStringLiteral("No message after this one."));
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);  // inside a message: to its MSH
        QCOMPARE(CaretLine(*form), 6);
        QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(CaretLine(*form), 2);
        QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(CaretLine(*form), 2);
        QCOMPARE(StatusText(*form), QStringLiteral("No message before this one."));
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(Place(*form), QStringLiteral("Not in a message"));
        // The same through the Search menu.
        ChooseMenuItem(*form, Qt::Key_S, Qt::Key_N);
        QCOMPARE(CaretLine(*form), 2);
        ChooseMenuItem(*form, Qt::Key_S, Qt::Key_N);
        QCOMPARE(CaretLine(*form), 6);
        ChooseMenuItem(*form, Qt::Key_S, Qt::Key_P);
        QCOMPARE(CaretLine(*form), 2);
    }

    void goToALineOrThePathsNextElement() {
        auto form = Start();
        GoTo(*form, QStringLiteral("4"));
        QCOMPARE(form->Memo1()->view().Caret(), form->Memo1()->view().LineStart(3));
        GoTo(*form, QStringLiteral("PID-5"));  // the caret at the start of its segment
        QCOMPARE(CaretLine(*form), 3);
        QCOMPARE(Selected(*form), QStringLiteral("Doe^John"));
        GoTo(*form, QStringLiteral("PID-5"));
        QCOMPARE(CaretLine(*form), 7);  // the next after the caret, in message 2
        QCOMPARE(Selected(*form), QStringLiteral("Roe^Jane"));
        GoTo(*form, QStringLiteral("pid-5.2"));
        QCOMPARE(Selected(*form), QStringLiteral("John"));  // from the top again, and says so
        QCOMPARE(StatusText(*form), QStringLiteral("Passed the end: pid-5.2 found from the top."));
        GoTo(*form, QStringLiteral("MSH-10"));
        QCOMPARE(Selected(*form), QStringLiteral("MSG2"));
        const core::Offset caret = form->Memo1()->view().Caret();
        GoTo(*form, QStringLiteral("99"));
        QCOMPARE(StatusText(*form), QStringLiteral("There is no line 99: the file has 10 lines."));
        GoTo(*form, QStringLiteral("PID-"));
        QVERIFY2(StatusText(*form).startsWith(QStringLiteral("Go to PID-: ")),
                 qPrintable(StatusText(*form)));
        GoTo(*form, QStringLiteral("ZZZ-1"));
        QCOMPARE(StatusText(*form), QStringLiteral("ZZZ-1 is not in the file."));
        QCOMPARE(form->Memo1()->view().Caret(), caret);  // none of these moved it
    }

    void anEditIsCountedAgain() {
        auto form = Start();
        MessageEditor* editor = form->Memo1();
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(Place(*form), QStringLiteral("Message 1 of 2 · Segment 1 of 4"));
        // A new message typed after the frame's end of message 1.
        for (int i = 0; i < 3; ++i) QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("MSH|^~\\&|X"));
        QTRY_COMPARE(Place(*form), QStringLiteral("Message 2 of 3 · Segment 1 of 1"));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestNavigation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_navigation.moc"
