/*
 * Makes a message ready for a frame: each line goes through SegmentOfLine, lines whose text comes
 * out empty are dropped, and each kept line is ended with CR or with its own terminator.
 */
#include "mllp/mllp_outgoing.h"

#include "hl7/hl7_segment.h"
#include "hl7/line_breaks.h"

namespace segvane::core {

std::string MessageForSending(std::string_view bytes, bool asIs) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const LineSpan line = LineAt(bytes, at);
        const std::string_view text =
            SegmentOfLine(bytes.substr(line.begin, line.end - line.begin), line.begin, '|').text;
        if (!text.empty()) {
            out += text;
            if (asIs) {
                // Copies the bytes between the line's end and the next line's start, which are
                // empty for a last line without a terminator.
                out += bytes.substr(line.end, line.next - line.end);
            } else {
                out += '\r';
            }
        }
        at = line.next;
    }
    return out;
}

}  // namespace segvane::core
