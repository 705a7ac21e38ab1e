// The main window's start-up, File > Open, File > Save and File > Save as, driven through the
// real menus and keys.

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "faulty_file_system.h"
#include "form_test_support.h"
#include "io/message_file_io.h"
#include "question_box.h"
#include "segvane_application.h"

using namespace segvane::test;

// Registers the list type with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before a QList<QByteArray> can be used as a data column.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// Three CR-terminated segments in 12 bytes. Loading it gives three lines, and every save test
// compares the file on disk against these exact bytes.
const QByteArray kCrFile = "A|1\rB|2\rC|3\r";

}  // namespace

// dir_ lives as long as the test object, so files written by one slot stay beside those of later
// slots. Each slot starts its own form.
class TestUnit1Files : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // With no argument the window opens blank: a bare caption, no lines, every position label
    // empty and no version chosen.
    void startUpWithoutArguments() {
        auto form = StartForm();
        QCOMPARE(Caption(*form), QStringLiteral("Segvane"));
        QCOMPARE(form->Memo1()->view().LineCount(), 0);
        for (const char* label :
             {"lblCursorX", "lblCursorY", "lblPIS", "lblSelLen", "lblField", "lblFieldName"}) {
            QVERIFY2(Text(*form, label).isEmpty(), label);
        }
        QVERIFY(Find<QComboBox>(*form, "cboHL7Ver")->currentText().isEmpty());
        QCOMPARE(QApplication::focusWidget(), form->Memo1());
        // Tab pressed in the editor lands on the version combo box, which shows that Tab moves the
        // focus here.
        QTest::keyClick(form->Memo1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Find<QComboBox>(*form, "cboHL7Ver"));
    }

    // The caption joins "Segvane - " to the path exactly as it was passed.
    void startUpWithOneArgumentLoadsIt() {
        const QString path = WriteFixture(dir_, "start.hl7", kCrFile);
        auto form = StartForm({path});
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        QCOMPARE(Lines(*form), (QList<QByteArray>{"A|1\r", "B|2\r", "C|3\r"}));
    }

    void startUpWithRelativeArgumentKeepsItInTheCaption() {
        WriteFixture(dir_, "relative.hl7", kCrFile);
        const QString previous = QDir::currentPath();
        // The working directory is switched only around StartForm, so that the bare name resolves
        // inside dir_. It is restored at once, so the slots that follow keep the directory they
        // expect.
        QDir::setCurrent(dir_.path());
        auto form = StartForm({QStringLiteral("relative.hl7")});
        QDir::setCurrent(previous);
        // The caption keeps the name as it was given, not a resolved absolute path.
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - relative.hl7"));
        QCOMPARE(form->Memo1()->view().LineCount(), 3);
    }

    // Two arguments load neither of them and leave no error in the status bar.
    void startUpWithTwoArgumentsLoadsNothing() {
        const QString path = WriteFixture(dir_, "two.hl7", kCrFile);
        auto form = StartForm({path, path});
        QCOMPARE(Caption(*form), QStringLiteral("Segvane"));
        QCOMPARE(form->Memo1()->view().LineCount(), 0);
        QVERIFY(StatusText(*form).isEmpty());
    }

    // In each row the terminator bytes stay at the end of their own line, in whatever style the
    // file uses.
    void openShowsOneSegmentPerLine_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("CR") << kCrFile << QList<QByteArray>{"A|1\r", "B|2\r", "C|3\r"};
        QTest::newRow("CR LF") << QByteArray("A|1\r\nB|2\r\nC|3\r\n")
                               << QList<QByteArray>{"A|1\r\n", "B|2\r\n", "C|3\r\n"};
        QTest::newRow("LF CR") << QByteArray("A|1\n\rB|2\n\rC|3\n\r")
                               << QList<QByteArray>{"A|1\n\r", "B|2\n\r", "C|3\n\r"};
        QTest::newRow("LF") << QByteArray("A|1\nB|2\nC|3\n")
                            << QList<QByteArray>{"A|1\n", "B|2\n", "C|3\n"};
        // 0x0B starts the first line as data, and the trailing 0x1C goes with its CR at the end of
        // the second line.
        QTest::newRow("framed") << QByteArray("\x0bMSH|x\rPID|y\r\x1c\r")
                                << QList<QByteArray>{"\vMSH|x\r", "PID|y\r\x1C\r"};
        // Adjacent string literals join, so the expected list holds one line of all four bytes,
        // "a\rb\r".
        QTest::newRow("two terminators, four bytes") << QByteArray("a\rb\r")
                                                     << QList<QByteArray>{
                                                            "a\r"
                                                            "b\r"};
        // A file that does not end in a terminator still shows its last segment, with no
        // terminator added.
        QTest::newRow("last segment unterminated")
            << QByteArray("A|1\rB|2\rC|3") << QList<QByteArray>{"A|1\r", "B|2\r", "C|3"};
        // Form feed is not a terminator, so it stays inside the first line.
        QTest::newRow("form feed")
            << QByteArray("A\x0c|1\rB|2\rC|3\r") << QList<QByteArray>{"A\f|1\r", "B|2\r", "C|3\r"};
        // The length is given explicitly because a literal would stop at the NUL: 6 + 5 + 5 = 16
        // bytes.
        QTest::newRow("NUL kept") << QByteArray("A\0|1\r\nB|2\r\nC|3\r\n", 16)
                                  << QList<QByteArray>{QByteArray("A\0|1\r\n", 6), "B|2\r\n",
                                                       "C|3\r\n"};
        // An empty file gives zero lines and no status message.
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
    }
    // Each row is opened through the File menu, and the caption and the empty status bar are
    // checked along with the lines.
    void openShowsOneSegmentPerLine() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, lines);
        const QString path = WriteFixture(dir_, "open.hl7", file);
        auto form = OpenThroughDialog(path);
        QCOMPARE(Lines(*form), lines);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        QVERIFY(StatusText(*form).isEmpty());
    }

    void openOfWhatCannotBeReadSaysSo_data() {
        QTest::addColumn<QString>("path");
        // Every row names something that File > Open must turn down with a reason in the status
        // bar.
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("missing.hl7"));
        QTest::newRow("folder") << dir_.path();
        QTest::newRow("device") << QStringLiteral("/dev/zero");
        QTest::newRow("full device") << QStringLiteral("/dev/full");
        // Opening a FIFO for reading would wait for a writer: it must be turned down unopened.
        const QString fifo = dir_.filePath(QStringLiteral("fifo"));
        // The exists and isSymLink checks let these entries be reused when they are already in
        // dir_, rather than failing to create them a second time.
        QVERIFY(QFile::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        QTest::newRow("FIFO") << fifo;
        const QString loop = dir_.filePath(QStringLiteral("loop.hl7"));
        // The link points at its own name, so following it never reaches a file.
        QVERIFY(QFileInfo(loop).isSymLink() || QFile::link(loop, loop));
        QTest::newRow("symbolic link to itself") << loop;
        const QString dangling = dir_.filePath(QStringLiteral("dangling.hl7"));
        // The target "gone.hl7" is relative to the link's folder and is never created.
        QVERIFY(QFileInfo(dangling).isSymLink() ||
                QFile::link(QStringLiteral("gone.hl7"), dangling));
        QTest::newRow("dangling symbolic link") << dangling;
    }
    void openOfWhatCannotBeReadSaysSo() {
        QFETCH(QString, path);
        // A good file is loaded first, so the test shows that a failed open clears its lines.
        auto form = StartForm({WriteFixture(dir_, "before.hl7", kCrFile)});
        AnswerOpenDialog(*form, path);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(form->Memo1()->view().LineCount(), 0);
        // The caption still takes the path that could not be opened.
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        const QString prefix = QStringLiteral("Could not open %1: ").arg(path);
        QVERIFY2(StatusText(*form).startsWith(prefix), qPrintable(StatusText(*form)));
        const QString reason = StatusText(*form).mid(prefix.size());
        QVERIFY(!reason.isEmpty());
        QVERIFY2(!reason.contains(path), qPrintable(reason));  // the name is not repeated

        // The next good file takes the message away with the failure.
        AnswerOpenDialog(*form, WriteFixture(dir_, "after.hl7", kCrFile));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(form->Memo1()->view().LineCount(), 3);
        QVERIFY2(StatusText(*form).isEmpty(), qPrintable(StatusText(*form)));
    }

    void openWithAReadErrorKeepsWhatWasReadAndSaysSo() {
        // The disk fails in the middle of the third segment; the second line waits for bytes
        // after its terminator, as splitting does at the end of a file.
        const QString path = WriteFixture(dir_, "failing.hl7", "A|1\rB|2\rC|3|x\rD|4\r");
        // The faulty file system wraps the real one. With readErrorAfter at 10, the read stops
        // after "A|1\r" (4), "B|2\r" (4) and "C|" (2), which is 10 bytes.
        segvane::core::FaultyFileSystem failing(segvane::core::SystemFileSystem());
        failing.readErrorAfter = 10;
        auto form = StartForm();
        form->SetFileSystem(failing);
        AnswerOpenDialog(*form, path);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        // Switching back here makes the /proc/self/mem open below go through the real file system.
        form->SetFileSystem(segvane::core::SystemFileSystem());
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        // The second line keeps its CR and the two bytes read after it, as the comment above
        // describes.
        QCOMPARE(Lines(*form), (QList<QByteArray>{"A|1\r",
                                                  "B|2\r"
                                                  "C|"}));
        QCOMPARE(StatusText(*form),
                 QStringLiteral("Could not read all of %1: Input/output error. Showing the lines "
                                "read before the error.")
                     .arg(path));

        // A process's memory read from address 0 fails at once: nothing was read.
        const QString memory = QStringLiteral("/proc/self/mem");
        AnswerOpenDialog(*form, memory);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QVERIFY(Lines(*form).isEmpty());
        QVERIFY2(StatusText(*form).startsWith(QStringLiteral("Could not read all of ") + memory),
                 qPrintable(StatusText(*form)));
    }

    // After a cancelled Open, the lines, the caption and the target of Save all stay as they were.
    void openCancelledChangesNothing() {
        const QString first = WriteFixture(dir_, "first.hl7", kCrFile);
        auto form = OpenThroughDialog(first);
        QString offeredLast;
        // The stub records the path offered as the dialog's start and returns no choice, which is
        // how a cancel looks to the form.
        form->SetOpenDialog([&offeredLast](QWidget*, const QString& last) {
            offeredLast = last;
            return std::optional<QString>();
        });
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(offeredLast, first);
        QCOMPARE(Lines(*form).size(), 3);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + first);
        // Save still writes to the file opened before.
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        // The "Z" lands at the very start, which shows that the caret sits at offset 0 after
        // opening and that Save went to the first file.
        QCOMPARE(ReadBytes(first), "Z" + kCrFile);
    }

    // Opened from the command line, the file is where the Open dialog starts too.
    void openDialogStartsAtTheOpenFile() {
        const QString first = WriteFixture(dir_, "started.hl7", kCrFile);
        auto form = StartForm({first});
        QString offeredLast;
        // The dialog stub only records where it was asked to start, then cancels.
        form->SetOpenDialog([&offeredLast](QWidget*, const QString& last) {
            offeredLast = last;
            return std::optional<QString>();
        });
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(offeredLast, first);
    }

    // The question about unsaved edits answers to its buttons' access keys: Alt+C keeps the
    // window open with the edit, Alt+D closes it without writing.
    void questionButtonsHaveAccessKeys() {
        const QString path = WriteFixture(dir_, "keys.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        // Swaps in the real message box, so the access keys of actual buttons are exercised.
        form->SetQuestion(segvane::app::AskInMessageBox);
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QStringList buttons;
        for (const Qt::Key key : {Qt::Key_C, Qt::Key_D}) {
            // Each pass installs its own handler, which records every button caption and then
            // presses Alt with that pass's key.
            OnNextModal([&buttons, key](QWidget* modal) {
                for (auto* button : modal->findChildren<QAbstractButton*>()) {
                    buttons << button->text();
                }
                QTest::keyClick(modal, key, Qt::AltModifier);
            });
            // close() returns false after Alt+C (Cancel keeps the window) and true after Alt+D
            // (Discard lets it close).
            const bool closed = form->close();
            QCOMPARE(closed, key == Qt::Key_D);
        }
        // Both passes saw the same three buttons. Sorting and removing duplicates leaves one copy
        // of each caption, ampersands included.
        buttons.sort();
        buttons.removeDuplicates();
        QCOMPARE(buttons, (QStringList{"&Cancel", "&Discard", "&Save"}));
        // Neither answer wrote the typed "Z" to disk.
        QCOMPARE(ReadBytes(path), kCrFile);
    }

    // Save as is reached by its access key A. It only shows an untitled-style "Message" box with
    // one Ok button, and the file, lines and caption stay unchanged.
    void saveAsSaysFeatureNotAvailable() {
        const QString path = WriteFixture(dir_, "saveas.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        bool shown = false;
        OnNextModal([&shown](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Message"));
            QCOMPARE(box->text(), QStringLiteral("Feature not available"));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->buttons().size(), 1);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            shown = true;
        });
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_A);
        QVERIFY(shown);
        QCOMPARE(ReadBytes(path), kCrFile);
        QCOMPARE(Lines(*form).size(), 3);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
    }

    void helpAboutShowsTheAboutBox() {
        auto form = StartForm();
        QString shownClass;
        // The handler closes the modal so that ChooseMenuItem can return. The class name is read
        // through the meta-object, so no header for the About form is needed.
        OnNextModal([&shownClass](QWidget* modal) {
            shownClass = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        ChooseMenuItem(*form, Qt::Key_H, Qt::Key_A);
        QCOMPARE(shownClass, QStringLiteral("TfrmAbout"));
    }

    void saveRightAfterOpenGivesTheFileBack() {
        // The example batch is copied into dir_, so saving never touches the file in the source
        // tree.
        const QString path = WriteFixture(
            dir_, "batch.hl7",
            ReadBytes(QStringLiteral(SEGVANE_SOURCE_DIR "/examples/adt-oru-batch.hl7")));
        const QByteArray before = ReadBytes(path);
        // The size and line-count checks make sure the round trip covers a real multi-segment
        // batch, not a stub.
        QVERIFY(before.size() > 1000);
        auto form = OpenThroughDialog(path);
        QVERIFY(Lines(*form).size() > 20);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), before);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        // A successful save leaves a status starting with "Saved ".
        QVERIFY(StatusText(*form).startsWith(QStringLiteral("Saved ")));
    }

    // What is shown is what is saved: Enter ends the segment with the file's terminator.
    void enterInsideALineSplitsTheSegment() {
        const QString path = WriteFixture(dir_, "enter.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        // Ctrl+Home followed by Right places the caret after "A". Return then inserts the file's
        // CR, which splits "A|1\r" into "A\r" and "|1\r".
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_Right);
        QTest::keyClick(form->Memo1(), Qt::Key_Return);
        QCOMPARE(Lines(*form), (QList<QByteArray>{"A\r", "|1\r", "B|2\r", "C|3\r"}));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), QByteArray("A\r|1\rB|2\rC|3\r"));
    }

    void deletingATerminatorJoinsTwoSegments() {
        const QString path = WriteFixture(dir_, "join.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        // End moves past the line's CR, since the terminator counts as part of the line. Backspace
        // therefore removes that CR, and the first two segments become "A|1B|2\r".
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_End);
        QTest::keyClick(form->Memo1(), Qt::Key_Backspace);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), QByteArray("A|1B|2\rC|3\r"));
    }

    void typedMarkerCharacterIsData() {
        const QString path = WriteFixture(dir_, "typed.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_Right);
        // U+00AB is saved as the single byte 0xAB, its Windows-1252 code, rather than being
        // treated as anything other than typed text.
        QTest::keyClicks(form->Memo1(), QStringLiteral("\u00ab"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), QByteArray("A\xAB|1\rB|2\rC|3\r"));
    }

    void savingAnEmptyEditorEmptiesTheFile() {
        const QString path = WriteFixture(dir_, "empty.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        // Select all and Delete leave the editor empty, and Save then writes a zero-byte file.
        QTest::keyClick(form->Memo1(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->Memo1(), Qt::Key_Delete);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), QByteArray());
    }

    void saveThatCannotWriteLeavesTheFileAndSaysSo() {
        const QString folder = dir_.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/gone.hl7");
        WriteBytes(path, kCrFile);
        auto form = OpenThroughDialog(path);
        // The folder is removed after the file is opened, so Save has nowhere to write.
        QVERIFY(QDir(folder).removeRecursively());
        AnswerQuestions(*form, {QMessageBox::Cancel});  // no other file
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        // Save must not recreate the missing folder. The editor keeps its three lines.
        QVERIFY(!QFile::exists(folder));
        QVERIFY2(StatusText(*form).startsWith(QStringLiteral("Could not save %1: ").arg(path)),
                 qPrintable(StatusText(*form)));
        QCOMPARE(Lines(*form).size(), 3);
    }

    // Each row names the file-system call to refuse, the errno it returns, and the system's text
    // for that errno as it should appear in the status bar.
    void saveThatFailsHalfwayLeavesTheFileIntact_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("temporary file not created")
            << QStringLiteral("CreateNew") << ENOSPC << QStringLiteral("No space left on device");
        QTest::newRow("write error")
            << QStringLiteral("Write") << EIO << QStringLiteral("Input/output error");
        QTest::newRow("sync error")
            << QStringLiteral("Sync") << EIO << QStringLiteral("Input/output error");
        QTest::newRow("rename refused")
            << QStringLiteral("Rename") << EACCES << QStringLiteral("Permission denied");
    }
    void saveThatFailsHalfwayLeavesTheFileIntact() {
        QFETCH(QString, call);
        QFETCH(int, error);
        QFETCH(QString, reason);
        const QString path = WriteFixture(dir_, "fault.hl7", kCrFile);
        segvane::core::FaultyFileSystem failing(segvane::core::SystemFileSystem());
        // The lambda returns the row's errno only for the named call and 0 for every other call,
        // so the save fails at exactly one step.
        failing.refuse = [&](std::string_view name, const std::string&) {
            return name == call.toStdString() ? error : 0;
        };
        auto form = OpenThroughDialog(path);
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        // Typing gives Save a change to write. The faulty file system is put in only afterwards,
        // so the open reads normally.
        QTest::keyClicks(form->Memo1(), QStringLiteral("ZZZ"));
        form->SetFileSystem(failing);
        AnswerQuestions(*form, {QMessageBox::Cancel});  // no other file
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), kCrFile);
        // No temporary file is left behind.
        QCOMPARE(QDir(dir_.path())
                     .entryList({QStringLiteral("*fault.hl7*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("fault.hl7")});
        QCOMPARE(StatusText(*form),
                 QStringLiteral("Could not save %1: %2. The file was left as it was.")
                     .arg(path, reason));
    }

    void saveThatFailsWritingIntoTheFileNamesTheCopyOfItsOldContents() {
        // A file with a second name is written in place, after a copy beside it.
        const QString path = WriteFixture(dir_, "linked.hl7", kCrFile);
        // A hard link gives the file a second name. The save then writes into the file itself,
        // after making the copy beside it, which is where Truncate is called.
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir_.filePath(QStringLiteral("second.hl7"))).constData()),
                 0);
        segvane::core::FaultyFileSystem failing(segvane::core::SystemFileSystem());
        failing.refuse = [](std::string_view name, const std::string&) {
            return name == "Truncate" ? EIO : 0;
        };
        auto form = OpenThroughDialog(path);
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1(), QStringLiteral("ZZZ"));
        form->SetFileSystem(failing);
        AnswerQuestions(*form, {QMessageBox::Cancel});  // no other file
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        // The copy, and beside it the record of the file it belongs to.
        const QStringList copies =
            QDir(dir_.path())
                .entryList({QStringLiteral("linked.hl7.segvane-backup-*")}, QDir::Files);
        // QDir sorts by name by default, so the copy comes first and its ".origin" record, which
        // has a longer name with the same start, comes second.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies.back(), copies.front() + QStringLiteral(".origin"));
        const QString copy = dir_.filePath(copies.front());
        // The copy holds the contents from before the failed write.
        QCOMPARE(ReadBytes(copy), kCrFile);
        QCOMPARE(StatusText(*form),
                 QStringLiteral("Could not save %1: Input/output error. Its old contents are kept "
                                "in %2.")
                     .arg(path, copy));
    }

    void saveToAReadOnlyFileLeavesItIntact() {
        const QString path = WriteFixture(dir_, "readonly.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        QTest::keyClick(form->Memo1(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1(), QStringLiteral("ZZZ"));
        // The file becomes read-only after it is opened, so only the save meets the permission.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        AnswerQuestions(*form, {QMessageBox::Cancel});  // no other file
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), kCrFile);
        QVERIFY2(StatusText(*form).startsWith(QStringLiteral("Could not save %1: ").arg(path)),
                 qPrintable(StatusText(*form)));
    }
};

// Runs under the program's own application class instead of QTEST_MAIN, and hands argc and argv to
// qExec so that the usual test options still apply.
int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestUnit1Files test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1_files.moc"
