#include "views/view_message.h"

#include <algorithm>

#include "views/view_messages.h"

namespace segvane::core {
namespace {

bool EndsWithTerminator(std::string_view line) {
    return !line.empty() && (line.back() == '\r' || line.back() == '\n');
}

// Index of the entry of an ascending list that holds `value`: the last one not above it.
template <typename T>
std::size_t IndexHolding(const std::vector<T>& starts, T value) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), value);
    return after == starts.begin() ? 0 : static_cast<std::size_t>(after - starts.begin() - 1);
}

}  // namespace

std::optional<ViewMessage> ViewMessage::Around(const MessageView& view, Offset x) {
    if (x < 0 || x > view.TextEnd() || view.LineCount() == 0) return std::nullopt;
    const std::optional<Offset> start = MessageStart(view, x);
    if (!start) return std::nullopt;
    const Offset end = MessageEnd(view, *start);

    ViewMessage message;
    message.end_ = end == view.TextEnd() ? end + 1 : end;
    const Offset first = view.LineOfOffset(*start);
    const Offset endLine = view.LineOfOffset(end);
    // A message that ends where a line starts ends with the line before.
    const Offset last = endLine > first && end == view.LineStart(endLine) ? endLine - 1 : endLine;
    for (Offset i = first; i <= last; ++i) {
        const Offset lineStart = view.LineStart(i);
        const Offset from = i == first ? *start - lineStart : 0;
        const Offset to = i == endLine ? end - lineStart : view.LineLength(i);
        const std::string_view bytes = view.LinePart(i, from, to - from);
        message.viewStarts_.push_back(lineStart + from);
        message.byteStarts_.push_back(message.bytes_.size());
        message.lengths_.push_back(static_cast<Offset>(bytes.size()));
        message.bytes_.append(bytes);
        // A line that lost its terminator still ends its segment here.
        if (i < last && !EndsWithTerminator(bytes)) message.bytes_.push_back('\r');
    }
    return message;
}

bool ViewMessage::NoHeaderBetween(const MessageView& view, Offset a, Offset b) {
    const Offset from = SegmentStart(view, std::min(a, b));
    const Offset to = std::max(a, b);
    std::vector<HeaderSegment> found;
    FindHeaderSegments(view, view.LineOfOffset(from), view.LineOfOffset(to) + 1, found);
    return std::none_of(found.begin(), found.end(), [&](const HeaderSegment& header) {
        return header.start >= from && header.start <= to;
    });
}

std::size_t ViewMessage::ByteOf(Offset offset) const {
    const std::size_t k = IndexHolding(viewStarts_, offset);
    const Offset column = std::max<Offset>(offset - viewStarts_[k], 0);
    // At the end of a line (after its terminator, or in the break): the line's last byte, which
    // its segment holds, not the next line's first.
    if (column >= lengths_[k] && k + 1 < byteStarts_.size()) return byteStarts_[k + 1] - 1;
    return byteStarts_[k] + static_cast<std::size_t>(std::min(column, lengths_[k]));
}

Offset ViewMessage::OffsetOf(std::size_t byte) const {
    const std::size_t k = IndexHolding(byteStarts_, byte);
    const Offset column = std::min(static_cast<Offset>(byte - byteStarts_[k]), lengths_[k]);
    return viewStarts_[k] + column;
}

}  // namespace segvane::core
