/*
 * Splits a byte stream into messages kept in one growable buffer: callers take room with Space,
 * fill it and Commit (or use Feed), and each commit scans the new bytes for line breaks. Each
 * complete line is classified: a message header line opens a message, any other non-plain kind
 * ends the current one and is itself discarded, and plain lines join the open message. A finished
 * message goes to the sink with its line spans relative to its own start and its offset in the
 * whole stream. Messages past the size limit go to the skip sink instead, and a long unfinished
 * line is dropped rather than buffered. ReadStream drives this loop over a FILE, and Finish
 * flushes the last message and resets for a new stream.
 */
#include "hl7/message_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "hl7/hl7_segment.h"

namespace segvane::core {

MessageReader::MessageReader(Sink sink) : sink_(std::move(sink)) {}

MessageReader::~MessageReader() {
    std::free(buffer_);
}

std::span<char> MessageReader::Space(std::size_t bytes) {
    // Room is made only when the free tail is too small; dropping the finished bytes first often
    // avoids a realloc.
    if (capacity_ - size_ < bytes) {
        // Bytes before the pending ones are done with: move the pending ones to the front.
        if (front_ > 0) Drop(front_);
        const std::size_t needed = size_ + bytes;
        if (capacity_ < needed) {
            // Growing by at least half keeps repeated calls cheap: a capacity of 64 KiB that needs
            // 70 KiB grows to 96 KiB.
            const std::size_t grown = std::max(needed, capacity_ + capacity_ / 2);
            void* moved = std::realloc(buffer_, grown);
            if (moved == nullptr) throw std::bad_alloc();
            buffer_ = static_cast<char*>(moved);
            capacity_ = grown;
        }
    }
    // The span is valid only until the next Space call, which may move or reallocate the buffer.
    return {buffer_ + size_, bytes};
}

void MessageReader::SetMaxMessageBytes(std::size_t bytes, SkipSink skipped) {
    maxMessage_ = bytes;
    skipped_ = std::move(skipped);
}

void MessageReader::Commit(std::size_t bytes) {
    size_ += bytes;
    Scan(false);
}

void MessageReader::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kChunkBytes);
        std::memcpy(Space(n).data(), bytes.data(), n);
        Commit(n);
        bytes.remove_prefix(n);
    }
}

void MessageReader::Finish() {
    Scan(true);
    // The buffer is kept but all positions and counters restart, so offsets of a following stream
    // begin at zero.
    size_ = front_ = lineStart_ = searched_ = 0;
    inMessage_ = tooManyLines_ = skippingLine_ = false;
    lines_.clear();
    lineNumber_ = messageNumber_ = messageFirstLine_ = dropped_ = 0;
}

void MessageReader::Scan(bool atEnd) {
    const char* const data = buffer_;
    // Searching resumes at searched_, so bytes already searched are not searched again.
    const bool done = ForEachLineBreak(data + searched_, data + size_, [&](const char* cut) {
        const std::size_t at = static_cast<std::size_t>(cut - data);
        if (at < lineStart_) return true;  // the LF of a CR LF
        std::size_t next = at + 1;
        if (*cut == '\r') {
            // Whether an LF follows is known only once the next byte is there.
            if (next == size_ && !atEnd) {
                // Stopping here leaves done false, so BoundPending is skipped and the next scan
                // starts again at this CR.
                searched_ = at;
                return false;
            }
            if (next < size_ && data[next] == '\n') ++next;
        }
        TakeLine({lineStart_, at, next});
        lineStart_ = next;
        return true;
    });
    if (done) searched_ = size_;
    if (done && !atEnd) BoundPending();
    if (atEnd) {
        // A last line with no break gets next equal to end.
        if (lineStart_ < size_) TakeLine({lineStart_, size_, size_});
        if (inMessage_) HandOnMessage(size_);
    }
}

void MessageReader::TakeLine(const LineSpan& line) {
    ++lineNumber_;
    if (skippingLine_) {
        // The rest of a dropped line: no message starts in it.
        skippingLine_ = false;
        front_ = line.next;
        return;
    }
    const bool mayBeHeader = line.end > line.begin && MayStartHeaderLine(buffer_[line.begin]);
    const LineKind kind =
        mayBeHeader ? KindOfLine({buffer_ + line.begin, line.end - line.begin}) : LineKind::Other;
    if (kind == LineKind::Other) {
        if (inMessage_) {
            Record(line);
        } else {
            front_ = line.next;  // a line outside messages is done with at once
        }
        return;
    }
    // Any non-plain line ends the open message at its own start.
    if (inMessage_) HandOnMessage(line.begin);
    front_ = line.begin;
    if (kind == LineKind::MessageHeader) {
        inMessage_ = true;
        ++messageNumber_;
        messageFirstLine_ = lineNumber_;
        Record(line);
    } else {
        front_ = line.next;
    }
}

void MessageReader::HandOnMessage(std::size_t end) {
    if (end - front_ > maxMessage_) {
        SkipMessage();
        front_ = end;
        return;
    }
    MessageRecord record;
    record.bytes = {buffer_ + front_, end - front_};
    // A message with more than kMaxRecordedLines lines is handed on with no line spans.
    if (!tooManyLines_) record.lines = lines_;
    record.number = messageNumber_;
    record.firstLine = messageFirstLine_;
    // dropped_ counts bytes moved out of the buffer front, so this is the offset in the whole
    // stream.
    record.offset = dropped_ + front_;
    sink_(record);
    lines_.clear();
    inMessage_ = tooManyLines_ = false;
    front_ = end;
}

void MessageReader::BoundPending() {
    if (skippingLine_) {
        front_ = lineStart_ = size_;
        return;
    }
    // What the line in progress is shows only once it is long; until then it may start the next
    // message and does not count for the one before.
    const std::size_t partial = size_ - lineStart_;
    const bool longPartial = partial > kLongLineBytes;
    const LineKind partialKind =
        longPartial ? KindOfLine({buffer_ + lineStart_, kLongLineBytes}) : LineKind::Other;
    if (inMessage_) {
        if (longPartial && partialKind != LineKind::Other) {
            HandOnMessage(lineStart_);
        } else {
            // A long partial line counts toward the message size in full; a short one does not
            // count yet.
            if ((longPartial ? size_ : lineStart_) - front_ <= maxMessage_) return;
            SkipMessage();
            if (longPartial) {
                DropPending();
            } else {
                front_ = lineStart_;
            }
            return;
        }
    }
    if (!longPartial) return;
    if (partialKind == LineKind::MessageHeader) {
        if (partial <= maxMessage_) return;
        // A message whose first line alone is past the most.
        ++messageNumber_;
        messageFirstLine_ = lineNumber_ + 1;
        SkipMessage();
    }
    DropPending();
}

void MessageReader::SkipMessage() {
    if (skipped_) skipped_({messageNumber_, messageFirstLine_});
    lines_.clear();
    inMessage_ = tooManyLines_ = false;
}

void MessageReader::DropPending() {
    // The bytes of the line in progress are done with; its end is still to be found.
    skippingLine_ = lineStart_ < size_;
    front_ = lineStart_ = size_;
}

void MessageReader::Record(const LineSpan& line) {
    if (tooManyLines_) return;
    if (lines_.size() == kMaxRecordedLines) {
        tooManyLines_ = true;
        lines_.clear();
        return;
    }
    lines_.push_back({line.begin - front_, line.end - front_, line.next - front_});
}

void MessageReader::Drop(std::size_t count) {
    // All stored positions shift down by count, so they keep pointing at the same bytes.
    std::memmove(buffer_, buffer_ + count, size_ - count);
    size_ -= count;
    front_ -= count;
    lineStart_ -= count;
    searched_ -= count;
    dropped_ += count;
}

Result<void> ReadStream(std::FILE* stream, MessageReader& reader, const std::string& path) {
    int error = 0;
    for (;;) {
        const std::span<char> space = reader.Space(MessageReader::kChunkBytes);
        errno = 0;
        const std::size_t n = std::fread(space.data(), 1, space.size(), stream);
        reader.Commit(n);
        if (n == space.size()) continue;
        // A short count without an error is the end of the stream; EIO stands in when errno was
        // left unset.
        if (std::ferror(stream)) error = errno != 0 ? errno : EIO;
        break;
    }
    reader.Finish();
    if (error != 0) return SystemError(error, Operation::Read, path);
    return {};
}

Result<std::FILE*> OpenForReading(const std::string& path) {
    std::error_code status;
    // A failed status check leaves is_directory false and falls through to fopen.
    if (std::filesystem::is_directory(path, status)) {
        return SystemError(EISDIR, Operation::Open, path);
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // ENOENT is reported when fopen leaves errno unset.
    if (file == nullptr) return SystemError(errno != 0 ? errno : ENOENT, Operation::Open, path);
    return file;
}

}  // namespace segvane::core
