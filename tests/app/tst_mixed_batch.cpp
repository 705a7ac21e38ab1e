// A batch that mixes CR LF messages with CR-only ones: the editor cuts it at CR LF, so a line
// holds several segments and messages start inside lines. The Messages dock, Next and Previous
// message, the status bar's place and the Inspector find them there, driven by real keys and
// clicks; the dock counts what segvane-query counts.

#include <QDockWidget>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "form_test_support.h"
#include "inspector_dock.h"
#include "inspector_model.h"

using namespace segvane::test;
namespace core = segvane::core;

namespace {

// Message 1 ends its segments with CR LF; messages 2 and 3 with CR alone, so that they share one
// line of the editor, message 3 starting after a CR inside it.
const QByteArray kMixed =
    "FHS|^~\\&|LAB\r\n"
    "MSH|^~\\&|A|B|||20240101||ADT^A01|M1|P|2.5\r\nPID|1||1||Doe^John\r\n"
    "MSH|^~\\&|A|B|||20240102||ADT^A08|M2|P|2.5\rPID|1||2||Roe^Jane\r"
    "MSH|^~\\&|A|B|||20240103||ORU^R01|M3|P|2.5\rPID|1||3||Poe^Edgar\r\n"
    "FTS|1";

// A longer batch of the same kind: every other message CR-only.
QByteArray LongMixedBatch(int messages) {
    QByteArray bytes;
    for (int n = 1; n <= messages; ++n) {
        const QByteArray end = n % 2 == 0 ? "\r" : "\r\n";
        const QByteArray id = QByteArray::number(n);
        bytes += "MSH|^~\\&|A|B|||20240101||ADT^A01|" + id + "|P|2.5" + end;
        bytes += "PID|1||" + id + "||Doe^John" + end;
        bytes += "PV1|1" + end;
    }
    return bytes;
}

// Where text first stands in the editor: a view offset.
core::Offset OffsetOf(TForm1& form, const QByteArray& text) {
    const core::MessageView& view = form.Memo1()->view();
    for (core::Offset line = 0; line < view.LineCount(); ++line) {
        const std::size_t at = view.Line(line).find(text.toStdString());
        if (at != std::string_view::npos) return view.LineStart(line) + core::Offset(at);
    }
    qFatal("not in the editor: %s", text.constData());
    return -1;
}

QStringList Row(QTableView* table, int row) {
    QStringList cells;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        cells << table->model()->index(row, column).data().toString();
    }
    return cells;
}

// segvane-query --count on a file: its output, trimmed.
QString QueryCount(const QString& path) {
    QProcess query;
    query.start(QStringLiteral(SEGVANE_QUERY_PROGRAM), {QStringLiteral("--count"), path});
    if (!query.waitForFinished(10000)) return QStringLiteral("<no answer>");
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

QTableView* ShowMessagesDock(TForm1& form) {
    ChooseMenuItem(form, Qt::Key_V, Qt::Key_M);
    auto* dock = Find<QDockWidget>(form, "messagesDock");
    if (!QTest::qWaitFor([&] { return dock->isVisible(); })) return nullptr;
    return Find<QTableView>(form, "messagesTable");
}

}  // namespace

class TestMixedBatch : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void theDockListsTheMessagesInsideLinesAsSegvaneQueryCountsThem() {
        const QString path = WriteFixture(dir_, "mixed.hl7", kMixed);
        auto form = StartForm({path});
        // The editor holds messages 2 and 3 in one line.
        const core::MessageView& view = form->Memo1()->view();
        QCOMPARE(view.LineOfOffset(OffsetOf(*form, "ORU^R01")),
                 view.LineOfOffset(OffsetOf(*form, "ADT^A08")));
        QTableView* table = ShowMessagesDock(*form);
        QVERIFY(table);
        QTRY_COMPARE(Text(*form, "messagesStatus"), QStringLiteral("3 message(s)"));
        QCOMPARE(QueryCount(path), QStringLiteral("3"));
        QCOMPARE(Row(table, 1), (QStringList{"2", "20240102", "ADT^A08", "M2", "Roe^Jane"}));
        QCOMPARE(Row(table, 2), (QStringList{"3", "20240103", "ORU^R01", "M3", "Poe^Edgar"}));

        // Choosing the row of the message inside the line moves the caret to its MSH.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(2, 1)).center());
        QCOMPARE(view.Caret(), OffsetOf(*form, "MSH|^~\\&|A|B|||20240103"));
        // The current row follows the caret back into message 2, in the same line.
        QTest::keyClick(form->Memo1(), Qt::Key_Home);
        QCOMPARE(table->currentIndex().row(), 1);

        // A longer batch: the same count as segvane-query, and the row numbers run on.
        const QString longPath = WriteFixture(dir_, "long.hl7", LongMixedBatch(60));
        auto longForm = StartForm({longPath});
        QTableView* longTable = ShowMessagesDock(*longForm);
        QVERIFY(longTable);
        QTRY_COMPARE(Text(*longForm, "messagesStatus"), QStringLiteral("60 message(s)"));
        QCOMPARE(QueryCount(longPath), QStringLiteral("60"));
        QCOMPARE(Row(longTable, 59), (QStringList{"60", "20240101", "ADT^A01", "60", "Doe^John"}));
    }

    void navigationAndTheInspectorReachTheMessageInsideALine() {
        auto form = StartForm({WriteFixture(dir_, "mixed.hl7", kMixed)});
        segvane::editor::MessageEditor* editor = form->Memo1();
        const core::MessageView& view = editor->view();
        const core::Offset third = OffsetOf(*form, "MSH|^~\\&|A|B|||20240103");
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i) QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(view.Caret(), third);
        QTRY_COMPARE(Text(*form, "lblMessagePlace"),
                     QStringLiteral("Message 3 of 3 · Segment 1 of 2"));
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);  // no message after it
        QCOMPARE(view.Caret(), third);
        QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(view.Caret(), OffsetOf(*form, "MSH|^~\\&|A|B|||20240102"));
        QCOMPARE(Text(*form, "lblMessagePlace"), QStringLiteral("Message 2 of 3 · Segment 1 of 2"));

        // The Inspector shows the message and the segment under the caret, the second segment
        // of message 3 in the middle of the line.
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        auto* inspector = form->findChild<InspectorDock*>(QStringLiteral("Inspector"));
        QTRY_VERIFY(inspector->isVisible());
        const QRect cell = editor->cellRect(OffsetOf(*form, "Poe"));
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(Text(*form, "lblInspectorPath"), QStringLiteral("PID-5.1  Family Name"));
        QCOMPARE(Text(*form, "lblMessagePlace"), QStringLiteral("Message 3 of 3 · Segment 2 of 2"));
        QTRY_COMPARE(inspector->treeView()
                         ->currentIndex()
                         .siblingAtColumn(InspectorModel::PathColumn)
                         .data()
                         .toString(),
                     QStringLiteral("PID-5.1"));
        // Its tree is message 3's: its two segments, MSH-10 M3.
        InspectorModel* model = inspector->model();
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex msh = model->index(0, 0);
        bool found = false;
        for (int row = 0; row < model->rowCount(msh); ++row) {
            const QModelIndex field = model->index(row, 0, msh);
            if (field.data().toString() != QStringLiteral("MSH-10")) continue;
            QCOMPARE(field.siblingAtColumn(InspectorModel::ValueColumn).data().toString(),
                     QStringLiteral("M3"));
            found = true;
        }
        QVERIFY(found);
    }
};

QTEST_MAIN(TestMixedBatch)
#include "tst_mixed_batch.moc"
