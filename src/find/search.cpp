/*
 * Finds pattern matches in a message view, line by line, and hands each to a callback that returns
 * false to stop. ForEachMatch turns a start offset into a line and column and picks one of three
 * walks: field patterns go to ForEachMatchInField, patterns without required bytes are tried on
 * every line, and the rest first scan runs of about a mebibyte for the required bytes. FindNext,
 * FindPrevious and CountMatches are built on it, and RangeOf turns a match's line and column into
 * view offsets.
 */
#include "find/search.h"

#include <algorithm>

#include "field_search.h"
#include "literal_scan.h"
#include "views/view_messages.h"

namespace segvane::find {

namespace {

using core::Offset;

// Searches go through the text in runs of lines of about this many bytes.
constexpr Offset kRunBytes = Offset{1} << 20;

// Every line searched whole with the pattern: for patterns without required bytes.
bool ForEachMatchByLine(const core::MessageView& view, const Pattern& pattern, Offset line,
                        std::size_t at, Offset endLine,
                        const std::function<bool(const Match&)>& f) {
    // Only the first line starts at column at; each later one starts at 0. A false from f ends the
    // whole walk and is passed up.
    for (; line < endLine; ++line, at = 0) {
        const std::string_view text = core::WithoutTerminator(view.Line(line));
        for (auto hit = pattern.FindIn(text, at); hit; hit = pattern.FindIn(text, at)) {
            if (!f(Match{line, *hit, text})) return false;
            at = hit->end;
        }
    }
    return true;
}

// Runs of lines are scanned for the required bytes; only a line that holds them is searched.
bool ForEachMatchByScan(const core::MessageView& view, const Pattern& pattern, Offset line,
                        std::size_t at, Offset endLine,
                        const std::function<bool(const Match&)>& f) {
    const LiteralScan& required = pattern.Required();
    while (line < endLine) {
        const Offset base = view.LineByteStart(line);
        const Offset runEnd =
            std::min(endLine, std::max(line + 1, view.LineOfByte(base + kRunBytes) + 1));
        const std::string_view run = view.LinesBytes(line, runEnd);
        std::size_t pos = at;   // where the scan goes on, in the run
        Offset current = line;  // the line holding pos, or one before it
        for (std::size_t hit = required.Find(run, pos); hit != std::string_view::npos;
             hit = required.Find(run, pos)) {
            // Hits come in order: the line holding this one is near the last, mostly.
            while (current + 1 < runEnd &&
                   view.LineByteStart(current + 1) - base <= static_cast<Offset>(hit)) {
                ++current;
            }
            const auto lineBegin = static_cast<std::size_t>(view.LineByteStart(current) - base);
            const std::string_view text = core::WithoutTerminator(
                run.substr(lineBegin, static_cast<std::size_t>(view.LineLength(current))));
            const std::size_t lineEnd =
                lineBegin + static_cast<std::size_t>(view.LineLength(current));
            // Column to go on from in this line: pos when it lies inside the line, else 0 because
            // pos was in an earlier line.
            std::size_t col = std::max(pos, lineBegin) - lineBegin;
            if (pattern.RequiredIsMatch()) {
                const std::size_t begin = hit - lineBegin;
                const std::size_t end = begin + required.Bytes().size();
                // When the required bytes are the whole match, a hit counts only if it ends before
                // the terminator; one running into it sends the scan on to the next line.
                if (end <= text.size()) {
                    if (!f(Match{current, {begin, end}, text})) return false;
                    pos = hit + required.Bytes().size();
                    continue;
                }
            } else {
                for (auto match = pattern.FindIn(text, col); match;
                     match = pattern.FindIn(text, col)) {
                    if (!f(Match{current, *match, text})) return false;
                    col = match->end;
                }
            }
            pos = lineEnd;  // the rest of this line holds no further match
        }
        line = runEnd;
        at = 0;
    }
    return true;
}

}  // namespace

MatchRange RangeOf(const core::MessageView& view, const Match& match) {
    // E.g. a line starting at offset 100 with hit {4, 9} gives the range {104, 109}.
    const Offset start = view.LineStart(match.line);
    return {start + static_cast<Offset>(match.hit.begin),
            start + static_cast<Offset>(match.hit.end)};
}

bool ForEachMatch(const core::MessageView& view, const Pattern& pattern, Offset from,
                  Offset endLine, const std::function<bool(const Match&)>& f) {
    endLine = std::min(endLine, view.LineCount());
    // An empty view reports no matches and counts as finished.
    if (view.LineCount() == 0) return true;
    if (pattern.Field()) return ForEachMatchInField(view, pattern, from, endLine, f);
    const Offset line = view.LineOfOffset(from);
    // An offset before the line's start gives column 0.
    const auto at = static_cast<std::size_t>(std::max<Offset>(0, from - view.LineStart(line)));
    if (pattern.Required().empty()) return ForEachMatchByLine(view, pattern, line, at, endLine, f);
    return ForEachMatchByScan(view, pattern, line, at, endLine, f);
}

std::optional<MatchRange> FindNext(const core::MessageView& view, const Pattern& pattern,
                                   Offset from) {
    std::optional<MatchRange> found;
    // The callback keeps the first match and returns false, so the walk stops there; with none,
    // found stays empty.
    ForEachMatch(view, pattern, from, view.LineCount(), [&](const Match& match) {
        found = RangeOf(view, match);
        return false;
    });
    return found;
}

std::optional<MatchRange> FindPrevious(const core::MessageView& view, const Pattern& pattern,
                                       Offset before) {
    // Runs of lines are searched forward, from the one holding `before` back to the first.
    Offset endLine = std::min(view.LineOfOffset(before) + 1, view.LineCount());
    while (endLine > 0) {
        // Each pass starts at the line holding the byte kRunBytes before the last line's start,
        // clamped to 0 and to at most endLine - 1, so every pass takes at least one line and the
        // loop ends.
        const Offset startLine = std::min(
            endLine - 1,
            view.LineOfByte(std::max<Offset>(0, view.LineByteStart(endLine - 1) - kRunBytes)));
        std::optional<MatchRange> last;
        ForEachMatch(view, pattern, view.LineStart(startLine), endLine, [&](const Match& match) {
            const MatchRange range = RangeOf(view, match);
            // Matches come in order, so the first one starting at or after before ends the pass;
            // the one kept is then the latest in this run.
            if (range.from >= before) return false;
            last = range;
            return true;
        });
        // Later lines were searched in earlier passes, so this run's last match is the nearest
        // one.
        if (last) return last;
        endLine = startLine;
    }
    return std::nullopt;
}

Offset CountMatches(const core::MessageView& view, const Pattern& pattern, Offset firstLine,
                    Offset endLine) {
    Offset count = 0;
    // An empty or out-of-range span counts zero without asking LineStart for a line past the end.
    if (firstLine >= std::min(endLine, view.LineCount())) return count;
    ForEachMatch(view, pattern, view.LineStart(firstLine), endLine, [&](const Match&) {
        ++count;
        return true;
    });
    return count;
}

}  // namespace segvane::find
