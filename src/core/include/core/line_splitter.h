#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/line_cutter.h"

namespace segvane::core {

// Cuts the bytes of a message file, arriving in chunks of any size, into lines by LineCutter's
// rule, keeping a pending text of its own.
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
