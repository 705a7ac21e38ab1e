// Every control of the window can be reached and used from the keyboard: F6 moves between the
// regions (editor, panel, each open dock, the find bar), Tab and Shift+Tab through a region's
// controls, and menu shortcuts and access keys straight to theirs. Each row starts with the focus
// in the editor, presses its keys as a user would, and names the control that must then have the
// focus. Run on a 1920x1080 screen (wide_screen.json) so that every dock has room.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

namespace {

const QByteArray kMessages =
    "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ADT^A01|MSG1|P|2.5.1\r"
    "PID|1||111^^^H^MR||DOE^JOHN^Q||19700101|F\r"
    "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ADT^A08|MSG2|P|2.5.1\r"
    "PID|1||222^^^H^MR||ROE^JANE||19800101|M\r";

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const Press F6{Qt::Key_F6};
const Press Tab{Qt::Key_Tab};
const Press BackTab{Qt::Key_Backtab, Qt::ShiftModifier};

// F6 pressed n times, then these.
std::vector<Press> Regions(int n, std::vector<Press> then = {}) {
    std::vector<Press> presses(static_cast<std::size_t>(n), F6);
    presses.insert(presses.end(), then.begin(), then.end());
    return presses;
}
std::vector<Press> Tabs(int n) {
    return std::vector<Press>(static_cast<std::size_t>(n), Tab);
}

QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
}

void PressKeys(const std::vector<Press>& presses) {
    for (const Press& press : presses) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QTest::keyClick(focus, press.key, press.modifiers);
    }
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<Press>)

class KeyboardReachTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;

    // The window with every dock open and the replace bar shown, the focus back in the editor.
    void OpenEverything() {
        form_ = StartForm({WriteFixture(dir_, "two.hl7", kMessages)});
        form_->resize(1600, 1000);
        QTest::keyClick(form_->Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        ChooseMenuItem(*form_, Qt::Key_V, Qt::Key_M);
        ChooseMenuItem(*form_, Qt::Key_T, Qt::Key_L);
        ChooseMenuItem(*form_, Qt::Key_T, Qt::Key_C);
        form_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        form_->Memo1()->setFocus();
        QTest::keyClick(form_->Memo1(), Qt::Key_H, Qt::ControlModifier);
        for (const char* dock : {"Inspector", "messagesDock", "MllpListenDock", "differencesDock"})
            QTRY_VERIFY2(Find<QDockWidget>(*form_, dock)->isVisible(), dock);
        QTRY_VERIFY(Find<QWidget>(*form_, "replaceText")->isVisible());
    }

    void StartInTheEditor() {
        form_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        form_->Memo1()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form_->Memo1());
    }

private slots:
    void initTestCase() { OpenEverything(); }
    void cleanupTestCase() { form_.reset(); }

    void everyControlIsReached_data() {
        QTest::addColumn<std::vector<Press>>("presses");
        QTest::addColumn<QString>("control");
        // The regions in F6's order: editor, panel, Messages, Inspector, Listener, Differences,
        // find bar.
        const auto row = [](const char* what, std::vector<Press> presses, const char* control) {
            QTest::newRow(what) << std::move(presses) << QString::fromLatin1(control);
        };
        row("panel: version, by Tab", {Tab}, "cboHL7Ver");
        row("panel: version, by F6", Regions(1), "cboHL7Ver");
        row("editor again, by Shift+Tab", {Tab, BackTab}, "Memo1");
        row("messages: filter", Regions(2), "messagesFilter");
        row("messages: export", Regions(2, Tabs(1)), "messagesExport");
        row("messages: list", Regions(2, Tabs(2)), "messagesTable");
        // Tab leaves a list that has rows (the arrow keys move within it).
        row("messages: back from the list", Regions(2, {Tab, Tab, BackTab}), "messagesExport");
        // (the window's chain goes on to the Listener's first field)
        row("messages: on from the list", Regions(2, Tabs(3)), "MllpAddress");
        row("inspector: version", Regions(3), "inspectorVersion");
        row("inspector: show empty", Regions(3, Tabs(1)), "inspectorShowEmpty");
        row("inspector: tree", Regions(3, Tabs(2)), "inspectorTree");
        row("listener: address", Regions(4), "MllpAddress");
        row("listener: port", Regions(4, Tabs(1)), "MllpPort");
        row("listener: start", Regions(4, Tabs(2)), "MllpStartStop");
        row("listener: spool file", Regions(4, Tabs(3)), "MllpSpoolPath");
        row("listener: list", Regions(4, Tabs(4)), "MllpReceivedTable");
        row("listener: open", Regions(4, Tabs(5)), "MllpOpenReceived");
        row("listener: save", Regions(4, Tabs(6)), "MllpSaveReceived");
        row("listener: address by Alt+D", {{Qt::Key_D, Qt::AltModifier}}, "MllpAddress");
        row("listener: port by Alt+O", {{Qt::Key_O, Qt::AltModifier}}, "MllpPort");
        row("listener: spool file by Alt+W", {{Qt::Key_W, Qt::AltModifier}}, "MllpSpoolPath");
        row("differences: compare", Regions(5), "compareScope");
        row("differences: with", Regions(5, Tabs(1)), "compareSource");
        row("differences: file or number", Regions(5, Tabs(2)), "compareTarget");
        row("differences: key", Regions(5, Tabs(3)), "compareKey");
        row("differences: ignore", Regions(5, Tabs(4)), "compareIgnore");
        row("differences: run", Regions(5, Tabs(5)), "compareRun");
        row("differences: list", Regions(5, Tabs(6)), "differencesTable");
        row("differences: other text", Regions(5, Tabs(7)), "compareOther");
        row("find: text", Regions(6), "findText");
        row("find: match case", Regions(6, Tabs(1)), "findMatchCase");
        row("find: regular expression", Regions(6, Tabs(2)), "findRegex");
        row("find: in field", Regions(6, Tabs(3)), "findInField");
        row("find: replacement", Regions(6, Tabs(4)), "replaceText");
        row("find: replace", Regions(6, Tabs(5)), "replaceOne");
        row("find: replace all", Regions(6, Tabs(6)), "replaceAll");
        row("find: text by Ctrl+F", {{Qt::Key_F, Qt::ControlModifier}}, "findText");
        row("back to the editor by F6", Regions(7), "Memo1");
        row("find bar by Shift+F6", {{Qt::Key_F6, Qt::ShiftModifier}}, "findText");
        row("panel by Shift+Tab from find", Regions(6, {BackTab}), "cboHL7Ver");
    }
    void everyControlIsReached() {
        QFETCH(std::vector<Press>, presses);
        QFETCH(QString, control);
        StartInTheEditor();
        PressKeys(presses);
        QCOMPARE(FocusName(), control);
    }

    // Reached controls work from the keyboard too.
    void reachedControlsAreUsed() {
        StartInTheEditor();
        PressKeys(Regions(3, Tabs(1)));
        auto* showEmpty = Find<QCheckBox>(*form_, "inspectorShowEmpty");
        const bool shown = showEmpty->isChecked();
        QTest::keyClick(showEmpty, Qt::Key_Space);
        QCOMPARE(showEmpty->isChecked(), !shown);

        // The tree's arrow keys move the editor's caret to the row's element.
        PressKeys(Tabs(1));
        auto* tree = Find<QAbstractItemView>(*form_, "inspectorTree");
        const auto caret = form_->Memo1()->view().Caret();
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTRY_VERIFY(form_->Memo1()->view().Caret() != caret);

        // The messages list opens a message with Enter.
        StartInTheEditor();
        PressKeys(Regions(2, Tabs(2)));
        auto* table = Find<QAbstractItemView>(*form_, "messagesTable");
        QTRY_VERIFY(table->model()->rowCount() == 2);
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_COMPARE(form_->Memo1()->view().LineOfOffset(form_->Memo1()->view().SelStart()), 2);

        // The panel's version box takes a typed version.
        StartInTheEditor();
        PressKeys({Tab});
        auto* version = Find<QComboBox>(*form_, "cboHL7Ver");
        TypeText(version->lineEdit(), QStringLiteral("2.3"));
        QCOMPARE(version->currentText(), QStringLiteral("2.3"));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    KeyboardReachTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard_reach.moc"
