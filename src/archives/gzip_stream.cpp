#include "archives/gzip_stream.h"

#include <zlib.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace segvane::archives {
namespace {

constexpr std::size_t kChunkBytes = core::MessageReader::kChunkBytes;
// Decompressed chunks waiting for the reader: enough to ride out a slow stretch on either side.
constexpr std::size_t kChunksAhead = 4;

// How the decompression ended: no error when the archive was whole.
struct Outcome {
    core::Result<void> read;
    bool outOfMemory = false;
};

// Reads the compressed bytes of the archive at `path` and hands each decompressed chunk to
// `take`, which returns false to stop early.
Outcome Decompress(std::FILE* file, const std::string& path,
                   const std::function<bool(std::string&&)>& take) {
    Outcome outcome;
    const auto damaged = [&](std::string why) {
        outcome.read =
            core::Error{core::ErrorCode::Malformed, core::Operation::Read, path, std::move(why), 0};
    };
    z_stream z{};
    // 32 added to the window bits: a gzip (or zlib) header is looked for and checked.
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        outcome.outOfMemory = true;
        return outcome;
    }
    try {
        std::vector<unsigned char> in(kChunkBytes);
        bool inMember = false, sawInput = false;
        for (;;) {
            if (z.avail_in == 0) {
                errno = 0;
                const std::size_t n = std::fread(in.data(), 1, in.size(), file);
                if (n == 0) {
                    if (std::ferror(file)) {
                        outcome.read = core::SystemError(errno, core::Operation::Read, path);
                    } else if (!sawInput) {
                        damaged("the archive is empty");
                    } else if (inMember) {
                        damaged("the archive is truncated");
                    }
                    break;
                }
                sawInput = true;
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            inMember = true;
            std::string out(kChunkBytes, '\0');
            z.next_out = reinterpret_cast<unsigned char*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            out.resize(out.size() - z.avail_out);
            if (!out.empty() && !take(std::move(out))) break;
            if (status == Z_STREAM_END) {
                // Another member may follow, as gzip -dc reads them.
                inMember = false;
                inflateReset(&z);
            } else if (status == Z_MEM_ERROR) {
                outcome.outOfMemory = true;
                break;
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                damaged(std::string("the archive is damaged: ") +
                        (z.msg != nullptr ? z.msg : "bad compressed data"));
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        outcome.outOfMemory = true;
    }
    inflateEnd(&z);
    return outcome;
}

// Chunks passed from the decompressing thread to the reading one, at most kChunksAhead at a time.
class ChunkQueue {
public:
    // The decompressing side: waits for room; false once the reader has stopped.
    bool Push(std::string&& chunk) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || chunks_.size() < kChunksAhead; });
        if (stopped_) return false;
        chunks_.push_back(std::move(chunk));
        changed_.notify_all();
        return true;
    }
    void Close(Outcome outcome) {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        closed_ = true;
        changed_.notify_all();
    }

    // The reading side: false when the archive has ended and every chunk was taken.
    bool Pop(std::string& chunk) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closed_ || !chunks_.empty(); });
        if (chunks_.empty()) return false;
        chunk = std::move(chunks_.front());
        chunks_.pop_front();
        changed_.notify_all();
        return true;
    }
    void Stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    Outcome TakeOutcome() {
        const std::lock_guard lock(mutex_);
        return std::move(outcome_);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> chunks_;
    bool closed_ = false;
    bool stopped_ = false;
    Outcome outcome_;
};

core::Result<void> Finished(core::MessageReader& reader, Outcome outcome) {
    reader.Finish();
    if (outcome.outOfMemory) throw std::bad_alloc();
    return outcome.read;
}

}  // namespace

bool IsGzipName(std::string_view name) {
    return name.ends_with(".gz");
}

core::Result<void> ReadGzipStream(std::FILE* stream, core::MessageReader& reader,
                                  const std::string& path) {
    ChunkQueue queue;
    std::thread decompressing;
    try {
        decompressing = std::thread([&] {
            queue.Close(Decompress(
                stream, path, [&](std::string&& chunk) { return queue.Push(std::move(chunk)); }));
        });
    } catch (const std::system_error&) {
        // No thread to be had: decompress and cut by turns.
        return Finished(reader, Decompress(stream, path, [&](std::string&& chunk) {
                            reader.Feed(chunk);
                            return true;
                        }));
    }
    // However the reading ends (the sink may throw), the decompressing thread stops and is joined.
    struct Joiner {
        ChunkQueue& queue;
        std::thread& thread;
        ~Joiner() {
            queue.Stop();
            if (thread.joinable()) thread.join();
        }
    } joiner{queue, decompressing};
    std::string chunk;
    while (queue.Pop(chunk)) reader.Feed(chunk);
    queue.Stop();
    decompressing.join();
    decompressing = std::thread();
    return Finished(reader, queue.TakeOutcome());
}

}  // namespace segvane::archives
