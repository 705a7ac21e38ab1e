// Following a growing file: 1 MB appended to an open file of 1 GB (16 MB in quick mode) and taken
// into its view (the check against the disk, the read of the new bytes and the cutting of the
// lines they complete), against loading a file of that 1 MB on its own. Taking in what a file
// gained must cost what the new bytes cost, never what the file already held: at most twice the
// load of the same bytes alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "io/grown_file.h"
#include "io/message_file_io.h"
#include "text/message_view.h"

namespace {

using namespace segvane::core;
using segvane::bench::Quick;
using segvane::bench::ScratchFile;

std::size_t OpenFileBytes() {
    return Quick() ? (16u << 20) : (1u << 30);
}

constexpr std::size_t kGrowthBytes = 1u << 20;

// About `bytes` of CR-ended ADT and ORU segments.
std::string MakeSegments(std::size_t bytes) {
    const std::string segments[] = {
        "MSH|^~\\&|LAB|GENERAL HOSPITAL|EHR|GENERAL HOSPITAL|20261211023000||ORU^R01|MSG1|P|2.5",
        "PID|1||123456^^^GH^MR~987654^^^SSA^SS||DOE^JOHN^Q^JR||19700101|M|||1 MAIN ST^^TOWN",
        "OBR|1|845439^LAB|1045813^LAB|1554-5^GLUCOSE^LN|||202612110200|||||||202612110215",
        "OBX|1|NM|1554-5^GLUCOSE^LN||182|mg/dl|70-105|H|||F",
    };
    std::string text;
    text.reserve(bytes + 128);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += segments[i % std::size(segments)];
        text += '\r';
    }
    return text;
}

const std::string& Growth() {
    static const std::string growth = MakeSegments(kGrowthBytes);
    return growth;
}

void AppendToFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// The open file's view, then each iteration: 1 MB more written to the file (untimed), then seen
// and taken in as the window does.
void BM_TakeGrowthOfOpenFile(benchmark::State& state) {
    const ScratchFile file("grown_file_bench_open", [](std::ofstream& out) {
        const std::string block = MakeSegments(kGrowthBytes);
        for (std::size_t written = 0; written < OpenFileBytes(); written += block.size()) {
            out << block;
        }
    });
    MessageView view;
    Result<Loaded> loaded = ReadMessageFile(file.path(), view);
    if (!loaded.ok()) {
        state.SkipWithError("the open file could not be loaded");
        return;
    }
    GrowPoint point = loaded->grow;
    std::optional<DiskStamp> held = StampOf(file.path());
    for (auto _ : state) {
        state.PauseTiming();
        AppendToFile(file.path(), Growth());
        state.ResumeTiming();
        const DiskState disk = CompareWithDisk(file.path(), *held, point, &view);
        if (!disk.taken) {
            state.SkipWithError("the growth was not taken in");
            break;
        }
        held = disk.stamp;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGrowthBytes));
}

// The same 1 MB as a file of its own, loaded into a new view (the allocator hands out the memory
// the last one left).
void BM_LoadMegabyte(benchmark::State& state) {
    const ScratchFile file("grown_file_bench_alone", [](std::ofstream& out) { out << Growth(); });
    for (auto _ : state) {
        MessageView view;
        benchmark::DoNotOptimize(ReadMessageFile(file.path(), view));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGrowthBytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("TakeGrowthOfOpenFile", BM_TakeGrowthOfOpenFile)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("LoadMegabyte", BM_LoadMegabyte)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    std::printf(
        "\nTaking 1 MB grown onto a %zu MB open file costs %.2fx loading that 1 MB alone "
        "(target: at most 2)\n",
        OpenFileBytes() >> 20, reporter.Ratio("TakeGrowthOfOpenFile", "LoadMegabyte"));
    return 0;
}
