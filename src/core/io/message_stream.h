#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "io/grow_point.h"
#include "io/message_file_io.h"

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
    GrowPoint grow;          // where to go on from when the file grows
};

// Clears the view and fills it with the lines of the bytes read, chunk by chunk, cutting them as
// they arrive, and shows them in the encoding the bytes tell (EncodingDetector). expectedBytes (the
// file size) is a hint for memory and the progress total.
//
// The rule (LineCutter): the file is taken in pieces (up to and including an LF byte, at most
// 7999 bytes, or up to the end of the file), each turned into markers and appended to the pending
// text. After every piece the terminator is chosen from the whole pending text, and lines are
// split off at its first occurrence for as long as at least three bytes of pending text follow
// that occurrence's first byte. What is left at the end of the file is the last line. NUL bytes
// are data. The lines depend only on the bytes, never on the sizes of the reads.
LoadOutcome LoadMessage(const ReadChunk& read, std::uint64_t expectedBytes, MessageView& view,
                        const LoadControl& control);

// Hands the bytes File > Save writes for the view to write, in blocks of bounded size, also for a
// huge line. Returns 0 or the first error of write, after which nothing more is written.
int WriteMessage(const MessageView& view, const WriteBlock& write);

}  // namespace segvane::core
