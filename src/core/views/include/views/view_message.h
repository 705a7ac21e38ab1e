#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/message_view.h"
#include "text/types.h"

namespace segvane::core {

// The HL7 message around an offset of the message view, copied out as the file's bytes so that
// the structure functions (core::Message) can read it, with the way between view offsets (where a
// line break counts two) and offsets in those bytes. Only the message's own bytes are read: a
// message may start or end inside a line (see view_messages.h).
class ViewMessage {
public:
    // The message holding offset x: from its MSH segment to the next MSH or batch segment (FHS,
    // BHS, BTS, FTS) or the end. Nullopt when x stands in a batch segment or before any MSH.
    static std::optional<ViewMessage> Around(const MessageView& view, Offset x);

    // Whether the segments from the one holding a to the one holding b (either order) hold no
    // MSH and no batch segment: then they all belong to the same message, or all to none. Reads
    // only those lines.
    static bool NoHeaderBetween(const MessageView& view, Offset a, Offset b);

    std::string_view Bytes() const { return bytes_; }
    // Where the message starts in the view, and the first offset after it (an offset inside the
    // line break before the next message still belongs to it, as does the view's end).
    Offset Start() const { return viewStarts_.front(); }
    Offset End() const { return end_; }
    bool Holds(Offset x) const { return x >= Start() && x < end_; }

    // The byte a view offset stands on. The end of a line and its break stand on the line's last
    // byte (its terminator), so that they belong to the line's segment.
    std::size_t ByteOf(Offset offset) const;
    // The view offset of a byte (the end of the bytes: after the last line's last byte).
    Offset OffsetOf(std::size_t byte) const;

private:
    ViewMessage() = default;

    Offset end_ = 0;
    std::string bytes_;
    // Per line (the part of it the message holds): where it starts in the view and in bytes_, and
    // its length in the view.
    std::vector<Offset> viewStarts_;
    std::vector<std::size_t> byteStarts_;
    std::vector<Offset> lengths_;
};

}  // namespace segvane::core
