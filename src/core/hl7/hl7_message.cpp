/*
 * Reads one message over borrowed bytes. Lines come either from a span given by the caller or from
 * LineAt as the walk goes, and each line becomes a Segment. The delimiters read from the first
 * line apply to every segment. Select and At build on the template walkers, and MessageAround
 * finds a message's bounds in a stream by checking line kinds backward and then forward.
 */
#include "hl7/hl7_message.h"

#include <algorithm>

#include "hl7/hl7_escape.h"

namespace segvane::core {
namespace {

std::string_view BytesOf(std::string_view bytes, const LineSpan& line) {
    return bytes.substr(line.begin, line.end - line.begin);
}

Delimiters DelimitersOfFirstLine(std::string_view bytes, const LineSpan& first) {
    const std::string_view line = BytesOf(bytes, first);
    // Only an MSH line declares delimiters here; any other first line gets the standard ones.
    return KindOfLine(line) == LineKind::MessageHeader ? ReadDelimiters(line) : Delimiters{};
}

}  // namespace

Message::Message(std::string_view bytes)
    : bytes_(bytes), delimiters_(DelimitersOfFirstLine(bytes, LineAt(bytes, 0))) {}

Message::Message(std::string_view bytes, std::span<const LineSpan> lines)
    : bytes_(bytes),
      lines_(lines),
      delimiters_(lines.empty() ? Delimiters{} : DelimitersOfFirstLine(bytes, lines.front())) {}

Element Message::Select(const Path& path) const {
    Element first;
    bool found = false;
    ForEachSelected(path, [&](const Segment&, std::uint32_t, const Element& element) {
        // Only the first call is kept. With no occurrence in the path, the walk still visits every
        // segment of that name.
        if (!found) first = element;
        found = true;
    });
    return first;
}

Location Message::At(std::size_t offset) const {
    if (bytes_.empty()) return {};
    offset = std::min(offset, bytes_.size() - 1);
    std::vector<LineSpan> found;
    std::span<const LineSpan> lines = lines_;
    if (lines.empty()) {
        // Without given lines, every line is found first, each starting at the previous one's
        // `next`; nonempty bytes give at least one line.
        for (std::size_t at = 0; at < bytes_.size(); at = found.back().next) {
            found.push_back(LineAt(bytes_, at));
        }
        lines = found;
    }
    // The first line whose `next` is past the offset holds it. The last line is left out of the
    // search so that a miss still lands on it. Example: with lines whose `next` is 5, 10 and 15,
    // offset 7 gives the second line.
    const auto holding =
        std::upper_bound(lines.begin(), lines.end() - 1, offset,
                         [](std::size_t at, const LineSpan& line) { return at < line.next; });
    const std::size_t index = static_cast<std::size_t>(holding - lines.begin());
    Segment segment = SegmentOfLine(BytesOf(bytes_, *holding), holding->begin, delimiters_.field);
    segment.lineIndex = index;
    Location location = LocateInSegment(segment, offset, delimiters_);
    // Every line is read again to count segments of the same name; `number` counts those up to and
    // including this one.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineSpan& line = lines[i];
        if (SegmentOfLine(BytesOf(bytes_, line), line.begin, delimiters_.field).name !=
            segment.name) {
            continue;
        }
        ++location.occurrence.count;
        if (i <= index) ++location.occurrence.number;
    }
    return location;
}

void Message::AppendValue(std::string& out, const Element& element, bool raw) const {
    const std::string_view bytes = bytes_.substr(element.range.begin, element.range.size());
    if (raw || !element.leaf) {
        out.append(bytes);
    } else {
        AppendUnescaped(out, bytes, delimiters_);
    }
}

std::string Message::Value(const Element& element, bool raw) const {
    std::string value;
    AppendValue(value, element, raw);
    return value;
}

std::optional<ByteRange> MessageAround(std::string_view bytes, std::size_t offset) {
    if (bytes.empty()) return std::nullopt;
    offset = std::min(offset, bytes.size() - 1);
    const auto kindAt = [bytes](std::size_t lineStart) {
        return KindOfLine(BytesOf(bytes, LineAt(bytes, lineStart)));
    };
    const std::size_t holding = LineStartAround(bytes, offset);
    std::size_t start = holding;
    // Walks back one line at a time to the MSH line. A batch segment on the way (the holding line
    // included), or reaching byte 0 without a header, gives none.
    for (LineKind kind = kindAt(start); kind != LineKind::MessageHeader; kind = kindAt(start)) {
        if (kind == LineKind::BatchSegment || start == 0) return std::nullopt;
        start = LineStartAround(bytes, start - 1);
    }
    std::size_t end = LineAt(bytes, holding).next;
    while (end < bytes.size() && kindAt(end) == LineKind::Other) end = LineAt(bytes, end).next;
    return ByteRange{start, end};
}

}  // namespace segvane::core
