// The loader and the writer the program ships, over any bytes. ReadMessageFile, through reads of
// random sizes and whatever size the file was said to have, gives the lines of the straightforward
// splitting; a read error keeps the lines of the bytes before it; WriteMessageFile of the loaded
// view writes exactly the bytes read.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "io/message_file.h"
#include "io/message_file_io.h"
#include "memory_file_system.h"
#include "reference_split.h"
#include "text/message_view.h"

using namespace segvane::core;

namespace {

// The model splits in quadratic time: only files up to this size are held to it.
constexpr std::size_t kModelBytes = 1 << 16;

void Require(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::string> LinesOf(const MessageView& view) {
    std::vector<std::string> lines;
    for (Offset i = 0; i < view.LineCount(); ++i) lines.emplace_back(view.Line(i));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Read sizes and where a read fails come from the front, the file from the rest; short
    // inputs are repeated so that pieces reach the 7999-byte limit and reads the chunk size.
    std::vector<std::size_t> readSizes(input.ConsumeIntegralInRange<std::size_t>(1, 4));
    for (std::size_t& readSize : readSizes) {
        readSize = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(1, 16)
                                       : input.ConsumeIntegralInRange<std::size_t>(1, 3 << 20);
    }
    const auto failAfter = input.ConsumeIntegral<std::uint32_t>();
    const auto repeat = input.ConsumeIntegralInRange<int>(1, 400);
    // The size the file system tells may be out of date: the file grew or shrank since. A size of
    // a few chunks has the loader read ahead on a thread of its own, whatever the file holds.
    std::optional<std::uint64_t> reportedSize;
    if (input.ConsumeBool()) reportedSize = input.ConsumeIntegralInRange<std::uint64_t>(0, 6 << 20);
    const std::string unit = input.ConsumeRemainingBytesAsString();
    std::string file;
    for (int i = 0; i < repeat; ++i) file += unit;

    // Reads of a few bytes over a large file only take time: the model's sizes are plenty for them.
    if (file.size() > kModelBytes) {
        for (std::size_t& readSize : readSizes) readSize = std::max<std::size_t>(readSize, 4096);
    }

    MemoryFileSystem disk;
    disk.AddFolder("/m");
    disk.Put("/m/f.hl7", file);
    const std::vector<std::string> expected =
        file.size() <= kModelBytes ? ReferenceSplit(file) : SplitMessageFile(file);

    MessageView view;
    {
        FaultyFileSystem files(disk);
        files.readSizes = readSizes;
        files.reportedSize = reportedSize;
        const auto result = ReadMessageFile("/m/f.hl7", view, {}, files);
        Require(result.ok() && !result->readError);
        view.Check();
        Require(LinesOf(view) == expected);
    }

    if (!file.empty()) {
        FaultyFileSystem files(disk);
        files.readSizes = readSizes;
        files.reportedSize = reportedSize;
        files.readErrorAfter = failAfter % file.size();
        MessageView cut;
        const auto result = ReadMessageFile("/m/f.hl7", cut, {}, files);
        Require(result.ok() && result->readError);
        cut.Check();
        Require(LinesOf(cut) == SplitMessageFile(file.substr(0, *files.readErrorAfter)));
    }

    // Every byte comes back, whatever it is, through the writer and its in-memory twin.
    Require(JoinForSave(view) == file);
    Require(WriteMessageFile("/m/f.hl7", view, disk).ok());
    Require(disk.Contents("/m/f.hl7") == file);
    Require(WriteMessageFile("/m/new.hl7", view, disk).ok());
    Require(disk.Contents("/m/new.hl7") == file);
    return 0;
}
