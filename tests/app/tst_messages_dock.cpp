// The Messages dock: its rows, its filter, choosing a row and following the caret, driven by real
// keys and clicks on the main window.

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "messages_dock.h"
#include "messages_model.h"
#include "segvane_application.h"

using namespace segvane::test;
namespace core = segvane::core;

namespace {

// A framed batch of three messages between batch segments: message 1 at line 2, 2 at line 4,
// 3 at line 6.
const QByteArray kBatch =
    "BHS|^~\\&|LAB\r\n"
    "FHS|^~\\&|LAB\r\n"
    "\x0bMSH|^~\\&|A|B|||20240101||ADT^A01|M1|P|2.5\r\nPID|1||1||Doe^John||1970|M\x1c\r\n"
    "\x0bMSH|^~\\&|A|B|||20240102||ADT^A08|M2|P|2.5\r\nPID|1||2||Roe^Jane||1980|F\x1c\r\n"
    "\x0bMSH|^~\\&|A|B|||20240103||ORU^R01|M3|P|2.5\r\nPID|1||3||Poe^Edgar||1809|M\x1c\r\n"
    "BTS|3";

// Reads the cells through the model rather than the view, so it returns one display string per
// model column whether or not that column is scrolled into sight. A row past the end gives invalid
// indexes, whose data converts to empty strings.
QStringList Row(QTableView* table, int row) {
    QStringList cells;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        cells << table->model()->index(row, column).data().toString();
    }
    return cells;
}

}  // namespace

// Each slot starts its own window from a fixture written into the shared dir_. Several slots write
// the same file name (batch.hl7), and each one overwrites the previous copy before opening it.
class TestMessagesDock : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every slot. QTemporaryDir removes it, with all the fixtures
    // and the exported CSV, when the test object is destroyed.
    QTemporaryDir dir_;

private slots:
    // The steps share one window and build on each other: the caret checks start from the row
    // clicked just before them, and the later edit starts from the restored unfiltered list.
    void listsFiltersAndFollowsTheCaret() {
        auto form = StartForm({WriteFixture(dir_, "batch.hl7", kBatch)});
        auto* dock = Find<QDockWidget>(*form, "messagesDock");
        QVERIFY(!dock->isVisible());  // hidden at start
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);
        // Showing the dock and filling the list are waited for with QTRY, because rows are added
        // in steps rather than all at once.
        QTRY_VERIFY(dock->isVisible());
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_COMPARE(table->model()->rowCount(), 3);
        // The columns are the file's message number, MSH-7, MSH-9, MSH-10 and PID-5, the same
        // order the CSV export writes.
        QCOMPARE(Row(table, 0), (QStringList{"1", "20240101", "ADT^A01", "M1", "Doe^John"}));
        QCOMPARE(Row(table, 2), (QStringList{"3", "20240103", "ORU^R01", "M3", "Poe^Edgar"}));
        QTRY_COMPARE(Text(*form, "messagesStatus"), QStringLiteral("3 message(s)"));
        // Rows one line high; columns as wide as their values, the last one taking the rest.
        QVERIFY2(table->rowHeight(0) < 2 * table->fontMetrics().height(),
                 qPrintable(QString::number(table->rowHeight(0))));
        // `column + 1 < count` skips the last column, which stretches to fill the rest of the
        // table and so has no width tied to its values.
        for (int column = 0; column + 1 < table->model()->columnCount(); ++column) {
            for (int row = 0; row < 3; ++row) {
                const QString cell = table->model()->index(row, column).data().toString();
                QVERIFY2(table->columnWidth(column) > table->fontMetrics().horizontalAdvance(cell),
                         qPrintable(cell));
            }
        }

        // Choosing a row moves the caret to its MSH.
        const core::MessageView& view = form->Memo1()->view();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(1, 1)).center());
        QCOMPARE(view.Caret(), view.LineStart(4));
        // The current row follows the caret.
        QTest::keyClick(form->Memo1(), Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_Down);
        QCOMPARE(view.LineOfOffset(view.Caret()), 7);
        QCOMPARE(table->currentIndex().row(), 2);

        // The filter takes --where conditions joined by AND; the numbers stay the file's.
        auto* filter = Find<QLineEdit>(*form, "messagesFilter");
        // PID-8 is the sex field (M, F, M). ADT matches messages 1 and 2, and `!=F` then drops
        // message 2, which leaves only message 1.
        QTest::mouseClick(filter, Qt::LeftButton);
        QTest::keyClicks(filter, QStringLiteral("MSH-9.1=ADT AND PID-8!=F"));
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(Row(table, 0).first(), QStringLiteral("1"));
        filter->setText(QStringLiteral("PID-5.1=Roe"));
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        // The only row left is numbered "2", the message's place in the file, not its place in the
        // filtered list.
        QCOMPARE(Row(table, 0).first(), QStringLiteral("2"));
        // AND in any letter case; a value with " and " in double quotes.
        filter->setText(QStringLiteral("MSH-9.1=ADT and PID-8!=F"));
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        filter->setText(QStringLiteral("PID-5=\"Roe^Jane\" And MSH-9.2=A08"));
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(Row(table, 0).first(), QStringLiteral("2"));
        // A trailing AND gives an error in the status line, prefixed by the whole filter text.
        filter->setText(QStringLiteral("MSH-9.1=ADT and"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(Text(*form, "messagesStatus"),
                 QStringLiteral("MSH-9.1=ADT and: AND needs a condition on each side"));
        // For a condition that cannot be read, the message is prefixed by that condition alone,
        // not by the whole filter.
        filter->setText(QStringLiteral("PID-5.1=Roe AND nonsense"));
        QTest::keyClick(filter, Qt::Key_Return);
        QVERIFY2(Text(*form, "messagesStatus").startsWith(QStringLiteral("nonsense: ")),
                 qPrintable(Text(*form, "messagesStatus")));

        // An edit lists the messages again.
        filter->setText(QString());
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_COMPARE(table->model()->rowCount(), 3);
        // Ctrl+Home followed by Alt+Down puts the caret on message 1's MSH line. That line starts
        // with the VT framing byte, so Right steps past it and the X goes in before "MSH".
        // Backspace removes the X again and brings back all three rows.
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_Right);         // past the framing VT
        QTest::keyClicks(form->Memo1(), QStringLiteral("X"));  // the first MSH is no longer one
        QTRY_COMPARE(table->model()->rowCount(), 2);
        QTest::keyClick(form->Memo1(), Qt::Key_Backspace);
        QTRY_COMPARE(table->model()->rowCount(), 3);
    }

    // Opening another file lists its messages, and the status bar counts them, without a key
    // pressed in the editor.
    void anotherFileIsListedAgain() {
        auto form = StartForm({WriteFixture(dir_, "batch.hl7", kBatch)});
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_COMPARE(table->model()->rowCount(), 3);
        // Alt+Down puts the caret on message 1's MSH, which gives the status label a value to
        // check before the new file is opened.
        QTest::keyClick(form->Memo1(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(Text(*form, "lblMessagePlace"),
                     QStringLiteral("Message 1 of 3 · Segment 1 of 2"));
        // An unframed, single-message file with two `\r`-separated segments, so the new label
        // reads "1 of 1 · Segment 1 of 2".
        const QByteArray other =
            "MSH|^~\\&|A|B|||20250505||ORM^O01|N1|P|2.5\rPID|1||9||Other^One\r";
        // The dialog's answer is registered before File, Open is chosen, so the dialog the menu
        // opens returns this path.
        AnswerOpenDialog(*form, WriteFixture(dir_, "other.hl7", other));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(Row(table, 0), (QStringList{"1", "20250505", "ORM^O01", "N1", "Other^One"}));
        QTRY_COMPARE(Text(*form, "lblMessagePlace"),
                     QStringLiteral("Message 1 of 1 · Segment 1 of 2"));
    }

    // The values are shown, and the filter is read, in the file's encoding.
    void showsAndFiltersInTheFilesEncoding() {
        // Each string literal is split right after its last `\x` byte because a hex escape takes
        // every hex digit that follows it, and "d" and "e" are hex digits.
        const QByteArray utf8 =
            "MSH|^~\\&|A|B|||20240101||ADT^A01|M1|P|2.5\rPID|1||1||Schr\xC3\xB6"
            "der^Zo\xC3\xAB\r"
            "MSH|^~\\&|A|B|||20240102||ADT^A08|M2|P|2.5\rPID|1||2||Roe^Jane\r";
        auto form = StartForm({WriteFixture(dir_, "utf8.hl7", utf8)});
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_COMPARE(table->model()->rowCount(), 2);
        QCOMPARE(Row(table, 0).last(), QString::fromUtf8("Schr\u00F6der^Zo\u00EB"));
        auto* filter = Find<QLineEdit>(*form, "messagesFilter");
        QTest::mouseClick(filter, Qt::LeftButton);
        TypeText(filter, QString::fromUtf8("PID-5.1=Schr\u00F6der"));
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(Row(table, 0).first(), QStringLiteral("1"));
        // The same bytes decoded as Windows-1252 become two characters per UTF-8 pair: C3 becomes
        // Ã, and B6 and AB become ¶ and «. The shown row follows the new encoding.
        form->Memo1()->setEncoding(core::TextEncoding::Windows1252);
        QCOMPARE(Row(table, 0).last(), QString::fromUtf8("Schr\u00C3\u00B6der^Zo\u00C3\u00AB"));
    }

    // Export writes the listed rows, filter and all, as CSV: the columns shown, values quoted
    // where they need it, in UTF-8.
    void exportsTheListedRowsAsCsv() {
        // The first PID-5 contains a comma and the third contains double quotes, so both need CSV
        // quoting. The third also has its inner quotes doubled in the file.
        const QByteArray batch =
            "MSH|^~\\&|A|B|||20240101||ADT^A01|M1|P|2.5\rPID|1||1||Doe, Jr^John\r"
            "MSH|^~\\&|A|B|||20240102||ORU^R01|M2|P|2.5\rPID|1||2||Roe^Jane\r"
            "MSH|^~\\&|A|B|||20240103||ADT^A08|M3|P|2.5\rPID|1||3||Schr\xC3\xB6"
            "der^\"Zo\xC3\xAB\"\r";
        auto form = StartForm({WriteFixture(dir_, "export.hl7", batch)});
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_COMPARE(table->model()->rowCount(), 3);
        auto* filter = Find<QLineEdit>(*form, "messagesFilter");
        QTest::mouseClick(filter, Qt::LeftButton);
        QTest::keyClicks(filter, QStringLiteral("MSH-9.1=ADT"));
        QTest::keyClick(filter, Qt::Key_Return);
        // ADT keeps messages 1 and 3. Message 2 is ORU, so the export must leave it out.
        QTRY_COMPARE(table->model()->rowCount(), 2);

        auto* dock = Find<MessagesDock>(*form, "messagesDock");
        auto* exportButton = Find<QPushButton>(*form, "messagesExport");
        const QString path = dir_.filePath(QStringLiteral("rows.csv"));
        // The lambda captures `answer` by reference, so later assignments change what the replaced
        // save dialog returns. An empty optional stands for Cancel.
        std::optional<QString> answer = path;
        dock->setSaveDialog([&answer](QWidget*) { return answer; });
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // There is a header row with "#" first, rows end in CRLF, the numbers are the file's (1
        // and 3), and the UTF-8 bytes are written unchanged.
        QCOMPARE(ReadBytes(path), QByteArray("#,MSH-7,MSH-9,MSH-10,PID-5\r\n"
                                             "1,20240101,ADT^A01,M1,\"Doe, Jr^John\"\r\n"
                                             "3,20240103,ADT^A08,M3,"
                                             "\"Schr\xC3\xB6"
                                             "der^\"\"Zo\xC3\xAB\"\"\"\r\n"));
        QCOMPARE(Text(*form, "messagesStatus"),
                 QStringLiteral("2 message(s) exported to %1").arg(path));

        // Cancelled: nothing written; a file that cannot be written: said so.
        QFile::remove(path);
        answer.reset();
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY(!QFile::exists(path));
        // The subdirectory "missing" does not exist, so the file cannot be created and the status
        // reports the failure.
        answer = dir_.filePath(QStringLiteral("missing/rows.csv"));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QVERIFY2(Text(*form, "messagesStatus").startsWith(QStringLiteral("Cannot export to ")),
                 qPrintable(Text(*form, "messagesStatus")));
    }

    // Listing a big batch shows the first rows before it is done, and Stop ends it there.
    // An edit updates the rows it reaches; the list stays what listing the text afresh gives,
    // filtered or not.
    void editsKeepTheListAsAFreshListingWouldMakeIt() {
        auto form = StartForm({WriteFixture(dir_, "batch.hl7", kBatch)});
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_COMPARE(Text(*form, "messagesStatus"), QStringLiteral("3 message(s)"));
        segvane::editor::MessageEditor* editor = form->Memo1();
        // This builds a separate model over the same view and steps it until Step returns true.
        // The result is the list a full relisting gives, and the shown list must equal it after
        // each edit. The filter error is not checked.
        const auto listedAfresh = [&](const QString& filter) {
            MessagesModel fresh(editor->view());
            QString error;
            fresh.Restart(filter, error);
            while (!fresh.Step(MessagesModel::kLinesPerStep)) {
            }
            QList<QStringList> rows;
            for (int row = 0; row < fresh.rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < fresh.columnCount(); ++column) {
                    cells << fresh.index(row, column).data().toString();
                }
                rows << cells;
            }
            return rows;
        };
        const auto shown = [&] {
            QList<QStringList> rows;
            for (int row = 0; row < table->model()->rowCount(); ++row) rows << Row(table, row);
            return rows;
        };
        // Lines are counted from 0 as in kBatch. Ctrl+Home followed by n Downs lands at the start
        // of line n.
        const auto goToLine = [&](int line) {
            QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
            for (int i = 0; i < line; ++i) QTest::keyClick(editor, Qt::Key_Down);
        };
        // The loop runs twice, unfiltered and with PID-8=M, which lists messages 1 and 3.
        for (const QString& filter : {QString(), QStringLiteral("PID-8=M")}) {
            auto* field = Find<QLineEdit>(*form, "messagesFilter");
            field->selectAll();
            QTest::keyClicks(field, filter);
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(Text(*form, "messagesStatus").endsWith(QStringLiteral("message(s)")));
            // Message 2's MSH broken: message 3 becomes number 2.
            goToLine(4);
            QTest::keyClick(editor, Qt::Key_Right);
            QTest::keyClick(editor, Qt::Key_Delete);
            QCOMPARE(shown(), listedAfresh(filter));
            // Message 1's sex changed: listed or not by the filter.
            goToLine(3);
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClick(editor, Qt::Key_Left);
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, QStringLiteral("F"));
            QCOMPARE(shown(), listedAfresh(filter));
            // A message typed after the last one, and every edit undone.
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, QStringLiteral("MSH|^~\\&|A|B|||20240104||ADT^A01|M4|P|2.5"));
            QCOMPARE(shown(), listedAfresh(filter));
            // Each undo step is compared, not only the end state. Once all are undone, the count
            // is 3 unfiltered or 2 with PID-8=M.
            while (editor->view().CanUndo()) {
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(shown(), listedAfresh(filter));
            }
            QCOMPARE(table->model()->rowCount(), filter.isEmpty() ? 3 : 2);
        }
    }

    // With 100000 messages, the first rows appear long before listing ends. This lets the count be
    // checked while listing is still below 100000 and then stopped.
    void aLongListingCanBeStopped() {
        QByteArray many;
        for (int i = 0; i < 100000; ++i) {
            many += "MSH|^~\\&|A|B|||20240101||ADT^A01|" + QByteArray::number(i) + "|P|2.5\r\n";
            many += "PID|1||" + QByteArray::number(i) + "||Doe^John\r\n";
        }
        auto form = StartForm({WriteFixture(dir_, "many.hl7", many)});
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_VERIFY(table->model()->rowCount() > 0);
        QVERIFY(table->model()->rowCount() < 100000);
        // The count is taken after Stop, and 300 ms later it must not have grown.
        QTest::mouseClick(Find<QWidget>(*form, "messagesStop"), Qt::LeftButton);
        const int listed = table->model()->rowCount();
        QTest::qWait(300);
        QCOMPARE(table->model()->rowCount(), listed);
        // Counts are grouped as everywhere in the window: "12,345 message(s)".
        QVERIFY(listed >= 1000);
        QVERIFY2(Text(*form, "messagesStatus").startsWith(QStringLiteral("Stopped at ")),
                 qPrintable(Text(*form, "messagesStatus")));
        QVERIFY2(Text(*form, "messagesStatus")
                     .endsWith(QStringLiteral(": %1 message(s) listed")
                                   .arg(QLocale(QLocale::English).toString(listed))),
                 qPrintable(Text(*form, "messagesStatus")));
    }
};

// The application object is created first so the widgets have one. qExec then runs the private
// slots in the order they are declared.
int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestMessagesDock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messages_dock.moc"
