#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/hl7_element.h"
#include "hl7/hl7_escape.h"
#include "hl7/hl7_path.h"
#include "hl7/hl7_segment.h"
#include "hl7/line_breaks.h"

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

    // Calls f(const Segment&, std::size_t name) for every segment named one of `names` (`name` is
    // its index there), in order, until f returns false. Lines of other segments are passed over
    // at a glance.
    template <typename F>
    void ForEachSegmentNamed(std::span<const std::string_view> names, F&& f) const;

    // The element a path selects in the first occurrence of its segment (or the one in
    // brackets); absent when the message lacks it. Message::Value(Select(path)) reads a value.
    Element Select(const Path& path) const;

    // What holds the byte at `offset` (clamped into the message): its segment, the segment's
    // occurrence, and every level down to the subcomponent.
    Location At(std::size_t offset) const;

    // An element's value: its bytes unescaped when it is a leaf, as written otherwise; empty
    // when absent. With `raw`, always as written.
    void AppendValue(std::string& out, const Element& element, bool raw = false) const;
    std::string Value(const Element& element, bool raw = false) const;
    // The same value handed to f(std::string_view) in order, in pieces of about
    // kValuePieceBytes (views of the message's bytes, or unescaped pieces held in `scratch`), so
    // that a huge value is never held whole.
    static constexpr std::size_t kValuePieceBytes = 64 * 1024;
    template <typename F>
    void ForEachValuePiece(const Element& element, bool raw, std::string& scratch, F&& f) const;

private:
    // Calls f(const LineSpan&, std::size_t index) for every line.
    template <typename F>
    void ForEachLine(F&& f) const;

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

// Whether a line starts with a segment name; a plain loop, as names are short.
inline bool StartsWithName(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (line[i] != name[i]) return false;
    }
    return true;
}

template <typename F>
void Message::ForEachValuePiece(const Element& element, bool raw, std::string& scratch,
                                F&& f) const {
    std::string_view bytes = bytes_.substr(element.range.begin, element.range.size());
    if (raw || !element.leaf) {
        f(bytes);
        return;
    }
    while (!bytes.empty()) {
        const std::size_t cut = SafeUnescapeCut(bytes, kValuePieceBytes, delimiters_.escape);
        scratch.clear();
        AppendUnescaped(scratch, bytes.substr(0, cut), delimiters_);
        f(std::string_view(scratch));
        bytes.remove_prefix(cut);
    }
}

template <typename F>
void Message::ForEachLine(F&& f) const {
    if (!lines_.empty()) {
        for (std::size_t i = 0; i < lines_.size(); ++i) f(lines_[i], i);
        return;
    }
    for (std::size_t at = 0, index = 0; at < bytes_.size(); ++index) {
        const LineSpan line = LineAt(bytes_, at);
        f(line, index);
        at = line.next;
    }
}

template <typename F>
void Message::ForEachSegment(F&& f) const {
    ForEachLine([&](const LineSpan& line, std::size_t index) {
        Segment segment = SegmentOfLine(bytes_.substr(line.begin, line.end - line.begin),
                                        line.begin, delimiters_.field);
        segment.lineIndex = index;
        f(static_cast<const Segment&>(segment));
    });
}

template <typename F>
void Message::ForEachSegmentNamed(std::span<const std::string_view> names, F&& f) const {
    bool going = true;
    ForEachLine([&](const LineSpan& line, std::size_t index) {
        if (!going) return;
        const std::string_view bytes = bytes_.substr(line.begin, line.end - line.begin);
        // Most lines hold another segment, and without framing bytes their start tells.
        if (!bytes.empty() && !IsFramingByte(bytes[0]) &&
            std::none_of(names.begin(), names.end(),
                         [&bytes](std::string_view name) { return StartsWithName(bytes, name); })) {
            return;
        }
        Segment segment = SegmentOfLine(bytes, line.begin, delimiters_.field);
        for (std::size_t name = 0; name < names.size(); ++name) {
            if (segment.name.size() != names[name].size() ||
                !StartsWithName(segment.name, names[name])) {
                continue;
            }
            segment.lineIndex = index;
            going = f(static_cast<const Segment&>(segment), name);
            return;
        }
    });
}

template <typename F>
void Message::ForEachSelected(const Path& path, F&& f) const {
    std::uint32_t occurrence = 0;
    const std::string_view name = path.segment;
    ForEachSegmentNamed(std::span(&name, 1), [&](const Segment& segment, std::size_t) {
        ++occurrence;
        if (path.occurrence == 0 || occurrence == path.occurrence) {
            f(segment, occurrence, SelectElement(segment, path, delimiters_));
        }
        return path.occurrence == 0 || occurrence < path.occurrence;
    });
}

}  // namespace segvane::core
