// The main window as laid out: the panel's labels and combo box, the editor beside it, and the
// menus with their access keys and shortcuts.

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QtTest>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

class TestUnit1Form : public QObject {
    Q_OBJECT

private slots:
    void panelLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("rightAligned");
        const auto row = [](const char* name, QRect geometry, const char* caption, bool bold,
                            bool right) {
            QTest::newRow(name) << QString::fromLatin1(name) << geometry
                                << QString::fromLatin1(caption) << bold << right;
        };
        row("Label2", {1, 12, 67, 17}, " Field: ", true, true);
        row("lblField", {68, 13, 77, 16}, "", false, false);
        row("Label4", {1, 32, 67, 17}, "Position: ", true, true);
        row("lblPIS", {68, 32, 92, 17}, "", false, false);
        row("Label6", {20, 52, 48, 17}, "Row: ", true, true);
        row("lblCursorY", {68, 52, 92, 17}, "", false, false);
        row("Label7", {160, 52, 48, 17}, "Col: ", true, true);
        row("lblCursorX", {212, 52, 92, 17}, "", false, false);
        row("Label8", {1, 72, 67, 17}, " Length: ", true, true);
        row("lblSelLen", {68, 72, 92, 17}, "", false, false);
        row("Label1", {5, 116, 184, 17}, " Field Name Lookup", true, false);
        row("Label5", {1, 136, 112, 17}, " HL7 Version: ", true, true);
        row("lblFieldName", {8, 160, 189, 41}, "", true, false);
    }
    void panelLabels() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, bold);
        QFETCH(bool, rightAligned);
        auto form = StartForm();
        auto* label = Find<QLabel>(*form, qPrintable(name));
        QCOMPARE(label->parentWidget(), Find<QFrame>(*form, "Panel1"));
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(label->font().pointSize(), 10);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
        QCOMPARE(label->wordWrap(), name == QStringLiteral("lblFieldName"));
    }

    void windowPanelEditorAndVersionBox() {
        auto form = StartForm();
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->pos(), QPoint(200, 93));
        QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form->font().pointSize(), 8);
        QCOMPARE(form->centralWidget()->size(), QSize(679, 354));
        QCOMPARE(Find<QFrame>(*form, "Panel1")->geometry(), QRect(0, 0, 309, 354));
        // The editor beside the panel, past the handle that drags the panel wider or narrower.
        const int handle = Find<QSplitter>(*form, "panelSplitter")->handleWidth();
        QCOMPARE(form->Memo1()->geometry(), QRect(309 + handle, 0, 370 - handle, 354));
        // The editor's font, or where it is missing a fixed-pitch look-alike, at the same size.
        const QFontInfo editorFont(form->Memo1()->font());
        QCOMPARE(form->Memo1()->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(editorFont.pointSize(), 8);
        QVERIFY2(editorFont.fixedPitch(), qPrintable(editorFont.family()));
        // The panel keeps its width and the editor takes what the window gains.
        form->resize(form->width() + 100, form->height());
        QTRY_COMPARE(form->Memo1()->width(), 470 - handle);
        QCOMPARE(Find<QFrame>(*form, "Panel1")->width(), 309);

        auto* version = Find<QComboBox>(*form, "cboHL7Ver");
        QCOMPARE(version->geometry(), QRect(116, 136, 57, 21));
        QVERIFY(version->isEditable());
        QCOMPARE(version->currentIndex(), -1);
        QStringList items;
        for (int i = 0; i < version->count(); ++i) items.append(version->itemText(i));
        QCOMPARE(items, (QStringList{"2.1", "2.2", "2.3", "2.4"}));
    }

    // Row, Col, Position and Length show numbers of up to 11 characters, a minus sign included,
    // whole: each label is wide enough for them and lies clear of the others in the panel.
    void valueLabelsHoldElevenCharacters() {
        auto form = StartForm();
        auto* panel = Find<QFrame>(*form, "Panel1");
        const QList<QLabel*> labels = panel->findChildren<QLabel*>();
        for (const char* name : {"lblCursorY", "lblCursorX", "lblPIS", "lblSelLen"}) {
            auto* label = Find<QLabel>(*form, name);
            const QFontMetrics metrics(label->font());
            for (const QString& widest : {QStringLiteral("-2147483648"), QString(11, '0'),
                                          QString(11, '8'), QString(11, '4')}) {
                QVERIFY2(metrics.horizontalAdvance(widest) <= label->contentsRect().width(),
                         qPrintable(QStringLiteral("%1: %2").arg(name, widest)));
            }
            QVERIFY2(panel->contentsRect().contains(label->geometry()), name);
            for (QLabel* other : labels) {
                QVERIFY2(
                    other == label || !other->geometry().intersects(label->geometry()),
                    qPrintable(QStringLiteral("%1 overlaps %2").arg(name, other->objectName())));
            }
        }
    }

    // The items of the File and Help menus as the form describes them, and beside them the keys
    // and menus every editor has.
    void menusWithTheirAccessKeysAndShortcuts() {
        auto form = StartForm();
        // The menus of the form, in order; menus and items that other parts add (Search, Tools,
        // View > Messages) have tests of their own.
        QList<QAction*> bar;
        for (QAction* action : form->menuBar()->actions()) {
            const QString name = action->menu()->objectName();
            if (name != QStringLiteral("Search1") && name != QStringLiteral("Tools1")) {
                bar.append(action);
            }
        }
        // Each item as "name caption shortcut"; "" is a separator line.
        struct Menu {
            const char* name;
            const char* title;
            QStringList items;
        };
        const Menu menus[] = {
            {"File1",
             "&File",
             {"New1 &New Ctrl+N", "Open1 &Open Ctrl+O", "OpenRecent1 Open &Recent ",
              "Save1 &Save Ctrl+S", "SaveACopy1 Save a &Copy\u2026 Ctrl+Shift+S",
              "Saveas1 Save &as ", "LoadASCIICodes1 &Load ASCII Codes ", "", "Exit1 E&xit Ctrl+Q"}},
            {"Edit1",
             "&Edit",
             {"Undo1 &Undo Ctrl+Z", "Redo1 &Redo Ctrl+Y", "", "Cut1 Cu&t Ctrl+X",
              "Copy1 &Copy Ctrl+C", "Paste1 &Paste Ctrl+V", "Delete1 &Delete Del", "",
              "SelectAll1 Select &All Ctrl+A"}},
            {"View1",
             "&View",
             {"ZoomIn1 Zoom &In Ctrl++", "ZoomOut1 Zoom &Out Ctrl+-",
              "NormalSize1 &Normal Size Ctrl+0", "", "Encoding1 &Encoding ", "", " &Messages ",
              "Follow1 &Follow ", "", "Inspector1 In&spector Ctrl+Shift+I"}},
            {"Help1", "&Help", {"About1 &About "}},
        };
        QCOMPARE(bar.size(), int(std::size(menus)));
        for (std::size_t m = 0; m < std::size(menus); ++m) {
            QMenu* menu = bar.at(int(m))->menu();
            QCOMPARE(menu->objectName(), QString::fromLatin1(menus[m].name));
            QCOMPARE(menu->title(), QString::fromLatin1(menus[m].title));
            QStringList items;
            for (QAction* item : menu->actions()) {
                // A submenu's item goes by the submenu's name.
                const QString name = item->menu() ? item->menu()->objectName() : item->objectName();
                items.append(item->isSeparator()
                                 ? QString()
                                 : name + ' ' + item->text() + ' ' + item->shortcut().toString());
            }
            QCOMPARE(items.mid(0, menus[m].items.size()), menus[m].items);
        }
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestUnit1Form test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1_form.moc"
