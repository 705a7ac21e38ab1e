#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/encoding_detector.h"
#include "text/types.h"

namespace segvane::core {

// Where loading stopped at the end of a file, so that bytes the file gains later can be taken in
// exactly as a load of the longer file would take them.
struct GrowPoint {
    static constexpr std::size_t kTailBytes = 4096;

    std::uint64_t bytes = 0;      // file bytes the view holds
    Offset openLine = 0;          // the first line that bytes to come may still change
    std::size_t pieceLength = 0;  // bytes of the line cutter's unfinished piece
    EncodingDetector detector;    // after all the bytes held
    std::string tail;             // the last kTailBytes (or fewer) bytes held

    // Keeps in tail the last kTailBytes of tail followed by more.
    static void KeepTail(std::string& tail, std::string_view more) {
        if (more.size() >= kTailBytes) {
            tail.assign(more.substr(more.size() - kTailBytes));
            return;
        }
        tail.append(more);
        if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
    }
};

}  // namespace segvane::core
