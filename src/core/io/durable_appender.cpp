#include "io/durable_appender.h"

#include <cerrno>
#include <charconv>
#include <future>

#include "io/message_appender.h"

namespace segvane::core {

namespace {

// The record holds the size as fixed-width decimal digits and a newline, so that each update
// overwrites it in place.
constexpr std::size_t kRecordDigits = 20;
constexpr std::uint32_t kUserFilePermissions = 0666;  // less the umask, as any program's output
constexpr std::uint32_t kPrivatePermissions = 0600;
constexpr std::size_t kCopyBytes = std::size_t{1} << 20;

std::string RecordText(std::uint64_t size) {
    std::string digits = std::to_string(size);
    return std::string(kRecordDigits - digits.size(), '0') + digits + '\n';
}

bool EndsLine(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

DurableAppender::DurableAppender(AppendFiles& files, std::string path, bool sync)
    : files_(files), path_(std::move(path)), sync_(sync) {}

DurableAppender::~DurableAppender() {
    if (file_ >= 0) files_.Close(file_);
    if (record_ >= 0) files_.Close(record_);
}

int DurableAppender::OpenFile() {
    if (const int error = files_.OpenForAppending(path_, kUserFilePermissions, file_)) {
        file_ = -1;
        return error;
    }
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
    if (const int error = files_.OpenForUpdate(path_ + ".acked", kPrivatePermissions, record_)) {
        record_ = -1;
        return error;
    }
    std::uint64_t recorded = identity_.size;
    if (const int error = ReadRecord(recorded, notes)) return error;
    if (identity_.size > recorded) {
        if (const int error = MoveTailAside(recorded, identity_.size, notes)) return error;
        return Open(notes);  // the file as it is now
    }
    if (identity_.size < recorded) {
        notes.push_back(path_ + " is shorter (" + std::to_string(identity_.size) +
                        " bytes) than when its last message was acknowledged (" +
                        std::to_string(recorded) + "): another program changed it");
    }
    committed_ = identity_.size;
    return Record(committed_);
}

// A missing or empty record (the first start on this file) takes the file as it is.
int DurableAppender::ReadRecord(std::uint64_t& recorded, std::vector<std::string>& notes) {
    std::string text;
    if (const int error = files_.ReadAt(record_, 0, kRecordDigits + 1, text)) return error;
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + kRecordDigits) {
        notes.push_back(path_ + ".acked holds no size; the file is taken as it is");
        return 0;
    }
    recorded = value;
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
    files_.Close(file_);
    files_.Close(record_);
    file_ = record_ = -1;
    return 0;
}

int DurableAppender::Record(std::uint64_t size) {
    if (const int error = files_.WriteAt(record_, 0, RecordText(size))) return error;
    return sync_ ? files_.SyncData(record_) : 0;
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
    return Record(committed_);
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

// The two syncs run at the same time, so that a commit waits about as long as for one: the
// system can serve both with one flush of the disk's cache. The record may reach the disk before
// the messages; it then tells of bytes a crash lost, but they were never acknowledged.
int DurableAppender::SyncFileAndRecord() {
    std::future<int> record =
        std::async(std::launch::async, [this] { return files_.SyncData(record_); });
    const int error = files_.SyncData(file_);
    const int recordError = record.get();
    return error != 0 ? error : recordError;
}

int DurableAppender::TryCommit() {
    if (cutPending_) {
        if (const int error = files_.Truncate(file_, committed_)) return error;
        cutPending_ = false;
    }
    // The first message starts a line of its own.
    if (lineOpen_) staged_.insert(0, 1, '\r');
    const std::uint64_t size = committed_ + staged_.size();
    int error = files_.Append(file_, staged_);
    if (error == 0) error = files_.WriteAt(record_, 0, RecordText(size));
    if (error == 0 && sync_) error = SyncFileAndRecord();
    if (error != 0) {
        // The file holds whole committed messages only: cut back what this commit added.
        cutPending_ = files_.Truncate(file_, committed_) != 0;
        if (!cutPending_ && sync_) files_.SyncData(file_);
        files_.WriteAt(record_, 0, RecordText(committed_));
        return error;
    }
    committed_ = size;
    lineOpen_ = false;
    return 0;
}

}  // namespace segvane::core
