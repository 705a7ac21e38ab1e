/*
 * Cuts a file's bytes into a list of lines with LineSplitter, and joins a MessageView's lines back
 * into bytes for saving.
 */
#include "core/message_file.h"

#include <algorithm>
#include <utility>

#include "core/line_splitter.h"
#include "core/message_view.h"

namespace segvane::core {

std::vector<std::string> SplitMessageFile(std::string_view fileBytes) {
    std::vector<std::string> lines;
    LineSplitter splitter([&lines](std::string_view line) { lines.emplace_back(line); });
    // Reserving the whole size up front lets the splitter keep appending; a reservation it cannot
    // get is ignored.
    splitter.Reserve(fileBytes.size());
    splitter.Feed(fileBytes);
    splitter.Finish();
    return lines;
}

std::string JoinForSave(const MessageView& view) {
    std::string bytes;
    const Offset count = view.LineCount();
    // Every line break counts two offsets and is not written.
    bytes.reserve(static_cast<std::size_t>(view.TextEnd() - 2 * std::max<Offset>(count - 1, 0)));
    for (Offset i = 0; i < count; ++i) bytes.append(view.Line(i));
    return bytes;
}

}  // namespace segvane::core
