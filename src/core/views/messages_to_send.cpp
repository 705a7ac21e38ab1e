#include "views/messages_to_send.h"

#include <algorithm>

#include "io/message_file.h"
#include "hl7/message_reader.h"
#include "text/message_view.h"
#include "mllp/mllp_outgoing.h"

namespace segvane::core {

namespace {

// Where the bytes of a view's line start in the file: the view counts two more for every line
// break before it.
std::size_t LineByteStart(const MessageView& view, Offset line) {
    return static_cast<std::size_t>(view.LineStart(line) - 2 * line);
}

// The byte of the file that a view offset stands before (an offset in a line break: the first
// byte of the next line).
std::size_t ByteAt(const MessageView& view, Offset offset) {
    const Offset line = view.LineOfOffset(offset);
    const Offset column = std::min(offset - view.LineStart(line), view.LineLength(line));
    return LineByteStart(view, line) + static_cast<std::size_t>(column);
}

}  // namespace

std::vector<std::string> MessagesToSend(const MessageView& view, SendScope scope) {
    const std::string bytes = JoinForSave(view);
    std::size_t from = 0, to = bytes.size();
    if (scope != SendScope::All) {
        // The caret's message is the one its line is in, wherever on the line it stands.
        const Offset start = scope == SendScope::Caret ? view.Caret() : view.SelStart();
        from = LineByteStart(view, view.LineOfOffset(start));
        to = scope == SendScope::Selection && view.SelLength() > 0
                 ? ByteAt(view, view.SelStart() + view.SelLength())
                 : from;
    }
    std::vector<std::string> messages;
    MessageReader reader([&](const MessageRecord& record) {
        const std::size_t begin = record.offset;
        const std::size_t end = begin + record.bytes.size();
        const bool touched = from == to ? begin <= from && from < end : begin < to && from < end;
        if (touched) messages.push_back(MessageForSending(record.bytes, false));
    });
    reader.Feed(bytes);
    reader.Finish();
    return messages;
}

}  // namespace segvane::core
