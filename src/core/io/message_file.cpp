/*
 * Runs the loader and the writer over memory: a file's bytes are split into lines by the same rule
 * a load uses, and a view is joined into the bytes a save writes.
 */
#include "io/message_file.h"

#include <algorithm>
#include <cstring>

#include "message_stream.h"
#include "text/message_view.h"

namespace segvane::core {

std::vector<std::string> SplitMessageFile(std::string_view fileBytes) {
    MessageView view;
    std::string_view rest = fileBytes;
    // Hands out the bytes in order, then a read of 0, the end; it never reports an error.
    const auto fromMemory = [&rest](char* into, std::size_t size, std::size_t& read) {
        read = std::min(size, rest.size());
        if (read > 0) std::memcpy(into, rest.data(), read);
        rest.remove_prefix(read);
        return 0;
    };
    LoadMessage(fromMemory, fileBytes.size(), view, {});
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(view.LineCount()));
    for (Offset i = 0; i < view.LineCount(); ++i) lines.emplace_back(view.Line(i));
    return lines;
}

std::string JoinForSave(const MessageView& view) {
    std::string bytes;
    // Reserves the byte size of all the lines, which is the length the writer produces.
    bytes.reserve(static_cast<std::size_t>(view.LineByteStart(view.LineCount())));
    WriteMessage(view, [&bytes](std::string_view block) {
        bytes.append(block);
        return 0;
    });
    return bytes;
}

}  // namespace segvane::core
