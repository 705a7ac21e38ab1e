#pragma once

#include <string>
#include <vector>

namespace segvane::core {

class MessageView;

// Which messages of the editor's text Tools > Send takes.
enum class SendScope {
    Caret,      // the message that holds the caret
    Selection,  // every message the selection touches (the caret's one when nothing is selected)
    All,
};

// Those messages in order, each as MessageForSending makes it. None when the text holds no
// message there (the caret in batch segments, say).
std::vector<std::string> MessagesToSend(const MessageView& view, SendScope scope);

}  // namespace segvane::core
