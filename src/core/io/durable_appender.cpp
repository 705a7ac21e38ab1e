#include "io/durable_appender.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "io/message_appender.h"

namespace segvane::core {

namespace {

// The record holds the size as fixed-width decimal digits and a newline, then the boot id and a
// newline, so that each update overwrites it in place.
constexpr std::size_t kRecordDigits = 20;
constexpr std::size_t kMaxBootIdBytes = 64;
constexpr std::size_t kCopyBytes = std::size_t{1} << 20;
constexpr std::string_view kMessageStart = "MSH";

std::string RecordText(std::uint64_t size, const std::string& bootId) {
    std::string digits = std::to_string(size);
    return std::string(kRecordDigits - digits.size(), '0') + digits + '\n' + bootId + '\n';
}

bool EndsLine(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

DurableAppender::DurableAppender(AppendFiles& files, std::string path, bool sync,
                                 std::uint32_t permissions)
    : files_(files), path_(std::move(path)), sync_(sync), permissions_(permissions) {}

// The record reaches the disk as the last commit left it.
DurableAppender::~DurableAppender() {
    if (file_ >= 0) files_.Close(file_);
    if (record_ >= 0) {
        if (sync_) files_.SyncData(record_);
        files_.Close(record_);
    }
}

int DurableAppender::OpenFile() {
    if (const int error = files_.OpenForAppending(path_, permissions_, file_)) {
        file_ = -1;
        return error;
    }
    return ReadEnd();
}

// The file's identity and size, and whether it ends inside a line.
int DurableAppender::ReadEnd() {
    if (const int error = files_.Identify(file_, identity_)) return error;
    lineOpen_ = false;
    if (identity_.size > 0) {
        std::string last;
        if (const int error = files_.ReadAt(file_, identity_.size - 1, 1, last)) return error;
        lineOpen_ = last.size() == 1 && !EndsLine(last[0]);
    }
    return 0;
}

int DurableAppender::Open(std::vector<std::string>& notes) {
    if (const int error = OpenFile()) return error;
    if (!identity_.regular) return 0;
    bootId_ = files_.BootId();
    if (const int error = files_.OpenForUpdate(path_ + ".acked", kPrivatePermissions, record_)) {
        record_ = -1;
        return error;
    }
    if (const int error = Recover(notes)) return error;
    committed_ = identity_.size;
    return Record(committed_, true);
}

// Cuts the file back to the messages its record vouches for, or those a lagging record may have
// missed.
int DurableAppender::Recover(std::vector<std::string>& notes) {
    RecordFields record{identity_.size, false};
    if (const int error = ReadRecord(record, notes)) return error;
    if (identity_.size < record.size) {
        notes.push_back(path_ + " is shorter (" + std::to_string(identity_.size) +
                        " bytes) than when its last message was acknowledged (" +
                        std::to_string(record.size) + "): another program changed it");
    }
    if (identity_.size <= record.size) return 0;
    std::uint64_t keep = record.size;
    if (!record.thisBoot) {
        if (const int error = WholeMessagesEnd(record.size, identity_.size, keep)) return error;
        if (keep > record.size) {
            notes.push_back("the " + std::to_string(keep - record.size) + " bytes of " + path_ +
                            " past " + path_ +
                            ".acked were kept: whole messages written before the system "
                            "started anew");
        }
    }
    if (keep == identity_.size) return 0;
    if (const int error = MoveTailAside(keep, identity_.size, notes)) return error;
    return ReadEnd();
}

// A missing or empty record (the first start on this file) takes the file as it is.
int DurableAppender::ReadRecord(RecordFields& record, std::vector<std::string>& notes) {
    std::string text;
    if (const int error = files_.ReadAt(record_, 0, kRecordDigits + 2 + kMaxBootIdBytes, text)) {
        return error;
    }
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + kRecordDigits) {
        notes.push_back(path_ + ".acked holds no size; the file is taken as it is");
        return 0;
    }
    record.size = value;
    const std::size_t idStart = kRecordDigits + 1;
    const std::size_t idEnd = text.find('\n', idStart);
    record.thisBoot = !bootId_.empty() && idEnd != std::string::npos &&
                      std::string_view(text).substr(idStart, idEnd - idStart) == bootId_;
    return 0;
}

// The end of the bytes from `from` to `size` less a message a crash cut short: the file's end when
// it ends a line, else the start of its last message (a line that begins with MSH), else `from`.
int DurableAppender::WholeMessagesEnd(std::uint64_t from, std::uint64_t size, std::uint64_t& end) {
    end = size;
    if (!lineOpen_) return 0;
    std::string chunk;
    std::string before;
    for (std::uint64_t chunkEnd = size; chunkEnd > from;) {
        const std::uint64_t chunkStart =
            chunkEnd - std::min<std::uint64_t>(kCopyBytes, chunkEnd - from);
        if (const int error = files_.ReadAt(
                file_, chunkStart, static_cast<std::size_t>(chunkEnd - chunkStart), chunk)) {
            return error;
        }
        for (std::size_t at = chunk.rfind(kMessageStart); at != std::string::npos;
             at = at == 0 ? std::string::npos : chunk.rfind(kMessageStart, at - 1)) {
            end = chunkStart + at;
            if (end == from) return 0;
            if (at > 0) {
                before = chunk.substr(at - 1, 1);
            } else if (const int error = files_.ReadAt(file_, end - 1, 1, before)) {
                return error;
            }
            if (before.size() == 1 && EndsLine(before[0])) return 0;
        }
        // A start that spans two chunks is found in the next one.
        chunkEnd = chunkStart == from ? from : chunkStart + kMessageStart.size() - 1;
    }
    end = from;
    return 0;
}

int DurableAppender::MoveTailAside(std::uint64_t from, std::uint64_t size,
                                   std::vector<std::string>& notes) {
    const std::string partialPath = path_ + ".partial";
    AppendFiles::Handle partial = -1;
    if (const int error = files_.OpenForAppending(partialPath, kPrivatePermissions, partial)) {
        return error;
    }
    int error = 0;
    std::string chunk;
    for (std::uint64_t at = from; error == 0 && at < size; at += chunk.size()) {
        error = files_.ReadAt(
            file_, at, static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBytes, size - at)),
            chunk);
        if (error == 0 && chunk.empty()) break;
        if (error == 0) error = files_.Append(partial, chunk);
    }
    if (error == 0) error = files_.SyncData(partial);
    const int closed = files_.Close(partial);
    if (error == 0) error = closed;
    // Only once the tail is safe in the side file is it cut from this one.
    if (error == 0) error = files_.Truncate(file_, from);
    if (error == 0) error = files_.SyncData(file_);
    if (error != 0) return error;
    notes.push_back("the last " + std::to_string(size - from) + " bytes of " + path_ +
                    " were never acknowledged; they were moved to " + partialPath);
    return 0;
}

int DurableAppender::Record(std::uint64_t size, bool sync) {
    if (const int error = files_.WriteAt(record_, 0, RecordText(size, bootId_))) return error;
    return sync && sync_ ? files_.SyncData(record_) : 0;
}

void DurableAppender::Stage(std::string_view message) {
    AppendMessage(staged_, message);
}

int DurableAppender::FollowReplacement(std::vector<std::string>& notes) {
    FileIdentity atPath;
    const int error = files_.Identify(path_, atPath);
    if (error != 0 && error != ENOENT) return error;
    if (error == 0 && atPath.SameFile(identity_)) return 0;
    files_.Close(file_);
    file_ = -1;
    if (const int opened = OpenFile()) return opened;
    notes.push_back(path_ + (error == ENOENT ? " was removed" : " was replaced") +
                    " by another program; appending to the file now at that path");
    committed_ = identity_.size;
    cutPending_ = false;
    return Record(committed_, true);
}

int DurableAppender::Commit(std::vector<std::string>& notes) {
    if (staged_.empty()) return 0;
    int error = file_ < 0 ? EBADF : 0;
    if (error == 0 && !identity_.regular) {
        error = files_.Append(file_, staged_);
    } else if (error == 0) {
        error = FollowReplacement(notes);
        if (error == 0) error = TryCommit();
    }
    staged_.clear();
    return error;
}

// The record is written once the messages are on disk, so that it never tells of bytes that
// are not; it is not synced (see the class comment).
int DurableAppender::TryCommit() {
    if (cutPending_) {
        if (const int error = files_.Truncate(file_, committed_)) return error;
        cutPending_ = false;
    }
    // The first message starts a line of its own.
    if (lineOpen_) staged_.insert(0, 1, '\r');
    const std::uint64_t size = committed_ + staged_.size();
    int error = files_.Append(file_, staged_);
    if (error == 0 && sync_) error = files_.SyncData(file_);
    if (error == 0) error = Record(size, false);
    if (error != 0) {
        // The file holds whole committed messages only: cut back what this commit added.
        cutPending_ = files_.Truncate(file_, committed_) != 0;
        if (!cutPending_ && sync_) files_.SyncData(file_);
        Record(committed_, false);
        return error;
    }
    committed_ = size;
    lineOpen_ = false;
    return 0;
}

}  // namespace segvane::core
