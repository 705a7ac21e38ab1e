// Editing through real keys: typing, deleting, splitting and joining lines in the model's offsets
// (a break counts two), Windows-1252 mapping of typed text, undo and redo, the clipboard and the
// context menu.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "editor_test_support.h"

using namespace segvane::editor;
using namespace segvane::editor::testing;

namespace {

using Lines = std::vector<std::string>;

// A key with modifiers, or (when text is set) a string typed key by key.
struct Step {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};
using Steps = std::vector<Step>;

Step Type(const char* text) {
    return {Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(text)};
}
Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {key, modifiers, {}};
}

void Run(MessageEditor& editor, const Steps& steps) {
    for (const Step& step : steps) {
        if (step.text.isEmpty()) {
            QTest::keyClick(&editor, step.key, step.modifiers);
        } else {
            QTest::keyClicks(&editor, step.text);
        }
    }
}

// A character as a keyboard layout delivers it: a key press carrying the text.
void TypeUnicode(MessageEditor& editor, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
}

QAction* ActionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// Runs open(), which must bring up the editor's context menu through a real event; once the menu
// shows, notes where and triggers the action named trigger. Returns the menu's top left corner,
// or a null point when no menu showed.
QPoint UseContextMenu(const std::function<void()>& open, const QString& trigger) {
    QPoint shownAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll.stop();
        shownAt = menu->pos();
        QAction* action = ActionNamed(*menu, trigger);
        if (action) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    poll.start(10);
    open();
    return shownAt;
}

}  // namespace

Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(Steps)

class EditorEditingTest : public QObject {
    Q_OBJECT

private slots:
    void editsTheModel_data() {
        QTest::addColumn<Lines>("before");
        QTest::addColumn<Offset>("anchor");
        QTest::addColumn<Offset>("caret");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Lines>("after");
        QTest::addColumn<Offset>("caretAfter");
        auto row = [](const char* name, Lines before, Offset anchor, Offset caret, Steps steps,
                      Lines after, Offset caretAfter) {
            QTest::newRow(name) << before << anchor << caret << steps << after << caretAfter;
        };
        row("type at the caret", {"PID|1"}, 5, 5, {Type("|x")}, {"PID|1|x"}, 7);
        row("type over a selection", {"PID|SMITH"}, 4, 9, {Type("JONES")}, {"PID|JONES"}, 9);
        row("type into an empty view", {}, 0, 0, {Type("MSH")}, {"MSH"}, 3);
        row("Backspace deletes a byte", {"abc"}, 2, 2, {Key(Qt::Key_Backspace)}, {"ac"}, 1);
        row("Backspace at a line start joins", {"ab", "cd"}, 4, 4, {Key(Qt::Key_Backspace)},
            {"abcd"}, 2);
        row("Backspace at the start does nothing", {"ab"}, 0, 0, {Key(Qt::Key_Backspace)}, {"ab"},
            0);
        row("Delete deletes a byte", {"abc"}, 1, 1, {Key(Qt::Key_Delete)}, {"ac"}, 1);
        row("Delete at a line end joins", {"ab", "cd"}, 2, 2, {Key(Qt::Key_Delete)}, {"abcd"}, 2);
        row("Delete a selection over a break", {"ab", "cd"}, 1, 5, {Key(Qt::Key_Delete)}, {"ad"},
            1);
        row("Enter splits the line", {"abcd"}, 2, 2, {Key(Qt::Key_Return)}, {"ab", "cd"}, 4);
        row("keypad Enter replaces the selection", {"abcd"}, 1, 3,
            {Key(Qt::Key_Enter, Qt::KeypadModifier)}, {"a", "d"}, 3);
        row("Enter at the end adds a line", {"ab"}, 2, 2, {Key(Qt::Key_Return), Type("c")},
            {"ab", "c"}, 5);
        row("Ctrl+Backspace deletes the word before", {"PID|SMITH"}, 9, 9,
            {Key(Qt::Key_Backspace, Qt::ControlModifier)}, {"PID|"}, 4);
        row("Tab is left to focus handling", {"ab"}, 1, 1, {Key(Qt::Key_Tab)}, {"ab"}, 1);
        row("Ctrl+letter types nothing", {"ab"}, 1, 1, {Key(Qt::Key_K, Qt::ControlModifier)},
            {"ab"}, 1);
        row("Alt+letter is a menu key and types nothing", {"ab"}, 1, 1,
            {Key(Qt::Key_H, Qt::AltModifier)}, {"ab"}, 1);
    }
    void editsTheModel() {
        QFETCH(Lines, before);
        QFETCH(Offset, anchor);
        QFETCH(Offset, caret);
        QFETCH(Steps, steps);
        QFETCH(Lines, after);
        QFETCH(Offset, caretAfter);
        auto editor = ShowEditor(before);
        QVERIFY(editor);
        editor->select(anchor, caret);
        Run(*editor, steps);
        QCOMPARE(AllLines(*editor), after);
        QCOMPARE(editor->view().Caret(), caretAfter);
        QCOMPARE(editor->selLength(), 0);
        editor->view().Check();
    }

    void typedTextIsMappedToWindows1252() {
        auto editor = ShowEditor({""});
        QVERIFY(editor);
        TypeUnicode(*editor, QString::fromUtf8("\u00E9\u20AC\u2020"));  // é € †
        TypeUnicode(*editor, QString::fromUtf8("\u0394"));              // Δ has no byte
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8("\u00FC"));  // ü from an input method
        QApplication::sendEvent(editor.get(), &composed);
        QCOMPARE(LineOf(*editor, 0), std::string("\xE9\x80\x86?\xFC"));
    }

    void undoAndRedoEveryEdit() {
        const Lines original = {"MSH|^~\\&", "PID|1"};
        auto editor = ShowEditor(original);
        QVERIFY(editor);
        int edits = 0;
        connect(editor.get(), &MessageEditor::textEdited, [&edits] { ++edits; });
        editor->setSelStart(editor->view().TextEnd());
        Run(*editor, {Type("|x"), Key(Qt::Key_Return), Type("PV1"), Key(Qt::Key_Backspace),
                      Key(Qt::Key_Home, Qt::ControlModifier), Key(Qt::Key_Delete)});
        const Lines edited = {"SH|^~\\&", "PID|1|x", "PV"};
        QCOMPARE(AllLines(*editor), edited);
        QVERIFY(edits >= 5);

        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);  // the Delete comes back
        QCOMPARE(LineOf(*editor, 0), std::string("MSH|^~\\&"));
        QCOMPARE(editor->view().Caret(), 0);
        for (int i = 0; i < 20 && editor->view().CanUndo(); ++i) {
            QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(AllLines(*editor), original);
        QTest::keyClick(editor.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(AllLines(*editor) != original);
        for (int i = 0; i < 20 && editor->view().CanRedo(); ++i) {
            QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCOMPARE(AllLines(*editor), edited);
        editor->view().Check();
    }

    void copiesUnicodeWithPlatformLineBreaks() {
        auto editor = ShowEditor({"MSH|^~\\&|\xAB", "PID|\x86\xE9"});
        QVERIFY(editor);
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString expected = QString::fromUtf8("MSH|^~\\&|\u00AB\nPID|\u2020\u00E9");
        QTest::keyClick(editor.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), expected);
        clipboard->clear();
        QTest::keyClick(editor.get(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), expected);
        QCOMPARE(editor->view().LineCount(), 2);  // copying leaves the text alone
    }

    void pasteSplitsAtEveryKindOfLineBreak() {
        auto editor = ShowEditor({"XY"});
        QVERIFY(editor);
        QGuiApplication::clipboard()->setText(QString::fromUtf8("a\r\nb\nc\rd\u00E9\u0394"));
        editor->setSelStart(1);
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(AllLines(*editor), (Lines{"Xa", "b", "c", "d\xE9?Y"}));
        QCOMPARE(editor->view().Caret(), editor->view().LineStart(3) + 3);

        QGuiApplication::clipboard()->setText(QStringLiteral("Z"));
        editor->select(0, 2);  // "Xa"
        QTest::keyClick(editor.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(LineOf(*editor, 0), std::string("Z"));
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);  // one step undoes a paste
        QCOMPARE(LineOf(*editor, 0), std::string("Xa"));
    }

    void cutMovesTheSelectionToTheClipboard() {
        auto editor = ShowEditor({"PID|1|SMITH", "PV1"});
        QVERIFY(editor);
        editor->select(6, 11);
        QTest::keyClick(editor.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SMITH"));
        QCOMPARE(AllLines(*editor), (Lines{"PID|1|", "PV1"}));
        editor->select(4, 8);  // "1|", the break and nothing more
        QTest::keyClick(editor.get(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1|\n"));
        QCOMPARE(AllLines(*editor), (Lines{"PID|PV1"}));
    }

    void contextMenuOffersTheCommandsThatApply() {
        auto editor = ShowEditor({"PID|1"});
        QVERIFY(editor);
        QGuiApplication::clipboard()->setText(QStringLiteral("OBX"));
        std::unique_ptr<QMenu> menu(editor->createContextMenu(editor.get()));
        QAction* copy = ActionNamed(*menu, tr("&Copy"));
        QAction* undo = ActionNamed(*menu, tr("&Undo"));
        QAction* selectAll = ActionNamed(*menu, tr("Select &All"));
        QAction* paste = ActionNamed(*menu, tr("&Paste"));
        QVERIFY(copy && undo && selectAll && paste);
        QVERIFY(!copy->isEnabled());  // nothing selected
        QVERIFY(!undo->isEnabled());  // nothing done
        selectAll->trigger();
        QCOMPARE(editor->selLength(), 5);
        paste->trigger();
        QCOMPARE(AllLines(*editor), (Lines{"OBX"}));

        menu.reset(editor->createContextMenu(editor.get()));
        QVERIFY(ActionNamed(*menu, tr("&Undo"))->isEnabled());
        ActionNamed(*menu, tr("&Undo"))->trigger();
        QCOMPARE(AllLines(*editor), (Lines{"PID|1"}));
    }

    void contextMenuOpensAtThePointerAndAtTheCaret() {
        auto editor = ShowEditor({"PID|1|SMITH", "PV1"});
        QVERIFY(editor);
        editor->select(6, 11);
        const QPoint pointer = CellCentre(*editor, 17);
        const QPoint shown = UseContextMenu(
            [&] {
                QTest::mouseClick(editor->windowHandle(), Qt::RightButton, {},
                                  InWindow(*editor, pointer));
            },
            tr("Cu&t"));
        QCOMPARE(shown, editor->viewport()->mapToGlobal(pointer));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SMITH"));
        QCOMPARE(AllLines(*editor), (Lines{"PID|1|", "PV1"}));

        // The menu key (the window system turns it into a keyboard context menu event) opens it
        // below the caret, wherever the pointer rests.
        const QPoint atCaret = UseContextMenu(
            [&] {
                QContextMenuEvent key(QContextMenuEvent::Keyboard, pointer,
                                      editor->viewport()->mapToGlobal(pointer));
                QApplication::sendEvent(editor.get(), &key);
            },
            tr("&Undo"));
        QCOMPARE(atCaret, editor->viewport()->mapToGlobal(editor->cellRect(6).bottomLeft()));
        QCOMPARE(AllLines(*editor), (Lines{"PID|1|SMITH", "PV1"}));
    }
};

QTEST_MAIN(EditorEditingTest)
#include "tst_editor_editing.moc"
