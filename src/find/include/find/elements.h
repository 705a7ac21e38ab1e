#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "hl7/hl7_element.h"
#include "hl7/hl7_path.h"
#include "text/message_view.h"
#include "find/search.h"

namespace segvane::find {

// Calls f(line, text, element) for every present element that a path selects in the lines
// firstLine..endLine-1, in order, as long as f returns true; false when f stopped it. `text` is
// the line without its terminator and the element's range lies in it; a line may hold several
// segments (see views/view_messages.h). Each segment is read with its message's delimiters and its
// occurrence counted from its message's MSH.
bool ForEachSelectedElement(
    const core::MessageView& view, const core::Path& path, core::Offset firstLine,
    core::Offset endLine,
    const std::function<bool(core::Offset line, std::string_view text, const core::Element&)>& f);

// Go to: the first element the path selects that starts after offset `after`.
std::optional<MatchRange> NextElement(const core::MessageView& view, const core::Path& path,
                                      core::Offset after);

}  // namespace segvane::find
