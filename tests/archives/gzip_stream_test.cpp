/*
 * Checks that ReadGzipStream hands a MessageReader the same messages that core::ReadStream gives
 * for the plain bytes, whether the archive is one gzip member or two concatenated. Gzip builds the
 * archives in memory with zlib. MemoryFile turns bytes into a FILE* through fmemopen, and ReadFrom
 * gathers each record's bytes along with the read's final Result. A fault must come back as a Read
 * error that carries the archive's name, after the messages before it have been handed on. An
 * exception thrown by the reader's callback must leave ReadGzipStream unchanged.
 */
#include "archives/gzip_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "error/error.h"

namespace segvane::archives {
namespace {

std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // Level 1 keeps compression fast. windowBits 15 + 16 makes zlib write a gzip header and
    // trailer instead of a zlib wrapper.
    deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin is enough for one Z_FINISH call, so the whole input is compressed
    // in a single step; total_out then trims the buffer.
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A stream over bytes in memory.
struct MemoryFile {
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {
        // fmemopen reads bytes_ in place, so bytes_ is declared before file and the destructor's
        // fclose runs before bytes_ is destroyed.
        file = fmemopen(bytes_.data(), bytes_.size(), "rb");
    }
    ~MemoryFile() { std::fclose(file); }
    std::string bytes_;
    std::FILE* file;
};

// Messages of varied sizes: several MiB, so that decompressed chunks end inside messages.
std::string Batch(int messages) {
    std::string batch;
    for (int i = 0; i < messages; ++i) {
        batch += "MSH|^~\\&|A|B|C|D|2024||ADT^A01|" + std::to_string(i) + "|P|2.5\r";
        // The OBX value is (i % 997) * 13 bytes of one letter that cycles a to z. For example, i =
        // 2 gives 26 'c's and i = 996 gives 12,948 bytes.
        batch += "OBX|1|TX|||" + std::string(static_cast<std::size_t>(i % 997) * 13, 'a' + i % 26) +
                 "\r";
    }
    return batch;
}

// Each error must carry this name as its path.
constexpr const char* kName = "a.hl7.gz";

struct Read {
    std::vector<std::string> messages;
    core::Result<void> read;
};

// The callback copies each record's bytes in order. The Result is kept beside them, so a test can
// check the messages read before a fault.
Read ReadFrom(std::FILE* file, bool gzip) {
    Read read;
    core::MessageReader reader(
        [&](const core::MessageRecord& record) { read.messages.emplace_back(record.bytes); });
    read.read = gzip ? ReadGzipStream(file, reader, kName) : core::ReadStream(file, reader, kName);
    return read;
}

Read ReadWith(const std::string& bytes, bool gzip) {
    MemoryFile file(bytes);
    return ReadFrom(file.file, gzip);
}

TEST(GzipStream, GivesTheMessagesThePlainFileGives) {
    const std::string first = Batch(3000), second = Batch(7);
    const Read plain = ReadWith(first + second, false);
    // The plain batch must span more than four of the reader's chunks, so that chunk ends fall
    // inside messages.
    ASSERT_GT(first.size(), 4u * core::MessageReader::kChunkBytes);
    const Read whole = ReadWith(Gzip(first + second), true);
    EXPECT_TRUE(whole.read.ok());
    EXPECT_EQ(whole.messages, plain.messages);
    // Two concatenated members must read as one stream of messages.
    const Read members = ReadWith(Gzip(first) + Gzip(second), true);
    EXPECT_TRUE(members.read.ok());
    EXPECT_EQ(members.messages, plain.messages);
}

TEST(GzipStream, AFaultComesAfterTheMessagesReadBeforeIt) {
    const std::string batch = Batch(3000);
    const std::string archive = Gzip(batch);
    // Half the archive ends the compressed data mid-stream, and no trailer follows.
    const Read cut = ReadWith(archive.substr(0, archive.size() / 2), true);
    ASSERT_GT(cut.messages.size(), 100u);
    const Read plain = ReadWith(batch, false);
    // The last message may be cut by the truncation, so only the ones before it are compared.
    for (std::size_t i = 0; i + 1 < cut.messages.size(); ++i) {
        EXPECT_EQ(cut.messages[i], plain.messages[i]) << i;
    }

    // Each fault: the kind, the archive's name and the words after it (the start of them for
    // zlib's own).
    std::FILE* memory = std::fopen("/proc/self/mem", "rb");  // no byte at address 0 can be read
    ASSERT_NE(memory, nullptr);
    const Read unreadable = ReadFrom(memory, true);
    std::fclose(memory);
    struct Case {
        const Read& read;
        core::ErrorCode code;
        std::string reason;
    };
    // An empty input, and plain HL7 bytes that are no gzip at all.
    const Read empty = ReadWith("", true), damaged = ReadWith("MSH|^~\\&|plain\r", true);
    const Case cases[] = {
        {cut, core::ErrorCode::Malformed, "the archive is truncated"},
        {empty, core::ErrorCode::Malformed, "the archive is empty"},
        {damaged, core::ErrorCode::Malformed, "the archive is damaged: "},
        {unreadable, core::ErrorCode::ReadFailed, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_FALSE(c.read.read.ok());
        const core::Error& error = c.read.read.error();
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.operation, core::Operation::Read);
        EXPECT_EQ(error.path, kName);
        // Only the start of the reason is compared, because zlib's own text follows "damaged: ".
        EXPECT_EQ(core::Reason(error).substr(0, c.reason.size()), c.reason);
    }
}

// The reader's sink may throw: the decompressing thread stops and the error reaches the caller.
TEST(GzipStream, ASinkThatThrowsStopsTheDecompression) {
    const std::string archive = Gzip(Batch(3000));
    int handed = 0;
    core::MessageReader reader([&](const core::MessageRecord&) {
        if (++handed == 50) throw std::runtime_error("stop");
    });
    MemoryFile file(archive);
    EXPECT_THROW((void)ReadGzipStream(file.file, reader, kName), std::runtime_error);
    // Exactly 50 calls: no record is handed on after the throw.
    EXPECT_EQ(handed, 50);
}

}  // namespace
}  // namespace segvane::archives
