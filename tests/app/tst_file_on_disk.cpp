// The window and its file while another program writes to it: growth taken in, other changes
// loaded again, a bar for a text with edits, View > Follow, and the question before a save over a
// file that changed. The "other program" is the test writing to the file.

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "file_on_disk.h"
#include "form_test_support.h"
#include "io/message_file.h"
#include "segvane_application.h"

using namespace segvane::test;
using segvane::app::FileOnDisk;

namespace {

const QByteArray kFile = "MSH|^~\\&|A|||||20240101||ADT^A01|M1|P|2.5\rPID|1||||Doe^John\r";
const QByteArray kMore = "MSH|^~\\&|A|||||20240102||ADT^A01|M2|P|2.5\rPID|1||||Roe^Jane\r";

void Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Another file of these bytes renamed over path, as editors and log rotation replace files.
void Replace(const QString& path, const QByteArray& bytes) {
    const QString other = path + QStringLiteral(".new");
    WriteBytes(other, bytes);
    QVERIFY(std::rename(QFile::encodeName(other).constData(),
                        QFile::encodeName(path).constData()) == 0);
}

// What a fresh load of the file shows.
QList<QByteArray> FreshLines(const QString& path) {
    QList<QByteArray> lines;
    for (const std::string& line : segvane::core::SplitMessageFile(ReadBytes(path).toStdString())) {
        lines.append(QByteArray::fromStdString(line));
    }
    return lines;
}

QToolBar* Bar(TForm1& form) {
    return Find<QToolBar>(form, "fileChangedBar");
}

// File > Save from the menu. The window is made the active one first, as the window manager does
// when the Open dialog's menu closes: the offscreen platform leaves the closed menu active.
void SaveThroughMenu(TForm1& form) {
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ChooseMenuItem(form, Qt::Key_F, Qt::Key_S);
}

void TypeAtStart(TForm1& form) {
    form.Memo1()->setSelStart(0);
    TypeText(form.Memo1(), QStringLiteral("Z"));
    QVERIFY(form.Memo1()->isModified());
}

}  // namespace

class TestFileOnDisk : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void anUnmodifiedTextTakesInWhatTheFileGained() {
        const QString path = WriteFixture(dir_, "grows.hl7", kFile);
        auto form = OpenThroughDialog(path);
        Find<QDockWidget>(*form, "messagesDock")->show();
        auto* table = Find<QTableView>(*form, "messagesTable");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        form->Memo1()->setSelStart(5);

        Append(path, kMore);
        QTRY_COMPARE(Lines(*form).size(), 4);
        QCOMPARE(Lines(*form), FreshLines(path));
        QVERIFY(!form->Memo1()->isModified());
        QCOMPARE(form->Memo1()->selStart(), 5);  // the caret stays put without Follow
        QVERIFY(StatusText(*form).contains(QStringLiteral("grew by 2 line")));
        QTRY_COMPARE(table->model()->rowCount(), 2);
        QVERIFY(Text(*form, "lblMessagePlace").contains(QStringLiteral("of 2")));
        // The text is the file's: Save writes without asking.
        SaveThroughMenu(*form);
        QCOMPARE(ReadBytes(path), kFile + kMore);
    }

    void followKeepsTheCaretAtTheEndAndEqualsAFreshLoad() {
        // A CR LF file whose last line has no terminator yet, and writes that split a CR LF.
        const QString path = WriteFixture(dir_, "follow.hl7", "MSH|^~\\&|A\r\nPID|1");
        auto form = OpenThroughDialog(path);
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_F);
        QVERIFY(Find<QAction>(*form, "Follow1")->isChecked());
        QCOMPARE(form->Memo1()->selStart(), form->Memo1()->view().TextEnd());
        const QList<QByteArray> writes = {"|x\r", "\nMSH|^~\\&|B\r\nPID|2\r", "\nMSH|^~\\&|C\r\n",
                                          "PID|3\r\nMSH|^~\\&|D\r\nPID|4\r\n"};
        for (const QByteArray& bytes : writes) {
            Append(path, bytes);
            QTRY_COMPARE(Lines(*form), FreshLines(path));
            QCOMPARE(form->Memo1()->selStart(), form->Memo1()->view().TextEnd());
        }
        QCOMPARE(Lines(*form).size(), 8);
        QCOMPARE(Lines(*form).last(), QByteArray("PID|4\r\n"));
        QVERIFY(!Bar(*form)->isVisible());
    }

    void aReplacedFileIsLoadedAgainWithTheCaretOnItsLine() {
        const QString path = WriteFixture(dir_, "replaced.hl7", kFile + kMore);
        auto form = OpenThroughDialog(path);
        const segvane::core::MessageView& view = form->Memo1()->view();
        form->Memo1()->setSelStart(view.LineStart(2) + 4);
        const QByteArray other = "MSH|^~\\&|X\rPID|9\rNTE|a long line here\rNTE|2\r";
        Replace(path, other);
        QTRY_COMPARE(Lines(*form), FreshLines(path));
        QCOMPARE(form->Memo1()->selStart(), view.LineStart(2) + 4);
        QVERIFY(!form->Memo1()->isModified());
        QVERIFY(StatusText(*form).contains(QStringLiteral("loaded again")));
        // Still watched after the replace: the next change is seen too.
        Append(path, kMore);
        QTRY_COMPARE(Lines(*form), FreshLines(path));
    }

    void aModifiedTextGetsTheBarAndReloadDropsTheEdits() {
        const QString path = WriteFixture(dir_, "modified.hl7", kFile);
        auto form = OpenThroughDialog(path);
        TypeAtStart(*form);
        ChooseMenuItem(*form, Qt::Key_V, Qt::Key_F);
        Append(path, kMore);
        QTRY_VERIFY(Bar(*form)->isVisible());
        QVERIFY(Text(*form, "fileChangedText").contains(QStringLiteral("paused")));
        QCOMPARE(Lines(*form).first().left(4), QByteArray("ZMSH"));  // the edit is still there
        QTest::mouseClick(Find<QPushButton>(*form, "fileChangedReload"), Qt::LeftButton);
        QCOMPARE(Lines(*form), FreshLines(path));
        QVERIFY(!form->Memo1()->isModified());
        QVERIFY(!Bar(*form)->isVisible());
    }

    void keepMineKeepsTheEditsAndSaveStillAsks() {
        const QString path = WriteFixture(dir_, "keep.hl7", kFile);
        auto form = OpenThroughDialog(path);
        TypeAtStart(*form);
        Replace(path, kMore);
        QTRY_VERIFY(Bar(*form)->isVisible());
        QTest::mouseClick(Find<QPushButton>(*form, "fileChangedKeep"), Qt::LeftButton);
        QVERIFY(!Bar(*form)->isVisible());
        QVERIFY(form->Memo1()->isModified());
        auto answers = AnswerQuestions(*form, {QMessageBox::Cancel});
        SaveThroughMenu(*form);
        QCOMPARE(answers->asked.size(), 1);
        QCOMPARE(ReadBytes(path), kMore);
    }

    // Save over a file another program wrote to since the load: each answer.
    void saveOverAChangedFileAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("overwrite") << int(FileOnDisk::kOverwrite);
        QTest::newRow("cancel") << int(QMessageBox::Cancel);
        QTest::newRow("another file") << int(FileOnDisk::kSaveElsewhere);
    }
    void saveOverAChangedFileAsksFirst() {
        QFETCH(int, answer);
        const QString path = WriteFixture(dir_, "asked.hl7", kFile);
        const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere.hl7"));
        QFile::remove(elsewhere);
        auto form = OpenThroughDialog(path);
        TypeAtStart(*form);
        form->SetSaveDialog([&](QWidget*) { return std::optional<QString>(elsewhere); });
        Append(path, kMore);
        QTRY_VERIFY(Bar(*form)->isVisible());
        auto answers = AnswerQuestions(*form, {static_cast<QMessageBox::StandardButton>(answer)});
        SaveThroughMenu(*form);
        QCOMPARE(answers->asked.size(), 1);
        QVERIFY(answers->asked.first().contains(QStringLiteral("another program may be writing")));
        const QByteArray mine = "Z" + kFile;
        if (answer == FileOnDisk::kOverwrite) {
            QCOMPARE(ReadBytes(path), mine);
            QVERIFY(!form->Memo1()->isModified());
        } else if (answer == QMessageBox::Cancel) {
            QCOMPARE(ReadBytes(path), kFile + kMore);
            QVERIFY(form->Memo1()->isModified());
            QCOMPARE(Lines(*form).first().left(4), QByteArray("ZMSH"));
        } else {
            QCOMPARE(ReadBytes(elsewhere), mine);
            QCOMPARE(ReadBytes(path), kFile + kMore);
            QVERIFY(form->windowTitle().contains(QStringLiteral("elsewhere.hl7")));
        }
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestFileOnDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_on_disk.moc"
