#include "message_stream.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/encoding_detector.h"
#include "core/line_cutter.h"
#include "core/message_view.h"

namespace segvane::core {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::uint64_t kMaxHint = std::numeric_limits<Offset>::max() - kChunkBytes;

// Room for the whole file at once, so that a long line is not copied again and again as it
// grows. Only a hint: when the system refuses that much at once, the text grows as it comes.
void ReserveFor(MessageView& view, std::uint64_t bytes) {
    try {
        view.Reserve(static_cast<Offset>(std::min<std::uint64_t>(bytes, kMaxHint) + kChunkBytes),
                     0);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

}  // namespace

LoadOutcome LoadMessage(const ReadChunk& read, std::uint64_t expectedBytes, MessageView& view,
                        const LoadControl& control) {
    view.Clear();
    ReserveFor(view, expectedBytes);
    // The bytes are read straight into the view's room after its lines, turned into markers there
    // and cut into lines without another copy. Only bytes not yet in a line are carried on.
    LineCutter cutter;
    EncodingDetector detector;
    std::vector<Offset> lengths;
    const auto toLengths = [&lengths](std::size_t, std::size_t length) {
        lengths.push_back(static_cast<Offset>(length));
    };
    LoadOutcome outcome;
    std::uint64_t done = 0;
    for (;;) {
        char* const text = view.SpaceAfterText(static_cast<Offset>(cutter.End()), kChunkBytes);
        std::size_t n = 0;
        outcome.readError = read(text + cutter.End(), kChunkBytes, n);
        if (outcome.readError != 0 || n == 0) break;
        detector.Take({text + cutter.End(), n});
        cutter.Take(text, n, toLengths);
        view.AppendLines(lengths);
        lengths.clear();
        cutter.Rebase();
        done += n;
        if (control.progress) control.progress(done, std::max(expectedBytes, done));
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
            view.Clear();
            return {0, true};
        }
    }
    // After a read error the lines read so far stay, the text of the last one included. The
    // lines appended above moved the text's front, so the unfinished rest is asked for afresh.
    cutter.Finish(view.SpaceAfterText(static_cast<Offset>(cutter.End()), 0), toLengths);
    view.AppendLines(lengths);
    view.SetEncoding(detector.Result());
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
