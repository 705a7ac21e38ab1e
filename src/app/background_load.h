#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "io/message_file_io.h"
#include "text/message_view.h"

// Reads a message file on a thread of its own into a view of its own, while the window goes on
// and the editor keeps its text. finished() comes on the thread that started the load, once the
// reading has ended (cancelled or not); the result and the view are then there to take.
class BackgroundLoad : public QObject {
    Q_OBJECT
public:
    BackgroundLoad(std::string path, segvane::core::FileSystem& files);
    // Cancels a load still running and waits for its thread.
    ~BackgroundLoad() override;
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    void Cancel() { cancel_ = true; }
    // Bytes read so far and the file's size, as the reading thread last reported them.
    std::uint64_t Done() const { return done_; }
    std::uint64_t Total() const { return total_; }

    // After finished():
    const segvane::core::Result<segvane::core::Loaded>& Result() const { return result_; }
    segvane::core::MessageView TakeView() { return std::move(view_); }

signals:
    void finished();

private:
    void Read(const std::string& path, segvane::core::FileSystem& files);

    std::atomic<bool> cancel_ = false;
    std::atomic<std::uint64_t> done_ = 0;
    std::atomic<std::uint64_t> total_ = 0;
    // Written by the reading thread only, and read after it has ended.
    segvane::core::MessageView view_;
    segvane::core::Result<segvane::core::Loaded> result_ = segvane::core::Loaded{};
    std::thread thread_;
};
