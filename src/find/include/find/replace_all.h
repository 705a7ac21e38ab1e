#pragma once

#include <optional>
#include <string>
#include <vector>

#include "find/pattern.h"
#include "find/search.h"
#include "text/message_view.h"

namespace segvane::find {

// Replace all, in two halves: the replacements of all matches are gathered first, a run of
// lines at a time (so that a caller can keep the window responsive, show progress and cancel by
// simply dropping this object: the view is not touched), then made as one undoable step that
// keeps every segment.
class ReplaceAll {
public:
    // `replacement` must have passed pattern.CheckReplacement.
    ReplaceAll(const Pattern& pattern, std::string replacement);

    // Gathers the replacements of the matches in lines firstLine..endLine-1; runs must follow
    // each other in order.
    void Gather(const core::MessageView& view, core::Offset firstLine, core::Offset endLine);
    core::Offset Count() const { return static_cast<core::Offset>(patches_.size()); }
    // Makes them in the view it gathered from, unchanged since, as one step; what changed.
    std::optional<core::TextChange> Apply(core::MessageView& view) const;

private:
    const Pattern& pattern_;
    std::string replacement_;
    std::vector<core::MessageView::Patch> patches_;
    std::string texts_;
};

// Replaces the one match `range`, when it is one, as one step; nothing when it is not.
std::optional<core::TextChange> ReplaceOne(core::MessageView& view, const Pattern& pattern,
                                           MatchRange range, std::string_view replacement);

}  // namespace segvane::find
