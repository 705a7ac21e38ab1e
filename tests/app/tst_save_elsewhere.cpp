// Nothing lost when saving fails or was interrupted: a file that cannot be written is saved to
// another one, Save a Copy keeps the file Save writes, what an unfinished save left is found when
// the file is opened again, and Enter on a question writes nothing and drops nothing.

#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "faulty_file_system.h"
#include "form_test_support.h"
#include "question_box.h"
#include "segvane_application.h"

using namespace segvane::test;

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

const QByteArray kOld = "MSH|^~\\&|old\rPID|1|old\rOBX|1|old\r";

void Edit(TForm1& form) {
    QTest::keyClick(form.Memo1(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(form.Memo1(), QStringLiteral("ZZ"));
}

void AnswerSaveDialog(TForm1& form, const QString& path) {
    form.SetSaveDialog([path](QWidget*) { return std::optional<QString>(path); });
}

QByteArray Text(TForm1& form) {
    return Lines(form).join();
}

// The files in folder other than these.
QStringList FilesBesides(const QString& folder, const QStringList& these) {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : these) files.removeAll(name);
    return files;
}

struct Asked {
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the questions from the list (Cancel beyond it) and keeps what was asked.
std::shared_ptr<QList<Asked>> RecordQuestions(TForm1& form,
                                              QList<QMessageBox::StandardButton> answers) {
    auto asked = std::make_shared<QList<Asked>>();
    form.SetQuestion([asked, answers](QWidget*, const QString& text,
                                      QMessageBox::StandardButtons buttons) mutable {
        asked->append({text, buttons});
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    });
    return asked;
}

// The message boxes that come up while the watch lives: key is pressed in the first where the
// keyboard sends it (the widget with the focus), Escape in any further one.
struct BoxWatch {
    int boxes = 0;
    QMessageBox::StandardButton firstDefault = QMessageBox::NoButton;
    QTimer timer;
};
std::unique_ptr<BoxWatch> WatchBoxes(Qt::Key key) {
    auto watch = std::make_unique<BoxWatch>();
    BoxWatch* seen = watch.get();
    watch->timer.setInterval(10);
    QObject::connect(&watch->timer, &QTimer::timeout, [seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (++seen->boxes == 1) seen->firstDefault = box->standardButton(box->defaultButton());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box,
                        seen->boxes == 1 ? key : Qt::Key_Escape);
    });
    watch->timer.start();
    return watch;
}

// Runs action with key pressed in the box it brings up: there is one box, Cancel its default.
void PressInTheBox(Qt::Key key, const std::function<void()>& action) {
    const auto watch = WatchBoxes(key);
    action();
    watch->timer.stop();
    QCOMPARE(watch->boxes, 1);
    QCOMPARE(watch->firstDefault, QMessageBox::Cancel);
}

}  // namespace

class TestSaveElsewhere : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // Save to a read-only file offers another file; that file gets the text and becomes the one
    // Save writes. Cancel leaves the text modified and the status bar's sentence as it was.
    void readOnlyFileIsSavedToAnotherFile() {
        const QString path = WriteFixture(dir_, "locked.hl7", kOld);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QString other = dir_.filePath(QStringLiteral("elsewhere.hl7"));
        auto form = OpenThroughDialog(path);
        Edit(*form);
        AnswerSaveDialog(*form, other);

        auto asked = AnswerQuestions(*form, {QMessageBox::Cancel});
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked->asked.size(), 1);
        QVERIFY2(asked->asked.front().contains(QStringLiteral("another file")),
                 qPrintable(asked->asked.front()));
        QVERIFY(!QFile::exists(other));
        QVERIFY(form->Memo1()->isModified());
        const QString failure = StatusText(*form);
        QVERIFY2(failure.startsWith(QStringLiteral("Could not save %1: ").arg(path)) &&
                     failure.endsWith(QStringLiteral(". The file was left as it was.")),
                 qPrintable(failure));
        QVERIFY(asked->asked.front().startsWith(failure));

        asked = AnswerQuestions(*form, {QMessageBox::Save});
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked->asked.size(), 1);
        QCOMPARE(ReadBytes(path), kOld);
        QCOMPARE(ReadBytes(other), "ZZ" + kOld);
        QVERIFY(!form->Memo1()->isModified());
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - %1").arg(other));
        QCOMPARE(StatusText(*form), QStringLiteral("Saved %1").arg(other));

        // Save now writes the other file, without a question.
        AnswerQuestions(*form);
        Edit(*form);
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(other), "ZZZZ" + kOld);
        QCOMPARE(ReadBytes(path), kOld);
    }

    // File > Save a Copy… (after Save) writes the text to another file and leaves the text's own
    // file, and whether the text is saved to it, as they were.
    void saveACopyKeepsTheFileAndTheModifiedState() {
        const QString path = WriteFixture(dir_, "kept.hl7", kOld);
        const QString copy = dir_.filePath(QStringLiteral("copy.hl7"));
        auto form = OpenThroughDialog(path);
        const QList<QAction*> items = Find<QMenu>(*form, "File1")->actions();
        const qsizetype save = items.indexOf(Find<QAction>(*form, "Save1"));
        QVERIFY(save >= 0 && save + 1 < items.size());
        QCOMPARE(items.at(save + 1)->objectName(), QStringLiteral("SaveACopy1"));
        QCOMPARE(items.at(save + 1)->text(), QStringLiteral("Save a &Copy\u2026"));

        Edit(*form);
        AnswerSaveDialog(*form, copy);
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ReadBytes(copy), "ZZ" + kOld);
        QCOMPARE(ReadBytes(path), kOld);
        QVERIFY(form->Memo1()->isModified());
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - %1*").arg(path));
        QCOMPARE(StatusText(*form), QStringLiteral("Saved a copy in %1").arg(copy));

        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(path), "ZZ" + kOld);
        QVERIFY(!form->Memo1()->isModified());

        // A copy of saved text leaves it saved; a copy over its own file is a save of it.
        const QString second = dir_.filePath(QStringLiteral("second-copy.hl7"));
        AnswerSaveDialog(*form, second);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_C);
        QCOMPARE(ReadBytes(second), "ZZ" + kOld);
        QVERIFY(!form->Memo1()->isModified());
        Edit(*form);
        AnswerSaveDialog(*form, path);
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ReadBytes(path), "ZZZZ" + kOld);
        QVERIFY(!form->Memo1()->isModified());
    }

    // A save crashed part way (every call fails from the named one on, as when the system went
    // down); the file opened again tells what was left and does what the answer says.
    void unfinishedSaveIsFoundWhenTheFileIsOpened_data() {
        QTest::addColumn<bool>("inPlace");  // a second name: the save writes into the file
        QTest::addColumn<QString>("crashAt");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("restored");  // the file holds its old bytes again
        QTest::addColumn<bool>("removed");   // nothing is left over
        QTest::newRow("writing into the file, restored")
            << true << "Truncate" << QMessageBox::RestoreDefaults << true << true;
        QTest::newRow("writing into the file, discarded")
            << true << "Truncate" << QMessageBox::Discard << false << true;
        QTest::newRow("writing into the file, kept")
            << true << "Truncate" << QMessageBox::Cancel << false << false;
        QTest::newRow("before the new file took the name, discarded")
            << false << "Rename" << QMessageBox::Discard << true << true;
    }
    void unfinishedSaveIsFoundWhenTheFileIsOpened() {
        QFETCH(bool, inPlace);
        QFETCH(QString, crashAt);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, restored);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = WriteFixture(dir, "crashed.hl7", kOld);
        QStringList names = {QStringLiteral("crashed.hl7")};
        if (inPlace) {
            names << QStringLiteral("second.hl7");
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(dir.filePath(names.back())).constData()),
                     0);
        }
        {
            auto form = OpenThroughDialog(path);
            QTest::keyClick(form->Memo1(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form->Memo1(), QStringLiteral("X"));  // shorter than the file
            segvane::core::FaultyFileSystem crashing(segvane::core::SystemFileSystem());
            crashing.refuse = [&](std::string_view call, const std::string&) {
                if (call == crashAt.toStdString()) crashing.crashCall = 0;
                return 0;
            };
            form->SetFileSystem(crashing);
            AnswerQuestions(*form, {QMessageBox::Cancel});  // no other file
            QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(crashing.Crashed());
            form->SetFileSystem(segvane::core::SystemFileSystem());
        }
        const QByteArray afterCrash = ReadBytes(path);
        QCOMPARE(afterCrash == kOld, !inPlace);
        const QStringList left = FilesBesides(dir.path(), names);
        QCOMPARE(left.size(), inPlace ? 2 : 1);  // a copy and its record, or the new bytes

        auto form = StartForm();
        const auto asked = RecordQuestions(*form, {answer});
        AnswerOpenDialog(*form, path);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QCOMPARE(asked->size(), 1);
        const Asked& question = asked->front();
        QVERIFY2(question.text.startsWith(
                     QStringLiteral("An earlier save of %1 did not finish.").arg(path)),
                 qPrintable(question.text));
        for (const QString& name : left) {
            if (!name.endsWith(QStringLiteral(".origin"))) {
                QVERIFY2(question.text.contains(dir.filePath(name)), qPrintable(question.text));
            }
        }
        QCOMPARE(question.buttons.testFlag(QMessageBox::RestoreDefaults), inPlace);
        QCOMPARE(question.buttons.testFlag(QMessageBox::Cancel), true);

        QCOMPARE(ReadBytes(path), restored ? kOld : afterCrash);
        QCOMPARE(Text(*form), ReadBytes(path));  // the file as it is now is what opens
        QCOMPARE(FilesBesides(dir.path(), names), removed ? QStringList() : left);
        if (answer == QMessageBox::RestoreDefaults) {
            QVERIFY2(StatusText(*form).startsWith(QStringLiteral("Restored %1").arg(path)),
                     qPrintable(StatusText(*form)));
        }
        if (inPlace) QCOMPARE(ReadBytes(dir.filePath(names.back())), ReadBytes(path));
    }

    // After Load ASCII Codes, closing the window and pressing Enter (or Escape) on the real
    // question keeps the window, the listing and the file; so does Enter on the question before
    // the listing is written over the file, and on the offer of another file.
    void enterOnTheQuestionsDropsAndWritesNothing() {
        const QString path = WriteFixture(dir_, "listing.hl7", kOld);
        auto form = OpenThroughDialog(path);
        form->SetQuestion(segvane::app::AskInMessageBox);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_L);
        QCOMPARE(form->Memo1()->view().LineCount(), 255);
        QVERIFY(form->Memo1()->isModified());
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            PressInTheBox(key, [&form] { form->windowHandle()->close(); });
            QVERIFY(form->isVisible());
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
        QCOMPARE(ReadBytes(path), kOld);

        const auto save = [&form] {
            QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        };
        PressInTheBox(Qt::Key_Return, save);
        QCOMPARE(ReadBytes(path), kOld);
        QCOMPARE(form->Memo1()->view().LineCount(), 255);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        // A failed save's offer of another file: Enter runs no Save dialog.
        bool dialogRan = false;
        form->SetSaveDialog([&dialogRan](QWidget*) {
            dialogRan = true;
            return std::optional<QString>();
        });
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        // The listing is written over the file: the save fails and offers another file.
        form->SetQuestion([first = true](QWidget* parent, const QString& text,
                                         QMessageBox::StandardButtons buttons) mutable {
            if (std::exchange(first, false)) return QMessageBox::Save;
            return segvane::app::AskInMessageBox(parent, text, buttons);
        });
        PressInTheBox(Qt::Key_Return, save);
        QVERIFY(!dialogRan);
        QCOMPARE(ReadBytes(path), kOld);
        QVERIFY(form->Memo1()->isModified());
        form->SetQuestion([](QWidget*, const QString&, QMessageBox::StandardButtons) {
            return QMessageBox::Discard;
        });
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestSaveElsewhere test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_save_elsewhere.moc"
