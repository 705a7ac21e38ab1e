#include "archives/gzip_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace segvane::archives {
namespace {

std::string Gzip(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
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
        batch += "OBX|1|TX|||" + std::string(static_cast<std::size_t>(i % 997) * 13, 'a' + i % 26) +
                 "\r";
    }
    return batch;
}

struct Read {
    std::vector<std::string> messages;
    std::string error;
};

Read ReadWith(const std::string& bytes, bool gzip) {
    Read read;
    core::MessageReader reader(
        [&](const core::MessageRecord& record) { read.messages.emplace_back(record.bytes); });
    MemoryFile file(bytes);
    read.error = gzip ? ReadGzipStream(file.file, reader) : core::ReadStream(file.file, reader);
    return read;
}

TEST(GzipStream, GivesTheMessagesThePlainFileGives) {
    const std::string first = Batch(3000), second = Batch(7);
    const Read plain = ReadWith(first + second, false);
    ASSERT_GT(first.size(), 4u * core::MessageReader::kChunkBytes);
    const Read whole = ReadWith(Gzip(first + second), true);
    EXPECT_EQ(whole.error, "");
    EXPECT_EQ(whole.messages, plain.messages);
    const Read members = ReadWith(Gzip(first) + Gzip(second), true);
    EXPECT_EQ(members.error, "");
    EXPECT_EQ(members.messages, plain.messages);
}

TEST(GzipStream, AFaultComesAfterTheMessagesReadBeforeIt) {
    const std::string batch = Batch(3000);
    const std::string archive = Gzip(batch);
    const Read cut = ReadWith(archive.substr(0, archive.size() / 2), true);
    EXPECT_EQ(cut.error, "the archive is truncated");
    ASSERT_GT(cut.messages.size(), 100u);
    const Read plain = ReadWith(batch, false);
    for (std::size_t i = 0; i + 1 < cut.messages.size(); ++i) {
        EXPECT_EQ(cut.messages[i], plain.messages[i]) << i;
    }
    EXPECT_EQ(ReadWith("", true).error, "the archive is empty");
    EXPECT_EQ(ReadWith("MSH|^~\\&|plain\r", true).error.rfind("the archive is damaged: ", 0), 0u);
}

// The reader's sink may throw: the decompressing thread stops and the error reaches the caller.
TEST(GzipStream, ASinkThatThrowsStopsTheDecompression) {
    const std::string archive = Gzip(Batch(3000));
    int handed = 0;
    core::MessageReader reader([&](const core::MessageRecord&) {
        if (++handed == 50) throw std::runtime_error("stop");
    });
    MemoryFile file(archive);
    EXPECT_THROW(ReadGzipStream(file.file, reader), std::runtime_error);
    EXPECT_EQ(handed, 50);
}

}  // namespace
}  // namespace segvane::archives
