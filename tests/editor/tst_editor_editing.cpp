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
    // Key_unknown is the default, and Run sends a key only when text is empty, so a Step with text
    // ignores key and modifiers.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};
using Steps = std::vector<Step>;

// The text is read as Latin-1, so only ASCII strings give the same characters as typed.
Step Type(const char* text) {
    return {Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(text)};
}
Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {key, modifiers, {}};
}

// QTest::keyClicks sends one press and release per character, so a Type step makes one edit per
// character, as the count in undoAndRedoEveryEdit relies on.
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
    // The key code is unknown, so the editor must insert the event's text and cannot rely on the
    // key code to tell what was typed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
}

// The comparison is exact and includes the & mnemonic, so callers pass the same tr strings the
// menu uses; the result is null when no action matches.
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
    // Stays null when no menu is seen before open() returns.
    QPoint shownAt;
    QTimer poll;
    // The timer fires from the event loop, so the check runs while open() is still busy with the
    // shown menu, not only after it returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until a popup is up this is null and the tick is skipped.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // Stopping on the first sighting keeps the action from being triggered twice.
        poll.stop();
        shownAt = menu->pos();
        QAction* action = ActionNamed(*menu, trigger);
        if (action) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Closing the menu when no action matches lets open() finish, and the position is
            // still returned.
            menu->close();
        }
    });
    poll.start(10);
    open();
    return shownAt;
}

}  // namespace

// Registering the types lets QTest columns and QFETCH carry Lines and Steps.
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
        // Each row sets a selection from anchor to caret, runs the steps, and expects these lines
        // and this caret, with nothing left selected.
        auto row = [](const char* name, Lines before, Offset anchor, Offset caret, Steps steps,
                      Lines after, Offset caretAfter) {
            QTest::newRow(name) << before << anchor << caret << steps << after << caretAfter;
        };
        row("type at the caret", {"PID|1"}, 5, 5, {Type("|x")}, {"PID|1|x"}, 7);
        row("type over a selection", {"PID|SMITH"}, 4, 9, {Type("JONES")}, {"PID|JONES"}, 9);
        row("type into an empty view", {}, 0, 0, {Type("MSH")}, {"MSH"}, 3);
        row("Backspace deletes a byte", {"abc"}, 2, 2, {Key(Qt::Key_Backspace)}, {"ac"}, 1);
        // Offsets count the terminator byte and then two for the break: "ab\r" covers 0 to 2, the
        // break 3 and 4, so "cd" starts at 5, and Backspace there removes both the break and the
        // terminator, leaving the caret at 2.
        row("Backspace at a line start takes the terminator", {"ab\r", "cd"}, 5, 5,
            {Key(Qt::Key_Backspace)}, {"abcd"}, 2);
        row("Backspace at the start does nothing", {"ab"}, 0, 0, {Key(Qt::Key_Backspace)}, {"ab"},
            0);
        row("Delete deletes a byte", {"abc"}, 1, 1, {Key(Qt::Key_Delete)}, {"ac"}, 1);
        row("Delete at a line end joins", {"ab\r", "cd"}, 3, 3, {Key(Qt::Key_Delete)}, {"abcd"}, 2);
        // The selection from 1 to 6 covers "b", the terminator, the break and "c", so only "a" and
        // "d" remain.
        row("Delete a selection over a break", {"ab\r", "cd"}, 1, 6, {Key(Qt::Key_Delete)}, {"ad"},
            1);
        // The new line starts after "ab", the added terminator and the two break offsets: 2 + 1 +
        // 2 = 5.
        row("Enter splits the line with a terminator", {"abcd"}, 2, 2, {Key(Qt::Key_Return)},
            {"ab\r", "cd"}, 5);
        row("keypad Enter replaces the selection", {"abcd"}, 1, 3,
            {Key(Qt::Key_Enter, Qt::KeypadModifier)}, {"a\r", "d"}, 4);
        row("Enter at the end adds a line", {"ab"}, 2, 2, {Key(Qt::Key_Return), Type("c")},
            {"ab\r", "c"}, 6);
        row("End, Enter and typing add a segment", {"MSH|1\r\n", "PID|2\r\n"}, 0, 0,
            {Key(Qt::Key_End), Key(Qt::Key_Return), Type("NTE|1|x")},
            {"MSH|1\r\n", "NTE|1|x\r\n", "PID|2\r\n"}, 16);
        // Offset 4 lies after "ab\r\n" and in its break; the typed byte goes in at 2, before the
        // terminator, and the caret ends at 3.
        row("typing after a terminator goes before it", {"ab\r\n"}, 4, 4, {Type("c")}, {"abc\r\n"},
            3);
        // The word ends at the "|", so only "SMITH" is removed.
        row("Ctrl+Backspace deletes the word before", {"PID|SMITH"}, 9, 9,
            {Key(Qt::Key_Backspace, Qt::ControlModifier)}, {"PID|"}, 4);
        // These three rows send keys that carry no text to insert, and each must leave both the
        // text and the caret alone.
        row("Tab is left to focus handling", {"ab"}, 1, 1, {Key(Qt::Key_Tab)}, {"ab"}, 1);
        row("Ctrl+letter types nothing", {"ab"}, 1, 1, {Key(Qt::Key_K, Qt::ControlModifier)},
            {"ab"}, 1);
        row("Alt+letter is a menu key and types nothing", {"ab"}, 1, 1,
            {Key(Qt::Key_H, Qt::AltModifier)}, {"ab"}, 1);
    }
    // After each row the view's own Check() is called, so an edit that breaks the view's
    // bookkeeping fails even if the lines compare equal.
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
        QStringList notices;
        connect(editor.get(), &MessageEditor::notice,
                [&notices](const QString& message) { notices << message; });
        // One key press carries all four characters, and each has a Windows-1252 byte, so all four
        // are inserted without a notice.
        TypeUnicode(*editor, QString::fromUtf8("\u00E9\u20AC\u2020\u00AB"));  // é € † «
        QVERIFY(notices.isEmpty());
        // One character without a byte changes nothing and produces exactly one notice, naming the
        // character and its code point.
        TypeUnicode(*editor, QString::fromUtf8("\u0394"));  // Δ has no byte
        QCOMPARE(notices, QStringList{QString::fromUtf8(
                              "Nothing changed: \u201C\u0394\u201D (U+0394) cannot be stored in "
                              "Windows-1252.")});
        QInputMethodEvent composed;
        // A commit from the input method goes through the same mapping as keys.
        composed.setCommitString(QString::fromUtf8("\u00FC"));  // ü from an input method
        QApplication::sendEvent(editor.get(), &composed);
        // « is data: the byte 0xAB, not a segment end.
        QCOMPARE(AllLines(*editor), Lines{std::string("\xE9\x80\x86\xAB\xFC")});
    }

    void undoAndRedoEveryEdit() {
        const Lines original = {"MSH|^~\\&\r", "PID|1"};
        auto editor = ShowEditor(original);
        QVERIFY(editor);
        int edits = 0;
        connect(editor.get(), &MessageEditor::textChanged, [&edits] { ++edits; });
        // The caret starts at the end of "PID|1", so the typed "|x" extends that line.
        editor->setSelStart(editor->view().TextEnd());
        Run(*editor, {Type("|x"), Key(Qt::Key_Return), Type("PV1"), Key(Qt::Key_Backspace),
                      Key(Qt::Key_Home, Qt::ControlModifier), Key(Qt::Key_Delete)});
        const Lines edited = {"SH|^~\\&\r", "PID|1|x\r", "PV"};
        QCOMPARE(AllLines(*editor), edited);
        // Trace: 2 for "|x", 1 for Return, 3 for "PV1", 1 for Backspace and 1 for Delete of the
        // leading M, 8 in all; Ctrl+Home moves only the caret and adds none.
        QCOMPARE(edits, 8);  // each typed character, Return, Backspace and Delete
        QTest::keyClick(editor.get(), Qt::Key_Backspace);  // at the start: nothing changes
        QCOMPARE(edits, 8);

        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);  // the Delete comes back
        QCOMPARE(LineOf(*editor, 0), std::string("MSH|^~\\&\r"));
        QCOMPARE(editor->view().Caret(), 0);
        // The bound of 20 keeps the loop finite if CanUndo never turns false.
        for (int i = 0; i < 20 && editor->view().CanUndo(); ++i) {
            QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(AllLines(*editor), original);
        QTest::keyClick(editor.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(AllLines(*editor) != original);
        for (int i = 0; i < 20 && editor->view().CanRedo(); ++i) {
            // Ctrl+Shift+Z redoes as Ctrl+Y does, and the loop ends when nothing is left to redo.
            QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCOMPARE(AllLines(*editor), edited);
        editor->view().Check();
    }

    // Terminators at line ends and their breaks are copied as line breaks, other control bytes as
    // themselves, marker-valued data as its character.
    void copiesUnicodeWithPlatformLineBreaks() {
        auto editor = ShowEditor({"MSH|^~\\&|\r\n", "PID|\f\xE9\xAB\r\n"});
        QVERIFY(editor);
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString expected = QString::fromUtf8("MSH|^~\\&|\nPID|\f\u00E9\u00AB\n");
        QTest::keyClick(editor.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), expected);
        clipboard->clear();
        // The clipboard is cleared first, so only Ctrl+Insert, the second copy key, can put the
        // text back.
        QTest::keyClick(editor.get(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), expected);
        QCOMPARE(editor->view().LineCount(), 2);  // copying leaves the text alone
    }

    void pasteSplitsAtEveryKindOfLineBreak() {
        auto editor = ShowEditor({"XY"});
        QVERIFY(editor);
        // CRLF, LF and CR each end one pasted line, and the text after the last break goes before
        // the Y.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("a\r\nb\nc\rd\u00E9"));
        editor->setSelStart(1);
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        // The pasted breaks get the CR terminator, and é becomes its Windows-1252 byte.
        QCOMPARE(AllLines(*editor), (Lines{"Xa\r", "b\r", "c\r", "d\xE9Y"}));
        // The caret ends after "d" and the é byte on the last line, before the Y.
        QCOMPARE(editor->view().Caret(), editor->view().LineStart(3) + 2);

        // Text with a character the encoding has no byte for changes nothing.
        QStringList notices;
        connect(editor.get(), &MessageEditor::notice,
                [&notices](const QString& message) { notices << message; });
        // The x has a byte, but one character without a byte refuses the whole paste.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u4E2D"));
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(AllLines(*editor), (Lines{"Xa\r", "b\r", "c\r", "d\xE9Y"}));
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.front().contains(QStringLiteral("U+4E2D")));

        QGuiApplication::clipboard()->setText(QStringLiteral("Z"));
        editor->select(0, 2);  // "Xa"
        // Shift+Insert pastes like Ctrl+V, replacing the selected "Xa" in one undo step.
        QTest::keyClick(editor.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(LineOf(*editor, 0), std::string("Z\r"));
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);  // one step undoes a paste
        QCOMPARE(LineOf(*editor, 0), std::string("Xa\r"));
    }

    // Copy and paste between views of the same terminator, or into an empty one, is exact.
    void copyAndPasteBetweenViewsKeepsEveryByte() {
        const Lines segments = {"MSH|^~\\&|\x81\x8D|\r\n", "PID|1\r\n"};
        auto source = ShowEditor(segments);
        QVERIFY(source);
        QTest::keyClick(source.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(source.get(), Qt::Key_C, Qt::ControlModifier);
        auto empty = ShowEditor({});
        // The copied text ends in a break, so the empty view gets both CRLF lines exactly and a
        // last empty line after them.
        QTest::keyClick(empty.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(AllLines(*empty), (Lines{segments[0], segments[1], ""}));
        // Into a CR-only view the breaks take that view's terminator.
        auto crOnly = ShowEditor({"A|1\r"});
        crOnly->setSelStart(0);
        QTest::keyClick(crOnly.get(), Qt::Key_V, Qt::ControlModifier);
        // Pasting at offset 0 puts both segments before "A|1\r", and each pasted break takes the
        // CR terminator of that view.
        QCOMPARE(AllLines(*crOnly), (Lines{"MSH|^~\\&|\x81\x8D|\r", "PID|1\r", "A|1\r"}));
    }

    void cutMovesTheSelectionToTheClipboard() {
        auto editor = ShowEditor({"PID|1|SMITH", "PV1"});
        QVERIFY(editor);
        editor->select(6, 11);
        QTest::keyClick(editor.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SMITH"));
        // Only the selected bytes go, and the break between the lines stays.
        QCOMPARE(AllLines(*editor), (Lines{"PID|1|", "PV1"}));
        // "PID|1|" covers 0 to 5 and has no terminator, so its break is 6 and 7 and the next line
        // starts at 8; the selection from 4 to 8 is "1|" plus the break.
        editor->select(4, 8);  // "1|", the break and nothing more
        QTest::keyClick(editor.get(), Qt::Key_Delete, Qt::ShiftModifier);
        // Shift+Delete cuts, and the break reaches the clipboard as a line break.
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
        // The whole text "PID|1" is five bytes.
        QCOMPARE(editor->selLength(), 5);
        paste->trigger();
        QCOMPARE(AllLines(*editor), (Lines{"OBX"}));

        // A new menu is made so the enabled states reflect the paste.
        menu.reset(editor->createContextMenu(editor.get()));
        QVERIFY(ActionNamed(*menu, tr("&Undo"))->isEnabled());
        ActionNamed(*menu, tr("&Undo"))->trigger();
        QCOMPARE(AllLines(*editor), (Lines{"PID|1"}));
    }

    void contextMenuOpensAtThePointerAndAtTheCaret() {
        auto editor = ShowEditor({"PID|1|SMITH", "PV1"});
        QVERIFY(editor);
        editor->select(6, 11);
        // The pointer lies away from the selection at 6 to 11, yet Cut still takes "SMITH", so the
        // right click leaves the selection as it was.
        const QPoint pointer = CellCentre(*editor, 17);
        const QPoint shown = UseContextMenu(
            [&] {
                QTest::mouseClick(editor->windowHandle(), Qt::RightButton, {},
                                  InWindow(*editor, pointer));
            },
            tr("Cu&t"));
        // The menu's top left corner is the pointer's global position.
        QCOMPARE(shown, editor->viewport()->mapToGlobal(pointer));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SMITH"));
        QCOMPARE(AllLines(*editor), (Lines{"PID|1|", "PV1"}));

        // The menu key (the window system turns it into a keyboard context menu event) opens it
        // below the caret, wherever the pointer rests.
        const QPoint atCaret = UseContextMenu(
            [&] {
                // The pointer position carried by the keyboard event is ignored; the menu goes to
                // the bottom left of the caret's cell, which is 6 after the cut.
                QContextMenuEvent key(QContextMenuEvent::Keyboard, pointer,
                                      editor->viewport()->mapToGlobal(pointer));
                QApplication::sendEvent(editor.get(), &key);
            },
            tr("&Undo"));
        QCOMPARE(atCaret, editor->viewport()->mapToGlobal(editor->cellRect(6).bottomLeft()));
        // Undo from the second menu brings back the cut text.
        QCOMPARE(AllLines(*editor), (Lines{"PID|1|SMITH", "PV1"}));
    }
};

QTEST_MAIN(EditorEditingTest)
#include "tst_editor_editing.moc"
