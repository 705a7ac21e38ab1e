// Find and replace over a loaded view, each against a plain baseline in the same run:
// - a literal through the text (1 GB; a few MB with SEGVANE_BENCH_QUICK) against glibc memmem
//   over the same bytes: at least half memmem's speed;
// - a regular expression holding a literal of 4 or more bytes that occurs about once per MB,
//   against the same memmem: at least a quarter of its speed;
// - replace all of 1,000,000 matches in 100 MB (10,000 in 1 MB quick) against finding them with
//   memmem and building the replaced text in one pass into a std::string: at most 3 times that;
//   its undo no slower.
// The texts are generated at run time. At the end the program prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_support.h"
#include "text/message_view.h"
#include "find/pattern.h"
#include "find/replace_all.h"
#include "find/search.h"

namespace {

using namespace segvane;
using bench::Quick;
using core::Offset;

// Segments of about 90 bytes; every `every`-th one holds `needle` in OBX-5.
void FillView(core::MessageView& view, std::size_t bytes, std::size_t every,
              const std::string& needle) {
    std::string line;
    for (std::size_t n = 0, total = 0; total < bytes; ++n) {
        const std::string id = std::to_string(100000 + n);
        if (n % 10 == 0) {
            line = "MSH|^~\\&|LAB|NORTHWIND GENERAL|EHR|NWG|20261211023000||ORU^R01|L" + id +
                   "|P|2.5.1\r\n";
        } else {
            line = "OBX|" + std::to_string(n % 10) + "|NM|2345-7^GLUCOSE^LN||" +
                   (n % every == 0 ? needle : std::string("182")) + "|mg/dL|70-105|H|||F|" + id +
                   (n % 3 ? "\r\n" : "\r");
        }
        total += line.size();
        view.AppendLine(line);
    }
}

// About once per MB: a literal of 8 bytes, found as it stands and inside an expression.
constexpr const char* kRare = "QXNEEDLE";
constexpr std::size_t kRareEvery = (std::size_t{1} << 20) / 90;

core::MessageView& SearchView() {
    static core::MessageView view = [] {
        core::MessageView v;
        FillView(v, Quick() ? (std::size_t{16} << 20) : (std::size_t{1} << 30), kRareEvery,
                 std::string(kRare) + "42");
        return v;
    }();
    return view;
}

std::string_view AllBytes(const core::MessageView& view) {
    return view.LinesBytes(0, view.LineCount());
}

std::size_t CountWithMemmem(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (const char *p = text.data(), *end = p + text.size();;) {
        const void* hit =
            memmem(p, static_cast<std::size_t>(end - p), needle.data(), needle.size());
        if (hit == nullptr) return count;
        ++count;
        p = static_cast<const char*>(hit) + needle.size();
    }
}

void BM_Memmem(benchmark::State& state) {
    const std::string_view bytes = AllBytes(SearchView());
    for (auto _ : state) benchmark::DoNotOptimize(CountWithMemmem(bytes, kRare));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

std::unique_ptr<find::Pattern> Compiled(const std::string& text, bool regex) {
    find::FindOptions options;
    options.text = text;
    options.matchCase = true;
    options.regex = regex;
    std::string error;
    auto pattern = find::Pattern::Compile(options, error);
    if (!pattern) std::fprintf(stderr, "%s\n", error.c_str()), std::abort();
    return pattern;
}

void CountIn(benchmark::State& state, const find::Pattern& pattern) {
    core::MessageView& view = SearchView();
    Offset count = 0;
    for (auto _ : state) {
        count = find::CountMatches(view, pattern, 0, view.LineCount());
        benchmark::DoNotOptimize(count);
    }
    if (count != static_cast<Offset>(CountWithMemmem(AllBytes(view), kRare))) {
        state.SkipWithError("the count differs from memmem's");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * AllBytes(view).size()));
}

void BM_FindLiteral(benchmark::State& state) {
    CountIn(state, *Compiled(kRare, false));
}

void BM_FindExpression(benchmark::State& state) {
    CountIn(state, *Compiled(std::string(kRare) + "[0-9]+", true));
}

// --- Replace all ------------------------------------------------------------------------------

constexpr const char* kOld = "OLDVAL";
constexpr const char* kNew = "NEWVALUE";

core::MessageView& ReplaceView() {
    static core::MessageView view = [] {
        core::MessageView v;
        FillView(v, Quick() ? (std::size_t{1} << 20) : (std::size_t{100} << 20), 1, kOld);
        return v;
    }();
    return view;
}

void BM_BuildReplaced(benchmark::State& state) {
    const std::string_view bytes = AllBytes(ReplaceView());
    const std::string_view old = kOld;
    for (auto _ : state) {
        std::string out;
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (const void* hit =
                   memmem(p, static_cast<std::size_t>(end - p), old.data(), old.size())) {
            const char* at = static_cast<const char*>(hit);
            out.append(p, at);
            out.append(kNew);
            p = at + old.size();
        }
        out.append(p, end);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["matches"] = static_cast<double>(CountWithMemmem(bytes, old));
}

// Replace all as the window runs it, timed; its undo after each run, not.
void BM_ReplaceAll(benchmark::State& state) {
    core::MessageView& view = ReplaceView();
    const auto pattern = Compiled(kOld, false);
    Offset count = 0;
    for (auto _ : state) {
        find::ReplaceAll replace(*pattern, kNew);
        replace.Gather(view, 0, view.LineCount());
        replace.Apply(view);
        count = replace.Count();
        state.PauseTiming();
        view.Undo();
        state.ResumeTiming();
    }
    state.counters["matches"] = static_cast<double>(count);
}

// The undo of replace all, timed; the replace before each run, not.
void BM_UndoReplaceAll(benchmark::State& state) {
    core::MessageView& view = ReplaceView();
    const auto pattern = Compiled(kOld, false);
    for (auto _ : state) {
        state.PauseTiming();
        find::ReplaceAll replace(*pattern, kNew);
        replace.Gather(view, 0, view.LineCount());
        replace.Apply(view);
        state.ResumeTiming();
        view.Undo();
    }
}

}  // namespace

int main(int argc, char** argv) {
    SearchView();  // built before any timing
    ReplaceView();
    const auto timed = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    timed(benchmark::RegisterBenchmark("Memmem", BM_Memmem));
    timed(benchmark::RegisterBenchmark("FindLiteral", BM_FindLiteral));
    timed(benchmark::RegisterBenchmark("FindExpression", BM_FindExpression));
    timed(benchmark::RegisterBenchmark("BuildReplaced", BM_BuildReplaced));
    timed(benchmark::RegisterBenchmark("ReplaceAll", BM_ReplaceAll));
    timed(benchmark::RegisterBenchmark("UndoReplaceAll", BM_UndoReplaceAll));

    bench::RatioReporter reporter;
    if (const int status = bench::RunBenchmarks(argc, argv, &reporter)) return status;
    std::printf("\nCPU time as a multiple of the baseline's, %.0f MB searched, %.0f MB replaced\n",
                static_cast<double>(AllBytes(SearchView()).size()) / 1e6,
                static_cast<double>(AllBytes(ReplaceView()).size()) / 1e6);
    std::printf("  FindLiteral / Memmem: %.2f (target: at most 2)\n",
                reporter.Ratio("FindLiteral", "Memmem"));
    std::printf("  FindExpression / Memmem: %.2f (target: at most 4)\n",
                reporter.Ratio("FindExpression", "Memmem"));
    std::printf("  ReplaceAll / BuildReplaced: %.2f (target: at most 3)\n",
                reporter.Ratio("ReplaceAll", "BuildReplaced"));
    std::printf("  UndoReplaceAll / ReplaceAll: %.2f (target: at most 1)\n",
                reporter.Ratio("UndoReplaceAll", "ReplaceAll"));
    return 0;
}
