#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

class MessageView;

// The lines that loading (ReadMessageFile) shows for a file of these bytes: one segment a line,
// each line keeping its terminator's bytes at its end. Every byte is kept as it is, so JoinForSave
// of a view of these lines gives the bytes back.
std::vector<std::string> SplitMessageFile(std::string_view fileBytes);

// The bytes File > Save (WriteMessageFile) writes: the lines back to back.
std::string JoinForSave(const MessageView& view);

}  // namespace segvane::core
