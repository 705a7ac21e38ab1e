#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "hl7/hl7_segment.h"
#include "hl7/line_breaks.h"
#include "text/message_view.h"
#include "text/types.h"

namespace segvane::core {

// A line of the view without its terminator.
inline std::string_view WithoutTerminator(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// The segments of the view: the view cuts a file into lines at one terminator, so a line may hold
// several segments (a CR-only message in a CR LF file). They are cut as a stream of HL7 bytes is
// (LineAt): one starts at a line's start and one after every CR, LF or CR LF inside the line; the
// terminator at the line's end starts none.

// The segments of a line of the view from the one that starts at column `from` on, in order. Calls
// f(column, text) with the segment's column and its bytes without terminator, as long as f returns
// true; returns false when f stopped it.
template <typename F>
bool ForEachSegmentOfLine(std::string_view line, std::size_t from, F&& f) {
    const std::string_view body = WithoutTerminator(line);
    for (;;) {
        const LineSpan segment = LineAt(body, from);
        if (!f(static_cast<Offset>(from), body.substr(from, segment.end - from))) return false;
        if (segment.next >= body.size()) return true;
        from = segment.next;
    }
}

// An MSH or batch segment of the view: where it starts and which it is.
struct HeaderSegment {
    Offset start = 0;
    LineKind kind = LineKind::Other;
};
// Appends the MSH and batch segments that start in lines first..end-1 to `found`, in order. Reads
// the lines' bytes as one run, many bytes at a time: the way to look at many lines.
void FindHeaderSegments(const MessageView& view, Offset first, Offset end,
                        std::vector<HeaderSegment>& found);

// Segments and messages of the view by view offsets: a message runs from its MSH segment to the
// next MSH or batch segment (FHS, BHS, BTS, FTS) or the end. Every function costs about the
// bytes of the messages it passes, never the whole file. An offset belongs to the segment that
// starts last at or before it (a terminator to the segment it ends, a line break to the line
// before it).
// Where the segment holding x starts.
Offset SegmentStart(const MessageView& view, Offset x);
// Where the MSH segment of the message holding x starts; none when x stands in no message
// (before the first MSH, or in a batch segment and up to the next MSH).
std::optional<Offset> MessageStart(const MessageView& view, Offset x);
// Where the message or batch segment after the segment starting at `start` starts: the end of
// a message starting there (the view's end when none follows).
Offset MessageEnd(const MessageView& view, Offset start);
// Where the first MSH segment after x starts.
std::optional<Offset> NextMessage(const MessageView& view, Offset x);
// Where the last MSH segment before x starts.
std::optional<Offset> PreviousMessage(const MessageView& view, Offset x);

// The bytes from offset `from` to offset `to` in one piece, terminators included (line breaks
// take no bytes); valid as MessageView::LinesBytes is.
std::string_view ViewBytes(const MessageView& view, Offset from, Offset to);

// The place of the segment holding x among the segments of its message, 1-based.
struct SegmentPlace {
    Offset segment = 0;
    Offset segments = 0;
};
std::optional<SegmentPlace> SegmentPlaceOf(const MessageView& view, Offset x);

// The MSH segments of the whole view, found a run of lines at a time so that a window can count
// a 2,000,000-message batch without freezing: the number of a message and the count of all.
class MessageIndex {
public:
    void Reset() {
        starts_.clear();
        indexed_ = 0;
    }
    // Looks at up to `lines` more lines; true once every line of the view is looked at.
    bool Extend(const MessageView& view, Offset lines);
    bool Complete(const MessageView& view) const { return indexed_ >= view.LineCount(); }
    Offset LinesLookedAt() const { return indexed_; }
    Offset Count() const { return static_cast<Offset>(starts_.size()); }
    // Where the MSH segment of message i (0-based) starts.
    Offset StartOf(Offset i) const { return starts_[static_cast<std::size_t>(i)]; }

    // What Update did: the messages first..first + removed became first..first + added (their
    // indexes); those after moved.
    struct Update {
        Offset first = 0;
        Offset removed = 0;
        Offset added = 0;
    };
    // Brings a complete index up to date after an edit of the view: the changed lines are looked
    // at again, the messages after them move with the text. Costs the changed lines and a move
    // of the starts after them, never a look at the whole view.
    Update Changed(const MessageView& view, const TextChange& change);
    // The 1-based number of the message whose MSH starts at or before x (0 before the first),
    // among the lines looked at.
    Offset NumberAt(Offset x) const;

private:
    std::vector<Offset> starts_;
    Offset indexed_ = 0;
};

}  // namespace segvane::core
