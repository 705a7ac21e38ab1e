// The encoding of the open file: told at loading, shown in the status bar and in View > Encoding,
// and switched there with real clicks and keys, without changing a byte.

#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"

using namespace segvane::test;

namespace {

// A UTF-8 message without a byte order mark: MSH-18 says so, and Zoë, Schröder and 中 are
// well-formed.
const QByteArray kUtf8File =
    "MSH|^~\\&|APP|FAC|RCV|RFAC|20260101||ADT^A01|42|P|2.5||||||UNICODE UTF-8\r"
    "PID|1||42||Zo\xC3\xAB^Schr\xC3\xB6"
    "der\xE4\xB8\xAD||19700101|F\r";

QString EncodingShown(TForm1& form) {
    return Text(form, "lblEncoding");
}

QAction* Checked(TForm1& form) {
    QMenu* encoding = Find<QMenu>(form, "Encoding1");
    for (QAction* action : encoding->actions()) {
        if (action->isChecked()) return action;
    }
    return nullptr;
}

// Clicks the action's item in an open menu.
void ClickItem(QMenu& menu, QAction* action) {
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

}  // namespace

class TestUnit1Encoding : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void loadingShowsTheFilesEncoding() {
        auto form = StartForm();
        QCOMPARE(EncodingShown(*form), QStringLiteral("Windows-1252"));
        QCOMPARE(Checked(*form), Find<QAction>(*form, "Windows12521"));

        AnswerOpenDialog(*form, WriteFixture(dir_, "utf8.hl7", kUtf8File));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(EncodingShown(*form), QStringLiteral("UTF-8"));
        QCOMPARE(Checked(*form), Find<QAction>(*form, "UTF81"));

        AnswerOpenDialog(*form, WriteFixture(dir_, "cp1252.hl7", "PID|1||42||Zo\xEB\r"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(EncodingShown(*form), QStringLiteral("Windows-1252"));

        // The code listing is Windows-1252 text.
        AnswerOpenDialog(*form, WriteFixture(dir_, "utf8.hl7", kUtf8File));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_L);
        QCOMPARE(EncodingShown(*form), QStringLiteral("Windows-1252"));
    }

    void viewEncodingSwitchesWithoutChangingAByte() {
        const QString path = WriteFixture(dir_, "switch.hl7", kUtf8File);
        auto form = OpenThroughDialog(path);
        segvane::editor::MessageEditor* editor = form->Memo1();
        QCOMPARE(editor->encoding(), segvane::core::TextEncoding::Utf8);
        // End puts the caret after the PID line's 41 bytes, 37 characters in UTF-8: Col counts
        // bytes all the same.
        editor->setSelStart(editor->view().LineStart(1));
        QTest::keyClick(editor, Qt::Key_End);
        QCOMPARE(Text(*form, "lblCursorX"), QStringLiteral("42"));
        const qreal cellsInUtf8 = editor->cellRect(editor->view().Caret()).left();

        // View > Encoding > Windows-1252 with the mouse.
        QMenuBar* bar = form->menuBar();
        QMenu* view = Find<QMenu>(*form, "View1");
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(view->menuAction()).center());
        QTRY_COMPARE(QApplication::activePopupWidget(), view);
        QMenu* encoding = Find<QMenu>(*form, "Encoding1");
        ClickItem(*view, encoding->menuAction());
        QTRY_COMPARE(QApplication::activePopupWidget(), encoding);
        ClickItem(*encoding, Find<QAction>(*form, "Windows12521"));
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(editor->encoding(), segvane::core::TextEncoding::Windows1252);
        QCOMPARE(EncodingShown(*form), QStringLiteral("Windows-1252"));
        QCOMPARE(Checked(*form), Find<QAction>(*form, "Windows12521"));
        // The same caret, now further right: each byte is a cell of its own.
        QVERIFY(editor->cellRect(editor->view().Caret()).left() > cellsInUtf8);

        // And back with the keys: Alt+V, E, U.
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_E);
        QTRY_COMPARE(QApplication::activePopupWidget(), encoding);
        QTest::keyClick(encoding, Qt::Key_U);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(editor->encoding(), segvane::core::TextEncoding::Utf8);
        QCOMPARE(EncodingShown(*form), QStringLiteral("UTF-8"));

        // Nothing was edited: Save writes the bytes read.
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), kUtf8File);
    }
};

QTEST_MAIN(TestUnit1Encoding)
#include "tst_unit1_encoding.moc"
