#include "core/view_message.h"

#include <algorithm>

#include "core/hl7_segment.h"

namespace segvane::core {
namespace {

// A line's kind from its first bytes: enough for framing, a name and the byte after it.
LineKind KindOfViewLine(const MessageView& view, Offset line) {
    constexpr Offset kHead = 32;
    std::string_view head = view.LinePart(line, 0, kHead);
    if (static_cast<Offset>(head.size()) == view.LineLength(line)) {
        while (!head.empty() && (head.back() == '\r' || head.back() == '\n')) {
            head.remove_suffix(1);
        }
    }
    return KindOfLine(head);
}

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

std::optional<ViewMessage> ViewMessage::Around(const MessageView& view, Offset line) {
    const Offset count = view.LineCount();
    if (line < 0 || line >= count) return std::nullopt;
    Offset first = line;
    for (LineKind kind = KindOfViewLine(view, first); kind != LineKind::MessageHeader;
         kind = KindOfViewLine(view, first)) {
        if (kind == LineKind::BatchSegment || first == 0) return std::nullopt;
        --first;
    }
    Offset end = line + 1;
    while (end < count && KindOfViewLine(view, end) == LineKind::Other) ++end;

    ViewMessage message;
    message.firstLine_ = first;
    for (Offset i = first; i < end; ++i) {
        const std::string_view bytes = view.Line(i);
        message.viewStarts_.push_back(view.LineStart(i));
        message.byteStarts_.push_back(message.bytes_.size());
        message.lengths_.push_back(static_cast<Offset>(bytes.size()));
        message.bytes_.append(bytes);
        // A line that lost its terminator still ends its segment here.
        if (i + 1 < end && !EndsWithTerminator(bytes)) message.bytes_.push_back('\r');
    }
    return message;
}

bool ViewMessage::NoHeaderBetween(const MessageView& view, Offset a, Offset b) {
    for (Offset line = std::min(a, b); line <= std::max(a, b); ++line) {
        if (KindOfViewLine(view, line) != LineKind::Other) return false;
    }
    return true;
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
