// Big files load while the window is up: the editor keeps its text, read-only, until the new text
// is all there; a progress bar with Cancel shows after a moment; Cancel and closing the window stop
// the load and leave everything as it was; a file larger than the free memory is turned down.
// Small files stand in for big ones here, with the size at which loads go to the background set
// to nothing, and the loading thread held at a read of the test's choosing.

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "faulty_file_system.h"
#include "form_test_support.h"
#include "load_progress.h"
#include "segvane_application.h"

using namespace segvane::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kCrFile = "A|1\rB|2\rC|3\r";
constexpr int kChunk = 1 << 20;  // the bytes the loader asks for at each read

// The system's files, with the loading thread held before one of its reads until the test opens
// the gate (or a few seconds have passed, so that a failing test cannot hang).
class GatedFiles {
public:
    explicit GatedFiles(int heldRead) {
        files_.refuse = [this, heldRead](std::string_view call, const std::string&) {
            if (call != "Read") return 0;
            if (reads_++ == heldRead) {
                waiting_ = true;
                for (int i = 0; i < 500 && !open_; ++i) std::this_thread::sleep_for(10ms);
            }
            return 0;
        };
    }
    segvane::core::FileSystem& files() { return files_; }
    bool Waiting() const { return waiting_; }
    void Open() { open_ = true; }
    int Reads() const { return reads_; }

private:
    segvane::core::FaultyFileSystem files_{segvane::core::SystemFileSystem()};
    std::atomic<bool> open_ = false;
    std::atomic<bool> waiting_ = false;
    std::atomic<int> reads_ = 0;
};

bool Loading(TForm1& form) {
    return form.Memo1()->isReadOnly();
}

QProgressBar* ProgressBar(TForm1& form) {
    return Find<QProgressBar>(form, "loadProgressBar");
}

// Segments of 100 bytes, CR-terminated, to fill the given number of bytes.
QByteArray Segments(int bytes) {
    QByteArray segment("OBX|1|TX|");
    segment.append(QByteArray(90, 'x')).append('\r');
    return segment.repeated(bytes / segment.size());
}

}  // namespace

class TestUnit1BigFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A window showing kCrFile, with the next file to open ready in the Open dialog and a big
    // file's load waiting at the given read.
    std::unique_ptr<TForm1> WindowLoading(const QString& next, GatedFiles& gate) {
        auto form = OpenThroughDialog(WriteFixture(dir_, "before.hl7", kCrFile));
        form->activateWindow();  // as the window manager does when the menu closes
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("main window not active");
        form->SetFileSystem(gate.files());
        form->SetBackgroundLoadThreshold(0);
        AnswerOpenDialog(*form, next);
        return form;
    }

private slots:
    void bigFileLoadsWhileTheWindowIsUp() {
        const QString path = WriteFixture(dir_, "big.hl7", "X|1\rY|2\r");
        GatedFiles gate(0);
        auto form = WindowLoading(path, gate);
        const QString before = dir_.filePath(QStringLiteral("before.hl7"));
        QElapsedTimer started;
        started.start();
        QTest::keyClick(form->Memo1(), Qt::Key_O, Qt::ControlModifier);
        const bool quick = started.elapsed() < LoadProgress::kShowAfterMs - 50;
        QTRY_VERIFY(gate.Waiting());
        if (quick) QVERIFY(!ProgressBar(*form)->isVisible());  // not for a moment

        // Meanwhile the window shows the text it had, which cannot be changed, and nothing else
        // can be loaded.
        QVERIFY(Loading(*form));
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + before);
        QCOMPARE(StatusText(*form), QStringLiteral("Opening ") + path);
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QCOMPARE(Lines(*form).first(), QByteArray("A|1\r"));
        QVERIFY(!Find<QAction>(*form, "Open1")->isEnabled());
        QVERIFY(!Find<QAction>(*form, "LoadASCIICodes1")->isEnabled());
        QTRY_VERIFY(ProgressBar(*form)->isVisible());

        gate.Open();
        QTRY_VERIFY(!Loading(*form));
        QCOMPARE(Lines(*form), (QList<QByteArray>{"X|1\r", "Y|2\r"}));
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        QVERIFY(StatusText(*form).isEmpty());
        QVERIFY(!ProgressBar(*form)->isVisible());
        QVERIFY(Find<QAction>(*form, "Open1")->isEnabled());
        QVERIFY(Find<QAction>(*form, "LoadASCIICodes1")->isEnabled());
        // The caret at the start, and Save writes to the file loaded.
        QTest::keyClicks(form->Memo1(), QStringLiteral("Z"));
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(path), QByteArray("ZX|1\rY|2\r"));
    }

    void cancelHalfWayLeavesTheTextAsItWas() {
        const QByteArray big = Segments(5 * kChunk);
        const QString path = WriteFixture(dir_, "cancelled.hl7", big);
        GatedFiles gate(1);  // held after the first chunk
        auto form = WindowLoading(path, gate);
        QTest::keyClicks(form->Memo1(), QStringLiteral("ZZ"));
        const QList<QByteArray> edited = Lines(*form);
        const QString caption = Caption(*form);
        AnswerQuestions(*form, {QMessageBox::Discard});
        QTest::keyClick(form->Memo1(), Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(gate.Waiting());
        QTRY_VERIFY(ProgressBar(*form)->isVisible());
        QTRY_COMPARE(ProgressBar(*form)->value(), int(qint64(kChunk) * 1000 / big.size()));

        QTest::mouseClick(Find<QPushButton>(*form, "cancelLoadButton"), Qt::LeftButton);
        gate.Open();
        QTRY_VERIFY(!Loading(*form));
        QCOMPARE(gate.Reads(), 2);  // nothing read after the chunk in hand
        QCOMPARE(Lines(*form), edited);
        QCOMPARE(Caption(*form), caption);
        QCOMPARE(StatusText(*form), QStringLiteral("Opening %1 cancelled.").arg(path));
        QVERIFY(!ProgressBar(*form)->isVisible());
        // The text goes on where it was, and Save still writes to its file.
        QTest::keyClick(form->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(dir_.filePath(QStringLiteral("before.hl7"))), "ZZ" + kCrFile);
        QCOMPARE(ReadBytes(path), big);
    }

    void closingTheWindowStopsTheLoad() {
        const QString path = WriteFixture(dir_, "closed.hl7", Segments(5 * kChunk));
        GatedFiles gate(0);
        auto form = WindowLoading(path, gate);
        QTest::keyClick(form->Memo1(), Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(gate.Waiting());
        // The window waits for the loading thread to stop, which it does once its read returns.
        std::thread release([&gate] {
            std::this_thread::sleep_for(50ms);
            gate.Open();
        });
        QTest::keyClick(form->Memo1(), Qt::Key_Q, Qt::ControlModifier);
        release.join();
        QVERIFY(!form->isVisible());
        QVERIFY(gate.Reads() <= 2);  // stopped after the first chunk, of six
    }

    void fileLargerThanTheFreeMemoryIsTurnedDown() {
        const QString path = dir_.filePath(QStringLiteral("huge.hl7"));
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        if (!huge.resize(qint64(1) << 42)) QSKIP("no room for a sparse file of 4 TiB here");
        huge.close();
        auto form = OpenThroughDialog(WriteFixture(dir_, "kept.hl7", kCrFile));
        const QString caption = Caption(*form);
        AnswerOpenDialog(*form, path);
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
        QVERIFY(!Loading(*form));
        QCOMPARE(Lines(*form).size(), 3);
        QCOMPARE(Caption(*form), caption);
        const QString prefix = QStringLiteral("Not opened: %1 is %2, more than the ")
                                   .arg(path, QLocale().formattedDataSize(qint64(1) << 42));
        QVERIFY2(StatusText(*form).startsWith(prefix), qPrintable(StatusText(*form)));
        QVERIFY2(StatusText(*form).endsWith(QStringLiteral(" of memory available.")),
                 qPrintable(StatusText(*form)));
        QFile::remove(path);
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestUnit1BigFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unit1_big_files.moc"
