#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/hl7_segment.h"
#include "core/message_view.h"
#include "core/types.h"

namespace segvane::core {

// A line of the view without its terminator: its segment's text. The view cuts lines at every
// CR and LF, so such bytes stand only at a line's end.
inline std::string_view WithoutTerminator(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// What a line of the view is to the message structure.
LineKind KindOfViewLine(const MessageView& view, Offset line);

// The messages of the view, each from its MSH line to the next MSH or batch segment, looked at
// around one place: every function costs about the lines of the messages it passes, never the
// whole file.
// The MSH line of the message holding `line`; none when the line stands in no message (before
// the first MSH, or in a batch segment).
std::optional<Offset> MessageStartLine(const MessageView& view, Offset line);
// The first MSH line after `line`.
std::optional<Offset> NextMessageLine(const MessageView& view, Offset line);
// The last MSH line that starts before offset x.
std::optional<Offset> PreviousMessageLine(const MessageView& view, Offset x);

// A line's place among the segments of its message, 1-based.
struct SegmentPlace {
    Offset segment = 0;
    Offset segments = 0;
};
std::optional<SegmentPlace> SegmentPlaceOf(const MessageView& view, Offset line);

// The MSH lines of the whole view, found a run of lines at a time so that a window can count a
// 2,000,000-message batch without freezing: the number of a message and the count of all.
class MessageIndex {
public:
    void Reset() {
        starts_.clear();
        indexed_ = 0;
    }
    // Looks at up to `lines` more lines; true once every line of the view is looked at.
    bool Extend(const MessageView& view, Offset lines);
    bool Complete(const MessageView& view) const { return indexed_ >= view.LineCount(); }
    Offset Count() const { return static_cast<Offset>(starts_.size()); }
    // The 1-based number of the message whose MSH is at or before `line` (0 before the first),
    // among the lines looked at.
    Offset NumberAt(Offset line) const;

private:
    std::vector<Offset> starts_;
    Offset indexed_ = 0;
};

}  // namespace segvane::core
