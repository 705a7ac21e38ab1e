#include "core/line_cutter.h"

namespace segvane::core {
namespace {

constexpr std::size_t kNpos = std::string::npos;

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

}  // namespace segvane::core
