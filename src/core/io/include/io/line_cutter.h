#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text/terminators.h"

namespace segvane::core {

// The rule that cuts a message file into lines, working on a text that its owner holds and grows:
// the owner writes file bytes after the text and hands them to Take, which reports each line cut
// off by its position and length; the bytes stay as they are. Positions count from where the owner
// last called Rebase (or from 0).
//
// The file is taken in pieces (up to and including an LF byte, at most kMaxPieceBytes bytes, or up
// to the end of the file), each appended to the pending text. After every piece the terminator is
// chosen from the whole pending text, and lines are split off at its first occurrence for as long
// as at least three bytes of pending text follow that occurrence's first byte. What is left at the
// end of the file is the last line. NUL bytes are data. The result depends only on the bytes,
// never on how they arrive. Which patterns occur in the pending text, and where first, is kept up
// to date as the text grows and shrinks instead of being searched for afresh.
class LineCutter {
public:
    static constexpr std::size_t kMaxPieceBytes = 7999;

    std::size_t Front() const { return front_; }              // first byte not yet in a line
    std::size_t End() const { return end_; }                  // after the last byte taken
    std::size_t PieceLength() const { return pieceLength_; }  // bytes of the unfinished piece

    // Goes on with a file of which a cutter took bytes up to some point, the lines before
    // its Front() cut off: its pending text is now text[0, pending), pieceLength bytes of them in
    // the unfinished piece. Takes from then on cut exactly as that cutter would have.
    void Resume(std::size_t pending, std::size_t pieceLength) {
        front_ = 0;
        end_ = pending;
        pieceLength_ = pieceLength;
        searches_ = {};
    }

    // text[End(), End() + count) holds the next bytes of the file, which are taken in;
    // onLine(position, length) is called for every line they complete.
    template <typename OnLine>
    void Take(const char* text, std::size_t count, OnLine&& onLine);
    // End of the file: the last piece is handled and the rest becomes the last line. The cutter
    // is then ready for another file, at position 0.
    template <typename OnLine>
    void Finish(const char* text, OnLine&& onLine);
    // The owner dropped the bytes before Front(): positions now count from there.
    void Rebase();

private:
    using Pattern = Terminator;
    static constexpr std::size_t kPatternCount = 4;
    // Where the first occurrence of a pattern in the pending text is (a position or npos) and
    // from which position on the text has not yet been searched.
    struct Search {
        std::size_t found = std::string::npos;
        std::size_t next = 0;
    };
    // Bytes are taken this many at a time: their LF bytes, where pieces end, are noted first.
    static constexpr std::size_t kWindowBytes = 64 * 1024;

    template <typename OnLine>
    void CutLines(const char* text, OnLine& onLine);
    Pattern ChooseTerminator(const char* text);
    std::size_t Find(const char* text, Pattern pattern);
    Search& SearchFor(Pattern pattern) { return searches_[static_cast<std::size_t>(pattern)]; }

    std::size_t front_ = 0;
    std::size_t end_ = 0;
    std::size_t pieceLength_ = 0;  // bytes of the current piece taken so far
    std::array<Search, kPatternCount> searches_{};
    std::vector<std::uint32_t> lfs_;  // where the window's LF bytes are
};

template <typename OnLine>
void LineCutter::Take(const char* text, std::size_t count, OnLine&& onLine) {
    while (count > 0) {
        const std::size_t window = std::min(count, kWindowBytes);
        const char* const from = text + end_;
        lfs_.clear();
        for (const char* p = from; (p = static_cast<const char*>(std::memchr(
                                        p, '\n', static_cast<std::size_t>(from + window - p))));
             ++p) {
            lfs_.push_back(static_cast<std::uint32_t>(p - from));
        }
        std::size_t pos = 0;
        auto lf = lfs_.begin();
        while (pos < window) {
            const std::size_t pieceEnd = lf != lfs_.end() ? *lf + 1 : window;
            const std::size_t room = kMaxPieceBytes - pieceLength_;
            const std::size_t n = std::min(room, pieceEnd - pos);
            bool pieceEnds = n == room;
            if (lf != lfs_.end() && pos + n == pieceEnd) {
                pieceEnds = true;
                ++lf;
            }
            pos += n;
            end_ += n;
            pieceLength_ += n;
            if (pieceEnds) CutLines(text, onLine);
        }
        count -= window;
    }
}

template <typename OnLine>
void LineCutter::Finish(const char* text, OnLine&& onLine) {
    if (pieceLength_ > 0) CutLines(text, onLine);
    if (front_ < end_) onLine(front_, end_ - front_);
    front_ = end_ = pieceLength_ = 0;
    searches_ = {};
}

template <typename OnLine>
void LineCutter::CutLines(const char* text, OnLine& onLine) {
    pieceLength_ = 0;
    const Pattern terminator = ChooseTerminator(text);
    if (terminator == Terminator::None) return;
    for (;;) {
        const std::size_t at = Find(text, terminator);
        if (at == std::string::npos) break;
        // 1-based, the occurrence is at p = at - front_ + 1 of a pending text of length L; it is
        // split off only when p < L - 2.
        const std::size_t p = at - front_ + 1;
        if (p + 2 >= end_ - front_) break;
        const std::size_t length = p - 1 + TerminatorLength(terminator);
        onLine(front_, length);
        front_ += length;
    }
}

// The position of the first occurrence of the pattern in the pending text, or npos. Each search
// resumes where the previous one for the same pattern stopped, so no byte is examined twice for a
// pattern.
inline std::size_t LineCutter::Find(const char* text, Pattern pattern) {
    Search& search = SearchFor(pattern);
    if (search.found != std::string::npos && search.found >= front_) return search.found;
    const std::string_view bytes = TerminatorBytes<'\r', '\n'>(pattern);
    const std::size_t length = bytes.size();
    // Occurrences may start at positions up to end_ - length.
    const std::size_t end = end_ + 1 - std::min(length, end_ + 1);
    std::size_t from = std::max(search.next, front_);
    search.found = std::string::npos;
    while (from < end) {
        const void* hit = std::memchr(text + from, bytes[0], end - from);
        if (hit == nullptr) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        if (length == 1 || text[at + 1] == bytes[1]) {
            search.found = at;
            search.next = at + 1;
            return at;
        }
        from = at + 1;
    }
    search.next = std::max(end, from);
    return std::string::npos;
}

}  // namespace segvane::core
