// The Inspector: the dock's tree in step with the editor, the caret line under the panel, the
// tooltip and Copy path / Copy value, driven with real key and mouse events.

#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QTreeView>

#include "definitions/dictionary.h"
#include "form_test_support.h"
#include "inspector_dock.h"
#include "inspector_model.h"

using namespace segvane;
using namespace segvane::test;
using segvane::editor::MessageEditor;

namespace {

// Version 2.5.1 is in MSH-12. PID-3 has two repetitions, PID-2 is empty and PID-8 is "F", so the
// tests below reach repetitions, hidden empty fields and coded values.
const QByteArray kAdt =
    "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ADT^A01|MSG1|P|2.5.1\r"
    "PID|1||111^^^H^MR~222^^^S^SS||DOE^JOHN^Q||19700101|F\r";
// Two OBX segments, so their paths carry [1] and [2]. Version 2.3 tests names taken from the
// panel's table.
const QByteArray kOru =
    "MSH|^~\\&|LAB|FAC|RCV|FAC|20240101||ORU^R01|MSG2|P|2.3\r"
    "OBR|1|A1||CBC\r"
    "OBX|1|NM|WBC||7.5|10*9/L|||||F\r"
    "OBX|2|NM|RBC||4.8\r";
// Framing, custom delimiters and no version: field *, component %, repetition $, escape !,
// subcomponent @.
const QByteArray kCustom = "\x0BMSH*%$!@*SND*FAC\r\nPID*1**A%B$C*x!F!y\r\n\x1C\r\n";

// The clock is shared by every form and only grows, 5000 per call. Two clicks are always that far
// apart in its units, so no click is taken as a double click.
std::int64_t FakeClock() {
    static std::int64_t now = 0;
    return now += 5000;  // never a double click
}

// The directory is declared before the form. Members are destroyed in reverse order, so the form
// goes before the file it has open.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    QByteArray bytes;

    explicit Fixture(const QByteArray& content, bool showDock = true) : bytes(content) {
        form = StartForm({WriteFixture(dir, "message.hl7", content)});
        form->SetClickClock(FakeClock);
        if (showDock)
            QTest::keyClick(form->Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    }
    InspectorDock* dock() { return form->findChild<InspectorDock*>(QStringLiteral("Inspector")); }
    QTreeView* tree() { return dock()->treeView(); }
    InspectorModel* model() { return dock()->model(); }
    MessageEditor* editor() { return form->Memo1(); }

    // View offset of the first byte of `text` in the file (lines are one per segment, each break
    // counting two besides its terminator bytes).
    core::Offset OffsetOf(const QByteArray& text) const {
        // qFatal stops the whole run, since a text missing from the fixture means the test itself
        // is wrong.
        const qsizetype at = bytes.indexOf(text);
        if (at < 0) qFatal("no %s", text.constData());
        const core::MessageView& view = form->Memo1()->view();
        // Lengths are summed line by line until the byte falls inside one. If the first line is 50
        // long and the text is at byte 60, the result is LineStart(1) + 10. Past every line, the
        // text's end is returned.
        std::int64_t seen = 0;
        for (core::Offset line = 0; line < view.LineCount(); ++line) {
            const std::int64_t length = view.LineLength(line);
            if (at < seen + length) return view.LineStart(line) + (at - seen);
            seen += length;
        }
        return view.TextEnd();
    }
    void ClickAt(const QByteArray& text) {
        const QRect cell = editor()->cellRect(OffsetOf(text));
        QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Reads the tree's current row in the given column; the default column is the path column.
    QString Current(int column = InspectorModel::PathColumn) {
        const QModelIndex index = tree()->currentIndex();
        return index.siblingAtColumn(column).data().toString();
    }
    // The row of a path, by walking the whole model.
    QModelIndex RowOf(const QString& path, const QModelIndex& parent = {}) {
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex index = model()->index(row, 0, parent);
            if (index.data().toString() == path) return index;
            if (const QModelIndex inner = RowOf(path, index); inner.isValid()) return inner;
        }
        return {};
    }
    QString Cell(const QString& path, int column) {
        return RowOf(path).siblingAtColumn(column).data().toString();
    }
};

// Chooses a command of the editor's context menu, opened by the mouse at the cell of an offset
// (the caret's when none is given).
void ChooseEditorMenuItem(MessageEditor* editor, Qt::Key key,
                          std::optional<core::Offset> offset = std::nullopt) {
    // Queued before the event is sent, so the key reaches the menu once it is showing. The key
    // picks a command by its accelerator.
    QTimer::singleShot(0, [key] {
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), key);
    });
    // The cell's centre, in viewport coordinates, is where the menu is opened.
    const QPoint at = editor->cellRect(offset.value_or(editor->view().Caret())).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor->viewport(), &event);
}

}  // namespace

class InspectorTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenAtStartShownFromTheViewMenuWideningTheWindow() {
        Fixture f(kAdt, false);
        QVERIFY(!f.dock()->isVisible());
        const int width = f.form->width();
        // View > S shows the dock, which is checked here by its visibility.
        ChooseMenuItem(*f.form, Qt::Key_V, Qt::Key_S);
        QTRY_VERIFY(f.dock()->isVisible());
        // Wider, as far as the screen lets it.
        QVERIFY(f.form->width() > width);
        QVERIFY(f.form->frameGeometry().right() <= f.form->screen()->availableGeometry().right());
        // Hiding it again restores the width the window had before.
        QTest::keyClick(f.editor(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!f.dock()->isVisible());
        QCOMPARE(f.form->width(), width);
    }

    void rowsNamesAndCodesOfAnAdtAndAnOruMessage() {
        Fixture adt(kAdt);
        QCOMPARE(adt.dock()->versionLabel()->text(), QStringLiteral("2.5.1 from MSH-12"));
        // Two top rows, one for each segment: MSH and PID.
        QCOMPARE(adt.model()->rowCount(), 2);
        QCOMPARE(adt.Cell("PID-5.1", InspectorModel::NameColumn), QStringLiteral("Family Name"));
        QCOMPARE(adt.Cell("PID-5", InspectorModel::TypeColumn), QStringLiteral("XPN"));
        QCOMPARE(adt.Cell("PID-8", InspectorModel::ValueColumn), QStringLiteral("F - Female"));
        // The second repetition of PID-3, component 5: "SS", with its meaning from the code table.
        QCOMPARE(adt.Cell("PID-3[2].5", InspectorModel::ValueColumn),
                 QStringLiteral("SS - Social Security number"));
        QCOMPARE(adt.Cell("MSH-1", InspectorModel::ValueColumn), QStringLiteral("|"));
        QCOMPARE(adt.Cell("MSH-2", InspectorModel::ValueColumn), QStringLiteral("^~\\&"));
        // PID-2 is empty, so its row is left out until Show empty is checked.
        QVERIFY(!adt.RowOf("PID-2").isValid());  // empty: hidden
        adt.dock()->showEmptyBox()->click();
        QVERIFY(adt.RowOf("PID-2").isValid());

        Fixture oru(kOru);
        QCOMPARE(oru.dock()->versionLabel()->text(), QStringLiteral("2.3 from MSH-12"));
        // 2.3 names come from the panel's table.
        QCOMPARE(oru.Cell("OBX[2]-5", InspectorModel::NameColumn),
                 QString::fromStdString(core::LookupFieldName("2.3OBX.5")));
        QCOMPARE(oru.Cell("OBX[1]-11", InspectorModel::ValueColumn),
                 QStringLiteral("F - Final results"));
        QCOMPARE(oru.Cell("OBX[2]-5", InspectorModel::ValueColumn), QStringLiteral("4.8"));
    }

    void aClickInTheTextHighlightsItsRowAndTheCaretLineNamesIt() {
        Fixture f(kAdt);
        f.ClickAt("JOHN");
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-5.2"));
        QCOMPARE(f.Current(InspectorModel::NameColumn), QStringLiteral("Given Name"));
        // The component's parent row is opened so the current row can be seen.
        QVERIFY(f.tree()->isExpanded(f.RowOf("PID-5")));
        QCOMPARE(Text(*f.form, "lblInspectorPath"), QStringLiteral("PID-5.2  Given Name"));
        // Keys move the caret too: End goes to PID-8.
        QTest::keyClick(f.editor(), Qt::Key_End);
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-8"));
        // The end of a line (after its terminator) is still its segment's.
        f.ClickAt("SND");
        // After "SND" on the MSH line, End goes past the last field to the line's end, which still
        // belongs to MSH-12.
        QTest::keyClick(f.editor(), Qt::Key_End);
        QTRY_COMPARE(f.Current(), QStringLiteral("MSH-12"));
        QCOMPARE(Text(*f.form, "lblInspectorPath"), QStringLiteral("MSH-12  Version ID"));
        f.ClickAt("222");
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-3[2].1"));
        // The panel's own report is untouched.
        QCOMPARE(Text(*f.form, "lblField"), QStringLiteral("PID . 3"));
    }

    void linesOutsideAnyMessageShowNothing() {
        // The two lines before MSH belong to no message, so the tree is empty while the caret is
        // on them.
        Fixture f("note\rmore\r" + kAdt);
        f.ClickAt("more");
        QCOMPARE(Text(*f.form, "lblInspectorPath"), QString());
        QCOMPARE(f.model()->rowCount(), 0);
        f.ClickAt("note");
        QCOMPARE(Text(*f.form, "lblInspectorPath"), QString());
        f.ClickAt("DOE");
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-5.1"));
        QCOMPARE(Text(*f.form, "lblInspectorPath"), QStringLiteral("PID-5.1  Family Name"));
    }

    void choosingARowSelectsItsBytes() {
        Fixture f(kAdt);
        const QModelIndex row = f.RowOf("PID-5");
        f.tree()->scrollTo(row);
        QTest::mouseClick(f.tree()->viewport(), Qt::LeftButton, {},
                          f.tree()->visualRect(row).center());
        QCOMPARE(f.editor()->selStart(), f.OffsetOf("DOE"));
        // Choosing PID-5 selects all its bytes, including the component separators: "DOE^JOHN^Q",
        // 10 bytes.
        QCOMPARE(f.editor()->selLength(), qsizetype(std::string("DOE^JOHN^Q").size()));
        QCoreApplication::processEvents();
        QCOMPARE(f.Current(), QStringLiteral("PID-5"));  // the tree stays on the chosen row
        QTest::keyClick(f.tree(), Qt::Key_Right);        // opens the row
        QTest::keyClick(f.tree(), Qt::Key_Down);
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-5.1"));
        QCOMPARE(f.editor()->selStart(), f.OffsetOf("DOE"));
        // PID-5.1 selects only its own component, the 3 bytes of "DOE".
        QCOMPARE(f.editor()->selLength(), 3);
    }

    void customDelimitersFramingAndTheEncodingFields() {
        // Framed by 0x0B and 0x1C bytes, with * as the field separator and no MSH-12, so the
        // version label falls back to its default.
        Fixture f(kCustom);
        QCOMPARE(f.dock()->versionLabel()->text(), QStringLiteral("2.5.1 by default"));
        QCOMPARE(f.Cell("MSH-1", InspectorModel::ValueColumn), QStringLiteral("*"));
        QCOMPARE(f.Cell("MSH-2", InspectorModel::ValueColumn), QStringLiteral("%$!@"));
        // The file holds "x!F!y". With ! as the escape character, "!F!" decodes to the field
        // separator *.
        QCOMPARE(f.Cell("PID-4", InspectorModel::ValueColumn), QStringLiteral("x*y"));
        // Required fields the message lacks are marked, with the reason on hover.
        QCOMPARE(f.RowOf("MSH-7").data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Required field is empty"));
        // MSH-7 is required but absent, so it gets an icon and a tooltip. MSH-3 holds "SND" and
        // gets neither.
        QVERIFY(!f.RowOf("MSH-7").data(Qt::DecorationRole).isNull());
        QVERIFY(f.RowOf("MSH-3").data(Qt::DecorationRole).isNull());
        QCOMPARE(f.RowOf("MSH").data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Rows below have problems"));
        // "A%B$C" is two repetitions of PID-3, so the C is in the second one.
        f.ClickAt("C*x");
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-3[2]"));
        f.ClickAt("%$!@");
        QTRY_COMPARE(f.Current(), QStringLiteral("MSH-2"));
        // The first * after "MSH" is MSH-1 itself.
        f.ClickAt("*%$");
        QTRY_COMPARE(f.Current(), QStringLiteral("MSH-1"));
        QCOMPARE(Text(*f.form, "lblInspectorPath"), QStringLiteral("MSH-1  Field Separator"));
    }

    void theVersionRuleAndItsOverride() {
        Fixture f(kCustom);
        // No MSH-12: the panel's version box decides.
        QComboBox* panel = Find<QComboBox>(*f.form, "cboHL7Ver");
        // With no MSH-12, the panel's version box decides.
        panel->setCurrentText(QStringLiteral("2.2"));
        QTRY_COMPARE(f.dock()->versionLabel()->text(), QStringLiteral("2.2 from the panel"));
        QComboBox* box = f.dock()->versionBox();
        box->setFocus();
        // End picks the box's last item, the newest version; Home picks its first, automatic.
        QTest::keyClick(box, Qt::Key_End);  // the newest version
        QCOMPARE(f.dock()->versionLabel()->text(), QStringLiteral("2.7.1 as chosen"));
        QTest::keyClick(box, Qt::Key_Home);  // back to automatic
        QCOMPARE(f.dock()->versionLabel()->text(), QStringLiteral("2.2 from the panel"));

        // 2.8 is newer than any definitions known, so the 2.7.1 ones are used and the label says
        // so.
        Fixture later("MSH|^~\\&|A|B|C|D|||ADT^A01|1|P|2.8\rPID|1\r");
        QCOMPARE(later.dock()->versionLabel()->text(),
                 QStringLiteral("2.7.1 definitions for 2.8 from MSH-12"));
    }

    void editingUpdatesTheTreeAfterAPause() {
        Fixture f(kAdt);
        // The caret goes before the "F" of PID-8; Delete removes it and "M" is typed in its place.
        f.ClickAt("F\r");
        QTest::keyClick(f.editor(), Qt::Key_Delete);
        QTest::keyClicks(f.editor(), QStringLiteral("M"));
        // The tree is rebuilt only after a pause, hence the QTRY.
        QTRY_COMPARE(f.Cell("PID-8", InspectorModel::ValueColumn), QStringLiteral("M - Male"));
        QTRY_COMPARE(f.Current(), QStringLiteral("PID-8"));
    }

    void tooltipOverTheText() {
        Fixture f(kAdt, false);
        const QPoint at = f.editor()->cellRect(f.OffsetOf("F\r")).center();
        // A tooltip event at the cell of PID-8's value, sent as the platform would when the mouse
        // rests there.
        QHelpEvent event(QEvent::ToolTip, at, f.editor()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.editor()->viewport(), &event);
        QTRY_COMPARE(QToolTip::text(),
                     QStringLiteral("PID-8  Administrative Sex\nData type: IS\nMeaning: Female"));
    }

    void copyPathAndValueFromTheEditorAndTheTree() {
        Fixture f(kAdt);
        f.ClickAt("JOHN");
        // H and E choose the two copy commands; the clipboard shows which one ran.
        ChooseEditorMenuItem(f.editor(), Qt::Key_H);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PID-5.2"));
        ChooseEditorMenuItem(f.editor(), Qt::Key_E);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("JOHN"));

        // Where the menu was opened, not where the caret is.
        f.ClickAt("MSH");
        // The menu is opened at "DOE" while the caret stays on MSH. Both copies take DOE's
        // element, and the caret does not move.
        ChooseEditorMenuItem(f.editor(), Qt::Key_H, f.OffsetOf("DOE"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PID-5.1"));
        ChooseEditorMenuItem(f.editor(), Qt::Key_E, f.OffsetOf("DOE"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("DOE"));
        QCOMPARE(f.editor()->view().Caret(), f.OffsetOf("MSH"));

        const QModelIndex row = f.RowOf("PID-3[1]");
        f.tree()->scrollTo(row);
        const QPoint at = f.tree()->visualRect(row).center();
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            // V in the tree's menu copies the row's value: the raw repetition, with its component
            // separators kept.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                f.tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.tree()->viewport(), &event);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("111^^^H^MR"));
    }

    // The tree's menu copies the whole message as segvane-query --json writes it: its own
    // delimiters, escapes decoded, framing lines left out.
    void copyTheMessageAsJson() {
        Fixture f(kCustom);
        // A click inside PID makes the tree show this message, so row 0 exists to open the menu
        // on.
        f.ClickAt("x!F");
        QTRY_VERIFY(f.model()->rowCount() > 0);
        const QPoint at = f.tree()->visualRect(f.model()->index(0, 0)).center();
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_J);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                f.tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.tree()->viewport(), &event);
        // Each field is a list of repetitions, each a list of components, each a list of
        // subcomponents. Empty PID-2 is [[[""]]], and PID-3's first repetition has the two
        // components A and B. The framing line is left out.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("{\"segments\":["
                                "{\"name\":\"MSH\",\"fields\":[[[[\"*\"]]],[[[\"%$!@\"]]],"
                                "[[[\"SND\"]]],[[[\"FAC\"]]]]},"
                                "{\"name\":\"PID\",\"fields\":[[[[\"1\"]]],[[[\"\"]]],"
                                "[[[\"A\"],[\"B\"]],[[\"C\"]]],[[[\"x*y\"]]]]}]}"));
    }
};

QTEST_MAIN(InspectorTest)
#include "tst_inspector.moc"
