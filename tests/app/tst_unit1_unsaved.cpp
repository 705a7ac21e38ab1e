// Nothing lost in the main window: the modified mark, the question before changed text is replaced
// or closed (and each answer to it), the file Save writes to after each kind of load, and files
// dropped onto the window.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

namespace {

const QByteArray kCrFile = "A|1\rB|2\rC|3\r";
const QByteArray kOtherFile = "X|1\rY|2\r";

// A file dragged from a file manager and dropped on the editor, as the window system delivers it:
// to the window, which finds the widget that takes drops.
void DropFile(TForm1& form, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWindow* window = form.windowHandle();
    const QPointF at = form.Memo1()->viewport()->mapTo(&form, QPoint(20, 20));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    QVERIFY(drop.isAccepted());
    QCoreApplication::processEvents();  // the file opens once the drop is over
}

// The ways to replace or close the text, each with how to tell that it went ahead.
enum class Way { Open, LoadASCIICodes, Drop, Exit, CloseWindow };

void GoAhead(TForm1& form, Way way, const QString& otherFile) {
    switch (way) {
        case Way::Open:
            AnswerOpenDialog(form, otherFile);
            ChooseMenuItem(form, Qt::Key_F, Qt::Key_O);
            break;
        case Way::LoadASCIICodes:
            ChooseMenuItem(form, Qt::Key_F, Qt::Key_L);
            break;
        case Way::Drop:
            DropFile(form, otherFile);
            break;
        case Way::Exit:
            ChooseMenuItem(form, Qt::Key_F, Qt::Key_X);
            break;
        case Way::CloseWindow:
            form.windowHandle()->close();  // as the title bar's close button does
            break;
    }
}

bool WentAhead(TForm1& form, Way way) {
    switch (way) {
        case Way::Open:
        case Way::Drop:
            return Lines(form) == QList<QByteArray>{"X|1\r", "Y|2\r"};
        case Way::LoadASCIICodes:
            return Lines(form).size() == 255;
        case Way::Exit:
        case Way::CloseWindow:
            return !form.isVisible();
    }
    return false;
}

}  // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class TestUnit1Unsaved : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void modifiedMarkFollowsEditsUndoAndSave() {
        const QString path = WriteFixture(dir_, "mark.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        const QString caption = QStringLiteral("Segvane - ") + path;
        QCOMPARE(Caption(*form), caption);
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QCOMPARE(Caption(*form), caption + "*");
        QTest::keyClick(form->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Caption(*form), caption);
        QTest::keyClick(form->Memo1(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Caption(*form), caption + "*");
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(Caption(*form), caption);
        QCOMPARE(ReadBytes(path), "Z" + kCrFile);
        // Undo after the save changes the text from the saved one again.
        QTest::keyClick(form->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Caption(*form), caption + "*");

        // Typed into the empty window: the application title alone, marked.
        auto empty = StartForm();
        QTest::keyClicks(empty->Memo1(), QStringLiteral("MSH"));
        QCOMPARE(Caption(*empty), QStringLiteral("Segvane*"));
    }

    // Every way of replacing or closing changed text asks first; Save writes it and goes ahead,
    // Discard goes ahead without it, Cancel changes nothing. Unchanged text goes without a word.
    void replacingChangedTextAsksFirst_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        const std::pair<Way, const char*> ways[] = {
            {Way::Open, "Open"}, {Way::LoadASCIICodes, "Load ASCII Codes"}, {Way::Drop, "drop"},
            {Way::Exit, "Exit"}, {Way::CloseWindow, "close button"},
        };
        for (const auto& [way, name] : ways) {
            for (const auto& [answer, answerName] :
                 {std::pair{QMessageBox::Save, "Save"}, std::pair{QMessageBox::Discard, "Discard"},
                  std::pair{QMessageBox::Cancel, "Cancel"}}) {
                QTest::addRow("%s, %s", name, answerName) << way << true << answer;
            }
            QTest::addRow("%s, unchanged", name) << way << false << QMessageBox::NoButton;
        }
    }
    void replacingChangedTextAsksFirst() {
        QFETCH(Way, way);
        QFETCH(bool, edited);
        QFETCH(QMessageBox::StandardButton, answer);
        const QString path = WriteFixture(dir_, "edited.hl7", kCrFile);
        const QString other = WriteFixture(dir_, "other.hl7", kOtherFile);
        auto form = OpenThroughDialog(path);
        if (edited) QTest::keyClicks(form->Memo1(), QStringLiteral("ZZ"));
        const QList<QByteArray> before = Lines(*form);
        const QString caption = Caption(*form);
        const auto answers =
            AnswerQuestions(*form, edited ? QList<QMessageBox::StandardButton>{answer}
                                          : QList<QMessageBox::StandardButton>{});

        GoAhead(*form, way, other);
        QCOMPARE(answers->asked.size(), edited ? 1 : 0);
        if (edited) {
            QCOMPARE(answers->asked.first(),
                     QStringLiteral("The text has been changed. Do you want to save it to %1?")
                         .arg(path));
        }
        QCOMPARE(ReadBytes(path), answer == QMessageBox::Save ? "ZZ" + kCrFile : kCrFile);
        if (answer == QMessageBox::Cancel) {
            QVERIFY(!WentAhead(*form, way));
            QCOMPARE(Lines(*form), before);
            QCOMPARE(Caption(*form), caption);
            QVERIFY(form->isVisible());
        } else {
            QVERIFY(WentAhead(*form, way));
        }
    }

    // A Save that fails inside the question keeps the text and the window, as Cancel does.
    void failedSaveInTheQuestionKeepsTheText() {
        const QString folder = dir_.filePath(QStringLiteral("vanishing"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/file.hl7");
        WriteBytes(path, kCrFile);
        auto form = OpenThroughDialog(path);
        QTest::keyClicks(form->Memo1(), QStringLiteral("ZZ"));
        QVERIFY(QDir(folder).removeRecursively());
        AnswerQuestions(*form, {QMessageBox::Save, QMessageBox::Cancel});  // no other file
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_X);
        QVERIFY(form->isVisible());
        QCOMPARE(Lines(*form).first(), QByteArray("ZZA|1\r"));
        QVERIFY2(StatusText(*form).startsWith(QStringLiteral("Could not save %1: ").arg(path)),
                 qPrintable(StatusText(*form)));
    }

    // The question is a message box with Save, Discard and Cancel, answered with the mouse.
    void questionIsAMessageBox() {
        TForm1 form({QStringLiteral("segvane")});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClicks(form.Memo1(), QStringLiteral("MSH"));
        for (const QMessageBox::StandardButton answer :
             {QMessageBox::Cancel, QMessageBox::Discard}) {
            bool shown = false;
            OnNextModal([&shown, answer](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QStringLiteral("Segvane"));
                QCOMPARE(box->text(),
                         QStringLiteral("The text has been changed. Do you want to save it?"));
                QCOMPARE(box->icon(), QMessageBox::Warning);
                QCOMPARE(box->standardButtons(),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                QTest::mouseClick(box->button(answer), Qt::LeftButton);
                shown = true;
            });
            ChooseMenuItem(form, Qt::Key_F, Qt::Key_L);
            QVERIFY(shown);
            form.activateWindow();  // as the window manager does when the box closes
            QVERIFY(QTest::qWaitForWindowActive(&form));
        }
        QCOMPARE(form.Memo1()->view().LineCount(), 255);
    }

    // Save writes to the file of the last load that read it whole, or that found no file (Save
    // creates it), wherever the name came from. After a load that could not read the file whole,
    // Save writes nothing and says why.
    void saveTargetAfterEachKindOfLoad_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::function<std::unique_ptr<TForm1>(const QString&)>>("load");
        QTest::addColumn<QByteArray>("saved");  // the file afterwards; null: as it was
        QTest::addColumn<QString>("status");    // %1: the path
        using Load = std::function<std::unique_ptr<TForm1>(const QString&)>;
        const Load commandLine = [](const QString& p) { return StartForm({p}); };
        const Load dialog = [](const QString& p) { return OpenThroughDialog(p); };
        const Load drop = [](const QString& p) {
            auto form = StartForm();
            DropFile(*form, p);
            return form;
        };
        const QString saved = QStringLiteral("Saved %1");
        QTest::newRow("command line")
            << WriteFixture(dir_, "cmdline.hl7", kCrFile) << commandLine << "ZZ" + kCrFile << saved;
        QTest::newRow("dropped") << WriteFixture(dir_, "dropped.hl7", kCrFile) << drop
                                 << "ZZ" + kCrFile << saved;
        QTest::newRow("no such file")
            << dir_.filePath(QStringLiteral("new.hl7")) << commandLine << QByteArray("ZZ") << saved;
        QTest::newRow("no such file, from the dialog")
            << dir_.filePath(QStringLiteral("new2.hl7")) << dialog << QByteArray("ZZ") << saved;
        QTest::newRow("a folder")
            << dir_.filePath(QStringLiteral("folder")) << dialog << QByteArray()
            << QStringLiteral("Nothing saved: %1 could not be read, so it is not written over.");
        // Reading a process's memory from address 0 fails after the file was opened.
        QTest::newRow("read in part")
            << QStringLiteral("/proc/self/mem") << commandLine << QByteArray()
            << QStringLiteral(
                   "Nothing saved: only part of %1 could be read, and saving would cut "
                   "it short.");
    }
    void saveTargetAfterEachKindOfLoad() {
        QFETCH(QString, path);
        QFETCH(std::function<std::unique_ptr<TForm1>(const QString&)>, load);
        QFETCH(QByteArray, saved);
        QFETCH(QString, status);
        QDir().mkpath(dir_.filePath(QStringLiteral("folder")));
        const QByteArray before = ReadBytes(path);
        auto form = load(path);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        QTest::keyClicks(form->Memo1(), QStringLiteral("ZZ"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), saved.isNull() ? before : saved);
        QCOMPARE(StatusText(*form), status.arg(path));
    }

    // File > New asks about unsaved edits first; Cancel keeps the file, Discard leaves an empty
    // text of no file, which Save then asks a name for.
    void newStartsAnUntitledText() {
        const QString path = WriteFixture(dir_, "kept.hl7", "MSH|1\r");
        auto form = OpenThroughDialog(path);
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        const auto answers = AnswerQuestions(*form, {QMessageBox::Cancel, QMessageBox::Discard});
        QTest::keyClick(form->Memo1(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path + QStringLiteral("*"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_N);
        QCOMPARE(answers->asked.size(), 2);
        QVERIFY(Lines(*form).isEmpty());
        QCOMPARE(Caption(*form), QStringLiteral("Segvane"));
        QCOMPARE(ReadBytes(path), QByteArray("MSH|1\r"));
        QTest::keyClicks(form->Memo1(), QStringLiteral("MSH|2"));
        const QString named = dir_.filePath(QStringLiteral("new.hl7"));
        form->SetSaveDialog([named](QWidget*) { return std::optional<QString>(named); });
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(named), QByteArray("MSH|2"));
    }

    // File > New, then Save: the Save dialog itself asks for a name, starting in the folder of
    // the file opened last; the name typed there is written and named in the caption.
    void saveOfANewTextOpensTheSaveDialogInTheLastFolder() {
        QTemporaryDir folder;
        const QString opened = WriteFixture(folder, "opened.hl7", "MSH|1\r");
        auto form = StartForm({opened});
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_N);
        QTest::keyClicks(form->Memo1(), QStringLiteral("MSH|2"));
        QString shownIn;
        OnNextModal([&shownIn](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                modal->close();
                return;
            }
            shownIn = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QTest::keyClicks(name, QStringLiteral("named.hl7"));
            QTest::keyClick(name, Qt::Key_Return);
            if (dialog->isVisible()) dialog->reject();  // the test fails instead of hanging
        });
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(shownIn, QFileInfo(folder.path()).canonicalFilePath());
        const QString named = folder.filePath(QStringLiteral("named.hl7"));
        QCOMPARE(ReadBytes(named), QByteArray("MSH|2"));
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + named);
    }

    // Text typed into the window before anything was loaded is saved where the user chooses;
    // the window then names that file, and the next Save writes there without asking.
    void saveWithoutAFileAsksForAName() {
        auto form = StartForm();
        QTest::keyClicks(form->Memo1(), QStringLiteral("MSH|1"));
        int asked = 0;
        form->SetSaveDialog([&asked](QWidget*) {
            ++asked;
            return std::optional<QString>();
        });
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(asked, 1);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane*"));

        const QString path = dir_.filePath(QStringLiteral("named.hl7"));
        form->SetSaveDialog([&asked, path](QWidget*) {
            ++asked;
            return std::optional<QString>(path);
        });
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), QByteArray("MSH|1"));
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        QTest::keyClicks(form->Memo1(), QStringLiteral("2"));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), QByteArray("MSH|12"));
        QCOMPARE(asked, 2);
    }

    // After Load ASCII Codes, Save asks before the listing goes over the file, once.
    void listingIsWrittenOverTheFileOnlyWhenAgreed() {
        const QString path = WriteFixture(dir_, "listing.hl7", kCrFile);
        auto form = OpenThroughDialog(path);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_L);
        const auto answers = AnswerQuestions(*form, {QMessageBox::Cancel, QMessageBox::Save});
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path), kCrFile);
        QVERIFY(form->isWindowModified());
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QCOMPARE(ReadBytes(path).size(), 255 * 9);
        QVERIFY(!form->isWindowModified());
        QCOMPARE(answers->asked.size(), 2);
        QCOMPARE(answers->asked.first(),
                 QStringLiteral("The text is the ASCII code listing. Do you want to write it "
                                "over %1?")
                     .arg(path));
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);  // no question now
        QCOMPARE(answers->asked.size(), 2);
    }

    // After a load the caret stands where the view shows the text: at its start.
    void firstKeyAfterALoadLandsAtTheStart() {
        const QString path = WriteFixture(dir_, "caret.hl7", kCrFile);
        auto form = StartForm({path});
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QCOMPARE(Lines(*form).first(), QByteArray("ZA|1\r"));
        const QString other = WriteFixture(dir_, "caret2.hl7", kOtherFile);
        AnswerQuestions(*form, {QMessageBox::Discard});
        DropFile(*form, other);
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QCOMPARE(Lines(*form).first(), QByteArray("ZX|1\r"));
    }

    void dropOfWhatIsNoFileIsTurnedDown() {
        auto form = StartForm();
        QMimeData data;
        data.setText(QStringLiteral("PID|1"));
        data.setUrls({QUrl(QStringLiteral("https://example.org/a.hl7"))});
        QDragEnterEvent enter(QPoint(300, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(Caption(*form), QStringLiteral("Segvane"));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestUnit1Unsaved test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1_unsaved.moc"
