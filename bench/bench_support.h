// What the benchmark programs share: quick mode, the process's CPU clock and resident memory, an
// input file written at run time, and a reporter that keeps each run's figures for the ratios a
// program prints at the end.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace segvane::bench {

// Small inputs and short runs (SEGVANE_BENCH_QUICK set), as CTest runs the programs.
inline bool Quick() {
    static const bool quick = std::getenv("SEGVANE_BENCH_QUICK") != nullptr;
    return quick;
}

// The process's CPU time, so that other work on a shared machine stays out of the figures.
inline double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One iteration of a manually timed benchmark: runs `work`, timed by the process's CPU clock, and
// sets the iteration's time. Returns its seconds.
template <typename Work>
double TimeCpu(benchmark::State& state, Work&& work) {
    const double start = CpuSeconds();
    work();
    const double seconds = CpuSeconds() - start;
    state.SetIterationTime(seconds);
    return seconds;
}

// The bytes of memory the process has resident; 0 when /proc does not tell.
inline double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The sizes of the editor's scenarios: a batch file of 1,000,000 short segments and one segment
// of 10 MB (20,000 segments and 300 KB in quick mode).
inline std::size_t BatchSegments() {
    return Quick() ? 20'000 : 1'000'000;
}
inline std::size_t HugeSegmentBytes() {
    return Quick() ? 300'000 : 10'000'000;
}

// A file in the temporary folder, named after `stem` and the process, filled by `write` when
// made and removed with the object.
class ScratchFile {
public:
    ScratchFile(const std::string& stem, const std::function<void(std::ofstream&)>& write)
        : path_(std::filesystem::temp_directory_path() /
                (stem + "_" + std::to_string(getpid()) + ".hl7")) {
        std::ofstream out(path_, std::ios::binary);
        write(out);
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Prints the runs as usual and keeps each one's CPU time and speed (bytes per second, where the
// benchmark sets it) by its full name, for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions, the median (reported after the single runs) is the one kept.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            // Timed by the CPU of the whole process (MeasureProcessCPUTime): known by the name
            // without that suffix.
            benchmark::BenchmarkName runName = run.run_name;
            if (runName.time_type == "process_time") runName.time_type.clear();
            const std::string name = runName.str();
            const auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end()) speeds[name] = found->second;
            times[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The CPU time of `what` as a multiple of `baseline`'s; 0 when the baseline did not run.
    double Ratio(const std::string& what, const std::string& baseline) {
        const double base = times[baseline];
        return base > 0 ? times[what] / base : 0.0;
    }

    std::map<std::string, double> speeds;
    std::map<std::string, double> times;
};

// Runs the registered benchmarks with the command line's options, reporting to `reporter` (the
// console's own when null). Returns the exit status for main: 1 for an option it does not know.
inline int RunBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace segvane::bench
