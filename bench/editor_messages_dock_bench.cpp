// The Messages dock's first rows against the first screen of text, in the same run: after a
// batch is loaded (1 GB; a few MB with SEGVANE_BENCH_QUICK), listing the first step of messages
// and reading the values of a screenful of rows must take no longer than painting the editor's
// first screen, whatever the number of messages. The batch is generated at run time; the ratio
// is printed at the end. Times are the process's CPU time.

#include <benchmark/benchmark.h>
#include <utility>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "editor/message_editor.h"
#include "messages_model.h"

namespace {

using segvane::bench::Quick;
using segvane::core::Offset;

constexpr QSize kWindowSize(800, 600);
constexpr int kScreenRows = 40;

// A batch of ORU messages: MSH, PID and eight OBX segments each, CR LF ends.
segvane::editor::MessageEditor& Editor() {
    static segvane::editor::MessageEditor* editor = [] {
        auto* e = new segvane::editor::MessageEditor;
        e->resize(kWindowSize);
        const std::size_t target = Quick() ? (std::size_t{16} << 20) : (std::size_t{1} << 30);
        segvane::core::MessageView view;
        std::size_t bytes = 0;
        for (std::size_t n = 0; bytes < target; ++n) {
            const std::string id = std::to_string(100000 + n);
            const std::string lines[] = {
                "MSH|^~\\&|LAB|NWG|EHR|NWG|20261211023000||ORU^R01|L" + id + "|P|2.5.1\r\n",
                "PID|1||" + id + "^^^NWG^MR||DOE^JOHN||19700101|M\r\n",
            };
            for (const std::string& line : lines) {
                view.AppendLine(line);
                bytes += line.size();
            }
            for (int i = 1; i <= 8; ++i) {
                const std::string obx = "OBX|" + std::to_string(i) +
                                        "|NM|2345-7^GLUCOSE^LN||182|mg/dL|70-105|H|||F\r\n";
                view.AppendLine(obx);
                bytes += obx.size();
            }
        }
        e->setView(std::move(view));
        return e;
    }();
    return *editor;
}

void BM_FirstScreenOfText(benchmark::State& state) {
    segvane::editor::MessageEditor& editor = Editor();
    QImage image(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        editor.setSelStart(0);  // the top of the text, as after a load
        editor.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_FirstRowsOfMessages(benchmark::State& state) {
    const segvane::core::MessageView& view = Editor().view();
    for (auto _ : state) {
        MessagesModel model(view);
        QString error;
        model.Restart(QString(), error);
        model.Step(MessagesModel::kLinesPerStep);
        for (int row = 0; row < kScreenRows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                benchmark::DoNotOptimize(model.index(row, column).data());
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Editor();  // built before any timing
    benchmark::RegisterBenchmark("FirstScreenOfText", BM_FirstScreenOfText)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FirstRowsOfMessages", BM_FirstRowsOfMessages)
        ->Unit(benchmark::kMillisecond);
    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    std::printf("\nFirstRowsOfMessages / FirstScreenOfText: %.2f (target: at most 1), %lld lines\n",
                reporter.Ratio("FirstRowsOfMessages", "FirstScreenOfText"),
                static_cast<long long>(Editor().view().LineCount()));
    return 0;
}
