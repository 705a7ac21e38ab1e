/*
 * Puts file bytes into the spare room after a view's text, cuts them into lines as they arrive and
 * keeps the byte count, tail and encoding detector that a GrowPoint records.
 */
#include "line_feeder.h"

#include <algorithm>

namespace segvane::core {

LineFeeder::LineFeeder(MessageView& view, const GrowPoint& point)
    : view_(view), detector_(point.detector), bytes_(point.bytes), tail_(point.tail) {
    // The bytes of the lines from openLine to the end are reopened and handed back to the cutter
    // as pending text, so the bytes to come can still change their cut.
    const Offset pending =
        view_.LineByteStart(view_.LineCount()) - view_.LineByteStart(point.openLine);
    view_.ReopenLines(point.openLine);
    cutter_.Resume(static_cast<std::size_t>(pending), point.pieceLength);
}

void LineFeeder::Take(std::size_t count) {
    // Space() already made the room, so an extra of 0 only fetches the text's start; the new bytes
    // lie End() pending bytes after it.
    char* const text = view_.SpaceAfterText(static_cast<Offset>(cutter_.End()), 0);
    const std::string_view bytes(text + cutter_.End(), count);
    detector_.Take(bytes);
    GrowPoint::KeepTail(tail_, bytes);
    bytes_ += count;
    cutter_.Take(text, count, Collector{lengths_});
    view_.AppendLines(lengths_);
    lengths_.clear();
    // Drops the bytes already cut off, so End() counts only pending bytes and the next Space()
    // lands right after them.
    cutter_.Rebase();
}

GrowPoint LineFeeder::Finish() {
    // Taken before Finish cuts the rest into the last line, so a later resume reopens that line.
    GrowPoint point{bytes_, view_.LineCount(), cutter_.PieceLength(), detector_, tail_};
    cutter_.Finish(view_.SpaceAfterText(static_cast<Offset>(cutter_.End()), 0),
                   Collector{lengths_});
    view_.AppendLines(lengths_);
    lengths_.clear();
    view_.SetEncoding(detector_.Result());
    return point;
}

}  // namespace segvane::core
