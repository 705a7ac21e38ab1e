/*
 * Implements MLLP framing and the decoder's state machine. Feed looks for a VT while Outside, and
 * for an FS, or a VT before it, while InFrame or Refusing; AfterEnd takes at most one CR. The
 * state, the pending message and the counters persist between calls, so a frame may be split
 * across any number of chunks.
 */
#include "mllp/mllp_framing.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace segvane::core {

namespace {

// Returns to when the byte is absent, so callers treat "not found" as "runs to the end of the
// range".
const char* Find(const char* from, const char* to, char byte) {
    const void* found = std::memchr(from, byte, static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<const char*>(found) : to;
}

}  // namespace

void AppendMllpFrame(std::string& out, std::string_view message) {
    // Three extra bytes: VT before the message, FS and CR after it.
    out.reserve(out.size() + message.size() + 3);
    out += kMllpStartByte;
    out += message;
    out += kMllpEndByte;
    out += kMllpTrailerByte;
}

std::string MllpFrame(std::string_view message) {
    std::string out;
    AppendMllpFrame(out, message);
    return out;
}

MllpDecoder::MllpDecoder(std::size_t maxFrameBytes) : maxFrameBytes_(maxFrameBytes) {}

void MllpDecoder::StartFrame() {
    pending_.clear();
    state_ = State::InFrame;
}

bool MllpDecoder::TakeMessageBytes(const char* from, const char* to) {
    const auto count = static_cast<std::size_t>(to - from);
    if (state_ == State::Refusing) {
        skippedBytes_ += count;
        return true;
    }
    // Written as a subtraction so that large counts cannot overflow; pending_ never holds more
    // than the limit, so the difference never goes below zero. With a limit of 10, 8 held and 3
    // new bytes, 3 > 2 and the frame is refused.
    if (count > maxFrameBytes_ - pending_.size()) {
        skippedBytes_ += 1 + pending_.size() + count;  // its VT, what was held and these
        refusedStart_ = pending_.substr(0, kKeptRefusedBytes);
        // Tops the held start up with the new bytes, so refusedStart_ never grows past
        // kKeptRefusedBytes.
        refusedStart_.append(from, std::min(count, kKeptRefusedBytes - refusedStart_.size()));
        std::string().swap(pending_);  // gives the memory back
        ++refusedFrames_;
        state_ = State::Refusing;
        return false;
    }
    pending_.append(from, count);
    return true;
}

MllpDecoder::FeedResult MllpDecoder::Feed(std::string_view bytes,
                                          std::vector<std::string>& frames) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        switch (state_) {
            // The CR after an FS may come in the next chunk, which is why AfterEnd is kept as a
            // state across calls instead of being checked in place.
            case State::AfterEnd:
                state_ = State::Outside;
                if (*p == kMllpTrailerByte) ++p;
                break;
            case State::Outside: {
                const char* start = Find(p, end, kMllpStartByte);
                skippedBytes_ += static_cast<std::size_t>(start - p);
                p = start;
                if (p < end) {
                    ++p;
                    StartFrame();
                }
                break;
            }
            case State::InFrame:
            case State::Refusing: {
                const char* frameEnd = Find(p, end, kMllpEndByte);
                // A VT is only searched for before this frame's FS; a VT after the FS starts the
                // next frame once the state is Outside again.
                const char* restart = Find(p, frameEnd, kMllpStartByte);
                const bool taken = TakeMessageBytes(p, restart);
                p = restart;
                // consumed stops where the message bytes of this call end, just before the next VT
                // or FS. Feeding from there goes on in the Refusing state.
                if (!taken) return {static_cast<std::size_t>(p - bytes.data()), true};
                // The chunk ended inside the frame; the pending bytes wait for the next call.
                if (p == end) break;
                ++p;
                if (restart < frameEnd) {
                    // The frame so far is given up; its VT and its bytes were not delivered.
                    if (state_ == State::InFrame) skippedBytes_ += 1 + pending_.size();
                    // A VT while refusing also starts a new frame; the refused frame's bytes were
                    // already counted as skipped when it was refused.
                    StartFrame();
                } else if (state_ == State::InFrame) {
                    // pending_ is cleared after the move because a moved-from string is left in an
                    // unspecified state.
                    frames.push_back(std::move(pending_));
                    pending_.clear();
                    state_ = State::AfterEnd;
                } else {
                    ++skippedBytes_;  // the refused frame's FS; a CR after it counts too
                    state_ = State::Outside;
                }
                break;
            }
        }
    }
    return {bytes.size(), false};
}

}  // namespace segvane::core
