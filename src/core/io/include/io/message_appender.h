#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// Appends the message to out so that it reads back as the message it was: its bytes as
// received, then a CR when they do not end in a segment terminator, so that the next one starts
// a line of its own.
void AppendMessage(std::string& out, std::string_view message);

// The messages one after the other, each as AppendMessage writes it.
std::string JoinMessages(const std::vector<std::string>& messages);

}  // namespace segvane::core
