#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/hl7_element.h"
#include "core/hl7_path.h"
#include "core/hl7_segment.h"
#include "core/line_breaks.h"

namespace segvane::core {

// One HL7 message, read where its bytes stand (nothing is copied): from the start of its MSH
// line (a byte order mark or framing VT before MSH allowed) to the start of the next message.
// Every line is a segment, blank lines and lines of framing bytes included (with empty names).
// The encoding characters come from the first line. All work is proportional to the message.
class Message {
public:
    explicit Message(std::string_view bytes);
    // The same with its lines already found (as MessageReader hands them on): they are not
    // searched for again. `lines` must describe `bytes` and stay valid as long as this object.
    Message(std::string_view bytes, std::span<const LineSpan> lines);

    std::string_view Bytes() const { return bytes_; }
    const Delimiters& GetDelimiters() const { return delimiters_; }

    // Calls f(const Segment&) for every segment in order.
    template <typename F>
    void ForEachSegment(F&& f) const;

    // Calls f(const Segment&, std::uint32_t occurrence, const Element&) for every occurrence of
    // the path's segment (only the one in brackets when it has one), in order, an absent element
    // included. No call when the message lacks the segment.
    template <typename F>
    void ForEachSelected(const Path& path, F&& f) const;

    // What holds the byte at `offset` (clamped into the message): its segment, the segment's
    // occurrence, and every level down to the subcomponent.
    Location At(std::size_t offset) const;

    // An element's value: its bytes unescaped when it is a leaf, as written otherwise; empty
    // when absent. With `raw`, always as written.
    void AppendValue(std::string& out, const Element& element, bool raw = false) const;
    std::string Value(const Element& element, bool raw = false) const;

private:
    std::string_view bytes_;
    std::span<const LineSpan> lines_;  // empty: the lines are found while walking
    Delimiters delimiters_;
};

// The message that holds the byte at `offset` in a stream of messages: from the start of its MSH
// line to the start of the next message or batch segment (FHS, BHS, BTS, FTS) or the end. None
// when the byte is in a batch segment or in lines before the first MSH. Only the lines of that
// message (and the one after it) are looked at.
std::optional<ByteRange> MessageAround(std::string_view bytes, std::size_t offset);

// --- Template members -------------------------------------------------------------------------

template <typename F>
void Message::ForEachSegment(F&& f) const {
    const auto visit = [&](const LineSpan& line, std::size_t index) {
        Segment segment = SegmentOfLine(bytes_.substr(line.begin, line.end - line.begin),
                                        line.begin, delimiters_.field);
        segment.lineIndex = index;
        f(static_cast<const Segment&>(segment));
    };
    if (!lines_.empty()) {
        for (std::size_t i = 0; i < lines_.size(); ++i) visit(lines_[i], i);
        return;
    }
    for (std::size_t at = 0, index = 0; at < bytes_.size(); ++index) {
        const LineSpan line = LineAt(bytes_, at);
        visit(line, index);
        at = line.next;
    }
}

template <typename F>
void Message::ForEachSelected(const Path& path, F&& f) const {
    std::uint32_t occurrence = 0;
    ForEachSegment([&](const Segment& segment) {
        if (segment.name != path.segment) return;
        ++occurrence;
        if (path.occurrence != 0 && occurrence != path.occurrence) return;
        const Element element = SelectElement(segment, path, delimiters_);
        f(segment, occurrence, element);
    });
}

}  // namespace segvane::core
