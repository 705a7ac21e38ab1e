// The window's layout as the user meets it: the panel beside the editor in a splitter, the
// Inspector opening wide enough for its columns, and docks that never push the window past its
// size or the screen. Run on a 1920x1080 screen (wide_screen.json).

#include <QDockWidget>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

namespace {

const QByteArray kMessage =
    "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ADT^A01|MSG1|P|2.5.1\r"
    "PID|1||111^^^H^MR~222^^^S^SS||DOE^JOHN^Q||19700101|F\r";

QWidget* Panel(TForm1& form) {
    return Find<QWidget>(form, "Panel1");
}

QDockWidget* Dock(TForm1& form, const char* name) {
    return Find<QDockWidget>(form, name);
}

// The window's right edge, frame included, against the screen's.
bool OnScreen(TForm1& form) {
    const QRect available = form.screen()->availableGeometry();
    return form.frameGeometry().left() >= available.left() &&
           form.frameGeometry().right() <= available.right();
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void thePanelSitsInASplitterTheUserCanDrag() {
        auto form = StartForm();
        QCOMPARE(Panel(*form)->width(), 309);
        auto* splitter = Find<QSplitter>(*form, "panelSplitter");
        QCOMPARE(splitter->widget(0), Panel(*form));
        QCOMPARE(splitter->widget(1), form->Memo1());

        // A wider window widens the editor, not the panel.
        const int editorWidth = form->Memo1()->width();
        form->resize(form->width() + 200, form->height());
        QTRY_COMPARE(form->Memo1()->width(), editorWidth + 200);
        QCOMPARE(Panel(*form)->width(), 309);

        // Dragged by its handle with the mouse.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(-80, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-80, 0));
        QTRY_COMPARE(Panel(*form)->width(), 309 - 80);
        QCOMPARE(form->Memo1()->width(), editorWidth + 200 + 80);
    }

    // In a small window the panel gives way: the editor keeps a usable width and the window its
    // size.
    void aSmallWindowKeepsTheEditorUsable() {
        auto form = StartForm({WriteFixture(dir_, "small.hl7", kMessage)});
        form->resize(420, 300);
        QTRY_COMPARE(form->width(), 420);
        QTRY_VERIFY(form->Memo1()->width() >= 200);
        QVERIFY(Panel(*form)->width() >= 100);
        QVERIFY(Panel(*form)->isVisible());
    }

    // At the window's first size the Inspector opens with its four columns in view; the window
    // grows for it within the screen and gives the room back when it closes.
    void theInspectorOpensWideEnoughForItsColumns() {
        auto form = StartForm({WriteFixture(dir_, "columns.hl7", kMessage)});
        const int width = form->width();
        QTest::keyClick(form->Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QDockWidget* dock = Dock(*form, "Inspector");
        QTRY_VERIFY(dock->isVisible());
        auto* tree = Find<QTreeView>(*form, "inspectorTree");
        QTRY_VERIFY(tree->model()->rowCount() > 0);
        QVERIFY(form->width() > width);
        QVERIFY(OnScreen(*form));
        // Once laid out, the columns fit: no horizontal scroll bar.
        QTRY_VERIFY(!tree->horizontalScrollBar()->isVisible());
        QVERIFY(form->Memo1()->width() >= 200);
        QCOMPARE(Panel(*form)->width(), 309);  // the panel keeps its width
        QTest::keyClick(form->Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!dock->isVisible());
        QCOMPARE(form->width(), width);
    }

    // A window with room to spare keeps its width whichever dock or bar opens, and however long
    // the Inspector's header grows.
    void openingADockKeepsAWideWindowsWidth() {
        struct Opening {
            const char* what;
            std::function<void(TForm1&)> open;
            const char* shown;
        };
        const std::vector<Opening> openings = {
            {"Inspector",
             [](TForm1& form) {
                 QTest::keyClick(form.Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
             },
             "Inspector"},
            {"Messages", [](TForm1& form) { ChooseMenuItem(form, Qt::Key_V, Qt::Key_M); },
             "messagesDock"},
            {"Listener", [](TForm1& form) { ChooseMenuItem(form, Qt::Key_T, Qt::Key_L); },
             "MllpListenDock"},
            {"Differences", [](TForm1& form) { ChooseMenuItem(form, Qt::Key_T, Qt::Key_C); },
             "differencesDock"},
            {"Replace bar",
             [](TForm1& form) { QTest::keyClick(form.Memo1(), Qt::Key_H, Qt::ControlModifier); },
             "findBar"},
        };
        auto form = StartForm({WriteFixture(dir_, "wide.hl7", kMessage)});
        form->move(100, 50);
        form->resize(1500, 700);
        QTRY_COMPARE(form->width(), 1500);
        for (const Opening& opening : openings) {
            form->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), form.get());
            form->Memo1()->setFocus();
            opening.open(*form);
            QTRY_VERIFY2(Find<QWidget>(*form, opening.shown)->isVisible(), opening.what);
            QTest::qWait(50);
            QVERIFY2(form->width() == 1500,
                     qPrintable(QStringLiteral("%1: %2").arg(opening.what).arg(form->width())));
        }
        Find<QLabel>(*Dock(*form, "Inspector"), "inspectorVersionReason")
            ->setText(
                QStringLiteral("2.5.1 from MSH-12; 40 more segments not shown ").repeated(20));
        QTest::qWait(50);
        QCOMPARE(form->width(), 1500);
        QVERIFY(OnScreen(*form));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    WindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_layout.moc"
