#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/message_file_io.h"

namespace segvane::core {

class MessageView;

// The loader and the writer, over any source and sink of bytes: the file calls of
// ReadMessageFile and WriteMessageFile, or a string for SplitMessageFile and JoinForSave.

// Up to size bytes into `into`; read is 0 only at the end. Returns 0 or an errno value.
using ReadChunk = std::function<int(char* into, std::size_t size, std::size_t& read)>;
// All of the bytes, or an errno value.
using WriteBlock = std::function<int(std::string_view bytes)>;

struct LoadOutcome {
    int readError = 0;       // the view holds the lines of the bytes read before the failed read
    bool cancelled = false;  // the view is empty
};

// Clears the view and fills it with the lines of the bytes read, chunk by chunk, cutting them as
// they arrive. expectedBytes (the file size) is a hint for memory and the progress total.
LoadOutcome LoadMessage(const ReadChunk& read, std::uint64_t expectedBytes, MessageView& view,
                        const LoadControl& control);

// Hands the bytes File > Save writes for the view to write, in blocks of bounded size, also for a
// huge line. Returns 0 or the first error of write, after which nothing more is written.
int WriteMessage(const MessageView& view, const WriteBlock& write);

}  // namespace segvane::core
