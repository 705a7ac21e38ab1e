// Tools > Compare and the Differences dock: comparing the message at the caret with a file, with
// another message of the same file and with the clipboard, and the whole text with a file, paired
// in order or by key; choosing differences by click and by F7 / Shift+F7 selects the element in
// the editor and in the read-only editor of the other side.

#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/message_editor.h"
#include "form_test_support.h"
#include "range_highlights.h"

using namespace segvane::test;
using segvane::editor::MessageEditor;

namespace {

const QByteArray kOne =
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|A1|P|2.5\r"
    "PID|1||111||DOE^JOHN||19700101|M\r";
const QByteArray kTwo =
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A08|A2|P|2.5\r"
    "PID|1||333||ROE^JANE\r";
// Message one with an added repetition and another given name.
const QByteArray kOneChanged =
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|A1|P|2.5\r"
    "PID|1||111~222||DOE^JIM||19700101|M\r";

// The row's cells as shown (hidden columns left out).
QStringList Row(QTableWidget* table, int row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column)) cells << table->item(row, column)->text();
    }
    return cells;
}

QString Selected(MessageEditor* editor) {
    return QString::fromStdString(editor->view().SelectedText());
}

// Chooses an entry of a combo box with the keyboard.
void Choose(TForm1& form, const char* name, int index) {
    auto* choice = Find<QComboBox>(form, name);
    QTest::mouseClick(choice, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // closes the popup
    while (choice->currentIndex() < index) QTest::keyClick(choice, Qt::Key_Down);
    while (choice->currentIndex() > index) QTest::keyClick(choice, Qt::Key_Up);
    QCOMPARE(choice->currentIndex(), index);
}

enum Scope { kCaret, kWhole };

// Tools > Compare..., the scope and the source chosen with the keyboard, the target typed, Return.
void CompareWith(TForm1& form, int source, const QString& target, const QString& key = {},
                 Scope scope = kCaret) {
    ChooseMenuItem(form, Qt::Key_T, Qt::Key_C);
    auto* dock = Find<QDockWidget>(form, "differencesDock");
    QTRY_VERIFY(dock->isVisible());
    Choose(form, "compareScope", scope);
    Choose(form, "compareSource", source);
    auto* keyField = Find<QLineEdit>(form, "compareKey");
    keyField->clear();
    TypeText(keyField, key);
    auto* targetField = Find<QLineEdit>(form, "compareTarget");
    targetField->clear();
    QTest::mouseClick(targetField, Qt::LeftButton);
    TypeText(targetField, target);
    QTest::keyClick(targetField, Qt::Key_Return);
}

}  // namespace

class TestCompare : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void comparesWithAFileAndStepsThroughTheDifferences() {
        const QString other = WriteFixture(dir_, "other.hl7", kOneChanged);
        auto form = StartForm({WriteFixture(dir_, "batch.hl7", kOne + kTwo)});
        CompareWith(*form, 0, other);
        auto* table = Find<QTableWidget>(*form, "differencesTable");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(Row(table, 0), (QStringList{"PID-3[2]", "Patient Identifier List", "", "222"}));
        QCOMPARE(Row(table, 1), (QStringList{"PID-5.2", "Given Name", "JOHN", "JIM"}));
        QCOMPARE(Text(*form, "compareStatus"), QStringLiteral("2 difference(s)"));

        auto* mine = form->Memo1();
        auto* theirs = Find<MessageEditor>(*form, "compareOther");
        QVERIFY(theirs->isReadOnly());
        // The differing elements are marked where they stand: JOHN on this side, 222 and JIM on
        // the other (the repetition this side lacks has nothing to mark).
        const auto marked = [](MessageEditor* editor) {
            QStringList texts;
            auto* marks =
                editor->viewport()->findChild<RangeHighlights*>(QStringLiteral("differenceMarks"));
            for (const auto& [from, to] : marks->Ranges()) {
                const auto line = editor->view().LineOfOffset(from);
                const std::string text(editor->view().Line(line));
                const auto start = editor->view().LineStart(line);
                texts << QString::fromStdString(text.substr(from - start, to - from));
            }
            return texts;
        };
        QCOMPARE(marked(mine), QStringList{"JOHN"});
        QCOMPARE(marked(theirs), (QStringList{"222", "JIM"}));
        // F7 steps forward (and round), Shift+F7 back; each selects the element on both sides.
        QTest::keyClick(mine, Qt::Key_F7);
        QCOMPARE(table->currentRow(), 0);
        QCOMPARE(Selected(theirs), QStringLiteral("222"));
        QCOMPARE(Selected(mine), QString());
        QTest::keyClick(mine, Qt::Key_F7);
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(Selected(mine), QStringLiteral("JOHN"));
        QCOMPARE(Selected(theirs), QStringLiteral("JIM"));
        QTest::keyClick(mine, Qt::Key_F7);
        QCOMPARE(table->currentRow(), 0);
        QTest::keyClick(mine, Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(table->currentRow(), 1);
        QCOMPARE(Selected(mine), QStringLiteral("JOHN"));

        // A click on a row chooses it too.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 0)).center());
        QCOMPARE(Selected(theirs), QStringLiteral("222"));

        // An edit leaves the marks of this side behind: they no longer stand on the elements.
        QTest::keyClick(mine, Qt::Key_End);
        QTest::keyClick(mine, Qt::Key_X);
        QCOMPARE(marked(mine), QStringList{});
        QCOMPARE(marked(theirs), (QStringList{"222", "JIM"}));

        // A file that cannot be read says so and lists nothing.
        CompareWith(*form, 0, dir_.filePath("missing.hl7"));
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(Text(*form, "compareStatus").startsWith("Cannot read"));
    }

    void scrollingOneSideKeepsThePairedSegmentLevel() {
        // Forty OBX; the other side has two NTE more before the tenth.
        QByteArray mine = kOne, theirs = kOne;
        for (int i = 1; i <= 40; ++i) {
            const QByteArray obx = "OBX|" + QByteArray::number(i) + "|TX|||v\r";
            if (i == 10) theirs += "NTE|1||a\rNTE|2||b\r";
            mine += obx;
            theirs += obx;
        }
        const QString other = WriteFixture(dir_, "long-other.hl7", theirs);
        auto form = StartForm({WriteFixture(dir_, "long.hl7", mine)});
        CompareWith(*form, 0, other);
        auto* here = form->Memo1();
        auto* there = Find<MessageEditor>(*form, "compareOther");
        // Lines: MSH, PID, OBX 1.. on this side; OBX 10 is line 11 here and line 13 there.
        QTest::keyClick(here, Qt::Key_End, Qt::ControlModifier);  // scrolls down to the end
        QVERIFY(here->firstVisibleLine() > 11);
        const auto top = here->firstVisibleLine();
        QCOMPARE(there->firstVisibleLine(), top + 2);
        // Scrolling back up above the NTE: the same lines again.
        QTest::keyClick(here, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(here->firstVisibleLine(), 0);
        QCOMPARE(there->firstVisibleLine(), 0);
        // The other side scrolled past the NTE: this side follows, two lines behind.
        there->setFocus();
        for (int i = 0; i < 20 && there->firstVisibleLine() < 14; ++i) {
            QTest::keyClick(there, Qt::Key_PageDown);
        }
        QVERIFY(there->firstVisibleLine() >= 14 && there->firstVisibleLine() <= 20);
        QCOMPARE(here->firstVisibleLine(), there->firstVisibleLine() - 2);
    }

    void comparesWithAnotherMessageOfTheSameFile() {
        auto form = StartForm({WriteFixture(dir_, "batch2.hl7", kOne + kTwo)});
        CompareWith(*form, 1, QStringLiteral("2"));
        auto* table = Find<QTableWidget>(*form, "differencesTable");
        QCOMPARE(table->rowCount(), 7);
        QCOMPARE(Row(table, 0).at(0), QStringLiteral("MSH-9.2"));
        QCOMPARE(Row(table, 6), (QStringList{"PID-8", "Administrative Sex", "M", ""}));
        CompareWith(*form, 1, QStringLiteral("9"));
        QCOMPARE(Text(*form, "compareStatus"), QStringLiteral("This file has no message 9."));
    }

    void comparesWithTheClipboardByKey() {
        auto form = StartForm({WriteFixture(dir_, "batch3.hl7", kOne + kTwo)});
        // The caret in message 2; the clipboard holds message 2 as is, then message 1 changed:
        // in order, message 2 would pair with the changed message 1, by key with itself.
        QTest::keyClick(form->Memo1(), Qt::Key_Down);
        QTest::keyClick(form->Memo1(), Qt::Key_Down);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(kTwo + kOneChanged));
        CompareWith(*form, 2, {}, QStringLiteral("MSH-10"));
        auto* table = Find<QTableWidget>(*form, "differencesTable");
        QCOMPARE(Text(*form, "compareStatus"), QStringLiteral("0 difference(s)"));
        QCOMPARE(table->rowCount(), 0);
        CompareWith(*form, 2, {});
        QCOMPARE(table->rowCount(), 8);
        QCOMPARE(Row(table, 2), (QStringList{"PID-3[1]", "Patient Identifier List", "333", "111"}));
        // A bad key path is refused.
        CompareWith(*form, 2, {}, QStringLiteral("MSH-0"));
        QVERIFY(Text(*form, "compareStatus").startsWith("Bad key path 'MSH-0'"));
    }

    void comparesTheWholeTextPairByPair() {
        // Three messages here, two there: pair 1 differs, pair 2 is equal, message 3 is alone.
        const QByteArray kThree =
            "MSH|^~\\&|S|F|R|F|20240101||ADT^A03|A3|P|2.5\rPID|1||444||POE^ANN\r";
        const QString other = WriteFixture(dir_, "pairs-other.hl7", kOneChanged + kTwo);
        auto form = StartForm({WriteFixture(dir_, "pairs.hl7", kOne + kTwo + kThree)});
        auto* mine = form->Memo1();
        mine->setFocus();
        QTest::keyClick(mine, Qt::Key_End, Qt::ControlModifier);  // the caret in message 3
        CompareWith(*form, 0, other, {}, kWhole);
        auto* table = Find<QTableWidget>(*form, "differencesTable");
        QCOMPARE(Text(*form, "compareStatus"), QStringLiteral("3 difference(s)"));
        QCOMPARE(Row(table, 0),
                 (QStringList{"1", "PID-3[2]", "Patient Identifier List", "", "222"}));
        QCOMPARE(Row(table, 1), (QStringList{"1", "PID-5.2", "Given Name", "JOHN", "JIM"}));
        QCOMPARE(Row(table, 2), (QStringList{"3", "MSH", "Message Header", "A3", ""}));
        auto* theirs = Find<MessageEditor>(*form, "compareOther");
        // A click on a row selects the element of that pair on both sides.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(1, 1)).center());
        QCOMPARE(Selected(mine), QStringLiteral("JOHN"));
        QCOMPARE(Selected(theirs), QStringLiteral("JIM"));
        // F7 goes on to the lone message: all of it selected here, nothing there.
        QTest::keyClick(mine, Qt::Key_F7);
        QCOMPARE(table->currentRow(), 2);
        QVERIFY(Selected(mine).startsWith("MSH|^~\\&|S|F|R|F|20240101||ADT^A03|A3"));
        QVERIFY(Selected(mine).contains("POE^ANN"));

        // The message at the caret alone, again: no pair column, only its own differences.
        QTest::keyClick(mine, Qt::Key_Home, Qt::ControlModifier);
        CompareWith(*form, 0, other);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(Row(table, 1), (QStringList{"PID-5.2", "Given Name", "JOHN", "JIM"}));
        // A file's whole text compares with another file or the clipboard, not a message number.
        CompareWith(*form, 1, QStringLiteral("2"), {}, kWhole);
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(Text(*form, "compareStatus").startsWith("The whole text compares with"));
    }

    void repeatedKeysPairInOrderOfAppearance() {
        // Two messages share the key K here and there; the second of each pairs with the second.
        const auto message = [](const char* id, const char* name) {
            return QByteArray("MSH|^~\\&|S|F|R|F|20240101||ADT^A01|") + id + "|P|2.5\rPID|1||1||" +
                   name + "\r";
        };
        const QString other =
            WriteFixture(dir_, "keys-other.hl7",
                         message("B", "BEE") + message("K", "KAY") + message("K", "KIM"));
        auto form = StartForm({WriteFixture(
            dir_, "keys.hl7", message("K", "KAY") + message("K", "KEN") + message("B", "BEE"))});
        auto* mine = form->Memo1();
        mine->setFocus();
        QTest::keyClick(mine, Qt::Key_Down);
        QTest::keyClick(mine, Qt::Key_Down);  // the caret in the second K
        CompareWith(*form, 0, other, QStringLiteral("MSH-10"));
        auto* table = Find<QTableWidget>(*form, "differencesTable");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(Row(table, 0), (QStringList{"PID-5", "Patient Name", "KEN", "KIM"}));
        QTest::keyClick(mine, Qt::Key_F7);
        auto* theirs = Find<MessageEditor>(*form, "compareOther");
        QCOMPARE(Selected(mine), QStringLiteral("KEN"));
        QCOMPARE(Selected(theirs), QStringLiteral("KIM"));
        QCOMPARE(static_cast<int>(theirs->view().LineOfOffset(theirs->selStart())),
                 5);  // the third message

        // Far down the other text, the partner is scrolled to the top of the other editor.
        QByteArray longer;
        for (int i = 0; i < 60; ++i) longer += message("F", "FILLER");
        const QString far = WriteFixture(
            dir_, "keys-far.hl7", longer + message("K", "KAY") + message("K", "KIM") + longer);
        CompareWith(*form, 0, far, QStringLiteral("MSH-10"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(static_cast<int>(theirs->firstVisibleLine()), 122);

        // The whole texts by key: the same pairs, named by their key.
        CompareWith(*form, 0, other, QStringLiteral("MSH-10"), kWhole);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(Row(table, 0), (QStringList{"K", "PID-5", "Patient Name", "KEN", "KIM"}));
    }
};

QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
