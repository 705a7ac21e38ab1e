// Mouse input: caret placement, selection by drag, Shift+click and double click, the scroll wheel,
// and the press and release signals the form relies on, with what the view held at each.

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "editor/cell_font.h"
#include "editor_test_support.h"

using namespace segvane::editor;
using namespace segvane::editor::testing;

namespace {

// One emitted mouse signal and the selection the form would have read in its handler.
struct MouseSignal {
    // One letter per signal, so kinds() can join the sequence into a string such as PRPR.
    char kind;  // 'P' press, 'R' release
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint pos;
    // Read from the editor inside the signal handler, so it shows the state at emission rather
    // than after the click ends.
    Offset selStart;
    Offset selLength;
};

// Connects to the editor's press and release signals on construction and appends one MouseSignal
// per emission, in order; the lambdas capture the editor by reference to read its selection.
class MouseRecorder {
public:
    explicit MouseRecorder(MessageEditor& editor) {
        QObject::connect(&editor, &MessageEditor::mousePressed,
                         [this, &editor](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                             record('P', editor, b, m, p);
                         });
        QObject::connect(&editor, &MessageEditor::mouseReleased,
                         [this, &editor](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                             record('R', editor, b, m, p);
                         });
    }
    // Joins the kinds in emission order, so one comparison checks both how many signals came and
    // their order.
    QString kinds() const {
        QString s;
        for (const MouseSignal& e : signals_) s += QLatin1Char(e.kind);
        return s;
    }
    const std::vector<MouseSignal>& all() const { return signals_; }

private:
    void record(char kind, const MessageEditor& editor, Qt::MouseButton b, Qt::KeyboardModifiers m,
                QPoint p) {
        signals_.push_back({kind, b, m, p, editor.selStart(), editor.selLength()});
    }
    std::vector<MouseSignal> signals_;
};

// Sends one wheel event at the viewport's centre with the given vertical angle delta, where 120 is
// one notch and a positive value scrolls up; with no pixel delta and no scroll phase, only the
// angle delta can drive the editor.
void SendWheel(MessageEditor& editor, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF pos = editor.viewport()->rect().center();
    QWheelEvent wheel(pos, editor.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // Sent to the viewport, which is the widget that receives wheel events in a scroll area.
    QApplication::sendEvent(editor.viewport(), &wheel);
}

}  // namespace

class EditorMouseTest : public QObject {
    Q_OBJECT

private slots:
    void clickPlacesTheCaretBeforeThePressIsReported() {
        // Line 1 starts at offset 5 + 2: the break counts two.
        auto editor = ShowEditor({"MSH|^", "PID|1|2", "x"});
        QVERIFY(editor);
        MouseRecorder recorder(*editor);
        struct Case {
            QPoint cell;  // column, line
            Offset offset;
        };
        const Case cases[] = {{{0, 0}, 0}, {{3, 0}, 3}, {{0, 1}, 7}, {{4, 1}, 11}, {{1, 2}, 17}};
        for (const Case& c : cases) {
            // The offset is worked out from the view's line starts and checked against the table
            // first, so an error in the table shows up apart from an error in the click.
            const Offset target = editor->view().LineStart(c.cell.y()) + c.cell.x();
            QCOMPARE(target, c.offset);
            ClickAt(*editor, target);
            QCOMPARE(editor->selStart(), c.offset);
            QCOMPARE(editor->selLength(), 0);
            QCOMPARE(recorder.all().back().kind, 'R');
            // The press is second to last because each click adds exactly one press and then one
            // release.
            const MouseSignal& press = recorder.all()[recorder.all().size() - 2];
            QCOMPARE(press.kind, 'P');
            QCOMPARE(press.selStart, c.offset);  // the caret already stood at the pointer
            QCOMPARE(press.button, Qt::LeftButton);
            const QRect cell = editor->cellRect(c.offset);
            QCOMPARE(press.pos, QPoint(cell.left() + 1, cell.center().y()));  // viewport pixels
        }
        QCOMPARE(recorder.kinds(), QString("PR").repeated(5));
    }

    void clickBesideTheTextGoesToTheNearestEnd() {
        auto editor = ShowEditor({"abc", "de"});
        QVERIFY(editor);
        // A point 100 pixels right of the cell after c lies on no text; the caret goes to the
        // line's end, 3.
        const QPoint rightOfLine0(editor->cellRect(3).right() + 100,
                                  editor->cellRect(0).center().y());
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {},
                          InWindow(*editor, rightOfLine0));
        QCOMPARE(editor->selStart(), 3);
        const QPoint belowText(5, editor->cellRect(5).bottom() + 50);
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, InWindow(*editor, belowText));
        QCOMPARE(editor->view().LineOfOffset(editor->selStart()), 1);
    }

    void dragAndShiftClickSelect() {
        auto editor = ShowEditor({"MSH|^~\\&|SEND", "PID|1||42"});
        QVERIFY(editor);
        QWindow* window = editor->windowHandle();
        // One pixel right and two down from a cell's corner lies inside that cell, clear of its
        // neighbours' edges.
        auto at = [&](Offset o) {
            return InWindow(*editor, editor->cellRect(o).topLeft() + QPoint(1, 2));
        };

        QTest::mousePress(window, Qt::LeftButton, {}, at(4));
        QTest::mouseMove(window, at(8));
        QTest::mouseMove(window, at(19));  // into the next line
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(19));
        QCOMPARE(editor->view().Anchor(), 4);
        QCOMPARE(editor->view().Caret(), 19);
        QCOMPARE(editor->selLength(), 15);

        // Dragging back from 12 to 2 keeps the anchor at 12 and the caret at 2; selStart reports
        // the lower end.
        QTest::mousePress(window, Qt::LeftButton, {}, at(12));
        QTest::mouseMove(window, at(2));  // backwards
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(2));
        QCOMPARE(editor->selStart(), 2);
        QCOMPARE(editor->selLength(), 10);
        QCOMPARE(editor->view().Caret(), 2);

        // Shift+click moves the caret away from the anchor at 12, not from the caret at 2.
        ClickAt(*editor, 20, Qt::ShiftModifier);  // extends from the fixed end
        QCOMPARE(editor->view().Anchor(), 12);
        QCOMPARE(editor->view().Caret(), 20);
    }

    void dragBeyondTheViewScrolls() {
        std::vector<std::string> lines(200, "OBX|1|TX|");
        auto editor = ShowEditor(lines, QSize(300, 200));
        QVERIFY(editor);
        QWindow* window = editor->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, InWindow(*editor, CellCentre(*editor, 0)));
        // A point 30 pixels below the viewport, so only the editor's own scrolling can move the
        // view further.
        const QPoint below(20, editor->viewport()->height() + 30);
        QTest::mouseMove(window, InWindow(*editor, below));
        // QTRY_VERIFY keeps running the event loop until the condition holds or it times out,
        // which lets the drag timer fire.
        QTRY_VERIFY(editor->firstVisibleLine() > 3);  // the drag timer keeps scrolling
        QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(*editor, below));
        QCOMPARE(editor->view().Anchor(), 0);
        // The caret follows the scrolled view, so its line is not above the top line.
        QVERIFY(editor->view().LineOfOffset(editor->view().Caret()) >= editor->firstVisibleLine());
    }

    void doubleClickSelectsTheWordBeforeTheSecondPressIsReported() {
        auto editor = ShowEditor({"PID|1||SMITH^JOHN"});
        QVERIFY(editor);
        MouseRecorder recorder(*editor);
        // Offset 9 is inside SMITH, which spans 7 to 11 after PID|1||.
        const QPoint inSmith = InWindow(*editor, CellCentre(*editor, 9));
        QTest::mouseDClick(editor->windowHandle(), Qt::LeftButton, {}, inSmith);
        // A double click gives two presses and two releases; at the first press nothing is
        // selected yet.
        QCOMPARE(recorder.kinds(), QString("PRPR"));
        QCOMPARE(recorder.all()[0].selLength, 0);
        QCOMPARE(recorder.all()[2].selStart, 7);  // SMITH selected at the second press
        QCOMPARE(recorder.all()[2].selLength, 5);
        QCOMPARE(recorder.all()[2].button, Qt::LeftButton);
        QCOMPARE(editor->view().SelectedText(), std::string("SMITH"));
    }

    void dragAfterADoubleClickSelectsWholeWords() {
        auto editor = ShowEditor({"PID|1||SMITH^JOHN"});
        QVERIFY(editor);
        QWindow* window = editor->windowHandle();
        const QPoint inSmith = InWindow(*editor, CellCentre(*editor, 9));
        QTest::mouseClick(window, Qt::LeftButton, {}, inSmith);
        // The second press of a double click, held down and dragged into JOHN. QTest moves its
        // clock on after every click so as not to make double clicks; this one is meant.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        // With the clock moved back, this press falls within the double-click interval of the
        // click before, so it selects SMITH as the drag's first word.
        QTest::mousePress(window, Qt::LeftButton, {}, inSmith);
        // Offset 14 is inside JOHN, 13 to 16; the drag grows by whole words, so the ^ and all of
        // JOHN join the selection while the anchor stays at SMITH's start.
        QTest::mouseMove(window, InWindow(*editor, CellCentre(*editor, 14)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(*editor, CellCentre(*editor, 14)));
        QCOMPARE(editor->view().SelectedText(), std::string("SMITH^JOHN"));
        QCOMPARE(editor->view().Anchor(), 7);
    }

    void everyButtonIsReported() {
        auto editor = ShowEditor({"abc"});
        QVERIFY(editor);
        editor->setSelStart(1);
        MouseRecorder recorder(*editor);
        // The centre of cell 2 in viewport pixels; the presses and releases below go straight to
        // the viewport, so the reported position must equal this point.
        const QPoint pos = CellCentre(*editor, 2);
        // Right and then middle, each with Ctrl held, make signals 0 to 3.
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mousePress(editor->viewport(), button, Qt::ControlModifier, pos);
            QTest::mouseRelease(editor->viewport(), button, Qt::ControlModifier, pos);
        }
        // A double click of another button: both presses as well.
        QTest::mouseDClick(editor->windowHandle(), Qt::MiddleButton, {}, InWindow(*editor, pos));
        // Eight signals: two single clicks, then press, release, press, release of the middle
        // double click.
        QCOMPARE(recorder.kinds(), QString("PRPRPRPR"));
        QCOMPARE(recorder.all()[0].button, Qt::RightButton);
        QCOMPARE(recorder.all()[2].button, Qt::MiddleButton);
        QCOMPARE(recorder.all()[3].modifiers, Qt::ControlModifier);
        QCOMPARE(recorder.all()[3].pos, pos);
        // Index 6 is the double click's second press, reported with its button just like the
        // first.
        QCOMPARE(recorder.all()[6].button, Qt::MiddleButton);
        QCOMPARE(editor->selStart(), 1);  // only the left button moves the caret
    }

    void wheelScrollsAndCtrlWheelZooms() {
        std::vector<std::string> lines(500, "NTE|1||text");
        auto editor = ShowEditor(lines);
        QVERIFY(editor);
        // Minus 120 is one notch down, so the view scrolls by the system's lines per notch; plus
        // 120 brings it back to the top.
        SendWheel(*editor, -120, Qt::NoModifier);
        QCOMPARE(editor->firstVisibleLine(), QApplication::wheelScrollLines());
        SendWheel(*editor, 120, Qt::NoModifier);
        QCOMPARE(editor->firstVisibleLine(), 0);

        const int height = editor->cellFont().lineHeight();
        // With Ctrl held, the wheel zooms instead, one step per notch, and the line height grows
        // with it.
        SendWheel(*editor, 120, Qt::ControlModifier);
        QCOMPARE(editor->zoomSteps(), 1);
        QVERIFY(editor->cellFont().lineHeight() > height);
        QCOMPARE(editor->firstVisibleLine(), 0);  // zooming does not scroll
        SendWheel(*editor, -120, Qt::ControlModifier);
        QCOMPARE(editor->cellFont().lineHeight(), height);

        // A touchpad's small steps zoom once they make a notch, not at every step.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(editor->zoomSteps(), 0);
            SendWheel(*editor, 40, Qt::ControlModifier);
        }
        // Only the third 40 completes 120 units, one notch; the two steps of -60 below make one
        // notch down and undo it.
        QCOMPARE(editor->zoomSteps(), 1);
        SendWheel(*editor, -60, Qt::ControlModifier);
        SendWheel(*editor, -60, Qt::ControlModifier);
        QCOMPARE(editor->zoomSteps(), 0);
    }
};

// Creates the application and runs each private slot as a test; the moc include supplies the
// meta-object code for the Q_OBJECT class defined here.
QTEST_MAIN(EditorMouseTest)
#include "tst_editor_mouse.moc"
