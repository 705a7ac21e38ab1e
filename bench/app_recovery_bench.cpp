// A keystroke inside a segment of 10 MB (300 KB in quick mode) with crash recovery on, against
// the same keystroke with it off, in the same run: at most 1.5x (the ratio is printed at the end).
// Recovery writes a second after the first of a run of edits, on a thread of its own: the whole
// text the first time, the edits' records after it. Each keystroke is charged its share of those
// writes: an iteration is ten keystrokes (a second of brisk typing) and the write they lead to
// (with recovery off, the same second of an idle window). Times are the process's CPU time, the
// writing thread's included.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app_window.h"
#include "bench_support.h"
#include "recovery_journal.h"

namespace {

using segvane::app::RecoveryJournal;
using segvane::bench::CpuSeconds;
using segvane::bench::HugeSegmentBytes;
using segvane::bench::Window;

constexpr int kKeystrokes = 10;

std::string FileWithAHugeSegment() {
    std::string text = "MSH|^~\\&|A|B|C|D|20240101||ORU^R01|1|P|2.5\rOBX|1|ED|||";
    text.append(HugeSegmentBytes(), 'Q');
    return text + "\rNTE|1\r";
}

void Type(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Runs the window's events until the journal has written (within five seconds), or, with
// recovery off, for as long as that takes at least: the idle window (the caret's blinking)
// costs the same on both sides.
bool WaitForWrite(RecoveryJournal* journal, bool recovery) {
    QEventLoop loop;
    bool written = false;
    QObject::connect(journal, &RecoveryJournal::written, &loop, [&] {
        written = true;
        loop.quit();
    });
    QTimer::singleShot(recovery ? 5000 : RecoveryJournal::kWriteDelayMs, &loop, &QEventLoop::quit);
    loop.exec();
    return written || !recovery;
}

void BM_KeystrokeInAHugeSegment(benchmark::State& state) {
    const bool recovery = state.range(0) != 0;
    Window window(FileWithAHugeSegment(), {});
    segvane::editor::MessageEditor* editor = window.editor();
    auto* journal = window.form->findChild<RecoveryJournal*>();
    if (!recovery) QObject::disconnect(editor, nullptr, journal, nullptr);
    editor->setSelStart(editor->view().LineStart(1) +
                        static_cast<segvane::core::Offset>(HugeSegmentBytes() / 2));
    QApplication::processEvents();
    for (auto _ : state) {
        const double start = CpuSeconds();
        for (int n = 0; n < kKeystrokes; ++n) {
            Type(editor);
            QApplication::processEvents();
        }
        // The write costs CPU, on either thread.
        if (!WaitForWrite(journal, recovery)) state.SkipWithError("no recovery write");
        state.SetIterationTime((CpuSeconds() - start) / kKeystrokes);
    }
}

BENCHMARK(BM_KeystrokeInAHugeSegment)
    ->ArgName("recovery")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Iterations(segvane::bench::Quick() ? 3 : 15)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    const std::string iterations = segvane::bench::Quick() ? "3" : "15";
    std::printf("\nrecovery on / recovery off: %.2f (target: at most 1.5)\n",
                reporter.Ratio("BM_KeystrokeInAHugeSegment/recovery:1/iterations:" + iterations +
                                   "/process_time/manual_time",
                               "BM_KeystrokeInAHugeSegment/recovery:0/iterations:" + iterations +
                                   "/process_time/manual_time"));
    return 0;
}
