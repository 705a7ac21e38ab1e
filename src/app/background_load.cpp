/*
 * Runs the reading side of BackgroundLoad. The constructor starts the thread at once. Read reports
 * progress into atomics and stops early when Cancel sets the shared flag. It stores the result,
 * then hands back to the object's own thread, which joins the thread and emits finished().
 */
#include "background_load.h"

#include <new>

namespace core = segvane::core;

// thread_ is the last member declared, so every other member is constructed before this lambda
// starts Read.
BackgroundLoad::BackgroundLoad(std::string path, core::FileSystem& files)
    : thread_([this, path = std::move(path), &files] { Read(path, files); }) {}

BackgroundLoad::~BackgroundLoad() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

void BackgroundLoad::Read(const std::string& path, core::FileSystem& files) {
    core::LoadControl control;
    control.progress = [this](std::uint64_t done, std::uint64_t total) {
        done_ = done;
        total_ = total;
    };
    control.cancel = &cancel_;
    try {
        result_ = core::ReadMessageFile(path, view_, control, files);
    } catch (const std::bad_alloc&) {
        // The lines read so far stay, as after a read error.
        result_ = core::Loaded{
            core::Error{core::ErrorCode::OutOfMemory, core::Operation::Read, path, {}, 0}, {}};
    }
    // Queued, so this runs on the object's thread. By then Read has returned, so the join waits
    // for nothing, and the destructor later finds the thread not joinable.
    QMetaObject::invokeMethod(
        this,
        [this] {
            thread_.join();
            emit finished();
        },
        Qt::QueuedConnection);
}
