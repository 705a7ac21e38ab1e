// The message view against the plain structures it replaces, in the same run:
// - appending a file's segments: a std::string per line in a std::vector;
// - typing in the middle of a very long segment: std::string::insert/erase on that segment;
// - line <-> offset lookups at the end of a long file: binary search over a plain array of line
//   starts, the best a static structure can do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "text/message_view.h"

namespace {

using segvane::core::MessageView;
using segvane::core::Offset;

using segvane::bench::Quick;
using segvane::bench::ResidentBytes;

Offset SegmentCount() {
    return Quick() ? 10'000 : 1'000'000;
}
std::size_t LongLineBytes() {
    return Quick() ? 100'000 : 10'000'000;
}

// Segments of 80 to 100 bytes, different enough that no length pattern helps.
const std::vector<std::string>& Segments() {
    static const std::vector<std::string> segments = [] {
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(SegmentCount()));
        for (Offset i = 0; i < SegmentCount(); ++i) {
            std::string line = "OBX|" + std::to_string(i) + "|ST|1234-5^Glucose^LN||";
            line.resize(80 + static_cast<std::size_t>(i % 21), 'x');
            line += '\r';
            lines.push_back(std::move(line));
        }
        return lines;
    }();
    return segments;
}

std::size_t TotalBytes() {
    std::size_t total = 0;
    for (const auto& line : Segments()) total += line.size();
    return total;
}

// Each iteration keeps what it built until the end, so that both sides fill fresh memory as a
// first load does; on this kind of machine the page faults are a large part of the cost.
template <typename Build>
void AppendLines(benchmark::State& state, Build build) {
    TotalBytes();  // builds the segments outside the timing
    std::vector<decltype(build())> kept;
    kept.reserve(static_cast<std::size_t>(state.max_iterations));
    double resident = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        kept.push_back(build());
        resident += ResidentBytes() - before;
    }
    state.counters["resident_per_text_byte"] =
        resident / static_cast<double>(TotalBytes() * static_cast<std::size_t>(state.iterations()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(TotalBytes()));
}

void BM_AppendLines_View(benchmark::State& state) {
    AppendLines(state, [] {
        auto view = std::make_unique<MessageView>();
        for (const auto& line : Segments()) view->AppendLine(line);
        return view;
    });
}
BENCHMARK(BM_AppendLines_View)->Unit(benchmark::kMillisecond)->Iterations(3);

// As loading does it: room for the file's bytes made first.
void BM_AppendLines_ViewReserved(benchmark::State& state) {
    AppendLines(state, [] {
        auto view = std::make_unique<MessageView>();
        view->Reserve(static_cast<Offset>(TotalBytes()), SegmentCount());
        for (const auto& line : Segments()) view->AppendLine(line);
        return view;
    });
}
BENCHMARK(BM_AppendLines_ViewReserved)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppendLines_VectorOfStrings(benchmark::State& state) {
    AppendLines(state, [] {
        std::vector<std::string> lines;
        for (const auto& line : Segments()) lines.push_back(line);
        return lines;
    });
}
BENCHMARK(BM_AppendLines_VectorOfStrings)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typed byte in the middle of a long segment and its removal by Undo, the caret walking on
// as typing does.
void BM_TypeInLongLine_View(benchmark::State& state) {
    MessageView view;
    view.AppendLine("MSH|^~\\&|A");
    view.AppendLine(std::string(LongLineBytes(), 'Q'));
    view.AppendLine("PID|1");
    const Offset middle = view.LineStart(1) + static_cast<Offset>(LongLineBytes() / 2);
    Offset at = middle;
    for (auto _ : state) {
        view.SetSelStart(at);
        view.InsertText("x");
        view.Undo();
        at = at < middle + 1000 ? at + 1 : middle;
    }
    benchmark::DoNotOptimize(view.Line(1).data());
}
BENCHMARK(BM_TypeInLongLine_View);

// The same keystroke followed by reading the whole line back, as a repaint of that line does:
// the read moves the gap out of the line again.
void BM_TypeInLongLineThenRead_View(benchmark::State& state) {
    MessageView view;
    view.AppendLine(std::string(LongLineBytes(), 'Q'));
    Offset at = static_cast<Offset>(LongLineBytes() / 2);
    for (auto _ : state) {
        view.SetSelStart(at++);
        view.InsertText("x");
        benchmark::DoNotOptimize(view.Line(0).data());
    }
}
BENCHMARK(BM_TypeInLongLineThenRead_View)->Unit(benchmark::kMicrosecond);

// As a repaint that reads only the 200 columns on screen does.
void BM_TypeInLongLineThenReadVisible_View(benchmark::State& state) {
    MessageView view;
    view.AppendLine(std::string(LongLineBytes(), 'Q'));
    Offset at = static_cast<Offset>(LongLineBytes() / 2);
    for (auto _ : state) {
        view.SetSelStart(at);
        view.InsertText("x");
        benchmark::DoNotOptimize(view.LinePart(0, at++ - 100, 200).data());
    }
}
BENCHMARK(BM_TypeInLongLineThenReadVisible_View);

void BM_TypeInLongLine_String(benchmark::State& state) {
    std::string line(LongLineBytes(), 'Q');
    const std::size_t middle = LongLineBytes() / 2;
    std::size_t at = middle;
    for (auto _ : state) {
        line.insert(at, 1, 'x');
        line.erase(at, 1);
        benchmark::DoNotOptimize(line.data());
        at = at < middle + 1000 ? at + 1 : middle;
    }
}
BENCHMARK(BM_TypeInLongLine_String);

// Both directions at the last lines of a long file; an edit near the top first leaves the line
// starts with a pending shift, as typing does.
void BM_LineLookupAtEnd_View(benchmark::State& state) {
    MessageView view;
    for (const auto& line : Segments()) view.AppendLine(line);
    view.SetSelStart(5);
    view.InsertText("x");
    const Offset last = view.LineCount() - 1;
    Offset i = last;
    for (auto _ : state) {
        const Offset start = view.LineStart(i);
        benchmark::DoNotOptimize(view.LineOfOffset(start + 3));
        i = i > last - 64 ? i - 1 : last;
    }
}
BENCHMARK(BM_LineLookupAtEnd_View);

void BM_LineLookupAtEnd_SortedStarts(benchmark::State& state) {
    std::vector<Offset> starts;
    Offset start = 0;
    for (const auto& line : Segments()) {
        starts.push_back(start);
        start += static_cast<Offset>(line.size()) + 2;
    }
    const auto last = static_cast<Offset>(starts.size()) - 1;
    Offset i = last;
    for (auto _ : state) {
        const Offset lineStart = starts[static_cast<std::size_t>(i)];
        const auto found = std::upper_bound(starts.begin(), starts.end(), lineStart + 3);
        benchmark::DoNotOptimize(found - starts.begin() - 1);
        i = i > last - 64 ? i - 1 : last;
    }
}
BENCHMARK(BM_LineLookupAtEnd_SortedStarts);

}  // namespace

BENCHMARK_MAIN();
