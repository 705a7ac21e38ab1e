#include "views/view_messages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "hl7/line_breaks.h"

namespace segvane::core {
namespace {

// The same from the segment that starts at offset `first` to the end of the view, with each
// segment's start as a view offset.
template <typename F>
void ForEachSegmentFrom(const MessageView& view, Offset first, F&& f) {
    const Offset firstLine = view.LineOfOffset(first);
    for (Offset line = firstLine; line < view.LineCount(); ++line) {
        const Offset start = view.LineStart(line);
        const auto from = static_cast<std::size_t>(line == firstLine ? first - start : 0);
        const bool more = ForEachSegmentOfLine(
            view.Line(line), from,
            [&](Offset column, std::string_view text) { return f(start + column, text); });
        if (!more) return;
    }
}

// A segment's kind (KindOfLine), with the quick test inline: most segments are no header.
inline LineKind KindOfSegment(std::string_view text) {
    return !text.empty() && MayStartHeaderLine(text[0]) ? KindOfLine(text) : LineKind::Other;
}

// The kind of the segment that starts at `from` of a line's bytes, read from its first bytes only
// (its framing, a name and the byte after it: all that KindOfLine looks at), so that a long
// segment costs no more than a short one.
LineKind KindOfSegmentAt(std::string_view line, std::size_t from) {
    std::string_view head = line.substr(from);
    if (head.empty() || !MayStartHeaderLine(head[0])) return LineKind::Other;
    head = head.substr(0, FramingPrefixLength(head) + 4);
    const char* const cut = FindLineBreak(head.data(), head.data() + head.size());
    return KindOfLine(head.substr(0, static_cast<std::size_t>(cut - head.data())));
}

// Calls f(start, kind) for the segments from the one holding x back to the view's first, as long
// as f returns true. A column in a line's terminator belongs to its last segment.
template <typename F>
void ForEachSegmentBackFrom(const MessageView& view, Offset x, F&& f) {
    if (view.LineCount() == 0) return;
    x = std::clamp<Offset>(x, 0, view.TextEnd());
    Offset line = view.LineOfOffset(x);
    for (Offset column = x - view.LineStart(line); line >= 0; --line, column = view.TextEnd()) {
        const Offset start = view.LineStart(line);
        const std::string_view bytes = view.Line(line);
        const std::size_t body = WithoutTerminator(bytes).size();
        std::size_t from = LineStartAround(bytes, std::min(static_cast<std::size_t>(column), body));
        for (;;) {
            if (!f(start + static_cast<Offset>(from), KindOfSegmentAt(bytes, from))) return;
            if (from == 0) break;
            from = LineStartAround(bytes, from - 1);
        }
    }
}

// The CR and LF bytes of a run of bytes, asked for in ascending order and found 64 bytes at a
// time.
class BreakScanner {
public:
    explicit BreakScanner(std::string_view bytes) : bytes_(bytes) {}

    // The first CR or LF byte at or after `from`; the end when there is none.
    std::size_t NextBreak(std::size_t from) {
        while (from < bytes_.size()) {
            const std::size_t block = from - from % kBlock;
            if (block != block_) Load(block);
            const std::uint64_t mask = mask_ & (~std::uint64_t{0} << (from - block));
            if (mask != 0) return block + static_cast<std::size_t>(std::countr_zero(mask));
            from = block + kBlock;
        }
        return bytes_.size();
    }

private:
    static constexpr std::size_t kBlock = 64;

    void Load(std::size_t block) {
        block_ = block;
        if (bytes_.size() - block >= kBlock) {
            mask_ = LineBreakMask(bytes_.data() + block);
            return;
        }
        mask_ = 0;
        for (std::size_t i = block; i < bytes_.size(); ++i) {
            if (bytes_[i] == '\r' || bytes_[i] == '\n') mask_ |= std::uint64_t{1} << (i - block);
        }
    }

    std::string_view bytes_;
    std::size_t block_ = std::string_view::npos;
    std::uint64_t mask_ = 0;
};

// Calls f(start, kind) for the MSH and batch segments that start after x, in order, as long as
// f returns true. Looks at a few lines first, then at more and more at a time.
template <typename F>
void ForEachHeaderAfter(const MessageView& view, Offset x, F&& f) {
    constexpr Offset kFirstLines = 16, kMostLines = 16384;
    std::vector<HeaderSegment> found;
    for (Offset line = view.LineOfOffset(std::max<Offset>(x, 0)), lines = kFirstLines;
         line < view.LineCount(); line += lines, lines = std::min(2 * lines, kMostLines)) {
        found.clear();
        FindHeaderSegments(view, line, line + lines, found);
        for (const HeaderSegment& header : found) {
            if (header.start > x && !f(header.start, header.kind)) return;
        }
    }
}

}  // namespace

void FindHeaderSegments(const MessageView& view, Offset first, Offset end,
                        std::vector<HeaderSegment>& found) {
    first = std::max<Offset>(first, 0);
    end = std::min(end, view.LineCount());
    if (first >= end) return;
    // No other read of the view while the run is in use: a read may move its bytes.
    const std::string_view run = view.LinesBytes(first, end);
    BreakScanner breaks(run);
    std::size_t lineByte = 0;  // where the line starts in the run
    for (Offset line = first, start = view.LineStart(first); line < end; ++line) {
        const std::size_t length = static_cast<std::size_t>(view.LineLength(line));
        // The segments of the line as ForEachSegmentOfLine cuts them, the breaks from the
        // scanner; a segment of no bytes (between the bytes of a terminator) is no header.
        const std::size_t lineEnd = lineByte + length;
        for (std::size_t segment = lineByte; segment < lineEnd;) {
            const std::size_t cut = std::min(breaks.NextBreak(segment), lineEnd);
            if (segment < cut && MayStartHeaderLine(run[segment])) {
                const LineKind kind = KindOfLine(run.substr(segment, cut - segment));
                if (kind != LineKind::Other) {
                    found.push_back({start + static_cast<Offset>(segment - lineByte), kind});
                }
            }
            if (cut == lineEnd) break;
            segment = AfterLineBreak(run.substr(0, lineEnd), cut);
        }
        lineByte += length;
        start = MessageView::NextLineStart(start, static_cast<Offset>(length));
    }
}

Offset SegmentStart(const MessageView& view, Offset x) {
    Offset found = 0;
    ForEachSegmentBackFrom(view, x, [&](Offset start, LineKind) {
        found = start;
        return false;
    });
    return found;
}

std::optional<Offset> MessageStart(const MessageView& view, Offset x) {
    std::optional<Offset> found;
    ForEachSegmentBackFrom(view, x, [&](Offset start, LineKind kind) {
        if (kind == LineKind::MessageHeader) found = start;
        return kind == LineKind::Other;
    });
    return found;
}

Offset MessageEnd(const MessageView& view, Offset start) {
    Offset end = view.TextEnd();
    ForEachHeaderAfter(view, start, [&](Offset at, LineKind) {
        end = at;
        return false;
    });
    return end;
}

std::optional<Offset> NextMessage(const MessageView& view, Offset x) {
    std::optional<Offset> found;
    ForEachHeaderAfter(view, x, [&](Offset start, LineKind kind) {
        if (kind == LineKind::MessageHeader) found = start;
        return !found;
    });
    return found;
}

std::optional<Offset> PreviousMessage(const MessageView& view, Offset x) {
    std::optional<Offset> found;
    if (x <= 0) return found;
    ForEachSegmentBackFrom(view, x - 1, [&](Offset start, LineKind kind) {
        if (kind == LineKind::MessageHeader) found = start;
        return !found;
    });
    return found;
}

std::string_view ViewBytes(const MessageView& view, Offset from, Offset to) {
    if (view.LineCount() == 0 || to <= from) return {};
    const Offset first = view.LineOfOffset(from);
    const Offset last = view.LineOfOffset(to);
    const Offset base = view.LineByteStart(first);
    const auto begin = static_cast<std::size_t>(view.ByteOfOffset(from) - base);
    const auto end = static_cast<std::size_t>(view.ByteOfOffset(to) - base);
    return view.LinesBytes(first, last + 1).substr(begin, end - begin);
}

std::optional<SegmentPlace> SegmentPlaceOf(const MessageView& view, Offset x) {
    // Back from x's segment to the message's MSH, then on to the message's end.
    SegmentPlace place;
    std::optional<Offset> holding;
    bool inMessage = false;
    ForEachSegmentBackFrom(view, x, [&](Offset start, LineKind kind) {
        if (!holding) holding = start;
        if (kind == LineKind::BatchSegment) return false;
        ++place.segment;
        inMessage = kind == LineKind::MessageHeader;
        return !inMessage;
    });
    if (!inMessage) return std::nullopt;
    place.segments = place.segment;
    ForEachSegmentFrom(view, *holding, [&](Offset start, std::string_view text) {
        if (start == *holding) return true;
        if (KindOfSegment(text) != LineKind::Other) return false;
        ++place.segments;
        return true;
    });
    return place;
}

bool MessageIndex::Extend(const MessageView& view, Offset lines) {
    const Offset end = std::min(view.LineCount(), indexed_ + lines);
    std::vector<HeaderSegment> found;
    FindHeaderSegments(view, indexed_, end, found);
    for (const HeaderSegment& header : found) {
        if (header.kind == LineKind::MessageHeader) starts_.push_back(header.start);
    }
    indexed_ = std::max(indexed_, end);
    return Complete(view);
}

MessageIndex::Update MessageIndex::Changed(const MessageView& view, const TextChange& change) {
    // The lines before the change, and so their starts, are as they were; the first line after
    // the changed ones stood Shift() offsets earlier (or later) before the edit.
    const Offset from = view.LineStart(change.firstLine);
    const Offset after = change.firstLine + change.linesAdded;
    const Offset oldAfter = after < view.LineCount() ? view.LineStart(after) - change.Shift()
                                                     : std::numeric_limits<Offset>::max();
    const auto first = std::lower_bound(starts_.begin(), starts_.end(), from);
    const auto end = std::lower_bound(first, starts_.end(), oldAfter);
    std::vector<HeaderSegment> found;
    FindHeaderSegments(view, change.firstLine, after, found);
    std::vector<Offset> added;
    for (const HeaderSegment& header : found) {
        if (header.kind == LineKind::MessageHeader) added.push_back(header.start);
    }
    const Update update{static_cast<Offset>(first - starts_.begin()),
                        static_cast<Offset>(end - first), static_cast<Offset>(added.size())};
    for (auto it = end; it != starts_.end(); ++it) *it += change.Shift();
    const auto at = starts_.erase(first, end);
    starts_.insert(at, added.begin(), added.end());
    indexed_ += change.LineShift();
    return update;
}

Offset MessageIndex::NumberAt(Offset x) const {
    return static_cast<Offset>(std::upper_bound(starts_.begin(), starts_.end(), x) -
                               starts_.begin());
}

}  // namespace segvane::core
