// The find bar and Replace, driven by real keys and clicks on the main window.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;
namespace core = segvane::core;
using segvane::editor::MessageEditor;

namespace {

// Four CR LF lines, the last without a terminator. "doe" appears as "Doe" in PID-5, "DOE" in NK1-2
// and "doe" in OBX-5. A search that ignores case counts 3 matches; with Match case it counts 1.
const QByteArray kMessage =
    "MSH|^~\\&|A|B|||20240101||ADT^A01|1|P|2.5\r\nPID|1||123||Doe^John\r\nNK1|1|DOE^Mary\r\n"
    "OBX|1|ST|x||doe";

// The view's selected bytes, decoded as UTF-8 by fromStdString. With a UTF-8 file the selection
// compares equal to the text typed into the bar.
QString Selected(TForm1& form) {
    return QString::fromStdString(form.Memo1()->view().SelectedText());
}

// Zero-based line of the selection start: 1 is the PID line and 3 the OBX line of kMessage.
core::Offset CaretLine(TForm1& form) {
    const core::MessageView& view = form.Memo1()->view();
    return view.LineOfOffset(view.SelStart());
}

QString Result(TForm1& form) {
    return Text(form, "findResult");
}

}  // namespace

class TestFindBar : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Ctrl+Home puts the caret before every match, so the first Return or F3 lands on the PID
    // line's "Doe".
    std::unique_ptr<TForm1> Start() {
        auto form = StartForm({WriteFixture(dir_, "message.hl7", kMessage)});
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        return form;
    }

    // Ctrl+F from the editor and the text typed into the bar.
    static void FindText(TForm1& form, const QString& text) {
        // The shortcut is sent to the editor, since that is where a user presses it. The bar then
        // takes the focus on a later event, hence the QTRY.
        QTest::keyClick(form.Memo1(), Qt::Key_F, Qt::ControlModifier);
        auto* field = Find<QLineEdit>(form, "findText");
        QTRY_VERIFY(field->hasFocus());
        // Ctrl+A selects whatever the field already held, so the typed text replaces it instead of
        // being appended.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    // Replace all of "doe" by "x" started on 200,000 lines: it is gathered between events. Null
    // when the bar did not take the focus.
    std::unique_ptr<TForm1> StartReplaceAllOfManyLines() {
        // Every line holds one "doe", so Replace all has 200,000 matches to gather, far more than
        // one event's worth.
        QByteArray many;
        for (int i = 0; i < 200000; ++i) many += "OBX|" + QByteArray::number(i) + "|ST|x||doe\r\n";
        auto form = StartForm({WriteFixture(dir_, "many.hl7", many)});
        QTest::keyClick(form->Memo1(), Qt::Key_H, Qt::ControlModifier);
        auto* field = Find<QLineEdit>(*form, "findText");
        // QVERIFY returns from the function it is in and cannot be used in one that returns a
        // value. A focus that never comes is therefore reported as null, and each caller checks it
        // with QVERIFY.
        if (!QTest::qWaitFor([field] { return field->hasFocus(); })) return nullptr;
        QTest::keyClicks(field, QStringLiteral("doe"));
        Find<QLineEdit>(*form, "replaceText")->setText(QStringLiteral("x"));
        // The click starts the gathering and comes back before it ends. Each caller then acts
        // while it is still under way.
        QTest::mouseClick(Find<QPushButton>(*form, "replaceAll"), Qt::LeftButton);
        return form;
    }

private slots:
    void findsNextAndPreviousWrappingWithANote() {
        auto form = Start();
        FindText(*form, QStringLiteral("doe"));
        QVERIFY(Find<QToolBar>(*form, "findBar")->isVisible());
        // The count appears while typing, before any match is selected.
        QTRY_COMPARE(Result(*form), QStringLiteral("3 matches"));
        auto* field = Find<QLineEdit>(*form, "findText");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(Selected(*form), QStringLiteral("Doe"));
        QTRY_COMPARE(Result(*form), QStringLiteral("1 of 3"));
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(Selected(*form), QStringLiteral("DOE"));
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(CaretLine(*form), 3);
        QTRY_COMPARE(Result(*form), QStringLiteral("3 of 3"));
        QTest::keyClick(field, Qt::Key_F3);
        // A third F3 from the OBX match wraps to the first match, and the result line says so.
        QCOMPARE(CaretLine(*form), 1);
        QTRY_COMPARE(Result(*form),
                     QStringLiteral("Passed the end; continued from the top. 1 of 3"));
        QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(CaretLine(*form), 3);
        QTRY_COMPARE(Result(*form),
                     QStringLiteral("Passed the start; continued from the bottom. 3 of 3"));
        QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Selected(*form), QStringLiteral("DOE"));

        // Match case, In field and a bad expression, each counted again.
        QTest::mouseClick(Find<QCheckBox>(*form, "findMatchCase"), Qt::LeftButton);
        // With Match case, only the lowercase "doe" on the OBX line counts. The second click turns
        // it off again.
        QTRY_COMPARE(Result(*form), QStringLiteral("1 match"));
        QTest::mouseClick(Find<QCheckBox>(*form, "findMatchCase"), Qt::LeftButton);
        auto* inField = Find<QLineEdit>(*form, "findInField");
        QTest::mouseClick(inField, Qt::LeftButton);
        QTest::keyClicks(inField, QStringLiteral("PID-5"));
        // In field limits the search to PID-5, where only "Doe" lies.
        QTRY_COMPARE(Result(*form), QStringLiteral("1 match"));
        // Cleared so the regular expression below is counted over every field.
        inField->clear();
        QTest::mouseClick(Find<QCheckBox>(*form, "findRegex"), Qt::LeftButton);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        // The field still holds "doe"; with the unbalanced "(" the expression fails and the result
        // line reports the error instead of a count.
        QTest::keyClicks(field, QStringLiteral("("));
        QVERIFY2(Result(*form).startsWith(QStringLiteral("Regular expression: ")),
                 qPrintable(Result(*form)));
        QTest::keyClick(field, Qt::Key_Backspace);
        // The field now holds "doe\^[A-Z]". Ignoring case, it matches "Doe^J" and "DOE^M", so
        // there are 2 matches; "ADT^A01" has no "doe" before its caret.
        QTest::keyClicks(field, QStringLiteral("\\^[A-Z]"));
        QTRY_COMPARE(Result(*form), QStringLiteral("2 matches"));

        // Escape closes the bar and gives the keys back to the text.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!Find<QToolBar>(*form, "findBar")->isVisible());
        // The focus returns to the editor on a later event.
        QTRY_VERIFY(form->Memo1()->hasFocus());
    }

    void marksEveryMatchOnScreen() {
        auto form = Start();
        MessageEditor* editor = form->Memo1();
        const core::MessageView& view = editor->view();
        const QPoint inMatch = editor->cellRect(view.LineStart(2) + 6).topLeft() + QPoint(1, 1);
        const QPoint outside = editor->cellRect(view.LineStart(2) + 1).topLeft() + QPoint(1, 1);
        // The colour before any search, to compare the marking against.
        const QColor plain = editor->viewport()->grab().toImage().pixelColor(inMatch);
        FindText(*form, QStringLiteral("DOE"));
        QTRY_VERIFY(editor->viewport()->grab().toImage().pixelColor(inMatch) != plain);
        QCOMPARE(editor->viewport()->grab().toImage().pixelColor(outside), plain);
        QTest::keyClick(Find<QLineEdit>(*form, "findText"), Qt::Key_Escape);
        // Closing the bar removes the marks, so the cell is drawn plain again.
        QTRY_COMPARE(editor->viewport()->grab().toImage().pixelColor(inMatch), plain);
    }

    void replacesOneOrAllAsOneUndoableStep() {
        auto form = Start();
        QTest::keyClick(form->Memo1(), Qt::Key_H, Qt::ControlModifier);
        auto* field = Find<QLineEdit>(*form, "findText");
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("doe"));
        auto* replacement = Find<QLineEdit>(*form, "replaceText");
        // Ctrl+H opens the bar with the replace field shown; Ctrl+F alone does not need it.
        QVERIFY(replacement->isVisible());
        QTest::mouseClick(replacement, Qt::LeftButton);
        QTest::keyClicks(replacement, QStringLiteral("Roe"));
        QTest::keyClick(replacement, Qt::Key_Return);  // nothing selected: finds the first
        QCOMPARE(Selected(*form), QStringLiteral("Doe"));
        QTest::keyClick(replacement, Qt::Key_Return);  // replaces it and finds the next
        // The PID line's "Doe" became "Roe", and the selection moved on to NK1's "DOE".
        QCOMPARE(Lines(*form).at(1), QByteArray("PID|1||123||Roe^John\r\n"));
        QCOMPARE(Selected(*form), QStringLiteral("DOE"));

        QTest::mouseClick(Find<QPushButton>(*form, "replaceAll"), Qt::LeftButton);
        // Only the two matches still left, "DOE" and "doe", are replaced by Replace all.
        QTRY_COMPARE(StatusText(*form), QStringLiteral("Replaced 2 matches."));
        QCOMPARE(Lines(*form), (QList<QByteArray>{"MSH|^~\\&|A|B|||20240101||ADT^A01|1|P|2.5\r\n",
                                                  "PID|1||123||Roe^John\r\n", "NK1|1|Roe^Mary\r\n",
                                                  "OBX|1|ST|x||Roe"}));
        QTRY_COMPARE(Result(*form), QStringLiteral("No matches"));
        // One Ctrl+Z undoes the whole Replace all, restoring both NK1 and OBX. The single replace
        // made before it is a separate step, so PID keeps "Roe".
        QTest::keyClick(form->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Lines(*form).at(2), QByteArray("NK1|1|DOE^Mary\r\n"));
        QCOMPARE(Lines(*form).at(3), QByteArray("OBX|1|ST|x||doe"));
        QCOMPARE(Lines(*form).at(1), QByteArray("PID|1||123||Roe^John\r\n"));
        QTRY_COMPARE(Result(*form), QStringLiteral("1 of 2"));  // the selection of before

        // A replacement that would start a new segment is refused.
        replacement->setText(QStringLiteral("a\rb"));
        QTest::mouseClick(Find<QPushButton>(*form, "replaceAll"), Qt::LeftButton);
        QVERIFY2(StatusText(*form).startsWith(QStringLiteral("A replacement cannot hold")),
                 qPrintable(StatusText(*form)));
        QCOMPARE(Lines(*form).at(2), QByteArray("NK1|1|DOE^Mary\r\n"));
    }

    // In a UTF-8 file what is typed is looked for, and put in, as UTF-8; switched to
    // Windows-1252, the same text stands for other bytes.
    void findsAndReplacesInTheFilesEncoding() {
        // The header's MSH-18 names UTF-8, so the editor decodes the file as UTF-8. The QTRY below
        // waits for that.
        const QByteArray utf8 =
            "MSH|^~\\&|A|B|||20240101||ADT^A01|1|P|2.5||||||UNICODE UTF-8\rPID|1||123||Schr\xC3\xB6"
            "der^Zo\xC3\xAB\r";
        auto form = StartForm({WriteFixture(dir_, "utf8.hl7", utf8)});
        QTRY_COMPARE(form->Memo1()->encoding(), core::TextEncoding::Utf8);
        QTest::keyClick(form->Memo1(), Qt::Key_H, Qt::ControlModifier);
        auto* field = Find<QLineEdit>(*form, "findText");
        QTRY_VERIFY(field->hasFocus());
        // Typed as characters; the bar turns them into the file's encoding before searching.
        TypeText(field, QString::fromUtf8("Schr\u00F6der"));
        QTRY_COMPARE(Result(*form), QStringLiteral("1 match"));
        auto* replacement = Find<QLineEdit>(*form, "replaceText");
        QTest::mouseClick(replacement, Qt::LeftButton);
        TypeText(replacement, QString::fromUtf8("M\u00FCller"));
        QTest::keyClick(replacement, Qt::Key_Return);
        // The first Return only selects the match; the second replaces it with the UTF-8 bytes of
        // the replacement.
        QCOMPARE(Selected(*form), QString::fromUtf8("Schr\xC3\xB6"
                                                    "der"));
        QTest::keyClick(replacement, Qt::Key_Return);
        QCOMPARE(Lines(*form).at(1), QByteArray("PID|1||123||M\xC3\xBCller^Zo\xC3\xAB\r"));

        // In Windows-1252 the same text becomes different bytes from the UTF-8 ones now in the
        // file, so nothing matches.
        form->Memo1()->setEncoding(core::TextEncoding::Windows1252);
        field->setText(QString::fromUtf8("M\u00FCller"));
        QTRY_COMPARE(Result(*form), QStringLiteral("No matches"));
    }

    // Replace all over many lines is gathered between events; Escape before it is done drops it
    // and the text stays as it was.
    void aCancelledReplaceAllChangesNothing() {
        auto form = StartReplaceAllOfManyLines();
        QVERIFY(form != nullptr);
        auto* field = Find<QLineEdit>(*form, "findText");
        // One pass of the event loop lets the gathering start but not finish.
        QCoreApplication::processEvents();  // a step or so of the gathering
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::qWait(500);  // long enough for the whole gathering, had it gone on
        QVERIFY(!StatusText(*form).startsWith(QStringLiteral("Replaced")));
        // No undo step means nothing from the gathering was applied.
        QVERIFY(!form->Memo1()->view().CanUndo());
        // The last line still holds "doe", so no line was changed, even partway.
        QCOMPARE(Lines(*form).at(199999), QByteArray("OBX|199999|ST|x||doe\r\n"));
    }

    // Another file opened while Replace all is gathered drops it: the matches found were the
    // other file's. The new file's matches are counted.
    void anotherFileStopsReplaceAll() {
        auto form = StartReplaceAllOfManyLines();
        QVERIFY(form != nullptr);
        // The Open dialog is answered with kMessage's path. File > Open then loads it while the
        // gathering is still under way.
        AnswerOpenDialog(*form, WriteFixture(dir_, "message.hl7", kMessage));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QTest::qWait(500);  // long enough for the whole gathering, had it gone on
        QVERIFY(!form->Memo1()->view().CanUndo());
        // The new file is shown byte for byte, with none of the old file's replacements applied.
        QCOMPARE(Lines(*form).join(), kMessage);
        // The find text "doe" stays in the bar and is counted again in the new file.
        QTRY_COMPARE(Result(*form), QStringLiteral("3 matches"));
    }
};

int main(int argc, char** argv) {
    // The application's own application object is created before the test object runs, instead of
    // using QTEST_MAIN.
    segvane::app::SegvaneApplication app(argc, argv);
    TestFindBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_find_bar.moc"
