/*
 * Pairs the messages of a left and a right stream and hands each pair, or each message left alone,
 * to a sink. PairInOrder reads both streams a chunk at a time through QueuedStream, whose reader
 * callback copies every finished message into a queue, and pairs the fronts of the two queues by
 * position. PairByKey first reads the whole right stream, keeping only each message's offset, size
 * and key. It then reads the left stream and fetches a matching right message by seeking back into
 * the right file. Right messages never matched go to the sink after the left stream ends, and read
 * errors come back as text per side.
 */
#include "core/message_pairing.h"

#include <sys/types.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <span>
#include <system_error>
#include <unordered_map>

#include "core/hl7_message.h"
#include "core/message_diff.h"
#include "core/message_reader.h"
#include "core/one_line_value.h"

namespace segvane::core {
namespace {

// The message of a stream read so far that waits for its pair.
struct Waiting {
    std::string bytes;
    std::uint64_t number = 0;
};

// One stream read a chunk at a time, its messages copied into a queue as they complete.
class QueuedStream {
public:
    explicit QueuedStream(std::FILE* stream)
        : stream_(stream), reader_([this](const MessageRecord& record) {
              // Copies the record's bytes into the queue, so a queued message keeps its own text
              // apart from the reader.
              queue_.push_back({std::string(record.bytes), record.number});
          }) {}

    // Reads on until a message waits or the stream ends.
    void Fill() {
        while (queue_.empty() && !done_) {
            const std::span<char> space = reader_.Space(MessageReader::kChunkBytes);
            // errno is cleared first so that a stale value from an earlier call is not reported
            // for this read.
            errno = 0;
            const std::size_t n = std::fread(space.data(), 1, space.size(), stream_);
            reader_.Commit(n);
            // Only a full chunk may have more behind it; a short read means end of file or an
            // error, so the reader is finished and the stream is done.
            if (n == space.size()) continue;
            if (std::ferror(stream_)) {
                // Falls back to EIO when fread failed without setting errno.
                error_ = std::generic_category().message(errno != 0 ? errno : EIO);
            }
            reader_.Finish();
            done_ = true;
        }
    }

    std::deque<Waiting>& Queue() { return queue_; }
    bool Done() const { return done_; }
    const std::string& Error() const { return error_; }

private:
    std::FILE* stream_;
    std::deque<Waiting> queue_;
    MessageReader reader_;
    bool done_ = false;
    std::string error_;
};

// Where a right message stands in its file, and whether it has been paired.
struct Placed {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    const std::string* key = nullptr;
    bool paired = false;
};

// The right messages of each key, in order, and the next one to pair.
struct KeyedMessages {
    std::vector<std::uint32_t> indexes;
    std::size_t next = 0;
};

std::string ReadError(std::FILE* stream) {
    return std::generic_category().message(std::ferror(stream) && errno != 0 ? errno : EIO);
}

}  // namespace

PairingResult PairInOrder(std::FILE* left, std::FILE* right, const PairSink& sink) {
    QueuedStream l(left), r(right);
    for (;;) {
        l.Fill();
        r.Fill();
        std::deque<Waiting>& lq = l.Queue();
        std::deque<Waiting>& rq = r.Queue();
        if (lq.empty() && rq.empty()) break;
        while (!lq.empty() || !rq.empty()) {
            const bool both = !lq.empty() && !rq.empty();
            // With one queue empty and its stream still reading, the loop stops to read more
            // rather than pair too early; once that stream is done, leftovers pair with null, e.g.
            // a third left message against a finished right stream of two goes out alone.
            if (!both && (lq.empty() ? !l.Done() : !r.Done())) break;  // the other side reads on
            const Waiting* lw = lq.empty() ? nullptr : &lq.front();
            const Waiting* rw = rq.empty() ? nullptr : &rq.front();
            std::optional<Message> lm, rm;
            if (lw != nullptr) lm.emplace(lw->bytes);
            if (rw != nullptr) rm.emplace(rw->bytes);
            // The pair is named by the left message's number, or by the right one's when the left
            // side is missing.
            sink({std::to_string(lw != nullptr ? lw->number : rw->number), lm ? &*lm : nullptr,
                  rm ? &*rm : nullptr});
            if (lw != nullptr) lq.pop_front();
            if (rw != nullptr) rq.pop_front();
        }
    }
    return {l.Error(), r.Error()};
}

// Joins the values at the key paths with '^', each flattened to one line, e.g. values A and B give
// "A^B"; with no key paths every message gets the same empty key.
std::string MessageKey(const Message& message, const std::vector<Path>& keys) {
    std::string key;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) key += '^';
        AppendOneLine(key, message.Value(message.Select(keys[i])));
    }
    return key;
}

PairingResult PairByKey(std::FILE* left, std::FILE* right, const std::vector<Path>& keys,
                        const PairSink& sink) {
    PairingResult result;
    std::unordered_map<std::string, KeyedMessages> byKey;
    std::vector<Placed> placed;
    {
        MessageReader reader([&](const MessageRecord& record) {
            const Message message(record.bytes, record.lines);
            // try_emplace adds a list only for a new key, so messages with the same key queue in
            // file order and the nth left message with a key pairs with the nth right one.
            const auto [entry, added] = byKey.try_emplace(MessageKey(message, keys));
            entry->second.indexes.push_back(static_cast<std::uint32_t>(placed.size()));
            // The pointer into the map's key stays valid because unordered_map never moves its
            // nodes, not even on rehash.
            placed.push_back({record.offset, record.bytes.size(), &entry->first, false});
        });
        result.rightError = ReadStream(right, reader);
    }
    std::string bytes;
    // Reads a right message back from the file by its offset, so only positions stay in memory; on
    // failure the first error is kept and an empty message is returned.
    const auto readRight = [&](const Placed& at) {
        bytes.resize(at.size);
        if (fseeko(right, static_cast<off_t>(at.offset), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), right) != bytes.size()) {
            if (result.rightError.empty()) result.rightError = ReadError(right);
            bytes.clear();
        }
        return Message(bytes);
    };
    MessageReader reader([&](const MessageRecord& record) {
        const Message message(record.bytes, record.lines);
        std::string key = MessageKey(message, keys);
        const auto found = byKey.find(key);
        // No right message has this key, or all of them are used already, so the left message goes
        // out alone.
        if (found == byKey.end() || found->second.next == found->second.indexes.size()) {
            sink({std::move(key), &message, nullptr});
            return;
        }
        Placed& at = placed[found->second.indexes[found->second.next++]];
        at.paired = true;
        const Message other = readRight(at);
        sink({std::move(key), &message, &other});
    });
    result.leftError = ReadStream(left, reader);
    // Right messages left unpaired go out after the left stream ends, in right-file order, under
    // their stored key.
    for (const Placed& at : placed) {
        if (at.paired) continue;
        const Message other = readRight(at);
        sink({*at.key, nullptr, &other});
    }
    return result;
}

// Describes a message without a partner as one difference: path MSH, its MSH-10 value on its own
// side, and a range covering all of its bytes.
Difference LoneMessage(const Message& message, bool onLeft) {
    Difference difference;
    difference.path.segment = "MSH";
    Path id;
    id.segment = "MSH";
    id.field = 10;
    (onLeft ? difference.left : difference.right) = message.Value(message.Select(id));
    (onLeft ? difference.leftRange : difference.rightRange) = {0, message.Bytes().size()};
    return difference;
}

}  // namespace segvane::core
