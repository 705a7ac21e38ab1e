/*
 * Picks the messages to send from the bytes the view would save: all of them, the one the caret's
 * line is in, or those a selection touches. MessageReader cuts the bytes into messages.
 */
#include "views/messages_to_send.h"

#include "hl7/message_reader.h"
#include "io/message_file.h"
#include "mllp/mllp_outgoing.h"
#include "text/message_view.h"

namespace segvane::core {

std::vector<std::string> MessagesToSend(const MessageView& view, SendScope scope) {
    const std::string bytes = JoinForSave(view);
    std::size_t from = 0, to = bytes.size();
    if (scope != SendScope::All) {
        // The caret's message is the one its line is in, wherever on the line it stands.
        const Offset start = scope == SendScope::Caret ? view.Caret() : view.SelStart();
        from = static_cast<std::size_t>(view.LineByteStart(view.LineOfOffset(start)));
        to = scope == SendScope::Selection && view.SelLength() > 0
                 ? static_cast<std::size_t>(view.ByteOfOffset(view.SelStart() + view.SelLength()))
                 : from;
    }
    std::vector<std::string> messages;
    MessageReader reader([&](const MessageRecord& record) {
        const std::size_t begin = record.offset;
        const std::size_t end = begin + record.bytes.size();
        // A point (caret or empty selection) needs a message that holds it, and a range [from, to)
        // takes any message overlapping it: a message at bytes 100..250 misses point 250 but meets
        // range 240..260.
        const bool touched = from == to ? begin <= from && from < end : begin < to && from < end;
        if (touched) messages.push_back(MessageForSending(record.bytes, false));
    });
    reader.Feed(bytes);
    reader.Finish();
    return messages;
}

}  // namespace segvane::core
