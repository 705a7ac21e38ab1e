#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// MLLP wraps each message as VT, the message, FS, CR.
inline constexpr char kMllpStartByte = '\x0b';
inline constexpr char kMllpEndByte = '\x1c';
inline constexpr char kMllpTrailerByte = '\r';
inline constexpr std::size_t kDefaultMllpMaxFrameBytes = std::size_t{64} << 20;

// Appends the framed message to out.
void AppendMllpFrame(std::string& out, std::string_view message);
std::string MllpFrame(std::string_view message);

// Takes the bytes of a connection as they arrive, in any chunking, and gives back the message of
// each complete frame. A frame starts at VT and ends at FS; a CR right after FS belongs to the
// frame. Bytes outside frames are skipped and counted. A VT inside a frame starts the frame anew
// (the sender gave up on the one before). A frame whose message grows past the limit is dropped
// as soon as it does, and the rest of it up to its FS is skipped, so memory stays within the
// limit whatever the peer sends.
class MllpDecoder {
public:
    explicit MllpDecoder(std::size_t maxFrameBytes = kDefaultMllpMaxFrameBytes);

    struct FeedResult {
        std::size_t consumed = 0;
        bool refused = false;
    };
    // Appends the message of every frame the bytes complete to frames, in order. When a frame
    // goes over the limit it stops inside that frame (refused is true, consumed tells where), so
    // the frames before it stand apart from those after; feeding the rest goes on from there.
    FeedResult Feed(std::string_view bytes, std::vector<std::string>& frames);

    // Bytes that belong to no delivered frame: outside frames, of frames started anew and of
    // frames over the limit.
    std::uint64_t SkippedBytes() const { return skippedBytes_; }
    std::uint64_t RefusedFrames() const { return refusedFrames_; }
    // The first bytes (up to kKeptRefusedBytes) of the last frame refused, so that its answer can
    // name the message by its header.
    const std::string& RefusedStart() const { return refusedStart_; }
    static constexpr std::size_t kKeptRefusedBytes = 4096;
    // True between a VT and its FS; PendingBytes is the message received so far.
    bool InFrame() const { return state_ == State::InFrame || state_ == State::Refusing; }
    std::size_t PendingBytes() const { return pending_.size(); }
    std::size_t MaxFrameBytes() const { return maxFrameBytes_; }

private:
    enum class State { Outside, InFrame, Refusing, AfterEnd };

    void StartFrame();
    // Handles bytes [from, to) of a frame's message, none of them VT or FS.
    bool TakeMessageBytes(const char* from, const char* to);

    std::size_t maxFrameBytes_;
    State state_ = State::Outside;
    std::string pending_;
    std::uint64_t skippedBytes_ = 0;
    std::uint64_t refusedFrames_ = 0;
    std::string refusedStart_;
};

}  // namespace segvane::core
