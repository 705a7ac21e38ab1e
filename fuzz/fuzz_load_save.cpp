// Loading then saving gives the file back byte for byte (for files without marker bytes), and the
// lines do not depend on how the reads cut the file into chunks.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/line_splitter.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Chunk sizes come from the front, the file from the rest; short inputs are repeated so that
    // pieces reach the 7999-byte limit.
    const auto chunkSeed = input.ConsumeIntegral<std::uint32_t>();
    const auto repeat = input.ConsumeIntegralInRange<int>(1, 400);
    const std::string unit = input.ConsumeRemainingBytesAsString();
    std::string file;
    for (int i = 0; i < repeat; ++i) file += unit;

    const std::vector<std::string> lines = SplitMessageFile(file);

    std::vector<std::string> chunked;
    LineSplitter splitter([&](std::string_view line) { chunked.emplace_back(line); });
    std::uint32_t state = chunkSeed | 1;
    for (std::size_t at = 0; at < file.size();) {
        state = state * 1664525u + 1013904223u;
        const std::size_t length = std::min<std::size_t>(file.size() - at, 1 + state % 9000);
        splitter.Feed(std::string_view(file).substr(at, length));
        at += length;
    }
    splitter.Finish();
    Require(chunked == lines);

    // Every byte comes back, whatever it is.
    MessageView view;
    for (const std::string& line : lines) view.AppendLine(line);
    Require(JoinForSave(view) == file);
    return 0;
}
