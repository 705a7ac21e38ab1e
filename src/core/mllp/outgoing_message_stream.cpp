/*
 * Reads files one at a time in chunks into a MessageReader and queues the messages it completes,
 * each already passed through MessageForSending. Next drains that queue and only reads more when
 * it is empty. The first open or read error is kept in error_, and it ends the stream.
 */
#include "mllp/outgoing_message_stream.h"

#include <cerrno>

#include "error/error.h"
#include "error/result.h"
#include "mllp/mllp_outgoing.h"

namespace segvane::core {

namespace {

std::string NameOf(const std::string& file) {
    return file == "-" ? "(standard input)" : file;
}

}  // namespace

OutgoingMessageStream::OutgoingMessageStream(std::vector<std::string> files, bool asIs)
    : files_(std::move(files)), asIs_(asIs), reader_([this](const MessageRecord& record) {
          ready_.push_back(MessageForSending(record.bytes, asIs_));
      }) {}

OutgoingMessageStream::~OutgoingMessageStream() {
    CloseFile();
}

void OutgoingMessageStream::CloseFile() {
    // Standard input is left open; only files this stream opened are closed.
    if (stream_ != nullptr && stream_ != stdin) std::fclose(stream_);
    stream_ = nullptr;
}

std::optional<std::string> OutgoingMessageStream::Next() {
    while (ready_.empty() && error_.empty()) {
        // The end is reached only when no file is open and every file has been taken.
        if (stream_ == nullptr && nextFile_ == files_.size()) return std::nullopt;
        if (!ReadMore()) break;
    }
    if (ready_.empty()) return std::nullopt;
    std::string message = std::move(ready_.front());
    ready_.pop_front();
    return message;
}

bool OutgoingMessageStream::ReadMore() {
    if (stream_ == nullptr) {
        // nextFile_ moves on before the open, so the error path below names the file as
        // files_[nextFile_ - 1].
        const std::string& file = files_[nextFile_++];
        if (file == "-") {
            stream_ = stdin;
        } else {
            const Result<std::FILE*> opened = OpenForReading(file);
            if (!opened) {
                error_ = PathAndReason(opened.error());
                return false;
            }
            stream_ = *opened;
        }
    }
    const std::span<char> space = reader_.Space(MessageReader::kChunkBytes);
    errno = 0;
    const std::size_t read = std::fread(space.data(), 1, space.size(), stream_);
    reader_.Commit(read);
    // A full chunk means more may follow. A short read means end of file or an error, and either
    // one ends this file.
    if (read == space.size()) return true;
    // errno was cleared before the read, so a stale value is not reported; EIO stands in when the
    // stream's error flag is set but errno is not.
    const int error = std::ferror(stream_) ? (errno != 0 ? errno : EIO) : 0;
    // The message in progress goes too: what was read of it, as a whole file's last one.
    reader_.Finish();
    CloseFile();
    if (error != 0) {
        error_ = PathAndReason(SystemError(error, Operation::Read, NameOf(files_[nextFile_ - 1])));
        return false;
    }
    return true;
}

}  // namespace segvane::core
