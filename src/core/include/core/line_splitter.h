#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/line_cutter.h"

namespace segvane::core {

// Cuts the raw bytes of a message file, arriving in chunks of any size, into the lines loading
// shows. The file is taken in pieces (up to and including an LF byte, at most kMaxPieceBytes
// bytes, or up to the end of the file); each piece is turned into markers and appended to the
// pending text. After every piece the terminator is chosen from the whole pending text, and lines
// are split off at its first occurrence for as long as at least three bytes of pending text follow
// that occurrence's first byte. What is left at the end of the file is the last line. NUL bytes
// are data.
//
// The result depends only on the bytes, never on how they are cut into chunks. The work is
// linear in the file size: which terminator patterns occur in the pending text, and where first,
// is kept up to date as the text grows and shrinks instead of being searched for afresh.
class LineSplitter {
public:
    // Receives each line as it is complete; the bytes stay valid only during the call.
    using LineSink = std::function<void(std::string_view line)>;
    static constexpr std::size_t kMaxPieceBytes = LineCutter::kMaxPieceBytes;

    explicit LineSplitter(LineSink sink);

    // Room for a file of this many bytes, so that a long line is gathered without copying it
    // again and again as it grows. Only a hint: memory that is not needed is never touched, and
    // when the system refuses that much at once, the text grows as it comes.
    void Reserve(std::size_t fileBytes);
    void Feed(std::string_view bytes);
    // End of the file: the last piece is handled and the rest of the pending text becomes the
    // last line. The splitter is then ready for another file.
    void Finish();

private:
    void DropConsumedFront();
    auto ToSink();  // passes the lines the cutter finds in pending_ on to the sink

    LineSink sink_;
    // The text from the cutter's position 0 on; what lies before its Front() is consumed.
    std::string pending_;
    LineCutter cutter_;
};

}  // namespace segvane::core
