// MLLP frame decoding of any bytes in any chunking. Invariants: the whole input at once, the
// fuzzer's chunking and one byte at a time give the same frames, skipped bytes, refused frames
// and open frame; the result equals a byte-by-byte reference of the framing rules; no frame is
// over the limit or holds a VT or FS; framing the frames again decodes to the same frames with
// nothing skipped.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mllp/mllp_framing.h"
#include "mllp_decoded.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

MllpDecoded DecodeInPieces(const std::string& bytes, std::size_t limit,
                           const std::vector<std::size_t>& sizes) {
    MllpDecoder decoder(limit);
    std::vector<std::string> frames;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::string_view piece = std::string_view(bytes).substr(
            at, sizes.empty() ? bytes.size() : sizes[i % sizes.size()]);
        at += piece.size();
        while (!piece.empty()) {
            const std::uint64_t refusedBefore = decoder.RefusedFrames();
            const auto result = decoder.Feed(piece, frames);
            // It stops early only when it refuses a frame, and then refuses exactly one.
            Require(decoder.RefusedFrames() == refusedBefore + (result.refused ? 1 : 0));
            Require(result.refused || result.consumed == piece.size());
            piece.remove_prefix(result.consumed);
        }
    }
    return DecodedBy(decoder, std::move(frames));
}

// The framing rules one byte at a time.
MllpDecoded Reference(const std::string& bytes, std::size_t limit) {
    MllpDecoded out;
    enum { Outside, Inside, Refusing, AfterEnd } state = Outside;
    std::string frame;
    for (const char byte : bytes) {
        if (state == AfterEnd) {
            state = Outside;
            if (byte == '\r') continue;
        }
        if (byte == '\v') {
            if (state == Inside) out.skipped += 1 + frame.size();
            frame.clear();
            state = Inside;
        } else if (state == Outside) {
            ++out.skipped;
        } else if (state == Refusing) {
            ++out.skipped;
            if (byte == '\x1c') state = Outside;
        } else if (byte == '\x1c') {
            out.frames.push_back(frame);
            frame.clear();
            state = AfterEnd;
        } else if (frame.size() == limit) {
            out.skipped += 2 + frame.size();
            frame.clear();
            ++out.refused;
            state = Refusing;
        } else {
            frame += byte;
        }
    }
    out.inFrame = state == Inside || state == Refusing;
    out.pending = frame.size();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t limit = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(0, 64)
                                                  : kDefaultMllpMaxFrameBytes;
    std::vector<std::size_t> sizes(input.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (std::size_t& piece : sizes) piece = input.ConsumeIntegralInRange<std::size_t>(1, 300);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    const MllpDecoded whole = DecodeInPieces(bytes, limit, {});
    Require(DecodeInPieces(bytes, limit, sizes) == whole);
    Require(DecodeInPieces(bytes, limit, {1}) == whole);
    Require(Reference(bytes, limit) == whole);

    std::string again;
    for (const std::string& frame : whole.frames) {
        Require(frame.size() <= limit);
        Require(frame.find_first_of("\v\x1c") == std::string::npos);
        AppendMllpFrame(again, frame);
    }
    const MllpDecoded round = DecodeInPieces(again, limit, sizes);
    Require(round.frames == whole.frames && round.skipped == 0 && !round.inFrame);
    return 0;
}
