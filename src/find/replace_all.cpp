/*
 * Builds replacements from search matches and makes them through the view's ReplaceWithinLines.
 * Gather records a patch for each match and appends its replacement text to one buffer, and Apply
 * passes both to the view together. ReplaceOne re-finds a single match before it changes anything.
 */
#include "find/replace_all.h"

namespace segvane::find {

using core::Offset;

ReplaceAll::ReplaceAll(const Pattern& pattern, std::string replacement)
    : pattern_(pattern), replacement_(std::move(replacement)) {}

void ReplaceAll::Gather(const core::MessageView& view, Offset firstLine, Offset endLine) {
    // A run that is empty or starts past the last line adds nothing.
    if (firstLine >= std::min(endLine, view.LineCount())) return;
    ForEachMatch(view, pattern_, view.LineStart(firstLine), endLine, [&](const Match& match) {
        const MatchRange range = RangeOf(view, match);
        const std::size_t before = texts_.size();
        pattern_.AppendReplacement(texts_, match.segment, match.hit, replacement_);
        // Each patch holds its range and its text's length. The texts are appended in patch order,
        // so each one starts where the previous ones end.
        patches_.push_back({range.from, range.to, static_cast<Offset>(texts_.size() - before)});
        return true;
    });
}

std::optional<core::TextChange> ReplaceAll::Apply(core::MessageView& view) const {
    return view.ReplaceWithinLines(patches_, texts_);
}

std::optional<core::TextChange> ReplaceOne(core::MessageView& view, const Pattern& pattern,
                                           MatchRange range, std::string_view replacement) {
    std::string text;
    bool found = false;
    // Only the first match at or after range.from in that line is looked at, and it must have
    // exactly this range; otherwise nothing is replaced.
    ForEachMatch(view, pattern, range.from, view.LineOfOffset(range.from) + 1,
                 [&](const Match& match) {
                     if (RangeOf(view, match) == range) {
                         pattern.AppendReplacement(text, match.segment, match.hit, replacement);
                         found = true;
                     }
                     // Returning false after the first match keeps the search to that one match.
                     return false;
                 });
    if (!found) return std::nullopt;
    const core::MessageView::Patch patch{range.from, range.to, static_cast<Offset>(text.size())};
    return view.ReplaceWithinLines({&patch, 1}, text);
}

}  // namespace segvane::find
