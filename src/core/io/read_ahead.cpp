/*
 * Runs a reader thread, started in the constructor, that fills the fixed room in reads of at most
 * chunkBytes_, while the owner calls WaitBeyond with how far it has used the room and gets back
 * how much has been announced. One mutex guards the shared counters and flags. arrived_ wakes the
 * owner on new bytes or on the end, and usedChanged_ wakes the reader when the owner moves on or a
 * stop is asked. Stop or the destructor joins the thread, and Stop also rethrows what the source
 * threw.
 */
#include "read_ahead.h"

#include <algorithm>
#include <utility>

namespace segvane::core {

// reader_ is declared last, so the thread starts only after every other member is set. aheadBytes_
// lets the reader lead by four chunks: with 64 KiB chunks, 256 KiB past usedBytes_.
ReadAhead::ReadAhead(const ReadChunk& read, char* room, std::size_t roomBytes,
                     std::size_t chunkBytes, const std::atomic<bool>* cancel)
    : read_(read),
      room_(room),
      roomBytes_(roomBytes),
      chunkBytes_(chunkBytes),
      aheadBytes_(4 * chunkBytes),
      cancel_(cancel),
      reader_([this] { Run(); }) {}

ReadAhead::~ReadAhead() {
    Join();
}

void ReadAhead::Join() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        usedChanged_.notify_one();
    }
    if (reader_.joinable()) reader_.join();
}

void ReadAhead::Run() {
    // Bytes read so far, counted here without the lock; filled_ announces them.
    std::size_t filled = 0;
    int error = 0;
    try {
        for (;;) {
            {
                // Not more than a few chunks ahead of the owner, whose next bytes then still
                // stand in the cache.
                std::unique_lock lock(mutex_);
                usedChanged_.wait(lock, [&] { return stop_ || filled < usedBytes_ + aheadBytes_; });
                if (stop_) break;
            }
            if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) break;
            // A full room ends reading with size 0, which RoomFull then reports.
            const std::size_t size = std::min(chunkBytes_, roomBytes_ - filled);
            if (size == 0) break;
            std::size_t n = 0;
            error = read_(room_ + filled, size, n);
            // Both a failed read and a zero-byte read (end of source) end the loop; the bytes of a
            // failed read are never added to filled.
            if (error != 0 || n == 0) break;
            filled += n;
            const std::lock_guard lock(mutex_);
            filled_ = filled;
            arrived_.notify_one();
        }
    } catch (...) {
        thrown_ = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    error_ = error;
    ended_ = true;
    arrived_.notify_one();
}

std::size_t ReadAhead::WaitBeyond(std::size_t used) {
    std::unique_lock lock(mutex_);
    usedBytes_ = used;
    usedChanged_.notify_one();
    arrived_.wait(lock, [&] { return filled_ > used || ended_; });
    return filled_;
}

void ReadAhead::Stop() {
    Join();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

}  // namespace segvane::core
