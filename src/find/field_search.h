#pragma once

#include <functional>

#include "text/message_view.h"
#include "find/search.h"

namespace segvane::find {

// ForEachMatch for a pattern with a path: each segment the path names is searched only inside
// the element the path selects, read with its message's delimiters and counting its occurrence
// from its message's MSH.
bool ForEachMatchInField(const core::MessageView& view, const Pattern& pattern, core::Offset from,
                         core::Offset endLine, const std::function<bool(const Match&)>& f);

}  // namespace segvane::find
