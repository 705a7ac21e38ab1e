#include "core/line_cutter.h"

namespace segvane::core {
namespace {

constexpr std::size_t kNpos = std::string::npos;

struct PatternBytes {
    char first;
    char second;  // '\0' for a one-byte pattern
};

// In the order of LineCutter::Pattern.
constexpr PatternBytes kPatternBytes[] = {
    {kCrMarker, kLfMarker}, {kLfMarker, kCrMarker}, {kLfMarker, '\0'}, {kCrMarker, '\0'}};

}  // namespace

void LineCutter::Rebase() {
    end_ -= front_;
    for (Search& search : searches_) {
        search.next = search.next > front_ ? search.next - front_ : 0;
        search.found =
            search.found != kNpos && search.found >= front_ ? search.found - front_ : kNpos;
    }
    front_ = 0;
}

LineCutter::Pattern LineCutter::ChooseTerminator(const char* text) {
    // A CR LF pair already known to be in the pending text wins without any search: in a CR LF
    // file that is every piece after the first.
    const Search& crLf = searches_[kCrLf];
    if (crLf.found != kNpos && crLf.found >= front_) return kCrLf;
    // Both pairs need an LF marker, so without one the choice is made; with one, a CR LF pair
    // decides at once, as in a CR LF file.
    if (Find(text, kLf) == kNpos) return Find(text, kCr) != kNpos ? kCr : kNone;
    if (Find(text, kCrLf) != kNpos) return kCrLf;
    if (Find(text, kLfCr) != kNpos) return kLfCr;
    return kLf;
}

// The position of the first occurrence of the pattern in the pending text, or npos. Each search
// resumes where the previous one for the same pattern stopped, so no byte is examined twice for a
// pattern.
std::size_t LineCutter::Find(const char* text, Pattern pattern) {
    Search& search = searches_[pattern];
    if (search.found != kNpos && search.found >= front_) return search.found;
    const PatternBytes& bytes = kPatternBytes[pattern];
    const std::size_t length = PatternLength(pattern);
    // Occurrences may start at positions up to end_ - length.
    const std::size_t end = end_ + 1 - std::min(length, end_ + 1);
    std::size_t from = std::max(search.next, front_);
    search.found = kNpos;
    while (from < end) {
        const void* hit = std::memchr(text + from, bytes.first, end - from);
        if (hit == nullptr) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        if (length == 1 || text[at + 1] == bytes.second) {
            search.found = at;
            search.next = at + 1;
            return at;
        }
        from = at + 1;
    }
    search.next = std::max(end, from);
    return kNpos;
}

}  // namespace segvane::core
