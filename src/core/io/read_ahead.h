#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "message_stream.h"

namespace segvane::core {

// Reads a source on a thread of its own into a room of fixed size, chunk by chunk, while its owner
// works on the bytes that have arrived: reading and the owner's work overlap. The room never
// moves and the reader writes only past the bytes it has announced, so the owner may use those
// bytes while more arrive. Reading stops at the end of the source, at a read error (the bytes of
// the failed read are not announced), when the room is full, when the owner stops it or once the
// cancel flag (if any) is set. The reader keeps at most a few chunks ahead of the bytes the owner
// is done with.
class ReadAhead {
public:
    ReadAhead(const ReadChunk& read, char* room, std::size_t roomBytes, std::size_t chunkBytes,
              const std::atomic<bool>* cancel);
    ~ReadAhead();  // stops the reader and waits for it
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The owner is done with the first `used` bytes. Waits until more than that are in the room
    // or reading has ended; returns how many bytes are in the room. Equal to `used` only once
    // reading has ended and all were used.
    std::size_t WaitBeyond(std::size_t used);
    // Stops the reader and waits for it. Afterwards the source may be read by others again; an
    // exception the source threw is thrown here.
    void Stop();

    // Once WaitBeyond reported the end: the read error that ended it, or 0.
    int Error() const { return error_; }
    // Once WaitBeyond reported the end: true when it ended because the room was full, the source
    // not yet at its end.
    bool RoomFull() const { return filled_ == roomBytes_; }

private:
    void Run();
    // Tells the reader to stop and waits for it.
    void Join();

    const ReadChunk& read_;
    char* const room_;
    const std::size_t roomBytes_;
    const std::size_t chunkBytes_;
    const std::size_t aheadBytes_;
    const std::atomic<bool>* const cancel_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable usedChanged_;
    std::size_t usedBytes_ = 0;  // bytes the owner is done with
    std::size_t filled_ = 0;     // bytes announced
    bool ended_ = false;
    bool stop_ = false;
    int error_ = 0;
    std::exception_ptr thrown_;
    std::thread reader_;
};

}  // namespace segvane::core
