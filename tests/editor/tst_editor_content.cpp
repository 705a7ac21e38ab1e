// The editor's content as the program hands it over: new content shown from the start, the
// modified state and its signal, and read-only mode against real keys, the input method and the
// context menu.

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "editor_test_support.h"
#include "view_lines.h"

using namespace segvane::editor;
using namespace segvane::editor::testing;
using segvane::core::ViewOf;

namespace {

using Lines = std::vector<std::string>;

// The values the modification signal carried, in order.
QList<bool> Reported(const QSignalSpy& spy) {
    // Each entry of the spy is the argument list of one emission, and the first argument is the
    // new modified state.
    QList<bool> values;
    for (const QList<QVariant>& arguments : spy) values.append(arguments.at(0).toBool());
    return values;
}

}  // namespace

// QTEST_MAIN runs each private slot as a test, and a slot ending in _data supplies the rows that
// its namesake fetches with QFETCH.
class EditorContentTest : public QObject {
    Q_OBJECT

private slots:
    // Three ways of replacing the content, each with the line count it leaves and whether the
    // result counts as modified: a loaded view and a cleared editor start unmodified, while lines
    // from setLines start modified.
    void newContentStartsAtTheTopWithTheCaretThere_data() {
        QTest::addColumn<std::function<void(MessageEditor&)>>("replace");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("modified");
        const std::function<void(MessageEditor&)> load = [](MessageEditor& e) {
            e.setView(ViewOf(Lines(300, "OBX|1|TX|")));
        };
        const std::function<void(MessageEditor&)> listing = [](MessageEditor& e) {
            e.setLines(Lines(300, "001     x"));
        };
        const std::function<void(MessageEditor&)> clear = [](MessageEditor& e) { e.clear(); };
        QTest::newRow("loaded view") << load << 300 << false;
        QTest::newRow("lines the program made") << listing << 300 << true;
        QTest::newRow("cleared") << clear << 0 << false;
    }
    void newContentStartsAtTheTopWithTheCaretThere() {
        QFETCH(std::function<void(MessageEditor&)>, replace);
        QFETCH(int, lines);
        QFETCH(bool, modified);
        // The 500 lines of 300 characters each are larger than the 400 by 300 window, so Ctrl+End
        // scrolls the editor both down and right, and the first check can show that both scroll
        // positions are nonzero before the replacement.
        auto editor = ShowEditor(Lines(500, std::string(300, 'x')));
        QVERIFY(editor);
        QTest::keyClick(editor.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor.get(), QStringLiteral("typed"));
        QVERIFY(editor->firstVisibleLine() > 0 && editor->firstVisibleColumn() > 0);
        QVERIFY(editor->isModified());

        replace(*editor);
        QCOMPARE(editor->view().LineCount(), lines);
        QCOMPARE(editor->view().Caret(), 0);
        QCOMPARE(editor->firstVisibleLine(), 0);
        QCOMPARE(editor->firstVisibleColumn(), 0);
        QCOMPARE(editor->isModified(), modified);
        // Undo history from the old content must not carry over, or Ctrl+Z could bring back text
        // that belongs to it.
        QVERIFY(!editor->view().CanUndo());
        // The first key typed lands where the view shows the text: at its start.
        QTest::keyClicks(editor.get(), QStringLiteral("Z"));
        QCOMPARE(LineOf(*editor, 0).substr(0, 1), std::string("Z"));
        QVERIFY(editor->isModified());
    }

    // Trace: load gives false; typing gives true; one Ctrl+Z undoes both characters, giving false;
    // Ctrl+Y gives true; markSaved makes "abPID|1" the saved text, giving false; Backspace gives
    // true; Ctrl+Z returns to "abPID|1", giving false.
    void modifiedUntilUndoReturnsToTheSavedText() {
        auto editor = ShowEditor({"PID|1"});
        QVERIFY(editor);
        // setView replaces the lines that ShowEditor gave through setLines, which would count as
        // modified, so the test starts from an unmodified baseline.
        editor->setView(ViewOf({"PID|1"}));
        // The spy is made after the load so that only the signals caused by the keys and markSaved
        // are counted.
        QSignalSpy spy(editor.get(), &MessageEditor::modificationChanged);
        QTest::keyClicks(editor.get(), QStringLiteral("ab"));
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(AllLines(*editor), Lines{"PID|1"});
        QTest::keyClick(editor.get(), Qt::Key_Y, Qt::ControlModifier);
        editor->markSaved();
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(AllLines(*editor), Lines{"abPID|1"});
        // Each change of the state is reported once, as it happens.
        QCOMPARE(Reported(spy), (QList<bool>{true, false, true, false, true, false}));
        QVERIFY(!editor->isModified());
    }

    // Each row is one way to change the text: a key, a committed input method string, or the
    // editing slots called directly, which must be refused as the keys are.
    void readOnlyRefusesEveryChange_data() {
        QTest::addColumn<std::function<void(MessageEditor&)>>("attempt");
        // Wraps one key click in the std::function type of the column, so rows differ only by key
        // and modifiers.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return std::function<void(MessageEditor&)>(
                [k, m](MessageEditor& e) { QTest::keyClick(&e, k, m); });
        };
        QTest::newRow("typing") << std::function<void(MessageEditor&)>(
            [](MessageEditor& e) { QTest::keyClicks(&e, QStringLiteral("x")); });
        QTest::newRow("Backspace") << key(Qt::Key_Backspace);
        QTest::newRow("Delete") << key(Qt::Key_Delete);
        QTest::newRow("Ctrl+Delete") << key(Qt::Key_Delete, Qt::ControlModifier);
        QTest::newRow("Enter") << key(Qt::Key_Return);
        QTest::newRow("Ctrl+V") << key(Qt::Key_V, Qt::ControlModifier);
        QTest::newRow("Ctrl+X") << key(Qt::Key_X, Qt::ControlModifier);
        QTest::newRow("Ctrl+Z") << key(Qt::Key_Z, Qt::ControlModifier);
        QTest::newRow("Ctrl+Y") << key(Qt::Key_Y, Qt::ControlModifier);
        QTest::newRow("input method") << std::function<void(MessageEditor&)>([](MessageEditor& e) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("\u00e9"));
            QApplication::sendEvent(&e, &commit);
        });
        QTest::newRow("commands") << std::function<void(MessageEditor&)>([](MessageEditor& e) {
            e.paste();
            e.cut();
            e.deleteSelection();
            e.undo();
            e.redo();
        });
    }
    void readOnlyRefusesEveryChange() {
        QFETCH(std::function<void(MessageEditor&)>, attempt);
        auto editor = ShowEditor({"PID|1", "PV1|2"});
        QVERIFY(editor);
        // Two steps, one of them undone: something to undo and something to redo.
        QTest::keyClicks(editor.get(), QStringLiteral("Z"));
        QTest::keyClick(editor.get(), Qt::Key_Right);
        QTest::keyClicks(editor.get(), QStringLiteral("W"));
        // This undoes only the W, because the Right key split the two insertions into separate
        // steps, so both undo and redo have one step left.
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        const Lines before{"ZPID|1", "PV1|2"};
        QCOMPARE(AllLines(*editor), before);
        // A non-empty clipboard gives Ctrl+V and paste() something to insert.
        QGuiApplication::clipboard()->setText(QStringLiteral("OBX"));
        editor->setReadOnly(true);
        QVERIFY(editor->isReadOnly());
        // A selection over offsets 1 to 3 gives Delete, Ctrl+X, typing and deleteSelection
        // something to remove.
        editor->select(1, 3);

        attempt(*editor);
        QCOMPARE(AllLines(*editor), before);
        // The selection, the caret and copying still work.
        QTest::keyClick(editor.get(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PID|1"));

        // With read-only off, the same attempt must change the text, which proves that each row
        // would edit if allowed and that the earlier equality is not trivially true; the clipboard
        // is reset because Ctrl+C has just overwritten it.
        editor->setReadOnly(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("OBX"));
        attempt(*editor);
        QVERIFY(AllLines(*editor) != before);
    }

    void readOnlyContextMenuOffersOnlyWhatChangesNothing() {
        auto editor = ShowEditor({"PID|1"});
        QVERIFY(editor);
        // The typed Z leaves an undo step, and along with the clipboard text and the selection it
        // means Undo, Paste, Cut and Delete would apply if editing were allowed.
        QTest::keyClicks(editor.get(), QStringLiteral("Z"));
        QGuiApplication::clipboard()->setText(QStringLiteral("OBX"));
        editor->selectAll();
        editor->setReadOnly(true);
        std::unique_ptr<QMenu> menu(editor->createContextMenu(editor.get()));
        QStringList enabled;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled()) enabled.append(action->text());
        }
        // Only these four stay enabled; every entry that would change the text is disabled even
        // though each has something it could act on.
        QCOMPARE(enabled,
                 (QStringList{tr("&Copy"), tr("Select &All"), tr("Zoom &In"), tr("Zoom &Out")}));
    }
};

QTEST_MAIN(EditorContentTest)
#include "tst_editor_content.moc"
