/*
 * Feeds bytes that a growing file gained into the message view and reports the result as one
 * TextChange. The string_view overload copies its bytes through the fill callback of the counted
 * overload. The counted one saves the selection, lets LineFeeder hand out space from the point's
 * open line on, keeps what the fill returned, then restores the selection.
 */
#include "io/grown_file.h"

#include <cstring>

#include "line_feeder.h"
#include "text/message_view.h"

namespace segvane::core {

std::optional<TextChange> AppendGrownFile(MessageView& view, GrowPoint& point,
                                          std::string_view bytes) {
    return AppendGrownFile(view, point, bytes.size(),
                           [bytes](char* into, std::size_t count) -> std::optional<std::size_t> {
                               std::memcpy(into, bytes.data(), count);
                               return count;
                           });
}

std::optional<TextChange> AppendGrownFile(MessageView& view, GrowPoint& point, std::size_t count,
                                          const FillGrowth& fill) {
    if (count == 0) return std::nullopt;
    const Offset lines = view.LineCount();
    // When the open line lies past the last line, the change starts at the text's end.
    const Offset from = point.openLine < lines ? view.LineStart(point.openLine) : view.TextEnd();
    const Offset end = view.TextEnd();
    const Offset anchor = view.Anchor();
    const Offset caret = view.Caret();
    LineFeeder feeder(view, point);
    // Without new bytes the same lines are cut again from the same state: the text stays.
    const std::size_t filled = fill(feeder.Space(count), count).value_or(0);
    feeder.Take(filled);
    const Offset firstLine = point.openLine;
    point = feeder.Finish();
    view.Select(anchor, caret);
    // A fill that returned nothing or nullopt reports no change, though Finish has still updated
    // the point.
    if (filled == 0) return std::nullopt;
    return TextChange{.firstLine = firstLine,
                      .linesRemoved = lines - firstLine,
                      .linesAdded = view.LineCount() - firstLine,
                      .from = from,
                      .removed = end - from,
                      .inserted = view.TextEnd() - from};
}

}  // namespace segvane::core
