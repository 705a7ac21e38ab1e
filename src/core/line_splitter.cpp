#include "core/line_splitter.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace segvane::core {
namespace {

// Consumed text is dropped from the front of the buffer, before a chunk is added, only when at
// least this much has gathered and it is no less than what stays, so every byte is moved a bounded
// number of times.
constexpr std::size_t kCompactThreshold = 64 * 1024;

}  // namespace

LineSplitter::LineSplitter(LineSink sink) : sink_(std::move(sink)) {}

void LineSplitter::Reserve(std::size_t fileBytes) {
    try {
        pending_.reserve(fileBytes);
    } catch (const std::length_error&) {
    } catch (const std::bad_alloc&) {
    }
}

auto LineSplitter::ToSink() {
    return [this](std::size_t at, std::size_t length) {
        sink_(std::string_view(pending_).substr(at, length));
    };
}

void LineSplitter::Feed(std::string_view bytes) {
    DropConsumedFront();
    pending_.append(bytes);
    cutter_.Take(pending_.data(), bytes.size(), ToSink());
}

void LineSplitter::Finish() {
    cutter_.Finish(pending_.data(), ToSink());
    pending_ = std::string();
}

void LineSplitter::DropConsumedFront() {
    const std::size_t front = cutter_.Front();
    if (front < kCompactThreshold || front < pending_.size() - front) return;
    pending_.erase(0, front);
    cutter_.Rebase();
}

}  // namespace segvane::core
