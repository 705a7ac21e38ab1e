#include "hl7/message_pairing.h"

#include <sys/types.h>

#include <cerrno>
#include <deque>
#include <span>
#include <unordered_map>

#include "hl7/hl7_message.h"
#include "hl7/message_diff.h"
#include "hl7/message_reader.h"
#include "hl7/one_line_value.h"

namespace segvane::core {
namespace {

// The message of a stream read so far that waits for its pair.
struct Waiting {
    std::string bytes;
    std::vector<LineSpan> lines;  // as the reader found them
    std::uint64_t number = 0;
    std::uint64_t offset = 0;
};

// One stream read a chunk at a time. A message that completes while the other stream has one
// waiting is paired with it where it stands; otherwise it is copied and waits.
class PairedStream {
public:
    PairedStream(const NamedStream& stream, bool onLeft, const PairSink& sink)
        : stream_(stream), onLeft_(onLeft), reader_([this, &sink](const MessageRecord& record) {
              if (other_->waiting_.empty()) {
                  Wait(record);
                  return;
              }
              const Message here(record.bytes, record.lines);
              const Waiting& waiting = other_->waiting_.front();
              const Message there(waiting.bytes, waiting.lines);
              sink({std::to_string(record.number), onLeft_ ? &here : &there,
                    onLeft_ ? &there : &here, onLeft_ ? record.offset : waiting.offset,
                    onLeft_ ? waiting.offset : record.offset});
              other_->Done(other_->waiting_.front());
              other_->waiting_.pop_front();
          }) {}

    void Pair(PairedStream& other) { other_ = &other; }

    // Reads the next chunk; at the end of the stream, finishes it.
    void ReadChunk() {
        const std::span<char> space = reader_.Space(MessageReader::kChunkBytes);
        errno = 0;
        const std::size_t n = std::fread(space.data(), 1, space.size(), stream_.file);
        reader_.Commit(n);
        if (n == space.size()) return;
        if (std::ferror(stream_.file)) read_ = SystemError(errno, Operation::Read, stream_.name);
        reader_.Finish();
        done_ = true;
    }

    // The messages still waiting once the other stream has ended, each alone.
    void FlushAlone(const PairSink& sink) {
        for (const Waiting& w : waiting_) {
            const Message message(w.bytes, w.lines);
            sink({std::to_string(w.number), onLeft_ ? &message : nullptr,
                  onLeft_ ? nullptr : &message, onLeft_ ? w.offset : 0, onLeft_ ? 0 : w.offset});
        }
        waiting_.clear();
    }

    bool Done() const { return done_; }
    void Done(Waiting& waiting) { spare_.push_back(std::move(waiting)); }
    bool Waits() const { return !waiting_.empty(); }
    const Result<void>& Read() const { return read_; }

private:
    // Copies a message to wait, into the room of one paired before when there is one.
    void Wait(const MessageRecord& record) {
        Waiting waiting;
        if (!spare_.empty()) {
            waiting = std::move(spare_.back());
            spare_.pop_back();
        }
        waiting.bytes.assign(record.bytes);
        waiting.lines.assign(record.lines.begin(), record.lines.end());
        waiting.number = record.number;
        waiting.offset = record.offset;
        waiting_.push_back(std::move(waiting));
    }

    const NamedStream& stream_;
    bool onLeft_;
    PairedStream* other_ = nullptr;
    std::deque<Waiting> waiting_;
    std::vector<Waiting> spare_;  // messages paired, their room kept
    MessageReader reader_;
    bool done_ = false;
    Result<void> read_;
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

// A read that fell short: the system's error, or EIO for a file that ended before the message.
Error ReadError(const NamedStream& stream) {
    return SystemError(std::ferror(stream.file) ? errno : EIO, Operation::Read, stream.name);
}

}  // namespace

PairingResult PairInOrder(const NamedStream& left, const NamedStream& right, const PairSink& sink) {
    PairedStream l(left, true, sink), r(right, false, sink);
    l.Pair(r);
    r.Pair(l);
    // The stream behind reads on: the one with nothing waiting, while it has bytes. So only the
    // messages of one chunk ever wait.
    while (!l.Done() || !r.Done()) {
        const bool leftBehind = !l.Waits() && !l.Done();
        (leftBehind || r.Done() ? l : r).ReadChunk();
    }
    l.FlushAlone(sink);
    r.FlushAlone(sink);
    return {l.Read(), r.Read()};
}

std::string MessageKey(const Message& message, const std::vector<Path>& keys) {
    std::string key;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) key += '^';
        AppendOneLine(key, message.Value(message.Select(keys[i])));
    }
    return key;
}

PairingResult PairByKey(const NamedStream& left, const NamedStream& right,
                        const std::vector<Path>& keys, const PairSink& sink) {
    PairingResult result;
    std::unordered_map<std::string, KeyedMessages> byKey;
    std::vector<Placed> placed;
    {
        MessageReader reader([&](const MessageRecord& record) {
            const Message message(record.bytes, record.lines);
            const auto [entry, added] = byKey.try_emplace(MessageKey(message, keys));
            entry->second.indexes.push_back(static_cast<std::uint32_t>(placed.size()));
            placed.push_back({record.offset, record.bytes.size(), &entry->first, false});
        });
        result.right = ReadStream(right.file, reader, right.name);
    }
    std::string bytes;
    const auto readRight = [&](const Placed& at) {
        bytes.resize(at.size);
        if (fseeko(right.file, static_cast<off_t>(at.offset), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), right.file) != bytes.size()) {
            if (result.right.ok()) result.right = ReadError(right);
            bytes.clear();
        }
        return Message(bytes);
    };
    MessageReader reader([&](const MessageRecord& record) {
        const Message message(record.bytes, record.lines);
        std::string key = MessageKey(message, keys);
        const auto found = byKey.find(key);
        if (found == byKey.end() || found->second.next == found->second.indexes.size()) {
            sink({std::move(key), &message, nullptr, record.offset, 0});
            return;
        }
        Placed& at = placed[found->second.indexes[found->second.next++]];
        at.paired = true;
        const Message other = readRight(at);
        sink({std::move(key), &message, &other, record.offset, at.offset});
    });
    result.left = ReadStream(left.file, reader, left.name);
    for (const Placed& at : placed) {
        if (at.paired) continue;
        const Message other = readRight(at);
        sink({*at.key, nullptr, &other, 0, at.offset});
    }
    return result;
}

PairingResult PairStreams(const NamedStream& left, const NamedStream& right,
                          const std::vector<Path>& keys, const PairSink& sink) {
    return keys.empty() ? PairInOrder(left, right, sink) : PairByKey(left, right, keys, sink);
}

PairingResult PairTexts(std::string_view left, std::string_view right,
                        const std::vector<Path>& keys, const PairSink& sink) {
    // A memory stream may not be empty: an empty text reads as a lone line break, no message.
    const auto open = [](std::string_view text) {
        static const char kNothing[] = "\n";
        return text.empty() ? fmemopen(const_cast<char*>(kNothing), 1, "r")
                            : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    };
    std::FILE* l = open(left);
    std::FILE* r = open(right);
    PairingResult result;
    if (l == nullptr || r == nullptr) {
        result.left = SystemError(errno, Operation::Open, "");
    } else {
        result = PairStreams({l, ""}, {r, ""}, keys, sink);
    }
    if (l != nullptr) std::fclose(l);
    if (r != nullptr) std::fclose(r);
    return result;
}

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
