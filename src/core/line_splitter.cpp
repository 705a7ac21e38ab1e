#include "core/line_splitter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/markers.h"

namespace segvane::core {
namespace {

constexpr std::size_t kNpos = std::string::npos;

struct PatternBytes {
    char first;
    char second;  // '\0' for a one-byte pattern
    std::size_t length;
};

// In the order of LineSplitter::Pattern.
constexpr PatternBytes kPatternBytes[] = {{kCrMarker, kLfMarker, 2},
                                          {kLfMarker, kCrMarker, 2},
                                          {kLfMarker, '\0', 1},
                                          {kCrMarker, '\0', 1}};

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

void LineSplitter::Feed(std::string_view bytes) {
    // The whole chunk is converted at once; the pending text then grows over it piece by piece.
    // Piece ends are LF bytes of the file, which the raw bytes still tell from marker bytes.
    DropConsumedFront();
    AppendToMarkers(pending_, bytes);
    while (!bytes.empty()) {
        const std::size_t room = kMaxPieceBytes - pieceLength_;
        std::size_t n = std::min(room, bytes.size());
        bool pieceEnds = n == room;
        if (const void* lf = std::memchr(bytes.data(), '\n', n)) {
            n = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
            pieceEnds = true;
        }
        end_ += n;
        pieceLength_ += n;
        bytes.remove_prefix(n);
        if (pieceEnds) EndPiece();
    }
}

void LineSplitter::Finish() {
    if (pieceLength_ > 0) EndPiece();
    if (front_ < end_) sink_(std::string_view(pending_).substr(front_, end_ - front_));
    pending_ = std::string();
    front_ = 0;
    end_ = 0;
    pieceLength_ = 0;
    searches_ = {};
}

void LineSplitter::EndPiece() {
    pieceLength_ = 0;
    const Pattern terminator = ChooseTerminator();
    if (terminator == kNone) return;
    const std::size_t terminatorLength = kPatternBytes[terminator].length;
    for (;;) {
        const std::size_t at = Find(terminator);
        if (at == kNpos) break;
        // 1-based, the occurrence is at p = at - front_ + 1 of a pending text of length L; it is
        // split off only when p < L - 2.
        const std::size_t p = at - front_ + 1;
        const std::size_t length = end_ - front_;
        if (p + 2 >= length) break;
        const std::size_t lineLength = p - 1 + terminatorLength;
        sink_(std::string_view(pending_).substr(front_, lineLength));
        front_ += lineLength;
    }
}

LineSplitter::Pattern LineSplitter::ChooseTerminator() {
    // A CR LF pair already known to be in the pending text wins without any search: in a CR LF
    // file that is every piece after the first.
    const Search& crLf = searches_[kCrLf];
    if (crLf.found != kNpos && crLf.found >= front_) return kCrLf;
    // A two-byte pattern can only occur where both markers do, so the cheap one-byte searches
    // decide first whether the pairs need looking for.
    const bool cr = Find(kCr) != kNpos;
    const bool lf = Find(kLf) != kNpos;
    if (cr && lf) {
        if (Find(kCrLf) != kNpos) return kCrLf;
        if (Find(kLfCr) != kNpos) return kLfCr;
    }
    if (lf) return kLf;
    if (cr) return kCr;
    return kNone;
}

// The index of the first occurrence of the pattern in the pending text, or npos. Each search
// resumes where the previous one for the same pattern stopped, so no byte is examined twice for a
// pattern.
std::size_t LineSplitter::Find(Pattern pattern) {
    Search& search = searches_[pattern];
    if (search.found != kNpos && search.found >= front_) return search.found;
    const PatternBytes& bytes = kPatternBytes[pattern];
    const char* data = pending_.data();
    // Occurrences may start at indexes up to end_ - length.
    const std::size_t end = end_ + 1 - std::min(bytes.length, end_ + 1);
    std::size_t from = std::max(search.next, front_);
    search.found = kNpos;
    while (from < end) {
        const void* hit = std::memchr(data + from, bytes.first, end - from);
        if (hit == nullptr) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (bytes.length == 1 || data[at + 1] == bytes.second) {
            search.found = at;
            search.next = at + 1;
            return at;
        }
        from = at + 1;
    }
    search.next = std::max(end, from);
    return kNpos;
}

void LineSplitter::DropConsumedFront() {
    if (front_ < kCompactThreshold || front_ < pending_.size() - front_) return;
    pending_.erase(0, front_);
    end_ -= front_;
    for (Search& search : searches_) {
        search.next = search.next > front_ ? search.next - front_ : 0;
        search.found =
            search.found != kNpos && search.found >= front_ ? search.found - front_ : kNpos;
    }
    front_ = 0;
}

}  // namespace segvane::core
