#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// Appends received messages to an open file so that each reads back as the message it was: its
// bytes as received, then a CR when they do not end in a segment terminator, so the next one
// starts a line of its own. After a failed write (the file may then end inside a line) the next
// message starts on a new line too.
class MessageAppender {
public:
    // lineOpen: the file already ends inside a line (see EndsInsideLine).
    MessageAppender(std::FILE* file, bool lineOpen) : file_(file), lineOpen_(lineOpen) {}

    // Writes and flushes one message; false when it could not be written whole.
    bool Append(std::string_view message);

private:
    std::FILE* file_;
    bool lineOpen_;
};

// Appends the message to out as an appender writes it: a CR after it when it does not end in a
// segment terminator.
void AppendMessage(std::string& out, std::string_view message);

// The messages one after the other, as an appender writes them to an empty file.
std::string JoinMessages(const std::vector<std::string>& messages);

// Whether the file at path exists, is not empty, and its last byte is no CR or LF.
bool EndsInsideLine(const char* path);

}  // namespace segvane::core
