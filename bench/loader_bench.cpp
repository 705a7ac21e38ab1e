// Loading a message file, against a plain pass over the same bytes that only counts LF bytes with
// memchr, on three kinds of file: CR LF segments, CR-only segments, and one segment without any
// terminator. The loader must stay linear and within a small factor of the plain pass. A large
// file (1 GB, 16 MB in quick mode) is loaded into a new view against reading it into fresh
// memory. Also the caret report and the two selections deep inside a long view, against the same
// on a short view: their cost must not grow with the number of lines.
//
// The same on UTF-8 text without MSH-18, whose encoding the loader tells by checking every byte,
// against the same bytes behind a byte order mark, which settles the encoding at the third byte:
// loading with the detection against loading without it.
//
// At the end the program prints each loader's speed as a fraction of its baseline's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "form/caret.h"
#include "io/message_file.h"
#include "io/message_file_io.h"
#include "memory_file_system.h"
#include "text/message_view.h"

namespace {

using namespace segvane::core;
namespace fs = std::filesystem;
using segvane::bench::Quick;

std::size_t InputBytes() {
    return Quick() ? (1u << 20) : (100u << 20);
}

std::size_t LargeInputBytes() {
    return Quick() ? (16u << 20) : (1u << 30);
}

// HL7 batch text: messages of a few segments of varied length, each segment ended by `end`.
std::string MakeSegments(const std::string& end, std::size_t bytes = InputBytes()) {
    const std::string segments[] = {
        "MSH|^~\\&|LAB|GENERAL HOSPITAL|EHR|GENERAL HOSPITAL|20261211023000||ORU^R01|MSG",
        "PID|1||123456^^^GH^MR~987654^^^SSA^SS||DOE^JOHN^Q^JR||19700101|M|||1 MAIN "
        "ST^^TOWN^ST^12345",
        "PV1|1|I|W^389^1^GH||||12345^SMITH^ANNA|||MED||||7|||12345^SMITH^ANNA|IN|V100",
        "OBR|1|845439^LAB|1045813^LAB|1554-5^GLUCOSE^LN|||202612110200|||||||202612110215",
        "OBX|1|NM|1554-5^GLUCOSE^LN||182|mg/dl|70-105|H|||F",
        "NTE|1||Specimen slightly hemolysed; result may be affected.",
    };
    std::string text;
    text.reserve(bytes + 256);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const std::string& segment = segments[i % std::size(segments)];
        text += segment;
        if (i % std::size(segments) == 0) text += std::to_string(i);
        text += end;
    }
    return text;
}

// UTF-8 batch text, CR-ended, without MSH-18: ORU messages whose names (a few in Latin,
// Cyrillic or CJK letters) and notes now and then hold characters of several bytes, about one
// byte in a hundred; or, with names only, one byte in seven.
std::string MakeUtf8Segments(bool namesOnly) {
    const char* const names[] = {
        "Schr\xC3\xB6"
        "der^Zo\xC3\xAB",
        "SMITH^JOHN",
        "M\xC3\xBCller^J\xC3\xBCrgen",
        "DOE^JANE",
        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0^"
        "\xD0\x96\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0",
        "GARCIA^MARIA",
        "\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E",
        "NGUYEN^AN"};
    std::string text;
    text.reserve(InputBytes() + 2048);
    for (std::size_t i = 0; text.size() < InputBytes(); ++i) {
        const std::string number = std::to_string(i);
        text += "MSH|^~\\&|LAB|GENERAL HOSPITAL|EHR|GENERAL HOSPITAL|20261211023000||ORU^R01|" +
                number + "|P|2.5\r";
        text += "PID|1||" + number + "^^^GH^MR||" + names[i % std::size(names)] + "||19700101|F\r";
        if (namesOnly) {
            text += std::string("NK1|1|") + names[(i + 4) % std::size(names)] + "|SPO\r";
            continue;
        }
        text += "PV1|1|I|W^389^1^GH||||12345^SMITH^ANNA|||MED||||7|||12345^SMITH^ANNA|IN|V100\r";
        text += "OBR|1|845439^LAB|1045813^LAB|24323-8^METABOLIC PANEL^LN|||202612110200\r";
        for (int k = 1; k <= 8; ++k) {
            text += "OBX|" + std::to_string(k) + "|NM|1554-5^GLUCOSE^LN||182|mg/dl|70-105|H|||F\r";
        }
        if (i % 3 == 0) {
            text +=
                "NTE|1||Probe leicht h\xC3\xA4molytisch; Ergebnis m\xC3\xB6glicherweise "
                "beeinflusst.\r";
        }
    }
    return text;
}

// One segment of base64-like text without CR or LF, as an embedded document gives.
std::string MakeUnterminated() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text = "OBX|1|ED|PDF^Report||^application^pdf^Base64^";
    while (text.size() < InputBytes()) text += kAlphabet[(text.size() * 7) % 64];
    return text;
}

struct Input {
    const char* name;
    std::string bytes;  // also kept in memory, except for the large file
    std::string path;
    std::size_t size = 0;
};

std::string BenchPath(std::size_t index) {
    return (fs::temp_directory_path() / ("segvane-loader-bench-" + std::to_string(index) + ".hl7"))
        .string();
}

std::vector<Input>& Inputs() {
    static std::vector<Input> inputs = [] {
        std::vector<Input> made;
        made.push_back({"CR LF segments", MakeSegments("\r\n"), {}});
        made.push_back({"CR segments", MakeSegments("\r"), {}});
        made.push_back({"no terminator", MakeUnterminated(), {}});
        for (const bool namesOnly : {false, true}) {
            const std::string utf8 = MakeUtf8Segments(namesOnly);
            made.push_back({namesOnly ? "UTF-8 names" : "UTF-8 batch", utf8, {}});
            made.push_back(
                {namesOnly ? "UTF-8 names, byte order mark" : "UTF-8 batch, byte order mark",
                 "\xEF\xBB\xBF" + utf8,
                 {}});
        }
        for (Input& input : made) {
            input.path = BenchPath(static_cast<std::size_t>(&input - made.data()));
            input.size = input.bytes.size();
            std::ofstream(input.path, std::ios::binary) << input.bytes;
        }
        return made;
    }();
    return inputs;
}

// CR LF segments, written a block at a time so that the bytes are never all in memory at once.
const Input& LargeInput() {
    static const Input input = [] {
        Input made{"large file", {}, BenchPath(99)};
        const std::string block = MakeSegments("\r\n", 1u << 20);
        std::ofstream out(made.path, std::ios::binary);
        for (; made.size < LargeInputBytes(); made.size += block.size()) out << block;
        return made;
    }();
    return input;
}

std::size_t CountLf(const char* data, std::size_t size) {
    std::size_t count = 0;
    const char* end = data + size;
    while (const void* hit = std::memchr(data, '\n', static_cast<std::size_t>(end - data))) {
        ++count;
        data = static_cast<const char*>(hit) + 1;
    }
    return count;
}

constexpr std::size_t kChunkBytes = 1 << 20;

void SetBytes(benchmark::State& state, const Input& input) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size));
}

// --- In memory -------------------------------------------------------------------------------

void BM_CountLfInMemory(benchmark::State& state, const Input* input) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountLf(input->bytes.data(), input->bytes.size()));
    }
    SetBytes(state, *input);
}

void BM_SplitMessageFile(benchmark::State& state, const Input* input) {
    for (auto _ : state) benchmark::DoNotOptimize(SplitMessageFile(input->bytes));
    SetBytes(state, *input);
}

// The loader alone, reading from a file held in memory into the same view again and again.
void BM_LoaderInMemory(benchmark::State& state, const Input* input) {
    segvane::core::MemoryFileSystem memory;
    memory.Put("/bench.hl7", input->bytes);
    MessageView view;
    for (auto _ : state) {
        if (!ReadMessageFile("/bench.hl7", view, {}, memory).ok())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(view.LineCount());
    }
    SetBytes(state, *input);
}

// --- From the file ---------------------------------------------------------------------------

void BM_CountLfInFile(benchmark::State& state, const Input* input) {
    std::vector<char> chunk(kChunkBytes);
    for (auto _ : state) {
        std::FILE* file = std::fopen(input->path.c_str(), "rb");
        std::size_t count = 0, n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            count += CountLf(chunk.data(), n);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(count);
    }
    SetBytes(state, *input);
}

// Reading the whole file into memory, as anything that keeps the bytes must, then counting.
void BM_ReadWholeFile(benchmark::State& state, const Input* input) {
    for (auto _ : state) {
        std::FILE* file = std::fopen(input->path.c_str(), "rb");
        std::string bytes(input->bytes.size(), '\0');
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(CountLf(bytes.data(), n));
    }
    SetBytes(state, *input);
}

// Into memory that no one has touched yet, so the read pays for the fresh pages as a first load
// does, and nothing more.
void BM_ReadIntoFreshMemory(benchmark::State& state, const Input* input) {
    for (auto _ : state) {
        const std::unique_ptr<char[]> bytes(new char[input->size]);
        std::FILE* file = std::fopen(input->path.c_str(), "rb");
        const std::size_t n = std::fread(bytes.get(), 1, input->size, file);
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.get()[n / 2]);
    }
    SetBytes(state, *input);
}

// The same into memory kept from the last time, as the loader's view keeps it: the floor for
// anything that keeps the bytes, without the cost of fresh pages.
void BM_ReadWholeFileAgain(benchmark::State& state, const Input* input) {
    std::string bytes(input->size, '\0');
    for (auto _ : state) {
        std::FILE* file = std::fopen(input->path.c_str(), "rb");
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(CountLf(bytes.data(), n));
    }
    SetBytes(state, *input);
}

// Into a new view each time: the first load of a run, which also pays for fresh memory.
void BM_ReadMessageFile(benchmark::State& state, const Input* input) {
    for (auto _ : state) {
        MessageView view;
        if (!ReadMessageFile(input->path, view).ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(view.LineCount());
    }
    SetBytes(state, *input);
}

// Into the same view again and again, as the editor's one view takes every file opened. The
// first load, which gets the memory, is left out.
void BM_ReadMessageFileAgain(benchmark::State& state, const Input* input) {
    MessageView view;
    if (!ReadMessageFile(input->path, view).ok()) state.SkipWithError("read failed");
    for (auto _ : state) {
        if (!ReadMessageFile(input->path, view).ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(view.LineCount());
    }
    SetBytes(state, *input);
}

// --- Caret arithmetic deep in a long view ----------------------------------------------------

// A view of `lines` segments; the caret in the middle of the PID line at the end.
const MessageView& ViewOf(Offset lines) {
    static std::map<Offset, MessageView> views;
    MessageView& view = views[lines];
    if (view.LineCount() == 0) {
        for (Offset i = 0; i < lines; ++i) {
            view.AppendLine(i % 2 == 0 ? "MSH|^~\\&|LAB|GH|EHR|GH|20261211||ORU^R01|42|P|2.3\r"
                                       : "PID|1||123^^^H~456||DOE^JOHN^Q||19700101|M\r");
        }
        view.SetSelStart(view.LineStart(lines - 1) + 22);
    }
    return view;
}

Offset LongViewLines() {
    return Quick() ? 10'000 : 1'000'000;
}

void BM_CaretArithmetic(benchmark::State& state) {
    const MessageView& view = ViewOf(state.range(0));
    for (auto _ : state) {
        const CaretReport r = MakeCaretReport(view, "2.3");
        benchmark::DoNotOptimize(SelectField(view, r.row, r.col, r.position));
        benchmark::DoNotOptimize(SelectComponent(view, r.row, r.col, r.position, "2.3"));
    }
}

std::string Name(const char* what, const Input& input) {
    return std::string(what) + "/" + input.name;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Input& input : Inputs()) {
        benchmark::RegisterBenchmark(Name("CountLfInMemory", input).c_str(), BM_CountLfInMemory,
                                     &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("LoaderInMemory", input).c_str(), BM_LoaderInMemory,
                                     &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("SplitMessageFile", input).c_str(), BM_SplitMessageFile,
                                     &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("CountLfInFile", input).c_str(), BM_CountLfInFile, &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("ReadWholeFile", input).c_str(), BM_ReadWholeFile, &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("ReadWholeFileAgain", input).c_str(),
                                     BM_ReadWholeFileAgain, &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("ReadMessageFileAgain", input).c_str(),
                                     BM_ReadMessageFileAgain, &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name("ReadMessageFile", input).c_str(), BM_ReadMessageFile,
                                     &input)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    const Input& large = LargeInput();
    benchmark::RegisterBenchmark(Name("ReadIntoFreshMemory", large).c_str(), BM_ReadIntoFreshMemory,
                                 &large)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(Name("ReadMessageFile", large).c_str(), BM_ReadMessageFile, &large)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("CaretArithmetic", BM_CaretArithmetic)
        ->Arg(1000)
        ->Arg(LongViewLines());

    segvane::bench::RatioReporter reporter;
    if (const int status = segvane::bench::RunBenchmarks(argc, argv, &reporter)) return status;

    // CPU time of the whole process: the loader reads ahead on a thread of its own.
    std::printf("\nSpeed as a fraction of the baseline's, CPU time (target: at least 0.25)\n");
    for (const Input& input : Inputs()) {
        const auto ratio = [&](const char* loader, const char* baseline) {
            const double base = reporter.speeds[Name(baseline, input)];
            return base > 0 ? reporter.speeds[Name(loader, input)] / base : 0.0;
        };
        std::printf("  %s, MB/s:", input.name);
        for (const char* what :
             {"CountLfInMemory", "LoaderInMemory", "SplitMessageFile", "CountLfInFile",
              "ReadWholeFile", "ReadWholeFileAgain", "ReadMessageFileAgain", "ReadMessageFile"}) {
            std::printf(" %s %.0f", what, reporter.speeds[Name(what, input)] / 1e6);
        }
        std::printf("\n    of CountLfInMemory: LoaderInMemory %.3f, SplitMessageFile %.3f\n",
                    ratio("LoaderInMemory", "CountLfInMemory"),
                    ratio("SplitMessageFile", "CountLfInMemory"));
        for (const char* baseline : {"CountLfInFile", "ReadWholeFile", "ReadWholeFileAgain"}) {
            std::printf("    of %s: ReadMessageFile %.3f, ReadMessageFileAgain %.3f\n", baseline,
                        ratio("ReadMessageFile", baseline),
                        ratio("ReadMessageFileAgain", baseline));
        }
        std::error_code ignored;
        fs::remove(input.path, ignored);
    }
    // Timed by the clock on the wall: the page faults of fresh memory are much of the cost.
    const double fresh = reporter.speeds[Name("ReadIntoFreshMemory", large) + "/real_time"];
    const double load = reporter.speeds[Name("ReadMessageFile", large) + "/real_time"];
    if (fresh > 0 && load > 0) {
        std::printf(
            "  %s (%zu MB): ReadMessageFile into a new view takes %.2fx the time of "
            "reading the file into fresh memory\n",
            large.name, large.size >> 20, fresh / load);
    }
    std::error_code ignored;
    fs::remove(large.path, ignored);
    const auto again = [&](const std::string& input) {
        return reporter.times["ReadMessageFileAgain/" + input];
    };
    for (const std::string text : {"UTF-8 batch", "UTF-8 names"}) {
        const double without = again(text + ", byte order mark");
        if (without <= 0) continue;
        std::printf(
            "%s: loading with detection / without (byte order mark), CPU time: %.3f "
            "(target: at most 1.2)\n",
            text.c_str(), again(text) / without);
    }
    const double shortView = reporter.times["CaretArithmetic/1000"];
    const std::string longName = "CaretArithmetic/" + std::to_string(LongViewLines());
    if (shortView > 0) {
        std::printf("Caret arithmetic at the end of %s lines / of 1000 lines: %.2f\n",
                    std::to_string(LongViewLines()).c_str(), reporter.times[longName] / shortView);
    }
    return 0;
}
