// segvane-diff's engine over two batches paired in order, against segvane-query's engine reading
// the value of PID-5.1 from both batches: the comparison must keep at least a third of the
// query's speed, and its memory must stay under 64 MB plus the two largest messages. Pairing by
// key is timed as well, for the record.
//
// The batches are written at run time (1,000,000 messages, about 1 GB each; 8 MB with
// SEGVANE_BENCH_QUICK) and removed at the end: the right one with another time in every message
// (as between two runs), another family name in every tenth and an inserted NTE in every
// hundredth. At the end the program prints the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "batch_file.h"
#include "bench_support.h"
#include "hl7/message_pairing.h"
#include "query/diff_report.h"
#include "query/hl7_query.h"

namespace {

using namespace segvane::core;
namespace fs = std::filesystem;
using segvane::bench::Quick;

// An ADT message of about 1 KB; on the right side, changed as the header says.
void AppendMessage(std::string& out, std::size_t n, bool right) {
    static const char* const kFamily[] = {"DOE", "SMITH", "NGUYEN", "GARCIA", "O'BRIEN", "MÜLLER"};
    segvane::bench::AppendAdt(out, n, right && n % 10 == 0 ? "CHANGED" : kFamily[n % 6], "JOHN",
                              "\r", right ? "20261211091500" : "20261210083015",
                              right && n % 100 == 0 ? "NTE|1||Corrected name\r" : "");
    out += "OBX|1|NM|2345-7^GLUCOSE^LN||182|mg/dL|70-105|H|||F|||202612110215\r";
    out += "OBX|2|TX|NOTE^Admission note^L||Patient admitted via emergency\\E\\ stable.|||N|||F\r";
}

std::size_t Messages() {
    return Quick() ? 8'000 : 1'000'000;
}

std::string WriteBatch(const char* stem, bool right) {
    const std::string path =
        (fs::temp_directory_path() / (std::string(stem) + "_" + std::to_string(getpid()) + ".hl7"))
            .string();
    segvane::bench::WriteBatchFile(
        path, {}, [right](std::string& out, std::size_t n) { AppendMessage(out, n, right); },
        [](std::size_t n, std::size_t) { return n < Messages(); });
    return path;
}

const std::string& LeftPath() {
    static const std::string path = WriteBatch("segvane-diff-bench-left", false);
    return path;
}
const std::string& RightPath() {
    static const std::string path = WriteBatch("segvane-diff-bench-right", true);
    return path;
}

void SetBothFilesBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(
        state.iterations() * (fs::file_size(LeftPath()) + fs::file_size(RightPath()))));
}

// The baseline: segvane-query PID-5.1 over both files, output to /dev/null.
void BM_QueryBoth(benchmark::State& state) {
    std::FILE* sink = std::fopen("/dev/null", "wb");
    QueryOptions options;
    options.path = ParsePath("PID-5.1").path;
    Query query(options);
    for (auto _ : state) {
        OutputBuffer out(sink);
        for (const std::string& path : {LeftPath(), RightPath()}) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            const Query::StreamResult result = query.Run(file, "", out);
            std::fclose(file);
            benchmark::DoNotOptimize(result.lines);
        }
    }
    std::fclose(sink);
    SetBothFilesBytes(state);
}

double residentGrowthMb = 0;

// segvane-diff's engine as the program runs it, differences written to /dev/null. The resident
// memory is sampled as the pairs come.
void RunDiff(benchmark::State& state, bool byKey) {
    std::FILE* sink = std::fopen("/dev/null", "wb");
    double peak = 0;
    const double before = segvane::bench::ResidentBytes();
    for (auto _ : state) {
        OutputBuffer out(sink);
        DiffReport report(DiffOutput::Differences, {}, out);
        std::uint64_t pairs = 0;
        const auto take = [&](const MessagePair& pair) {
            report.Take(pair);
            if (++pairs % 4096 == 0) peak = std::max(peak, segvane::bench::ResidentBytes());
        };
        std::FILE* left = std::fopen(LeftPath().c_str(), "rb");
        std::FILE* right = std::fopen(RightPath().c_str(), "rb");
        const NamedStream l{left, LeftPath()}, r{right, RightPath()};
        const PairingResult result =
            byKey ? PairByKey(l, r, {ParsePath("MSH-10").path}, take) : PairInOrder(l, r, take);
        std::fclose(left);
        std::fclose(right);
        report.Finish();
        if (!result.left || !result.right) {
            state.SkipWithError("a batch could not be read");
        }
        benchmark::DoNotOptimize(report.AnyDifference());
    }
    std::fclose(sink);
    SetBothFilesBytes(state);
    const double growth = std::max(0.0, peak - before) / 1e6;
    state.counters["resident_growth_MB"] = growth;
    if (!byKey) residentGrowthMb = std::max(residentGrowthMb, growth);
}

void BM_DiffInOrder(benchmark::State& state) {
    RunDiff(state, false);
}

void BM_DiffByKey(benchmark::State& state) {
    RunDiff(state, true);
}

}  // namespace

int main(int argc, char** argv) {
    LeftPath();  // written before any timing
    RightPath();
    const auto timed = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    timed(benchmark::RegisterBenchmark("QueryPid51BothFiles", BM_QueryBoth));
    timed(benchmark::RegisterBenchmark("DiffInOrder", BM_DiffInOrder));
    timed(benchmark::RegisterBenchmark("DiffByKey", BM_DiffByKey));

    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    std::printf("\nTime as a multiple of the baseline's, CPU time, two batches of %.0f MB\n",
                static_cast<double>(fs::file_size(LeftPath())) / 1e6);
    for (const char* diff : {"DiffInOrder", "DiffByKey"}) {
        std::printf("  %s / QueryPid51BothFiles: %.2f\n", diff,
                    reporter.Ratio(diff, "QueryPid51BothFiles"));
    }
    std::printf("  (target: DiffInOrder at most 3 times the baseline's)\n");
    std::printf(
        "  DiffInOrder resident memory growth: %.1f MB (target: under 64 MB plus the two "
        "largest messages, about 1 KB each)\n",
        residentGrowthMb);
    std::error_code ignored;
    fs::remove(LeftPath(), ignored);
    fs::remove(RightPath(), ignored);
    return 0;
}
