// Unsaved edits survive a crash: the window keeps them in a recovery file of its own within two
// seconds of an edit, and the next start offers them back (or discards them). A crash is a window
// that goes without closing: its recovery file stays, and its lock is gone with it.

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "io/message_file.h"
#include "recovery_journal.h"

using namespace segvane::test;
using segvane::app::RecoveryJournal;

namespace {

const QByteArray kFile = "MSH|^~\\&|A|B\rPID|1||123||DOE^JOHN\rOBX|1|TX|||caf\xC3\xA9\r";

RecoveryJournal* JournalOf(TForm1& form) {
    return form.findChild<RecoveryJournal*>();
}

QByteArray ViewBytes(TForm1& form) {
    return QByteArray::fromStdString(segvane::core::JoinForSave(form.Memo1()->view()));
}

QStringList RecoveryFiles(TForm1& form) {
    return QDir(JournalOf(form)->Folder()).entryList({QStringLiteral("*.recovery")}, QDir::Files);
}

// Types at the end of the second line, Enter included, and waits for the recovery write: it
// comes within two seconds.
void TypeAndWaitForWrite(TForm1& form, const QString& text = QString::fromUtf8("|X\xC3\xA9")) {
    QSignalSpy written(JournalOf(form), &RecoveryJournal::written);
    form.Memo1()->setSelStart(form.Memo1()->view().LineStart(1) + 5);
    TypeText(form.Memo1(), text);
    QTest::keyClick(form.Memo1(), Qt::Key_Return);
    QTest::keyClick(form.Memo1(), Qt::Key_Backspace);
    QTest::keyClick(form.Memo1(), Qt::Key_Backspace);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(written.wait(3000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(written.last().at(0).toInt(), 0);
}

}  // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void init() {
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
        file_ = WriteFixture(files_, "in.hl7", kFile);
    }

    // Type, crash, start again: Recover gives back the bytes, modified, saved where they were.
    void recoverAfterCrash() {
        auto form = OpenThroughDialog(file_);
        form->Memo1()->setEncoding(segvane::core::TextEncoding::Utf8);
        TypeAndWaitForWrite(*form);
        // Later edits are added to the text written first.
        TypeAndWaitForWrite(*form, QString::fromUtf8("\xE2\x82\xAC"
                                                     "2"));
        const QByteArray typed = ViewBytes(*form);
        QVERIFY(typed != kFile);
        const QByteArray kept = ReadBytes(JournalOf(*form)->Path());
        QVERIFY(kept.contains("form whole\n"));
        QVERIFY(kept.contains("\nend\nedit "));
        const QString folder = JournalOf(*form)->Folder();
        const QString recovery = JournalOf(*form)->Path();
        QCOMPARE(QFile::permissions(folder) & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(QFile::permissions(recovery) & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        form.reset();  // no close: the crash
        QVERIFY(QFile::exists(recovery));
        QCOMPARE(ReadBytes(file_), kFile);

        auto again = StartForm();
        auto answers = AnswerQuestions(*again, {QMessageBox::Open});
        again->OfferRecovery();
        QCOMPARE(answers->asked.size(), 1);
        QVERIFY2(answers->asked.first().contains(file_), qPrintable(answers->asked.first()));
        QCOMPARE(ViewBytes(*again), typed);
        QVERIFY(again->Memo1()->isModified());
        QCOMPARE(again->Memo1()->encoding(), segvane::core::TextEncoding::Utf8);
        QVERIFY(Caption(*again).contains(file_));
        // The recovered text's file is the window's own now; saving writes it over the file and
        // removes it.
        QCOMPARE(RecoveryFiles(*again).size(), 1);
        ChooseMenuItem(*again, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(file_), typed);
        QVERIFY(RecoveryFiles(*again).isEmpty());
    }

    void discardRemovesTheFileAndCleanExitLeavesNone() {
        auto form = OpenThroughDialog(file_);
        TypeAndWaitForWrite(*form);
        form.reset();
        // A crash after a save leaves only a lock, of no running window: it goes.
        auto saved = OpenThroughDialog(file_);
        TypeAndWaitForWrite(*saved);
        const QString savedLock = JournalOf(*saved)->Path() + QStringLiteral(".lock");
        QCOMPARE(QFile::permissions(savedLock) & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        saved->findChild<QAction*>(QStringLiteral("Save1"))->trigger();
        QByteArray lock = ReadBytes(savedLock);
        saved.reset();
        // As a process that is gone left it.
        lock.replace(0, lock.indexOf('\n'), "999999999");
        WriteBytes(savedLock, lock);

        auto again = StartForm();
        auto answers = AnswerQuestions(*again, {QMessageBox::Discard});
        again->OfferRecovery();
        QCOMPARE(answers->asked.size(), 1);
        QVERIFY(RecoveryFiles(*again).isEmpty());
        QVERIFY(!QFile::exists(savedLock));
        QVERIFY(!again->Memo1()->isModified());

        // Edits, then closing with Discard: nothing left for the next start.
        AnswerOpenDialog(*again, file_);
        ChooseMenuItem(*again, Qt::Key_F, Qt::Key_O);
        TypeAndWaitForWrite(*again);
        QCOMPARE(RecoveryFiles(*again).size(), 1);
        AnswerQuestions(*again, {QMessageBox::Discard});
        QVERIFY(again->close());
        QVERIFY(RecoveryFiles(*again).isEmpty());
        QVERIFY(QDir(JournalOf(*again)->Folder()).entryList(QDir::Files).isEmpty());
    }

    // File > New with Discard, and undoing back to the file, leave nothing to recover.
    void replacedOrUnchangedTextNeedsNoRecovery() {
        auto form = OpenThroughDialog(file_);
        TypeAndWaitForWrite(*form);
        AnswerQuestions(*form, {QMessageBox::Discard});
        form->findChild<QAction*>(QStringLiteral("New1"))->trigger();
        QCOMPARE(ViewBytes(*form), QByteArray());
        QVERIFY(RecoveryFiles(*form).isEmpty());

        AnswerOpenDialog(*form, file_);
        form->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
        QCOMPARE(ViewBytes(*form), kFile);
        TypeAndWaitForWrite(*form, QStringLiteral("ab"));
        QCOMPARE(RecoveryFiles(*form).size(), 1);
        while (form->Memo1()->isModified()) form->Memo1()->undo();
        QVERIFY(RecoveryFiles(*form).isEmpty());
    }

    // Another window's file is left alone while that window runs.
    void aRunningWindowsFileIsNotOffered() {
        auto first = OpenThroughDialog(file_);
        TypeAndWaitForWrite(*first);
        // However long it has been running.
        QFile lock(JournalOf(*first)->Path() + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
        lock.close();
        auto second = StartForm();  // any question fails the test
        second->OfferRecovery();
        QCOMPARE(ViewBytes(*second), QByteArray());
        QCOMPARE(RecoveryFiles(*second).size(), 1);
    }

    // The file changed after the crash: the text comes back as untitled text, and says why.
    // A file that grew while open, its growth taken in, then edited: the edits come back onto
    // the file as it is now.
    void editsAfterTheFileGrewComeBackOntoIt() {
        auto form = OpenThroughDialog(file_);
        QTest::qWait(100);  // the window has taken in the file as loaded
        QFile grown(file_);
        QVERIFY(grown.open(QIODevice::Append));
        grown.write("NTE|1|later\r");
        grown.close();
        QTRY_VERIFY(ViewBytes(*form).endsWith("NTE|1|later\r"));
        QVERIFY(!form->Memo1()->isModified());
        TypeAndWaitForWrite(*form);
        const QByteArray typed = ViewBytes(*form);
        form.reset();  // the crash
        auto again = StartForm();
        AnswerQuestions(*again, {QMessageBox::Open});
        again->OfferRecovery();
        QCOMPARE(ViewBytes(*again), typed);
        QVERIFY(Caption(*again).contains(file_));
        QVERIFY(!StatusText(*again).contains(QStringLiteral("untitled")));
    }

    void changedFileGivesUntitledText() {
        auto form = OpenThroughDialog(file_);
        TypeAndWaitForWrite(*form);
        const QByteArray typed = ViewBytes(*form);
        form.reset();
        WriteBytes(file_, "MSH|changed\r");
        auto again = StartForm();
        AnswerQuestions(*again, {QMessageBox::Open});
        again->OfferRecovery();
        QCOMPARE(ViewBytes(*again), typed);
        QVERIFY(again->Memo1()->isModified());
        QVERIFY(StatusText(*again).contains(QStringLiteral("untitled")));
        QVERIFY(!Caption(*again).contains(file_));
        bool asked = false;
        again->SetSaveDialog([&asked](QWidget*) {
            asked = true;
            return std::optional<QString>();
        });
        ChooseMenuItem(*again, Qt::Key_F, Qt::Key_S);
        QVERIFY(asked);
        QCOMPARE(ReadBytes(file_), QByteArray("MSH|changed\r"));
    }

    // Over the limit the file keeps the edits, not the text; they come back onto the file, or,
    // when the file changed, stay where the message says.
    void bigFilesKeepTheirEdits() {
        for (const bool change : {false, true}) {
            file_ = WriteFixture(files_, "in.hl7", kFile);
            auto form = StartForm();
            JournalOf(*form)->SetWholeTextLimit(10);
            AnswerOpenDialog(*form, file_);
            ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
            TypeAndWaitForWrite(*form);
            TypeAndWaitForWrite(*form, QStringLiteral("more"));
            const QByteArray typed = ViewBytes(*form);
            const QString recovery = JournalOf(*form)->Path();
            const QByteArray kept = ReadBytes(recovery);
            QVERIFY(kept.contains("form edits\n"));
            QVERIFY(!kept.contains(kFile));
            form.reset();
            if (change) WriteBytes(file_, kFile + "X");

            auto again = StartForm();
            auto answers = AnswerQuestions(*again, {QMessageBox::Open, QMessageBox::Ok});
            again->OfferRecovery();
            if (change) {
                QCOMPARE(answers->asked.size(), 2);
                QVERIFY2(answers->asked.last().contains(recovery),
                         qPrintable(answers->asked.last()));
                QCOMPARE(ViewBytes(*again), QByteArray());
                QVERIFY(QFile::exists(recovery));
                QFile::remove(recovery);
            } else {
                QCOMPARE(ViewBytes(*again), typed);
                QVERIFY(again->Memo1()->isModified());
                QVERIFY(Caption(*again).contains(file_));
                // Later edits go on from the recovered ones.
                TypeAndWaitForWrite(*again, QStringLiteral("last"));
                const QByteArray after = ViewBytes(*again);
                again.reset();
                auto third = StartForm();
                AnswerQuestions(*third, {QMessageBox::Open});
                third->OfferRecovery();
                QCOMPARE(ViewBytes(*third), after);
                AnswerQuestions(*third, {QMessageBox::Discard});
                QVERIFY(third->close());
            }
        }
    }

    // A recovery folder that cannot be written: the editor goes on, and the status bar says
    // that the edits are not kept; once it can be written again, they are.
    void unwritableFolderWarnsAndEditingGoesOn() {
        auto form = OpenThroughDialog(file_);
        const QString folder = JournalOf(*form)->Folder();
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        WriteBytes(folder, "in the way");
        form->Memo1()->setSelStart(0);
        TypeText(form->Memo1(), QStringLiteral("Z"));
        QTRY_VERIFY_WITH_TIMEOUT(StatusText(*form).contains(QStringLiteral("not kept")), 3000);
        TypeText(form->Memo1(), QStringLiteral("Y"));
        QVERIFY(ViewBytes(*form).startsWith("ZYMSH"));
        QVERIFY(QFile::remove(folder));
        TypeAndWaitForWrite(*form);
        QVERIFY(!StatusText(*form).contains(QStringLiteral("not kept")));
        QCOMPARE(RecoveryFiles(*form).size(), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> data_;
    QTemporaryDir files_;
    QString file_;
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
