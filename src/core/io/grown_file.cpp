#include "io/grown_file.h"

#include <cstring>

#include "line_feeder.h"
#include "text/message_view.h"

namespace segvane::core {

std::optional<TextChange> AppendGrownFile(MessageView& view, GrowPoint& point,
                                          std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const Offset lines = view.LineCount();
    const Offset from = point.openLine < lines ? view.LineStart(point.openLine) : view.TextEnd();
    const Offset end = view.TextEnd();
    const Offset anchor = view.Anchor();
    const Offset caret = view.Caret();
    LineFeeder feeder(view, point);
    std::memcpy(feeder.Space(bytes.size()), bytes.data(), bytes.size());
    feeder.Take(bytes.size());
    const Offset firstLine = point.openLine;
    point = feeder.Finish();
    view.Select(anchor, caret);
    return TextChange{.firstLine = firstLine,
                      .linesRemoved = lines - firstLine,
                      .linesAdded = view.LineCount() - firstLine,
                      .from = from,
                      .removed = end - from,
                      .inserted = view.TextEnd() - from};
}

}  // namespace segvane::core
