// A command whose work throws fails with a message in the status bar, and the window goes on:
// nothing unwinds through Qt. The plain QApplication here has no handler of its own for what a
// slot lets escape.

#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "faulty_file_system.h"
#include "form_test_support.h"

using namespace segvane::test;

class TestReported : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void aThrowingMenuCommandIsReportedAndTheWindowGoesOn() {
        const struct {
            const char* name;
            std::function<void()> fail;
            QString message;
        } cases[] = {
            {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("Not enough memory")},
            {"other", [] { throw std::runtime_error("the disk went away"); },
             QStringLiteral("the disk went away")},
        };
        const QString path = WriteFixture(dir_, "a.hl7", "A|1\rB|2\r");
        for (const auto& c : cases) {
            segvane::core::FaultyFileSystem failing(segvane::core::SystemFileSystem());
            failing.refuse = [&c](std::string_view call, const std::string&) {
                if (call == "OpenForReading") c.fail();
                return 0;
            };
            auto form = StartForm();
            form->SetFileSystem(failing);
            AnswerOpenDialog(*form, path);
            ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);  // File > Open
            QCOMPARE(StatusText(*form), c.message);
            QVERIFY2(form->isVisible(), c.name);

            // The window still takes commands: the same file opens through the system's calls.
            form->SetFileSystem(segvane::core::SystemFileSystem());
            ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
            QCOMPARE(Lines(*form), (QList<QByteArray>{"A|1\r", "B|2\r"}));
            QVERIFY2(StatusText(*form).isEmpty(), qPrintable(StatusText(*form)));
        }
    }
};

QTEST_MAIN(TestReported)
#include "tst_reported.moc"
