#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

class MessageView;

// The lines that loading (ReadMessageFile) shows for a file of these bytes: control bytes as
// markers, one segment a line, each line ending with its terminator's markers. NUL bytes are kept
// as data.
std::vector<std::string> SplitMessageFile(std::string_view fileBytes);

// The bytes File > Save (WriteMessageFile) writes: every line with its markers turned back, lines
// back to back.
std::string JoinForSave(const MessageView& view);

}  // namespace segvane::core
