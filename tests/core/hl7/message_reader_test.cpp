/*
 * Tests MessageReader, which splits a byte stream of HL7 messages into records and hands each to a
 * sink with its bytes, line spans, message number, first line and stream offset. The sink built by
 * Into copies each record, and most tests feed the stream through ReadInChunks so that results
 * from different cuttings of one stream can be compared. The cases cover batch and framing lines,
 * the three kinds of line end, the size limit with its skip callback, segments longer than a
 * chunk, messages with too many lines to record, a restart by Finish, and file reads that fail at
 * each step.
 */
#include "hl7/message_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "error/error.h"
#include "hl7/hl7_message.h"

namespace segvane::core {
namespace {

// A record copied out of the sink, whose views end with the call.
struct Record {
    std::string bytes;
    // Each span is {start, end of content, start of next line}, counted from the record's first
    // byte: "MSH|^~\&|A|1" followed by CR gives {0, 12, 13}.
    std::vector<LineSpan> lines;
    // number counts every message in the stream, skipped ones included; firstLine is one-based
    // over the whole stream; offset is where bytes starts in the stream.
    std::uint64_t number = 0;
    std::uint64_t firstLine = 0;
    std::uint64_t offset = 0;

    // The defaulted equality compares all five fields, so one EXPECT_EQ on two vectors of Record
    // checks everything at once.
    bool operator==(const Record&) const = default;
};

// The lambda holds records by reference, so the vector must outlive the reader.
MessageReader::Sink Into(std::vector<Record>& records) {
    return [&records](const MessageRecord& r) {
        records.push_back({std::string(r.bytes),
                           {r.lines.begin(), r.lines.end()},
                           r.number,
                           r.firstLine,
                           r.offset});
    };
}

std::vector<Record> ReadInChunks(std::string_view stream, const std::vector<std::size_t>& sizes) {
    std::vector<Record> records;
    MessageReader reader(Into(records));
    // Sizes are used in turn and wrap around: with {3, 5}, a 10-byte stream goes in as 3, 5 and 2
    // bytes. sizes must not be empty and no size may be zero, or the loop never ends. Finish then
    // hands on the last message, which no later line closes.
    for (std::size_t i = 0; !stream.empty(); ++i) {
        const std::size_t n = std::min(stream.size(), sizes[i % sizes.size()]);
        reader.Feed(stream.substr(0, n));
        stream.remove_prefix(n);
    }
    reader.Finish();
    return records;
}

// Batch segments, framing, CR, LF and CR LF, blank and framing-only lines, lines before the first
// message, and a last line without terminator.
const std::string kBatch =
    "junk\r\n"                     // line 1
    "FHS|^~\\&\r"                  // 2
    "BHS|^~\\&\r"                  // 3
    "MSH|^~\\&|A|1\r"              // 4: message 1
    "PID|1\n"                      // 5
    "\r"                           // 6
    "\x0BMSH|^~\\&|A|2\r\n"        // 7: message 2
    "PID|2\r\n"                    // 8
    "\x1C\r"                       // 9
    "BTS|2\r"                      // 10
    "\xEF\xBB\xBFMSH|^~\\&|A|3\n"  // 11: message 3
    "OBX|1";                       // 12

TEST(MessageReader, HandsOnEachMessageWithItsNumberLinesAndPlace) {
    std::vector<Record> records = ReadInChunks(kBatch, {kBatch.size()});
    const std::size_t first = kBatch.find("MSH"), second = kBatch.find("\x0BMSH"),
                      third = kBatch.find("\xEF\xBB\xBFMSH");
    const std::vector<Record> expected = {
        {"MSH|^~\\&|A|1\rPID|1\n\r", {{0, 12, 13}, {13, 18, 19}, {19, 19, 20}}, 1, 4, first},
        {"\x0BMSH|^~\\&|A|2\r\nPID|2\r\n\x1C\r",
         {{0, 13, 15}, {15, 20, 22}, {22, 23, 24}},
         2,
         7,
         second},
        {"\xEF\xBB\xBFMSH|^~\\&|A|3\nOBX|1", {{0, 15, 16}, {16, 21, 21}}, 3, 11, third},
    };
    EXPECT_EQ(records, expected);
    // MessageAround finds the whole message's byte range from an offset inside it; here it is
    // tried at each record's own offset.
    for (const Record& record : records) {
        EXPECT_EQ(MessageAround(kBatch, record.offset),
                  (ByteRange{record.offset, record.offset + record.bytes.size()}));
    }
}

TEST(MessageReader, TheResultDoesNotDependOnHowTheStreamIsCut) {
    const std::vector<Record> whole = ReadInChunks(kBatch, {kBatch.size()});
    // Size 1 splits every CR LF pair. Seed 3 makes the random mixes of 1 to 9 bytes repeat from
    // run to run.
    for (std::size_t size = 1; size <= 20; ++size) {
        EXPECT_EQ(ReadInChunks(kBatch, {size}), whole) << size;
    }
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> sizes(8);
        for (std::size_t& size : sizes) size = 1 + random() % 9;
        EXPECT_EQ(ReadInChunks(kBatch, sizes), whole);
    }
}

// Messages past the most set are reported and left out, whether the chunk they end in holds
// them whole or they grow over many chunks; a long line outside messages is let go; numbers,
// lines and offsets of the rest stay those of the whole stream.
TEST(MessageReader, SkipsMessagesPastTheMostAndLongLinesOutsideMessages) {
    // Message 1 is 13 + 305 = 318 bytes and message 3 is over 200000, so both exceed 100. Message
    // 2 is 13 + 10 = 23 bytes and is kept. Message 4 runs on into 100000 bytes with no terminator,
    // so only Finish ends it.
    const std::string stream = std::string(200000, 'x') + "\r" +  // line 1
                               "MSH|^~\\&|A|1\r" + "PID|" + std::string(300, 'y') + "\r" +
                               "MSH|^~\\&|A|2\r" + "PID|short\r" +         // lines 4, 5
                               "MSH|" + std::string(200000, 'z') + "\r" +  // line 6
                               "MSH|^~\\&|A|4\r\n" + std::string(100000, 'w');
    const std::size_t second = stream.find("MSH|^~\\&|A|2");
    const std::vector<Record> expected = {
        {stream.substr(second, stream.find("MSH|zz") - second),
         {{0, 12, 13}, {13, 22, 23}},
         2,
         4,
         second},
    };
    // Sizes of 1 and 13 spread each long line over many Feed calls, 70000 ends some messages
    // inside one chunk, and the last size sends the whole stream at once.
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{13}, std::size_t{70000}, stream.size()}) {
        SCOPED_TRACE(size);
        std::vector<Record> records;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> skipped;
        MessageReader reader(Into(records));
        reader.SetMaxMessageBytes(100, [&](const SkippedMessage& message) {
            skipped.emplace_back(message.number, message.firstLine);
        });
        for (std::size_t at = 0; at < stream.size(); at += size) {
            reader.Feed(std::string_view(stream).substr(at, size));
        }
        reader.Finish();
        EXPECT_EQ(records, expected);
        const std::vector<std::pair<std::uint64_t, std::uint64_t>> skippedExpected = {
            {1, 2}, {3, 6}, {4, 7}};
        EXPECT_EQ(skipped, skippedExpected);
    }
}

TEST(MessageReader, MessagesOfAFileWithoutBatchSegmentsAreTheWholeFile) {
    // With no batch segments and nothing before the first MSH, the records together hold every
    // byte, including the byte order mark, the framing bytes and the trailing CR LF.
    const std::string file =
        "\xEF\xBB\xBF\x0BMSH|^~\\&|1\r\nPID|1\r\n\x1C\r\n\x0BMSH|^~\\&|2\r\n\r\n\x1C\r\n";
    std::string joined;
    for (const Record& record : ReadInChunks(file, {5})) joined += record.bytes;
    EXPECT_EQ(joined, file);
}

// Space gives room of the asked size inside the reader, and Commit takes the bytes written there,
// in place of Feed; a segment over three chunks long must still come out as one line.
TEST(MessageReader, ASegmentLongerThanAChunkStaysWhole) {
    std::string document(3 * MessageReader::kChunkBytes + 123, 'Q');
    const std::string stream = "MSH|^~\\&|1\rOBX|1|ED|||" + document + "\rMSH|^~\\&|2\r";
    std::vector<Record> records;
    MessageReader reader(Into(records));
    for (std::size_t at = 0; at < stream.size(); at += MessageReader::kChunkBytes) {
        const std::string_view piece =
            std::string_view(stream).substr(at, MessageReader::kChunkBytes);
        const std::span<char> space = reader.Space(piece.size());
        std::copy(piece.begin(), piece.end(), space.begin());
        reader.Commit(piece.size());
    }
    reader.Finish();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes, stream.substr(0, stream.find("MSH|^~\\&|2")));
    ASSERT_EQ(records[0].lines.size(), 2u);
    // The line is the 11-byte prefix "OBX|1|ED|||" plus the document, with no break where a chunk
    // ended.
    EXPECT_EQ(records[0].lines[1].end - records[0].lines[1].begin, document.size() + 11);
    EXPECT_EQ(records[1].firstLine, 3u);
}

TEST(MessageReader, AMessageOfVeryManyLinesComesWithoutItsLines) {
    std::string stream = "MSH|^~\\&|1\r";
    // MSH, kMaxRecordedLines lines of "A", then PID give the first message kMaxRecordedLines + 2
    // lines, so its lines come out empty and the next MSH falls on line kMaxRecordedLines + 3.
    for (std::size_t i = 0; i < MessageReader::kMaxRecordedLines; ++i) stream += "A\r";
    stream += "PID|1||X\rMSH|^~\\&|2\rPID|1||Y\r";
    std::vector<Record> records = ReadInChunks(stream, {MessageReader::kChunkBytes});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].lines.empty());
    EXPECT_EQ(records[1].lines.size(), 2u);
    EXPECT_EQ(records[1].firstLine, MessageReader::kMaxRecordedLines + 3);
    // The message finds its lines itself: the values and their line numbers are the same.
    const Message message(records[0].bytes, {});
    const Element pid = message.Select(ParsePath("PID-3").path);
    EXPECT_EQ(message.Value(pid), "X");
    message.ForEachSelected(ParsePath("PID-3").path,
                            [](const Segment& segment, std::uint32_t, const Element&) {
                                // lineIndex counts from 0 within the message: MSH is 0 and the "A"
                                // lines are 1 to kMaxRecordedLines, so PID is kMaxRecordedLines +
                                // 1.
                                EXPECT_EQ(segment.lineIndex, MessageReader::kMaxRecordedLines + 1);
                            });
}

TEST(MessageReader, FinishStartsANewStream) {
    std::vector<Record> records;
    MessageReader reader(Into(records));
    reader.Feed("x\rMSH|1");
    reader.Finish();
    reader.Feed("MSH|2");
    reader.Finish();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (Record{"MSH|2", {{0, 5, 5}}, 1, 1, 0}));
    EXPECT_EQ(records[0].firstLine, 2u);
}

// Opens and reads a file as segvane-query does: the error of the step that failed.
Result<void> ReadFile(const std::string& path, std::vector<Record>& records) {
    // An open error returns before any reader is made; otherwise the file is closed whatever the
    // read returns.
    const Result<std::FILE*> file = OpenForReading(path);
    if (!file) return file.error();
    MessageReader reader(Into(records));
    Result<void> read = ReadStream(*file, reader, path);
    std::fclose(*file);
    return read;
}

TEST(MessageReader, ReadsFilesAndSaysWhyOneCannotBeRead) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("segvane-message-reader-test-" + std::to_string(getpid()));
    std::filesystem::create_directory(folder);
    const std::string file = (folder / "a.hl7").string();
    const std::string unreadable = (folder / "unreadable.hl7").string();
    std::ofstream(file, std::ios::binary) << kBatch;
    std::ofstream(unreadable, std::ios::binary) << kBatch;
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);

    std::vector<Record> records;
    const Result<void> whole = ReadFile(file, records);
    EXPECT_TRUE(whole.ok()) << Describe(whole.error());
    EXPECT_EQ(records, ReadInChunks(kBatch, {kBatch.size()}));

    struct Case {
        std::string path;
        ErrorCode code;
        Operation operation;
        std::string reason;
    };
    // Each case gives the error code, the failing step and the system's text for it; a directory
    // fails at Open as NotRegularFile.
    std::vector<Case> cases = {
        {(folder / "missing.hl7").string(), ErrorCode::NotFound, Operation::Open,
         "No such file or directory"},
        {folder.string(), ErrorCode::NotRegularFile, Operation::Open, "Is a directory"},
        // Opened, but its first byte cannot be read: address 0 of the process's own memory.
        {"/proc/self/mem", ErrorCode::ReadFailed, Operation::Read, "Input/output error"},
    };
    // The superuser reads a file whatever its permissions say.
    if (geteuid() != 0) {
        cases.push_back(
            {unreadable, ErrorCode::PermissionDenied, Operation::Open, "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the error is checked here, and its path must be exactly the one asked for.
        const Result<void> read = ReadFile(c.path, records);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_EQ(read.error().operation, c.operation);
        EXPECT_EQ(read.error().path, c.path);
        EXPECT_EQ(Reason(read.error()), c.reason);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace segvane::core
