#include "message_stream.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "line_feeder.h"
#include "read_ahead.h"
#include "text/message_view.h"

namespace segvane::core {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
// Below this a load takes a few milliseconds, less than starting another thread is worth.
constexpr std::uint64_t kReadAheadFromBytes = 4 * kChunkBytes;
constexpr std::uint64_t kMaxHint = std::numeric_limits<Offset>::max() - kChunkBytes;

// Room for the whole file at once, so that a long line is not copied again and again as it
// grows. Only a hint: when the system refuses that much at once, the text grows as it comes.
// Returns the bytes of room after the text, or 0 when it was refused.
std::size_t ReserveFor(MessageView& view, std::uint64_t bytes) {
    const auto room = static_cast<Offset>(std::min<std::uint64_t>(bytes, kMaxHint) + kChunkBytes);
    try {
        view.Reserve(room, 0);
        return static_cast<std::size_t>(room);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return 0;
}

// Starts reading ahead into `room`; null when the system cannot start another thread, and the
// load then reads one chunk at a time.
std::unique_ptr<ReadAhead> StartReadAhead(const ReadChunk& read, char* room, std::size_t bytes,
                                          const std::atomic<bool>* cancel) {
    try {
        return std::make_unique<ReadAhead>(read, room, bytes, kChunkBytes, cancel);
    } catch (const std::system_error&) {
        return nullptr;
    }
}

bool CancelRequested(const LoadControl& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

// Reports progress after each chunk and tells whether the load is to stop.
bool StopAfterChunk(const LoadControl& control, std::uint64_t done, std::uint64_t expectedBytes) {
    if (control.progress) control.progress(done, std::max(expectedBytes, done));
    return CancelRequested(control);
}

}  // namespace

LoadOutcome LoadMessage(const ReadChunk& read, std::uint64_t expectedBytes, MessageView& view,
                        const LoadControl& control) {
    view.Clear();
    const std::size_t room = ReserveFor(view, expectedBytes);
    // The bytes are read straight into the view's room after its lines, turned into markers there
    // and cut into lines without another copy.
    LineFeeder feeder(view);
    LoadOutcome outcome;
    std::uint64_t done = 0;
    bool atEnd = false;
    bool cancelled = false;
    // With the room for the whole file held, a thread of its own reads ahead into it while this
    // one cuts: the room does not move as long as nothing grows past it.
    const std::unique_ptr<ReadAhead> ahead =
        room > 0 && expectedBytes >= kReadAheadFromBytes
            ? StartReadAhead(read, feeder.Space(room), room, control.cancel)
            : nullptr;
    if (ahead) {
        for (std::size_t arrived = 0; !cancelled && (arrived = ahead->WaitBeyond(done)) > done;) {
            const std::size_t n = std::min(arrived - static_cast<std::size_t>(done), kChunkBytes);
            feeder.Take(n);
            done += n;
            cancelled = StopAfterChunk(control, done, expectedBytes);
        }
        ahead->Stop();
        // The reader may have stopped at a cancel that this loop has not seen yet.
        cancelled = cancelled || CancelRequested(control);
        outcome.readError = ahead->Error();
        atEnd = !ahead->RoomFull();
    }
    // One chunk at a time, also for a file grown past the room held for it.
    while (!cancelled && !atEnd) {
        std::size_t n = 0;
        outcome.readError = read(feeder.Space(kChunkBytes), kChunkBytes, n);
        if (outcome.readError != 0 || n == 0) break;
        feeder.Take(n);
        done += n;
        cancelled = StopAfterChunk(control, done, expectedBytes);
    }
    if (cancelled) {
        view.Clear();
        return {0, true, {}};
    }
    // After a read error the lines read so far stay, the text of the last one included.
    outcome.grow = feeder.Finish();
    return outcome;
}

int WriteMessage(const MessageView& view, const WriteBlock& write) {
    std::string block;
    block.reserve(std::min<std::size_t>(kChunkBytes, static_cast<std::size_t>(view.TextEnd())));
    const auto flush = [&block, &write] {
        const int error = write(block);
        block.clear();
        return error;
    };
    for (Offset i = 0; i < view.LineCount(); ++i) {
        // A long line goes in slices, so the block never grows past its size.
        for (std::string_view line = view.Line(i); !line.empty();) {
            const std::size_t n = std::min(line.size(), kChunkBytes - block.size());
            block.append(line.substr(0, n));
            line.remove_prefix(n);
            if (block.size() < kChunkBytes) continue;
            if (const int error = flush()) return error;
        }
    }
    return block.empty() ? 0 : flush();
}

}  // namespace segvane::core
