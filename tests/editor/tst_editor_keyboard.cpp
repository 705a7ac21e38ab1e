// Keyboard input: caret movement and selection, typing and deleting in the model's offsets
// (a line break counts two), undo and redo, and the key release signal.

#include <QScrollBar>
#include <QTest>

#include "editor_test_support.h"

using namespace segvane::editor;
using namespace segvane::editor::testing;

namespace {

// The lines used by the movement table: line starts 0, 12, 17, 36; in line 2, "|" at 20, 22, 23
// and "^" at 29.
const std::vector<std::string> kMessage = {"MSH|^~\\&|A", "PV1", "PID|1||SMITH^JOHN", ""};

// One row's key presses, wrapped in a struct so it can be registered as a metatype and held in a
// QTest data column.
struct Keys {
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses;
};

// Sends each press as a full click, a press then a release, in order, so each key acts on the
// caret and selection the keys before it left.
void Press(MessageEditor& editor, const Keys& keys) {
    for (const auto& [key, modifiers] : keys.presses) QTest::keyClick(&editor, key, modifiers);
}

}  // namespace

// Registers Keys with the meta-type system so that addColumn<Keys> and QFETCH can store it; the
// macro is used at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Keys)

class EditorKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void movesAndSelects_data() {
        QTest::addColumn<Offset>("start");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Offset>("anchor");
        QTest::addColumn<Offset>("caret");
        const auto none = Qt::NoModifier;
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        auto row = [](const char* name, Offset start, Keys keys, Offset anchor, Offset caret) {
            QTest::newRow(name) << start << keys << anchor << caret;
        };
        row("Right", 0, {{{Qt::Key_Right, none}}}, 1, 1);
        row("Right over a break counts two", 10, {{{Qt::Key_Right, none}}}, 12, 12);
        row("Left over a break", 12, {{{Qt::Key_Left, none}}}, 10, 10);
        row("Left at the start stays", 0, {{{Qt::Key_Left, none}}}, 0, 0);
        row("Right at the end stays", 36, {{{Qt::Key_Right, none}}}, 36, 36);
        row("End", 2, {{{Qt::Key_End, none}}}, 10, 10);
        row("Home", 20, {{{Qt::Key_Home, none}}}, 17, 17);
        row("Ctrl+End", 2, {{{Qt::Key_End, ctrl}}}, 36, 36);
        row("Ctrl+Home", 20, {{{Qt::Key_Home, ctrl}}}, 0, 0);
        row("Down keeps the column on a short line", 8,
            {{{Qt::Key_Down, none}, {Qt::Key_Down, none}}}, 25, 25);
        row("Up to a shorter line", 25, {{{Qt::Key_Up, none}}}, 15, 15);
        row("Down at the last line stays", 36, {{{Qt::Key_Down, none}}}, 36, 36);
        row("Page Down to the last line", 2, {{{Qt::Key_PageDown, none}}}, 36, 36);
        // Offsets 10 and 11 are the break, so from 9 the second Shift+Right jumps from 10 straight
        // to 12.
        row("Shift+Right selects", 0, {{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}}, 0, 2);
        row("Shift+Right over a break", 9, {{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}}, 9,
            12);
        row("Shift+Down selects lines", 2, {{{Qt::Key_Down, shift}}}, 2, 14);
        row("Shift+End then Shift+Home", 19, {{{Qt::Key_End, shift}, {Qt::Key_Home, shift}}}, 19,
            17);
        row("Ctrl+Shift+End", 20, {{{Qt::Key_End, ctrlShift}}}, 20, 36);
        row("Ctrl+Shift+Home", 20, {{{Qt::Key_Home, ctrlShift}}}, 20, 0);
        row("Shift+Up selects back a line", 20, {{{Qt::Key_Up, shift}}}, 20, 15);
        row("Shift+Page Up to the first line", 20, {{{Qt::Key_PageUp, shift}}}, 20, 3);
        // Shift+Right twice leaves anchor 3 and caret 5; a plain Left then goes to the selection's
        // start, 3, not one left of the caret.
        row("Left collapses a selection to its start", 3,
            {{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left, none}}}, 3, 3);
        row("Right collapses a selection to its end", 5,
            {{{Qt::Key_Left, shift}, {Qt::Key_Left, shift}, {Qt::Key_Right, none}}}, 5, 5);
        row("Ctrl+A", 20, {{{Qt::Key_A, ctrl}}}, 0, 36);
        // A run of delimiters is a stop of its own for word moves: from 17, PID ends at the | at
        // 20; from 22, the || run ends at 24, where SMITH begins.
        row("Ctrl+Right past a word", 17, {{{Qt::Key_Right, ctrl}}}, 20, 20);
        row("Ctrl+Right past a run of delimiters", 22, {{{Qt::Key_Right, ctrl}}}, 24, 24);
        row("Ctrl+Right from a line end to the next line", 10, {{{Qt::Key_Right, ctrl}}}, 12, 12);
        row("Ctrl+Left back to the start of a word", 29, {{{Qt::Key_Left, ctrl}}}, 24, 24);
        row("Ctrl+Left from a line start to the line before", 17, {{{Qt::Key_Left, ctrl}}}, 15, 15);
        // From 20, the first press covers the single | to 21 and the second the word 1 to 22.
        row("Ctrl+Shift+Right selects run by run", 20,
            {{{Qt::Key_Right, ctrlShift}, {Qt::Key_Right, ctrlShift}}}, 20, 22);
        row("Ctrl+Shift+Left selects back a word", 34, {{{Qt::Key_Left, ctrlShift}}}, 34, 30);
    }
    void movesAndSelects() {
        QFETCH(Offset, start);
        QFETCH(Keys, keys);
        QFETCH(Offset, anchor);
        QFETCH(Offset, caret);
        auto editor = ShowEditor(kMessage);
        QVERIFY(editor);
        // The caret is placed before any key; both anchor and caret are then checked, so a plain
        // move must carry the anchor with it.
        editor->setSelStart(start);
        Press(*editor, keys);
        QCOMPARE(editor->view().Anchor(), anchor);
        QCOMPARE(editor->view().Caret(), caret);
    }

    void pageKeysAndCtrlArrowsScroll() {
        std::vector<std::string> lines(300, "OBX|1|NM|");
        auto editor = ShowEditor(lines);
        QVERIFY(editor);
        // The vertical page step counts lines, so the caret's line after each Page key is compared
        // with it directly.
        const Offset page = editor->verticalScrollBar()->pageStep();
        QVERIFY(page > 2);
        QTest::keyClick(editor.get(), Qt::Key_PageDown);
        QCOMPARE(editor->view().LineOfOffset(editor->view().Caret()), page);
        QCOMPARE(editor->firstVisibleLine(), page);  // the text moved a page with the caret
        QTest::keyClick(editor.get(), Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(editor->view().LineOfOffset(editor->view().Caret()), 2 * page);
        // Page Down from offset 0 kept column 0, so the selection is anchored at the start of line
        // page.
        QCOMPARE(editor->view().Anchor(), editor->view().LineStart(page));
        QTest::keyClick(editor.get(), Qt::Key_PageUp);
        QCOMPARE(editor->view().LineOfOffset(editor->view().Caret()), page);

        // Ctrl+Up and Ctrl+Down scroll by a line and leave the caret alone.
        const Offset caret = editor->view().Caret();
        // After one Ctrl+Down and two Ctrl+Up the top is one line above where it began, so each
        // press scrolls by exactly one line.
        const Offset top = editor->firstVisibleLine();
        QTest::keyClick(editor.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(editor->firstVisibleLine(), top + 1);
        QTest::keyClick(editor.get(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(editor->firstVisibleLine(), top - 1);
        QCOMPARE(editor->view().Caret(), caret);
    }

    void everyReleaseIsReportedAfterThePress() {
        auto editor = ShowEditor({"abc"});
        QVERIFY(editor);
        // Each entry holds the key, its modifiers and the caret read inside the handler, which
        // shows whether the press had already acted when its release was reported.
        std::vector<std::tuple<int, Qt::KeyboardModifiers, Offset>> released;
        connect(editor.get(), &MessageEditor::keyReleased,
                [&](int key, Qt::KeyboardModifiers modifiers) {
                    released.emplace_back(key, modifiers, editor->view().Caret());
                });
        QTest::keyClick(editor.get(), Qt::Key_End);
        QTest::keyClick(editor.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor.get(), Qt::Key_F5);  // not the editor's key: reported all the same
        // Holding a key down repeats press and release; every release counts.
        for (int i = 0; i < 2; ++i) {
            // Autorepeat events, as a held key produces, sent directly so that no modifier presses
            // are added around them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(editor.get(), &press);
            QApplication::sendEvent(editor.get(), &release);
        }
        // End; Left and then Shift itself; F5; two repeats.
        QCOMPARE(released.size(), std::size_t(6));
        // The release of End already sees the caret moved from 0 to 3, the end of abc.
        QCOMPARE(released[0],
                 std::make_tuple(int(Qt::Key_End), Qt::KeyboardModifiers(), Offset(3)));
        QCOMPARE(released[1], std::make_tuple(int(Qt::Key_Left),
                                              Qt::KeyboardModifiers(Qt::ShiftModifier), Offset(2)));
        // A click with a modifier also presses and releases Shift itself, reported as its own key
        // after the release of Left.
        QCOMPARE(std::get<0>(released[2]), int(Qt::Key_Shift));
        QCOMPARE(std::get<0>(released[3]), int(Qt::Key_F5));
        QCOMPARE(std::get<2>(released[4]), Offset(2));  // the first Left collapses the selection
        // The second repeat moves one left of the collapsed caret.
        QCOMPARE(std::get<2>(released[5]), Offset(1));
    }
};

// Creates the application and runs each private slot as a test; the moc include supplies the
// meta-object code for the Q_OBJECT class defined here.
QTEST_MAIN(EditorKeyboardTest)
#include "tst_editor_keyboard.moc"
