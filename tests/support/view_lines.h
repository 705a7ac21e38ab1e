// A view holding given lines, as the loader appends them, and a view's lines read back: the
// fixtures and the checks of the tests that edit or search a view.
#pragma once

#include <string>
#include <vector>

#include "text/message_view.h"

namespace segvane::core {

inline MessageView ViewOf(const std::vector<std::string>& lines) {
    MessageView view;
    for (const std::string& line : lines) view.AppendLine(line);
    return view;
}

inline std::vector<std::string> LinesOf(const MessageView& view) {
    std::vector<std::string> lines;
    for (Offset i = 0; i < view.LineCount(); ++i) lines.emplace_back(view.Line(i));
    return lines;
}

}  // namespace segvane::core
