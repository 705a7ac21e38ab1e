#include "io/line_cutter.h"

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
    const Search& crLf = SearchFor(Terminator::CrLf);
    if (crLf.found != kNpos && crLf.found >= front_) return Terminator::CrLf;
    return ChooseTerminatorBy([&](Pattern pattern) { return Find(text, pattern) != kNpos; });
}

}  // namespace segvane::core
