// What an MLLP decoder made of the bytes fed to it: the frames it gave and its state after them,
// compared as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mllp/mllp_framing.h"

namespace segvane::core {

struct MllpDecoded {
    std::vector<std::string> frames;
    std::uint64_t skipped = 0;
    std::uint64_t refused = 0;
    bool inFrame = false;
    std::size_t pending = 0;
    bool operator==(const MllpDecoded&) const = default;
};

// `frames`, the frames `decoder` gave, with its state now.
inline MllpDecoded DecodedBy(const MllpDecoder& decoder, std::vector<std::string> frames) {
    return {std::move(frames), decoder.SkippedBytes(), decoder.RefusedFrames(), decoder.InFrame(),
            decoder.PendingBytes()};
}

}  // namespace segvane::core
