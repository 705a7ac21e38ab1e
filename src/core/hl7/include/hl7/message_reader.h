#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "hl7/line_breaks.h"

namespace segvane::core {

// A message as a stream of HL7 bytes hands it on.
struct MessageRecord {
    // From the start of its MSH line (a VT or byte order mark before MSH included) to the start
    // of the next message or batch segment, or to the end of the stream.
    std::string_view bytes;
    // Its lines, offsets counted in `bytes`; empty for a message of more than kMaxRecordedLines
    // lines, whose lines are not kept (Message then finds them itself).
    std::span<const LineSpan> lines;
    std::uint64_t number = 0;     // 1-based among the stream's messages
    std::uint64_t firstLine = 0;  // 1-based line number of its MSH line in the stream
    std::uint64_t offset = 0;     // where `bytes` start in the stream
};

// A message a reader left out for its size.
struct SkippedMessage {
    std::uint64_t number = 0;     // as MessageRecord's
    std::uint64_t firstLine = 0;  // as MessageRecord's
};

// Cuts a stream of HL7 bytes, arriving in pieces of any size, into messages (see MessageRecord)
// and hands each on as soon as the line that follows it is complete. Lines end at CR, LF or CR
// LF, in any mix; every line counts for the line numbers, batch segments (FHS, BHS, BTS, FTS),
// lines outside messages and lines of framing bytes included.
//
// The reader keeps only the message in progress and the bytes not yet cut: memory is the largest
// message plus a chunk. A message longer than the most set (SetMaxMessageBytes) is not handed on
// but reported, and its bytes dropped as they come; so are those of a long line outside messages,
// once its start shows it starts none. Bytes are read straight into its buffer (Space, then
// Commit), a message is handed on where it stands, and lines are found many bytes at a time.
class MessageReader {
public:
    // Receives each message; its bytes and lines stay valid only during the call.
    using Sink = std::function<void(const MessageRecord&)>;
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    // The most lines a message's record lists: keeping the lines of a message that is mostly
    // line breaks would take several times the message's own size.
    static constexpr std::size_t kMaxRecordedLines = std::size_t{1} << 20;

    using SkipSink = std::function<void(const SkippedMessage&)>;
    static constexpr std::size_t kDefaultMaxMessageBytes = std::size_t{1} << 30;
    // A line outside messages is kept until this long: enough to tell whether it starts one.
    static constexpr std::size_t kLongLineBytes = std::size_t{64} << 10;

    explicit MessageReader(Sink sink);
    ~MessageReader();
    // The buffer may be large: copying it by accident would be slow.
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // Room for at least `bytes` more bytes of the stream: write them there, then Commit.
    std::span<char> Space(std::size_t bytes = kChunkBytes);
    // Takes `bytes` bytes written at the start of the last Space and hands on the messages they
    // complete.
    void Commit(std::size_t bytes);
    // Messages longer than `bytes` are reported to `skipped` instead of handed on.
    void SetMaxMessageBytes(std::size_t bytes, SkipSink skipped);

    // Space, copy and Commit in one.
    void Feed(std::string_view bytes);
    // The end of the stream: the message in progress is handed on. The reader then starts over
    // with a new stream (numbers and offsets from the start).
    void Finish();

private:
    void Scan(bool atEnd);
    void TakeLine(const LineSpan& line);
    void HandOnMessage(std::size_t end);
    void Record(const LineSpan& line);
    void Drop(std::size_t count);
    void BoundPending();
    void DropPending();
    void SkipMessage();

    Sink sink_;
    SkipSink skipped_;
    std::size_t maxMessage_ = kDefaultMaxMessageBytes;
    bool skippingLine_ = false;  // the line in progress is dropped: its start is gone
    char* buffer_ = nullptr;     // malloc'd, so that growing a huge buffer can remap it in place
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;          // bytes in the buffer
    std::size_t front_ = 0;         // bytes before it are done with
    std::size_t lineStart_ = 0;     // start of the line being searched
    std::size_t searched_ = 0;      // where the search for its terminator goes on
    bool inMessage_ = false;        // a message in progress starts at front_
    bool tooManyLines_ = false;     // it has more than kMaxRecordedLines lines
    std::vector<LineSpan> lines_;   // its complete lines, offsets counted from front_
    std::uint64_t lineNumber_ = 0;  // lines completed so far
    std::uint64_t messageNumber_ = 0;
    std::uint64_t messageFirstLine_ = 0;
    std::uint64_t dropped_ = 0;  // stream bytes before the buffer's start
};

// Reads a whole stream through the reader in chunks of kChunkBytes and finishes it. When reading
// fails the messages before the fault have been handed on and the one in progress as read so far,
// and the error (Operation::Read) names the stream by `path`.
Result<void> ReadStream(std::FILE* stream, MessageReader& reader, const std::string& path);

// Opens a file for reading its bytes: any file but a folder (pipes and devices are streams too).
// The error is one of Operation::Open on `path`.
Result<std::FILE*> OpenForReading(const std::string& path);

}  // namespace segvane::core
