// segvane-query's engine over a batch file, against reading the same file in 1 MB chunks and
// counting its CR and LF bytes: the query must keep at least half the baseline's speed. And the
// structure at an offset inside a message with a 10 MB segment, against one plain pass over that
// message that looks at every byte for a delimiter: at most twice the plain pass's time.
//
// The batch is written at run time (1 GB; a few MB with SEGVANE_BENCH_QUICK) and removed at the
// end. At the end the program prints the ratios.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_file.h"
#include "bench_support.h"
#include "error/error.h"
#include "hl7/hl7_message.h"
#include "query/hl7_query.h"

#include <zlib.h>

#include <chrono>

namespace {

using namespace segvane::core;
namespace fs = std::filesystem;
using segvane::bench::Quick;

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Realistic ADT and ORU messages with varied names, some with CR LF, some with CR alone.
void AppendMessage(std::string& out, std::size_t n) {
    static const char* const kFamily[] = {"DOE", "SMITH", "NGUYEN", "GARCIA", "O'BRIEN", "MÜLLER"};
    static const char* const kGiven[] = {"JOHN", "ANNA", "LINH", "MARIA", "SEAN", "JÜRGEN"};
    const char* const end = n % 3 == 0 ? "\r" : "\r\n";
    const std::string id = std::to_string(100000 + n);
    const std::string family = kFamily[n % 6], given = kGiven[(n / 6) % 6];
    const auto segment = [&](std::string text) { out += text, out += end; };
    if (n % 2 == 0) {
        segvane::bench::AppendAdt(out, n, family, given, end);
    } else {
        segment(
            "MSH|^~\\&|LAB|NORTHWIND GENERAL|EHR|NORTHWIND GENERAL|20261211023000||ORU^R01|"
            "LAB" +
            id + "|P|2.5.1");
        segment("PID|1||" + id + "^^^NWG^MR||" + family + "^" + given +
                "||19700101|F|||1 MAIN "
                "ST^^TOWN^ST^12345");
        segment("PV1|1|O|LAB^^^NWG||||1234^CARTER^ALAN^J^^DR");
        segment("ORC|RE|845439^LAB|1045813^LAB||CM");
        segment(
            "OBR|1|845439^LAB|1045813^LAB|80053^COMPREHENSIVE METABOLIC PANEL^CPT|||"
            "202612110200|||||||202612110215||1234^CARTER^ALAN^J^^DR");
        static const char* const kResults[] = {
            "2345-7^GLUCOSE^LN||182|mg/dL|70-105|H",   "2160-0^CREATININE^LN||1.1|mg/dL|0.6-1.3|N",
            "2951-2^SODIUM^LN||139|mmol/L|135-145|N",  "2823-3^POTASSIUM^LN||4.9|mmol/L|3.5-5.1|N",
            "2075-0^CHLORIDE^LN||101|mmol/L|98-107|N", "17861-6^CALCIUM^LN||9.4|mg/dL|8.5-10.5|N",
        };
        for (std::size_t i = 0; i < 6; ++i) {
            segment("OBX|" + std::to_string(i + 1) + "|NM|" + kResults[i] + "|||F|||202612110215");
        }
        segment("NTE|1||Specimen slightly hemolysed\\E\\ result may be affected.");
    }
}

// The batch file, written once in pieces; named after the process, so that runs at the same
// time (other builds on the machine) do not remove each other's.
const std::string& BatchPath() {
    static const std::string path = [] {
        const std::string made = (fs::temp_directory_path() /
                                  ("segvane-query-bench-" + std::to_string(getpid()) + ".hl7"))
                                     .string();
        const std::size_t target = Quick() ? (8u << 20) : (std::size_t{1} << 30);
        segvane::bench::WriteBatchFile(
            made, "FHS|^~\\&|LAB|NWG\r\nBHS|^~\\&|LAB|NWG\r\n", AppendMessage,
            [target](std::size_t, std::size_t written) { return written < target; },
            [](std::size_t n) { return "BTS|" + std::to_string(n) + "\r\nFTS|1\r\n"; });
        return made;
    }();
    return path;
}

void SetFileBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(BatchPath())));
}

// How often a byte occurs, found with memchr.
std::size_t CountByte(const char* data, std::size_t size, char byte) {
    std::size_t count = 0;
    const char* const end = data + size;
    while (const void* hit = std::memchr(data, byte, static_cast<std::size_t>(end - data))) {
        ++count;
        data = static_cast<const char*>(hit) + 1;
    }
    return count;
}

// The baseline: read in 1 MB chunks, count CR and LF bytes, with a plain loop or with memchr.
template <bool kMemchr>
void BM_CountLineBreaks(benchmark::State& state) {
    std::vector<char> chunk(kChunkBytes);
    for (auto _ : state) {
        std::FILE* file = std::fopen(BatchPath().c_str(), "rb");
        std::size_t count = 0, n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            if (kMemchr) {
                count += CountByte(chunk.data(), n, '\r') + CountByte(chunk.data(), n, '\n');
            } else {
                for (std::size_t i = 0; i < n; ++i) count += chunk[i] == '\r' || chunk[i] == '\n';
            }
        }
        std::fclose(file);
        benchmark::DoNotOptimize(count);
    }
    SetFileBytes(state);
}

// segvane-query's engine as the program runs it, output to /dev/null.
void RunQuery(benchmark::State& state, QueryOptions options) {
    std::FILE* sink = std::fopen("/dev/null", "wb");
    Query query(std::move(options));
    for (auto _ : state) {
        OutputBuffer out(sink);
        std::FILE* file = std::fopen(BatchPath().c_str(), "rb");
        const Query::StreamResult result = query.Run(file, "", out);
        std::fclose(file);
        if (!result.read) state.SkipWithError(Describe(result.read.error()).c_str());
        benchmark::DoNotOptimize(result.lines);
    }
    std::fclose(sink);
    SetFileBytes(state);
}

void BM_QueryPid51(benchmark::State& state) {
    QueryOptions options;
    options.path = ParsePath("PID-5.1").path;
    RunQuery(state, options);
}

void BM_QueryNumberedWhere(benchmark::State& state) {
    QueryOptions options;
    options.path = ParsePath("OBX-5").path;
    options.lineNumbers = true;
    options.where.push_back(ParseCondition("PID-8=F").condition);
    RunQuery(state, options);
}

// A table of five columns, as `--csv MSH-10 PID-3.1 PID-5.1 PID-7 OBX-5` writes it.
void BM_QueryCsv(benchmark::State& state) {
    QueryOptions options;
    options.output = QueryOptions::Output::Table;
    for (const char* path : {"MSH-10", "PID-3.1", "PID-5.1", "PID-7", "OBX-5"}) {
        options.table.columns.push_back(ParsePath(path).path);
    }
    RunQuery(state, options);
}

// Field statistics of the same five paths, the report written at the end.
void BM_QueryStats(benchmark::State& state) {
    QueryOptions options;
    options.output = QueryOptions::Output::Stats;
    for (const char* path : {"MSH-10", "PID-3.1", "PID-5.1", "PID-7", "OBX-5"}) {
        options.table.columns.push_back(ParsePath(path).path);
    }
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        Query query(options);
        OutputBuffer out(sink);
        std::FILE* file = std::fopen(BatchPath().c_str(), "rb");
        const Query::StreamResult result = query.Run(file, "", out);
        std::fclose(file);
        query.Finish(out, false);
        benchmark::DoNotOptimize(result.selected);
    }
    std::fclose(sink);
    SetFileBytes(state);
}

// --- The program over a gzip archive of the batch ----------------------------------------------

// The batch compressed as gzip does by default (level 6), written once.
const std::string& ArchivePath() {
    static const std::string path = [] {
        const std::string made = BatchPath() + ".gz";
        gzFile archive = gzopen(made.c_str(), "wb6");
        std::FILE* batch = std::fopen(BatchPath().c_str(), "rb");
        std::vector<char> chunk(kChunkBytes);
        while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), batch)) {
            gzwrite(archive, chunk.data(), static_cast<unsigned>(n));
        }
        std::fclose(batch);
        gzclose(archive);
        return made;
    }();
    return path;
}

// A shell command run whole, timed by the wall clock: the work is spread over two processes
// or two threads.
void RunCommand(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetFileBytes(state);
}

// The baseline: gzip -dc piped into segvane-query.
void BM_GzipPipedIntoQuery(benchmark::State& state) {
    RunCommand(state,
               "gzip -dc '" + ArchivePath() + "' | " SEGVANE_QUERY_PROGRAM " PID-5.1 - >/dev/null");
}

void BM_QueryReadsGzip(benchmark::State& state) {
    RunCommand(state, SEGVANE_QUERY_PROGRAM " PID-5.1 '" + ArchivePath() + "' >/dev/null");
}

void BM_QueryMessages(benchmark::State& state) {
    QueryOptions options;
    options.output = QueryOptions::Output::Messages;
    options.where.push_back(ParseCondition("MSH-9.2=A01").condition);
    RunQuery(state, options);
}

// --- A message with a 10 MB segment ----------------------------------------------------------

const std::string& BigMessage() {
    static const std::string message = [] {
        static constexpr char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string bytes;
        AppendMessage(bytes, 1);
        bytes.resize(bytes.find("NTE"));
        bytes += "OBX|7|ED|PDF^Report||^application^pdf^Base64^";
        for (std::size_t i = 0; i < (std::size_t{10} << 20); ++i) bytes += kAlphabet[(i * 7) % 64];
        bytes += "||||||F\r\nNTE|1||End of report\r\n";
        return bytes;
    }();
    return message;
}

// The baseline: one pass over the message looking at every byte for any delimiter.
void BM_ScanForDelimiters(benchmark::State& state) {
    std::array<bool, 256> isDelimiter{};
    for (const unsigned char c : std::string_view("|^~\\&\r\n")) isDelimiter[c] = true;
    const std::string& message = BigMessage();
    for (auto _ : state) {
        std::size_t count = 0;
        for (const char c : message) count += isDelimiter[static_cast<unsigned char>(c)];
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BigMessage().size()));
}

// What the Inspector asks at a caret in the middle of the document: the message around it in the
// view's bytes, and the structure there.
void BM_StructureAtOffset(benchmark::State& state) {
    const std::string& bytes = BigMessage();
    const std::size_t offset = bytes.size() / 2;
    for (auto _ : state) {
        const std::optional<ByteRange> around = MessageAround(bytes, offset);
        const Message message(std::string_view(bytes).substr(around->begin, around->size()));
        const Location location = message.At(offset - around->begin);
        benchmark::DoNotOptimize(location.subcomponent.range);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BigMessage().size()));
}

}  // namespace

int main(int argc, char** argv) {
    BatchPath();  // written before any timing
    // CPU time (the process's, reading included): the machine may be busy with other work.
    const auto timed = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    timed(benchmark::RegisterBenchmark("CountLineBreaks", BM_CountLineBreaks<false>));
    timed(benchmark::RegisterBenchmark("CountLineBreaksMemchr", BM_CountLineBreaks<true>));
    timed(benchmark::RegisterBenchmark("QueryPid51", BM_QueryPid51));
    timed(benchmark::RegisterBenchmark("QueryNumberedWhere", BM_QueryNumberedWhere));
    timed(benchmark::RegisterBenchmark("QueryMessages", BM_QueryMessages));
    timed(benchmark::RegisterBenchmark("QueryCsv", BM_QueryCsv));
    timed(benchmark::RegisterBenchmark("QueryStats", BM_QueryStats));
    ArchivePath();
    // The two ways of reading an archive, by the wall clock: each is at least two threads.
    for (auto* archive : {benchmark::RegisterBenchmark("GzipPipedIntoQuery", BM_GzipPipedIntoQuery),
                          benchmark::RegisterBenchmark("QueryReadsGzip", BM_QueryReadsGzip)}) {
        archive->Unit(benchmark::kMillisecond)->UseManualTime();
    }
    timed(benchmark::RegisterBenchmark("ScanForDelimiters", BM_ScanForDelimiters));
    timed(benchmark::RegisterBenchmark("StructureAtOffset", BM_StructureAtOffset));

    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;
    std::printf("\nTime as a multiple of the baseline's, CPU time, %.0f MB batch\n",
                static_cast<double>(fs::file_size(BatchPath())) / 1e6);
    for (const char* baseline : {"CountLineBreaks", "CountLineBreaksMemchr"}) {
        for (const char* query : {"QueryPid51", "QueryNumberedWhere", "QueryMessages"}) {
            std::printf("  %s / %s: %.2f\n", query, baseline, reporter.Ratio(query, baseline));
        }
    }
    std::printf("  (target: QueryPid51 at most 2 times the baseline's)\n");
    std::printf("  StructureAtOffset / ScanForDelimiters: %.2f (target: at most 2)\n",
                reporter.Ratio("StructureAtOffset", "ScanForDelimiters"));
    std::printf("\nThroughput as a share of QueryPid51's (CPU time)\n");
    std::printf("  QueryCsv: %.2f (target: at least 0.5)\n",
                1 / reporter.Ratio("QueryCsv", "QueryPid51"));
    std::printf("  QueryStats: %.2f (target: at least 0.33)\n",
                1 / reporter.Ratio("QueryStats", "QueryPid51"));
    const double piped = reporter.speeds["GzipPipedIntoQuery/manual_time"];
    std::printf(
        "Archive throughput, wall clock: QueryReadsGzip / GzipPipedIntoQuery: %.2f "
        "(target: at least 0.8)\n",
        piped > 0 ? reporter.speeds["QueryReadsGzip/manual_time"] / piped : 0.0);
    std::error_code ignored;
    fs::remove(BatchPath(), ignored);
    fs::remove(ArchivePath(), ignored);
    return 0;
}
