/*
 * Tests MLLP framing: MllpFrame wraps a message in a VT start byte and FS CR end bytes, and
 * MllpDecoder takes bytes in any pieces and emits whole frames. The decoder also counts bytes
 * skipped outside frames and frames refused for passing the size limit. The main test feeds each
 * case under every possible split of its bytes and requires the same result each time. Between
 * Feed calls the decoder carries an open frame and its buffered bytes.
 */
#include "mllp/mllp_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mllp_decoded.h"

namespace segvane::core {
namespace {

// Feed may consume only part of its input, so this loop drops the consumed prefix and feeds again
// until every byte is taken.
void FeedAll(MllpDecoder& decoder, std::string_view bytes, std::vector<std::string>& frames) {
    while (!bytes.empty()) bytes.remove_prefix(decoder.Feed(bytes, frames).consumed);
}

// Feeds the bytes cut after every position whose bit is set in cuts.
MllpDecoded DecodeInPieces(const std::string& bytes, std::size_t maxFrame, std::uint64_t cuts) {
    MllpDecoder decoder(maxFrame);
    std::vector<std::string> frames;
    std::size_t from = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Bit i set means a cut after byte i, and the last byte always closes a piece. For "abc"
        // with cuts 1 the pieces are "a" and "bc", and cuts 0 feeds everything at once.
        if (i + 1 == bytes.size() || (cuts >> i & 1) != 0) {
            FeedAll(decoder, std::string_view(bytes).substr(from, i + 1 - from), frames);
            from = i + 1;
        }
    }
    return DecodedBy(decoder, std::move(frames));
}

// An empty message still gets both frame marks, and AppendMllpFrame keeps the text already in out.
TEST(MllpFramingTest, FramerWrapsTheMessage) {
    EXPECT_EQ(MllpFrame("MSH|^~\\&\r"), "\vMSH|^~\\&\r\x1c\r");
    std::string out = "x";
    AppendMllpFrame(out, "");
    EXPECT_EQ(out, "x\v\x1c\r");
}

TEST(MllpFramingTest, EveryChunkingDecodesAlike) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t maxFrame;
        MllpDecoded want;
    };
    const std::size_t big = kDefaultMllpMaxFrameBytes;
    // After the frames come the bytes skipped, the frames refused, whether a frame is still open
    // and the bytes held for it. "xx", "yy" and "z" make 5 skipped. A frame over a limit of 4 adds
    // its 8 bytes to the skipped count. A VT inside a frame drops what came before it, and FS ends
    // a frame even without CR.
    const std::vector<Case> cases = {
        {"one frame", "\vMSH|a\r\x1c\r", big, {{"MSH|a\r"}, 0, 0, false, 0}},
        {"two frames", "\vA\x1c\r\vB\x1c\r", big, {{"A", "B"}, 0, 0, false, 0}},
        {"bytes outside frames", "xx\vA\x1c\ryy\vB\x1c\rz", big, {{"A", "B"}, 5, 0, false, 0}},
        {"no CR after FS", "\vA\x1c\vB\x1c", big, {{"A", "B"}, 0, 0, false, 0}},
        {"byte other than CR after FS", "\vA\x1cZ\r\n", big, {{"A"}, 3, 0, false, 0}},
        {"empty frame", "\v\x1c\r", big, {{""}, 0, 0, false, 0}},
        {"FS outside a frame", "\x1c\r\x1c", big, {{}, 3, 0, false, 0}},
        {"VT inside a frame starts anew", "\vAB\vC\x1c\r", big, {{"C"}, 3, 0, false, 0}},
        {"half a frame", "\vMSH|x", big, {{}, 0, 0, true, 5}},
        {"at the limit", "\v1234\x1c\r", 4, {{"1234"}, 0, 0, false, 0}},
        {"over the limit, then a good frame", "\v12345\x1c\r\v9\x1c\r", 4, {{"9"}, 8, 1, false, 0}},
        {"VT inside a refused frame", "\v12345\v1\x1c", 4, {{"1"}, 6, 1, false, 0}},
        {"refused frame still open", "\v123456", 4, {{}, 7, 1, true, 0}},
        {"zero limit takes only empty frames", "\v\x1c\v1\x1c\r", 0, {{""}, 4, 1, false, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_LE(c.bytes.size(), 16u);
        // n bytes have n - 1 places to cut, so there are 2^(n-1) chunkings. The 16-byte cap keeps
        // that at most 32768 per case.
        const std::uint64_t chunkings = std::uint64_t{1} << (c.bytes.size() - 1);
        for (std::uint64_t cuts = 0; cuts < chunkings; ++cuts) {
            ASSERT_EQ(DecodeInPieces(c.bytes, c.maxFrame, cuts), c.want)
                << c.name << ", cuts " << cuts;
        }
    }
}

TEST(MllpFramingTest, FeedStopsInsideTheRefusedFrameSoTheFramesAfterItStandApart) {
    MllpDecoder decoder(4);
    std::vector<std::string> frames;
    // With a limit of 4, the whole frame A and the start of "123" are consumed, 8 bytes in all.
    const auto first = decoder.Feed("\vA\x1c\r\v123", frames);
    EXPECT_EQ(first.consumed, 8u);
    EXPECT_FALSE(first.refused);
    const std::string_view rest = "45\x1c\r\vok\x1c\r";
    // Feed stops as soon as the fifth data byte makes the frame too long, consuming only "45" and
    // keeping nothing. The caller can react to the refusal before the later frames are read.
    const auto second = decoder.Feed(rest, frames);
    EXPECT_TRUE(second.refused);
    EXPECT_EQ(second.consumed, 2u);
    EXPECT_EQ(decoder.PendingBytes(), 0u);
    EXPECT_EQ(frames, std::vector<std::string>{"A"});
    // The FS CR closes the refused frame, and the next frame decodes as usual.
    EXPECT_FALSE(decoder.Feed(rest.substr(second.consumed), frames).refused);
    EXPECT_EQ(frames, (std::vector<std::string>{"A", "ok"}));
}

// A 50 MiB message after 4 junk bytes, fed in 64 KiB pieces. No piece may be refused, so the
// default limit must take a message this large.
TEST(MllpFramingTest, FiftyMegabyteMessageInNetworkSizedPieces) {
    std::string message = "MSH|^~\\&|A\rOBX|1|ED|||";
    message.resize(50u << 20, 'Q');
    message += "\r";
    const std::string bytes = "junk" + MllpFrame(message) + MllpFrame("MSH|next\r");
    MllpDecoder decoder;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < bytes.size(); at += 65536) {
        EXPECT_FALSE(decoder.Feed(std::string_view(bytes).substr(at, 65536), frames).refused);
    }
    ASSERT_EQ(frames.size(), 2u);
    // EXPECT_TRUE keeps a failure from printing two 50 MiB strings.
    EXPECT_TRUE(frames[0] == message);
    EXPECT_EQ(frames[1], "MSH|next\r");
    EXPECT_EQ(decoder.SkippedBytes(), 4u);
}

}  // namespace
}  // namespace segvane::core
