#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "io/message_file.h"
#include "io/message_file_io.h"
#include "memory_file_system.h"
#include "reference_split.h"
#include "text/markers.h"
#include "text/message_view.h"
#include "view_lines.h"

namespace segvane::core {
namespace {

using Lines = std::vector<std::string>;

// The file read by the shipped loader through reads cut to the given sizes, in turn.
Lines ReadInChunks(const std::string& file, const std::vector<std::size_t>& chunkSizes) {
    MemoryFileSystem disk;
    disk.Put("/file.hl7", file);
    FaultyFileSystem files(disk);
    files.readSizes = chunkSizes;
    MessageView view;
    EXPECT_TRUE(ReadMessageFile("/file.hl7", view, {}, files).ok());
    view.Check();
    return LinesOf(view);
}

const std::string kCr = "\r", kLf = "\n";

TEST(SplitMessageFile, SegmentsKeepTheirTerminators) {
    const struct {
        std::string file;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"A|1\rB|2\rC|3\r", {"A|1" + kCr, "B|2" + kCr, "C|3" + kCr}},
        {"A|1\r\nB|2\r\nC|3\r\n", {"A|1" + kCr + kLf, "B|2" + kCr + kLf, "C|3" + kCr + kLf}},
        {"A|1\n\rB|2\n\rC|3\n\r", {"A|1" + kLf + kCr, "B|2" + kLf + kCr, "C|3" + kLf + kCr}},
        {"A|1\nB|2\nC|3\n", {"A|1" + kLf, "B|2" + kLf, "C|3" + kLf}},
        // The first terminator has only two bytes after it.
        {"a\rb\r", {"a" + kCr + "b" + kCr}},
        // A last segment without terminator.
        {"A|1\r\nB|2", {"A|1" + kCr + kLf, "B|2"}},
        // A framed message: the CR, FS, CR after the last segment stay on its line.
        {"\x0BMSH|1\rPID|2\r\x1C\r", {"\x0BMSH|1" + kCr, "PID|2" + kCr + "\x1C" + kCr}},
        // Two framed messages: FS CR between them forms a line of its own.
        {"\x0BMSH|1\rPID|2\r\x1C\r\x0BMSH|3\rPID|4\r\x1C\r",
         {"\x0BMSH|1" + kCr, "PID|2" + kCr, "\x1C" + kCr, "\x0BMSH|3" + kCr,
          "PID|4" + kCr + "\x1C" + kCr}},
        // Bytes that look like markers are data: they never end a line.
        {"A|x\xABy\xAC\rB|2\rC|3\r", {"A|x\xABy\xAC" + kCr, "B|2" + kCr, "C|3" + kCr}},
        // A NUL byte is data: kept in its line, nothing is dropped.
        {std::string("A|\0x\r\nB|2\r\nC|3\r\n", 16),
         {std::string("A|\0x", 4) + kCr + kLf, "B|2" + kCr + kLf, "C|3" + kCr + kLf}},
        // Form feeds are kept as they are.
        {"A|\f\rB|2\r", {"A|\f" + kCr, "B|2" + kCr}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitMessageFile(c.file), c.lines) << ToMarkers(c.file);
        EXPECT_EQ(ReferenceSplit(c.file), c.lines) << ToMarkers(c.file);
    }
}

TEST(SplitMessageFile, LongSegmentsAndPieceBoundaries) {
    const std::string segment(7998, 'x');
    // The 7999-byte piece ends with CR; the LF arrives with the next piece and the pair is joined.
    EXPECT_EQ(SplitMessageFile(segment + "\r\nB|2\r\nC|3\r\n"),
              (Lines{segment + kCr + kLf, "B|2" + kCr + kLf, "C|3" + kCr + kLf}));
    // A lone CR in a long segment is the terminator while no CR LF pair is pending: the line is
    // cut after it. With the pair in the same piece, the pair wins and the lone CR stays inside.
    const std::string head(100, 'x'), tail(9899, 'y');
    EXPECT_EQ(SplitMessageFile(head + "\r" + tail + "\r\nB|2\r\n"),
              (Lines{head + kCr, tail + kCr + kLf, "B|2" + kCr + kLf}));
    EXPECT_EQ(SplitMessageFile(head + "\ry\r\nB|2\r\n"),
              (Lines{head + kCr + "y" + kCr + kLf, "B|2" + kCr + kLf}));
    // No CR and no LF: one line, however long.
    const std::string plain(3 * 7999 + 5, 'y');
    EXPECT_EQ(SplitMessageFile(plain), Lines{plain});
    // A CR-only file is read in blocks of 7999 bytes; each segment is still cut at its CR.
    std::string file;
    Lines expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string seg = "OBX|" + std::to_string(i);
        file += seg + "\r";
        expected.push_back(seg + "\r");
    }
    EXPECT_EQ(SplitMessageFile(file), expected);
}

// Random files over the bytes that matter, fed in chunks of random sizes, against the reference.
TEST(SplitMessageFile, MatchesTheStraightforwardSplitting) {
    std::mt19937 random(20261211);
    const std::string alphabets[] = {
        std::string("ab|\r\n", 5),
        std::string("a\r\r\r\n\xAB\xAC\0", 8),
        std::string("abcdefghijklmnopqrstuvwxyz\r", 27),
        std::string("abcdefghijklmnopqrstuvwxyz0123456789\n", 37),
        std::string("abcdefghijklmnopqrstuvwxyz0123456789\r\n\x0B\x1C\f", 41),
    };
    // The largest files span several of the blocks in which the loader takes bytes.
    const std::size_t lengths[] = {0,     1,     2,     3,     4,      5,     7,
                                   10,    40,    7998,  7999,  8000,   8001,  16000,
                                   24100, 65535, 65536, 65537, 140000, 200003};
    for (int round = 0; round < 400; ++round) {
        const std::string& alphabet =
            alphabets[static_cast<std::size_t>(round) % std::size(alphabets)];
        const std::size_t length = lengths[random() % std::size(lengths)];
        std::string file(length, 'a');
        for (char& c : file) c = alphabet[random() % alphabet.size()];
        // Long runs without any terminator now and then, so pieces hit the 7999-byte limit.
        if (round % 3 == 0 && length > 100) {
            for (std::size_t i = random() % length; i < length && i < length / 2 + 9000; ++i)
                file[i] = 'z';
        }
        const std::vector<std::size_t> chunks = {1 + random() % 9000, 1 + random() % 3, 7999, 8000};
        const Lines expected = ReferenceSplit(file);
        ASSERT_EQ(SplitMessageFile(file), expected) << "round " << round;
        ASSERT_EQ(ReadInChunks(file, chunks), expected) << "round " << round;
    }
}

}  // namespace
}  // namespace segvane::core
