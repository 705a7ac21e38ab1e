// The Inspector's cost in the main window, offscreen, against core in the same run:
//   - caret moves in a message of 100 segments of a 1,000,000-segment file and in a message
//     holding a 10 MB segment, against core finding the message around the caret and the element
//     at it (BM_CaretStructure_Core). BM_CaretMove/scenario/dock/repaint runs them with the dock
//     hidden (0) or open (1), timing the handling of the move alone (0) or until the window has
//     repainted (1); counter x_core: its time / core's (the issue allows 5), ms: its time;
//   - a keystroke in the 10 MB segment with the dock open against the same with it hidden
//     (counter x_hidden; the issue allows 2).
// Times are the process's CPU time, so that other work on a shared machine stays out of them.
// Quick mode (SEGVANE_BENCH_QUICK) uses 20,000 segments and a 300 KB segment.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "Unit1.h"
#include "app_window.h"
#include "bench_support.h"
#include "editor/message_editor.h"
#include "hl7/hl7_message.h"
#include "views/view_message.h"

namespace core = segvane::core;

namespace {

using segvane::bench::BatchSegments;
using segvane::bench::CpuSeconds;
using segvane::bench::HugeSegmentBytes;
using segvane::bench::TimeCpu;
using segvane::bench::Window;

QStringList DocksShown(bool inspector) {
    return inspector ? QStringList{QStringLiteral("Inspector")} : QStringList{};
}
constexpr std::size_t kMessageSegments = 100;

// Messages of 100 segments: an MSH, a PID, then OBX segments, each line ending in CR.
std::string BatchText() {
    std::string text;
    text.reserve(BatchSegments() * 80);
    for (std::size_t i = 0; i < BatchSegments(); ++i) {
        const std::size_t n = i % kMessageSegments;
        if (n == 0) {
            text += "MSH|^~\\&|LAB|HOSP|EHR|HOSP|20261211020000||ORU^R01|" + std::to_string(i) +
                    "|P|2.5.1\r";
        } else if (n == 1) {
            text += "PID|1||" + std::to_string(i) + "^^^HOSP^MR||DOE^JANE^Q||19700101|F\r";
        } else {
            text += "OBX|" + std::to_string(n - 1) + "|NM|1234-5^GLUCOSE^LN||" +
                    std::to_string(i % 997) + "|mg/dL|70-110|N|||F\r";
        }
    }
    return text;
}

std::string HugeMessageText() {
    std::string segment = "OBX|1|ED|PDF^Report||^application^pdf^Base64^";
    segment.resize(HugeSegmentBytes(), 'Q');
    return "MSH|^~\\&|LAB|HOSP|EHR|HOSP|20261211020000||ORU^R01|1|P|2.5.1\r"
           "PID|1||42^^^HOSP^MR||DOE^JANE||19700101|F\r" +
           segment + "\rOBX|2|ST|X||done\r";
}

// Two caret positions inside one message: the middle one of the batch, or the huge segment.
struct CaretPair {
    core::Offset a = 0;
    core::Offset b = 0;
};
CaretPair BatchCarets(const core::MessageView& view) {
    const core::Offset first =
        static_cast<core::Offset>(BatchSegments() / 2 / kMessageSegments * kMessageSegments);
    return {view.LineStart(first + 50) + 25, view.LineStart(first + 80) + 31};
}
CaretPair HugeCarets(const core::MessageView& view) {
    const core::Offset middle =
        view.LineStart(2) + static_cast<core::Offset>(HugeSegmentBytes() / 2);
    return {middle, middle + 1000};
}

double& CoreSeconds(int scenario) {
    static double seconds[2] = {0, 0};
    return seconds[scenario];
}

enum Scenario { kBatch = 0, kHuge = 1 };
std::string ScenarioText(int scenario) {
    return scenario == kBatch ? BatchText() : HugeMessageText();
}
CaretPair Carets(int scenario, const core::MessageView& view) {
    return scenario == kBatch ? BatchCarets(view) : HugeCarets(view);
}

// Core alone: the message around the caret copied out of the view and the element at it.
void BM_CaretStructure_Core(benchmark::State& state) {
    const int scenario = static_cast<int>(state.range(0));
    Window window(ScenarioText(scenario), {});
    const core::MessageView& view = window.editor()->view();
    const CaretPair carets = Carets(scenario, view);
    double total = 0;
    std::size_t found = 0;
    bool second = false;
    for (auto _ : state) {
        const core::Offset caret = second ? carets.b : carets.a;
        second = !second;
        total += TimeCpu(state, [&] {
            const auto message = core::ViewMessage::Around(view, caret);
            const core::Message structure(message->Bytes());
            const core::Location location = structure.At(message->ByteOf(caret));
            found += location.level != core::Level::Segment ? 1 : 0;
        });
    }
    benchmark::DoNotOptimize(found);
    CoreSeconds(scenario) = total / static_cast<double>(state.iterations());
}

// The same caret moves in the window, the dock open or hidden (range 1), with the handling of
// the move only or (range 2) until everything has repainted.
void BM_CaretMove(benchmark::State& state) {
    const int scenario = static_cast<int>(state.range(0));
    const bool dockShown = state.range(1) != 0;
    const bool repaint = state.range(2) != 0;
    Window window(ScenarioText(scenario), DocksShown(dockShown));
    segvane::editor::MessageEditor* editor = window.editor();
    const CaretPair carets = Carets(scenario, editor->view());
    editor->setSelStart(carets.b);
    QApplication::processEvents();
    double total = 0;
    bool second = false;
    for (auto _ : state) {
        const core::Offset caret = second ? carets.b : carets.a;
        second = !second;
        const double start = CpuSeconds();
        editor->setSelStart(caret);
        if (repaint) QApplication::processEvents();
        const double seconds = CpuSeconds() - start;
        if (!repaint) QApplication::processEvents();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / static_cast<double>(state.iterations());
    if (CoreSeconds(scenario) > 0) state.counters["x_core"] = mean / CoreSeconds(scenario);
    state.counters["ms"] = mean * 1e3;
}

void TypeCharacter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

double& HiddenTypeSeconds() {
    static double seconds = 0;
    return seconds;
}

// A character typed in the middle of the huge segment, with its repaint.
void BM_Type(benchmark::State& state) {
    const bool dockShown = state.range(0) != 0;
    Window window(HugeMessageText(), DocksShown(dockShown));
    segvane::editor::MessageEditor* editor = window.editor();
    editor->setSelStart(HugeCarets(editor->view()).a);
    QApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        total += TimeCpu(state, [&] {
            TypeCharacter(editor);
            QApplication::processEvents();
        });
    }
    const double mean = total / static_cast<double>(state.iterations());
    if (!dockShown) HiddenTypeSeconds() = mean;
    if (dockShown && HiddenTypeSeconds() > 0)
        state.counters["x_hidden"] = mean / HiddenTypeSeconds();
}

BENCHMARK(BM_CaretStructure_Core)
    ->Arg(kBatch)
    ->Arg(kHuge)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretMove)
    ->ArgsProduct({{kBatch, kHuge}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Type)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return segvane::bench::RunBenchmarks(argc, argv);
}
