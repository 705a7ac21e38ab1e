/*
 * Searches with a pattern only inside the elements its path selects, one element text at a time,
 * and reports hits as byte ranges of the line text.
 */
#include "field_search.h"

#include "find/elements.h"

namespace segvane::find {

using core::Offset;

bool ForEachMatchInField(const core::MessageView& view, const Pattern& pattern, Offset from,
                         Offset endLine, const std::function<bool(const Match&)>& f) {
    const Offset firstLine = view.LineOfOffset(from);
    const Offset firstCol = from - view.LineStart(firstLine);
    return ForEachSelectedElement(
        view, *pattern.Field(), firstLine, endLine,
        [&](Offset line, std::string_view text, const core::Element& element) {
            // The element is searched as a text of its own: ^ and $ stand at its ends.
            const std::size_t begin = element.range.begin;
            const std::string_view field = text.substr(begin, element.range.size());
            std::size_t at = 0;
            // On the first line, the search starts at `from` when `from` lies inside the element.
            // For example, an element beginning at byte 10 with `from` at column 14 starts at 4.
            if (line == firstLine && firstCol > static_cast<Offset>(begin)) {
                at = static_cast<std::size_t>(firstCol) - begin;
            }
            for (auto hit = pattern.FindIn(field, at); hit; hit = pattern.FindIn(field, at)) {
                if (!f(Match{line, {begin + hit->begin, begin + hit->end}, text})) return false;
                // A match is never empty, so resuming at its end always moves forward.
                at = hit->end;
            }
            return true;
        });
}

}  // namespace segvane::find
