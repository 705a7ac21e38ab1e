#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_view.h"
#include "core/types.h"

namespace segvane::core {

// The HL7 message around a line of the message view, copied out as the file's bytes so that the
// structure functions (core::Message) can read it, with the way between view offsets (where a
// line break counts two) and offsets in those bytes. Only the message's own lines are read.
class ViewMessage {
public:
    // The message holding line `line`: from its MSH line to the line before the next MSH or
    // batch segment (FHS, BHS, BTS, FTS) or the end. Nullopt when the line is a batch segment or
    // stands before any MSH.
    static std::optional<ViewMessage> Around(const MessageView& view, Offset line);

    // Whether lines a to b (either order, both included) hold no MSH and no batch segment: then
    // they all belong to the same message, or all to none. Reads only those lines' first bytes.
    static bool NoHeaderBetween(const MessageView& view, Offset a, Offset b);

    std::string_view Bytes() const { return bytes_; }
    Offset FirstLine() const { return firstLine_; }
    Offset EndLine() const { return firstLine_ + static_cast<Offset>(viewStarts_.size()); }
    bool HoldsLine(Offset line) const { return line >= firstLine_ && line < EndLine(); }

    // The byte a view offset stands on. The end of a line and its break stand on the line's last
    // byte (its terminator), so that they belong to the line's segment.
    std::size_t ByteOf(Offset offset) const;
    // The view offset of a byte (the end of the bytes: after the last line's last byte).
    Offset OffsetOf(std::size_t byte) const;

private:
    ViewMessage() = default;

    Offset firstLine_ = 0;
    std::string bytes_;
    // Per line: where it starts in the view and in bytes_, and its length in the view.
    std::vector<Offset> viewStarts_;
    std::vector<std::size_t> byteStarts_;
    std::vector<Offset> lengths_;
};

}  // namespace segvane::core
