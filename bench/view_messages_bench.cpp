// Finding messages in the view against reading one byte per line, in the same run: counting the
// messages of an ordinary CR LF batch (what the Messages dock and the status bar do) and walking
// it message by message (Next message) must stay close to looking at the first byte of every
// line, the least any search by lines can do. The ratios are printed at the end. A batch that
// mixes CR LF and CR-only messages, many segments to a line, is counted too.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "bench_support.h"
#include "hl7/hl7_segment.h"
#include "text/message_view.h"
#include "views/view_messages.h"

namespace {

using segvane::bench::Quick;
using segvane::core::MessageView;
using segvane::core::Offset;

// ORU messages of an MSH, a PID and eight OBX segments; every other one ends its segments with CR
// alone when `mixed`, so that it shares one line of the view with the next message's MSH.
MessageView Batch(bool mixed) {
    MessageView view;
    const int messages = Quick() ? 20'000 : 200'000;
    std::string line;
    for (int n = 0; n < messages; ++n) {
        const std::string id = std::to_string(100000 + n);
        const char* end = mixed && n % 2 == 1 ? "\r" : "\r\n";
        const std::string segments[] = {
            "MSH|^~\\&|LAB|NWG|EHR|NWG|20261211023000||ORU^R01|L" + id + "|P|2.5.1",
            "PID|1||" + id + "^^^NWG^MR||DOE^JOHN||19700101|M",
        };
        for (const std::string& segment : segments) {
            line += segment + end;
            if (end[1] != '\0') view.AppendLine(std::exchange(line, {}));
        }
        for (int i = 1; i <= 8; ++i) {
            line += "OBX|" + std::to_string(i) + "|NM|2345-7^GLUCOSE^LN||182|mg/dL|70-105|H|||F";
            line += end;
            if (end[1] != '\0') view.AppendLine(std::exchange(line, {}));
        }
    }
    if (!line.empty()) view.AppendLine(line);
    return view;
}

const MessageView& Ordinary() {
    static const MessageView view = Batch(false);
    return view;
}

const MessageView& Mixed() {
    static const MessageView view = Batch(true);
    return view;
}

void BM_FirstByteOfEveryLine(benchmark::State& state) {
    const MessageView& view = Ordinary();
    for (auto _ : state) {
        Offset candidates = 0;
        for (Offset line = 0; line < view.LineCount(); ++line) {
            const std::string_view start = view.LinePart(line, 0, 1);
            candidates += !start.empty() && segvane::core::MayStartHeaderLine(start[0]);
        }
        benchmark::DoNotOptimize(candidates);
    }
}

void CountMessages(benchmark::State& state, const MessageView& view) {
    for (auto _ : state) {
        segvane::core::MessageIndex index;
        while (!index.Extend(view, 50'000)) {
        }
        benchmark::DoNotOptimize(index.Count());
    }
}

void BM_CountMessages(benchmark::State& state) {
    CountMessages(state, Ordinary());
}

void BM_CountMessagesMixed(benchmark::State& state) {
    CountMessages(state, Mixed());
}

void BM_NextMessageWalk(benchmark::State& state) {
    const MessageView& view = Ordinary();
    for (auto _ : state) {
        Offset steps = 0;
        for (auto start = segvane::core::NextMessage(view, -1); start;
             start = segvane::core::NextMessage(view, *start)) {
            ++steps;
        }
        benchmark::DoNotOptimize(steps);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Ordinary();  // built before any timing
    Mixed();
    using Benchmark = void (*)(benchmark::State&);
    const std::pair<const char*, Benchmark> benchmarks[] = {
        {"FirstByteOfEveryLine", BM_FirstByteOfEveryLine},
        {"CountMessages", BM_CountMessages},
        {"CountMessagesMixed", BM_CountMessagesMixed},
        {"NextMessageWalk", BM_NextMessageWalk},
    };
    for (const auto& [name, function] : benchmarks) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
    }
    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    for (const char* name : {"CountMessages", "CountMessagesMixed", "NextMessageWalk"}) {
        std::printf("%s / FirstByteOfEveryLine: %.2f\n", name,
                    reporter.Ratio(name, "FirstByteOfEveryLine"));
    }
    return 0;
}
