// A big file named on the command line, opened by the main window as the program does it, against
// reading the same file into fresh memory in the same run; and core's loader alone into a view,
// to tell the loader's share from the window's. Counters:
//   vs_read   time from the start until the first paint of the file's text (for the loader
//             alone: until the view is filled) / the read's time
//   shown_ms  milliseconds from the start until the window first paints (the file still loading)
// Times are wall-clock: the load runs on a thread of its own while the window is up. The file is
// 1 GiB, in quick mode 64 MiB (the smallest size that loads in the background).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Unit1.h"
#include "bench_support.h"
#include "editor/message_editor.h"
#include "io/message_file_io.h"
#include "segvane_application.h"
#include "text/message_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using segvane::bench::Quick;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr std::size_t kSegmentBytes = 100;
std::size_t FileBytes() {
    return Quick() ? TForm1::kBackgroundLoadBytes : std::size_t{1} << 30;
}
std::size_t Segments() {
    return FileBytes() / kSegmentBytes;
}

// OBX segments of 99 bytes and a CR.
void WriteSegments(std::ofstream& out) {
    std::string segment = "OBX|1|TX|1234-5^GLUCOSE^LN||";
    segment.resize(kSegmentBytes - 1, 'x');
    segment += '\r';
    std::string block;
    for (int i = 0; i < 1 << 14; ++i) block += segment;
    for (std::size_t written = 0; written < Segments() * kSegmentBytes;) {
        const std::size_t n = std::min(block.size(), Segments() * kSegmentBytes - written);
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// The big file, written at first use and removed at exit.
std::string BigPath() {
    static const segvane::bench::ScratchFile file("segvane_app_bench", WriteSegments);
    return file.path();
}

double& ReadSeconds() {
    static double seconds = 0;
    return seconds;
}

void BM_ReadIntoFreshMemory(benchmark::State& state) {
    const std::string path = BigPath();
    const std::size_t size = std::filesystem::file_size(path);
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Never touched before the read, as the view's memory is not.
        std::unique_ptr<char[]> bytes(new char[size]);
        std::size_t got = 0;
        for (ssize_t n = 1; got < size && n > 0; got += static_cast<std::size_t>(n)) {
            n = ::read(fd, bytes.get() + got, size - got);
            if (n <= 0) break;
        }
        ::close(fd);
        const double seconds = SecondsSince(start);
        benchmark::DoNotOptimize(bytes[size - 1]);
        if (got != size) state.SkipWithError("the file was not read whole");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    ReadSeconds() = total / static_cast<double>(state.iterations());
}

// Notes when the editor first paints, and when it first paints with the file's text in it.
class PaintWatch : public QObject {
public:
    PaintWatch(const segvane::editor::MessageEditor& editor, Clock::time_point start)
        : editor_(editor), start_(start) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (firstPaint < 0) firstPaint = SecondsSince(start_);
            if (editor_.view().LineCount() > 0 && textPaint < 0) {
                textPaint = SecondsSince(start_);
                loop.quit();
            }
        }
        return false;
    }
    QEventLoop loop;
    double firstPaint = -1;
    double textPaint = -1;

private:
    const segvane::editor::MessageEditor& editor_;
    Clock::time_point start_;
};

void BM_OpenToFirstPaint_TForm1(benchmark::State& state) {
    const QStringList arguments{QStringLiteral("segvane"), QString::fromStdString(BigPath())};
    double total = 0;
    double shown = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TForm1 form(arguments);
        PaintWatch watch(*form.Memo1(), start);
        form.Memo1()->viewport()->installEventFilter(&watch);
        form.show();
        constexpr int kGiveUpMs = 120'000;
        QTimer::singleShot(kGiveUpMs, &watch.loop, &QEventLoop::quit);
        watch.loop.exec();
        if (form.Memo1()->view().LineCount() != static_cast<std::int64_t>(Segments())) {
            state.SkipWithError("the file did not load");
        }
        state.SetIterationTime(watch.textPaint);
        total += watch.textPaint;
        shown = std::max(shown, watch.firstPaint);
        form.Memo1()->viewport()->removeEventFilter(&watch);
    }
    state.counters["shown_ms"] = shown * 1000;
    if (ReadSeconds() > 0) {
        state.counters["vs_read"] = total / static_cast<double>(state.iterations()) / ReadSeconds();
    }
}

void BM_ReadMessageFile(benchmark::State& state) {
    const std::string path = BigPath();
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        segvane::core::MessageView view;
        const auto result = segvane::core::ReadMessageFile(path, view);
        const double seconds = SecondsSince(start);
        if (!result.ok() || view.LineCount() != static_cast<std::int64_t>(Segments())) {
            state.SkipWithError("the file did not load");
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (ReadSeconds() > 0) {
        state.counters["vs_read"] = total / static_cast<double>(state.iterations()) / ReadSeconds();
    }
}

BENCHMARK(BM_ReadIntoFreshMemory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstPaint_TForm1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMessageFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    segvane::app::SegvaneApplication app(argc, argv);
    return segvane::bench::RunBenchmarks(argc, argv);
}
