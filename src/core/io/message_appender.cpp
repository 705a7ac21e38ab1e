/*
 * Joins messages into one text, adding a CR after each non-empty one that does not end in CR or
 * LF: "ab","c" gives "ab\rc\r".
 */
#include "io/message_appender.h"

namespace segvane::core {

void AppendMessage(std::string& out, std::string_view message) {
    out += message;
    if (!message.empty() && message.back() != '\r' && message.back() != '\n') out += '\r';
}

std::string JoinMessages(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& message : messages) AppendMessage(out, message);
    return out;
}

}  // namespace segvane::core
