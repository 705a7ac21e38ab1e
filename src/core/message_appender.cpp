/*
 * Writes messages so that each one ends a line: a message that does not end in CR or LF gets a CR
 * after it, whether it is written to a file or joined into a string.
 */
#include "core/message_appender.h"

#include <fstream>

namespace segvane::core {

namespace {

bool EndsLine(char c) {
    return c == '\r' || c == '\n';
}

// Whether a CR must follow the message so that the next one starts a line.
bool LeavesLineOpen(std::string_view message) {
    return !message.empty() && !EndsLine(message.back());
}

}  // namespace

bool MessageAppender::Append(std::string_view message) {
    // A failed earlier append may have left a line open, so a CR goes first to start this message
    // on a fresh line.
    bool ok = !lineOpen_ || std::fputc('\r', file_) != EOF;
    ok = ok && std::fwrite(message.data(), 1, message.size(), file_) == message.size();
    if (ok && LeavesLineOpen(message)) ok = std::fputc('\r', file_) != EOF;
    // The flush is tried even after a failed write, and its result is combined with ok.
    ok = std::fflush(file_) == 0 && ok;
    lineOpen_ = !ok;
    // Clears the stream's error flag so the next Append can try again.
    if (!ok) std::clearerr(file_);
    return ok;
}

void AppendMessage(std::string& out, std::string_view message) {
    out += message;
    if (LeavesLineOpen(message)) out += '\r';
}

std::string JoinMessages(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& message : messages) AppendMessage(out, message);
    return out;
}

bool EndsInsideLine(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A missing, unreadable or empty file counts as not ending inside a line.
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    in.get(last);
    return !EndsLine(last);
}

}  // namespace segvane::core
