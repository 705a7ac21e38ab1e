// The keys and menus every editor has, beside the form's own: Ctrl+O, Ctrl+S and Ctrl+Q from the
// editor, and the Edit and View menus running the editor's commands.

#include <QClipboard>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

namespace {

const QByteArray kCrFile = "A|1\rB|2\r";

QAction* Item(TForm1& form, const char* name) {
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

// The items of a menu that are enabled while it is open, by object name.
QStringList EnabledWhileOpen(TForm1& form, Qt::Key menuKey) {
    QStringList enabled;
    QMenu* menu = OpenMenu(form, menuKey);
    if (!menu) return {QStringLiteral("<no menu>")};
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled()) enabled.append(action->objectName());
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    return enabled;
}

}  // namespace

class TestUnit1Keys : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void fileShortcutsWorkFromTheEditor() {
        const QString path = WriteFixture(dir_, "keys.hl7", kCrFile);
        auto form = StartForm();
        AnswerOpenDialog(*form, path);
        QTest::keyClick(form->Memo1(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(Lines(*form).size(), 2);
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(path), "Z" + kCrFile);
        QVERIFY(form->isVisible());
        QTest::keyClick(form->Memo1(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form->isVisible());
    }

    void editMenuRunsTheEditorsCommands() {
        auto form = StartForm({WriteFixture(dir_, "edit.hl7", kCrFile)});
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        const QList<QByteArray> loaded = Lines(*form);
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_A);  // Select All
        QCOMPARE(form->Memo1()->selLength(), form->Memo1()->view().TextEnd());
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_C);  // Copy
        QCOMPARE(clipboard->text(), QStringLiteral("A|1\nB|2\n"));
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_D);  // Delete
        QCOMPARE(form->Memo1()->view().TextEnd(), 0);
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_U);  // Undo
        QCOMPARE(Lines(*form), loaded);
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_R);  // Redo
        QCOMPARE(form->Memo1()->view().TextEnd(), 0);
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_P);  // Paste: the same bytes, the caret on a
        QCOMPARE(Lines(*form), loaded + QList<QByteArray>{""});  // new line after the last break
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_A);
        clipboard->clear();
        ChooseMenuItem(*form, Qt::Key_E, Qt::Key_T);  // Cut
        QCOMPARE(form->Memo1()->view().TextEnd(), 0);
        QCOMPARE(clipboard->text(), QStringLiteral("A|1\nB|2\n"));
    }

    // The open menu shows what applies; once it closes every item is enabled again, so that its
    // shortcut is never left dead.
    void editMenuEnablesWhatApplies() {
        auto form = StartForm({WriteFixture(dir_, "enable.hl7", kCrFile)});
        QGuiApplication::clipboard()->clear();
        QCOMPARE(EnabledWhileOpen(*form, Qt::Key_E), QStringList{QStringLiteral("SelectAll1")});
        for (const char* name :
             {"Undo1", "Redo1", "Cut1", "Copy1", "Paste1", "Delete1", "SelectAll1"}) {
            QVERIFY2(Item(*form, name)->isEnabled(), name);
        }
        QTest::keyClick(form->Memo1(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(EnabledWhileOpen(*form, Qt::Key_E),
                 (QStringList{"Undo1", "Paste1", "SelectAll1"}));
    }

    void viewMenuZooms() {
        auto form = StartForm();
        const qreal normal = form->Memo1()->font().pointSizeF();
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_I);
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_I);
        QCOMPARE(form->Memo1()->zoomSteps(), 2);
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_O);
        QCOMPARE(form->Memo1()->zoomSteps(), 1);
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_N);
        QCOMPARE(form->Memo1()->zoomSteps(), 0);
        QCOMPARE(form->Memo1()->font().pointSizeF(), normal);
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestUnit1Keys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1_keys.moc"
