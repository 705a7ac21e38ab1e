#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "text/message_view.h"
#include "text/types.h"
#include "find/pattern.h"

namespace segvane::find {

// A match in the view: in line `line`, the bytes hit of its segment's text.
struct Match {
    core::Offset line = 0;
    Hit hit;
    std::string_view segment;  // the segment's text; valid only while the match is handed on
};

// A match by view offsets: [from, to).
struct MatchRange {
    core::Offset from = 0;
    core::Offset to = 0;
    bool operator==(const MatchRange&) const = default;
};

MatchRange RangeOf(const core::MessageView& view, const Match& match);

// Calls f(const Match&) for every match that starts at or after offset `from` in the lines
// before `endLine`, in order, as long as f returns true; false when f stopped it. f must not
// change the view. Matches do not overlap: each search goes on after the last match.
bool ForEachMatch(const core::MessageView& view, const Pattern& pattern, core::Offset from,
                  core::Offset endLine, const std::function<bool(const Match&)>& f);

// The first match that starts at or after `from`.
std::optional<MatchRange> FindNext(const core::MessageView& view, const Pattern& pattern,
                                   core::Offset from);
// The last match that starts before `before`.
std::optional<MatchRange> FindPrevious(const core::MessageView& view, const Pattern& pattern,
                                       core::Offset before);
// The number of matches in lines firstLine..endLine-1.
core::Offset CountMatches(const core::MessageView& view, const Pattern& pattern,
                          core::Offset firstLine, core::Offset endLine);

}  // namespace segvane::find
