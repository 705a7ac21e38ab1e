// A keystroke in the last message of a batch of 1,000,000 ADT messages (about 1 GB; 20,000 in
// quick mode) with the Messages dock and the Inspector open, against the same keystroke with both
// closed, in the same run: at most 2x (the ratio is printed at the end). An edit reaches the dock
// and the status bar's message count as a change record, so neither looks at the whole batch
// again. A keystroke is a character typed and taken back with Backspace, timed until the window
// has handled everything they started (the dock's listing and the status bar's count included). Times are the process's CPU
// time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "app_window.h"
#include "batch_file.h"
#include "bench_support.h"

namespace {

using segvane::bench::Quick;
using segvane::bench::TimeCpu;
using segvane::bench::Window;

std::size_t Messages() {
    return Quick() ? 20'000 : 1'000'000;
}

void WriteBatch(std::ofstream& out) {
    std::string piece;
    for (std::size_t n = 0; n < Messages(); ++n) {
        segvane::bench::AppendAdt(piece, n, "DOE", "JOHN", "\r\n");
        if (piece.size() >= (std::size_t{1} << 20) || n + 1 == Messages()) {
            out << piece;
            piece.clear();
        }
    }
}

void Press(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Events handled until the Messages dock lists and the status bar counts nothing more.
void Settle(TForm1& form) {
    const auto* stop = form.findChild<QPushButton*>(QStringLiteral("messagesStop"));
    const auto* place = form.findChild<QLabel*>(QStringLiteral("lblMessagePlace"));
    do {
        QApplication::processEvents();
    } while (stop->isVisible() || place->text().startsWith(QStringLiteral("Counting")));
}

void BM_KeystrokeInTheLastMessage(benchmark::State& state) {
    const bool docksOpen = state.range(0) != 0;
    Window window(WriteBatch, docksOpen ? QStringList{QStringLiteral("messagesDock"),
                                                      QStringLiteral("Inspector")}
                                        : QStringList{});
    segvane::editor::MessageEditor* editor = window.editor();
    Settle(*window.form);
    // In the last message's PID segment (its fourth line from the end).
    const segvane::core::MessageView& view = editor->view();
    editor->setSelStart(view.LineStart(view.LineCount() - 5) + 10);
    Settle(*window.form);
    for (auto _ : state) {
        TimeCpu(state, [&] {
            Press(editor, Qt::Key_X, QStringLiteral("x"));
            Press(editor, Qt::Key_Backspace, QString());
            Settle(*window.form);
        });
    }
    state.counters["lines"] = static_cast<double>(view.LineCount());
}

BENCHMARK(BM_KeystrokeInTheLastMessage)
    ->ArgName("docks_open")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    std::printf(
        "\ndocks open / docks closed: %.2f (target: at most 2)\n",
        reporter.Ratio("BM_KeystrokeInTheLastMessage/docks_open:1/iterations:200/manual_time",
                       "BM_KeystrokeInTheLastMessage/docks_open:0/iterations:200/manual_time"));
    return 0;
}
