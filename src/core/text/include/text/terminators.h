#pragma once

#include <cstddef>
#include <string_view>

namespace segvane::core {

// The four ways a segment can end, in the priority order by which loading chooses among them.
enum class Terminator { CrLf, LfCr, Lf, Cr, None };

inline constexpr std::size_t TerminatorLength(Terminator t) {
    return t == Terminator::None ? 0 : t <= Terminator::LfCr ? 2 : 1;
}

// The bytes of a pattern written with the given CR and LF bytes (the real control bytes, or the
// marker bytes that stand for them).
template <char first, char second>
inline constexpr char kBytePair[] = {first, second};

template <char cr, char lf>
constexpr std::string_view TerminatorBytes(Terminator t) {
    switch (t) {
        case Terminator::CrLf:
            return {kBytePair<cr, lf>, 2};
        case Terminator::LfCr:
            return {kBytePair<lf, cr>, 2};
        case Terminator::Lf:
            return {kBytePair<lf, cr>, 1};
        case Terminator::Cr:
            return {kBytePair<cr, lf>, 1};
        case Terminator::None:
            break;
    }
    return {};
}

// The first pattern, in priority order, of which contains(pattern) says that it occurs in a text;
// None when none does. The choice depends only on which patterns occur, not on where. Both pairs
// hold an LF, so the LF is asked for first: without one, the pairs need no search.
template <typename Contains>
Terminator ChooseTerminatorBy(Contains&& contains) {
    if (!contains(Terminator::Lf))
        return contains(Terminator::Cr) ? Terminator::Cr : Terminator::None;
    if (contains(Terminator::CrLf)) return Terminator::CrLf;
    if (contains(Terminator::LfCr)) return Terminator::LfCr;
    return Terminator::Lf;
}

// The terminator a line of file bytes ends with: its final CR LF, LF CR, LF or CR; None when its
// last byte is neither CR nor LF.
inline Terminator EndingTerminator(std::string_view line) {
    if (line.empty()) return Terminator::None;
    const char last = line.back();
    if (last != '\r' && last != '\n') return Terminator::None;
    const char before = line.size() >= 2 ? line[line.size() - 2] : '\0';
    if (last == '\n') return before == '\r' ? Terminator::CrLf : Terminator::Lf;
    return before == '\n' ? Terminator::LfCr : Terminator::Cr;
}

}  // namespace segvane::core
