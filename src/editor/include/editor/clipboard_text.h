#pragma once

#include <optional>
#include <string>
#include <vector>

#include "text/text_encoding.h"

class QMimeData;

namespace segvane::core {
class MessageView;
}

namespace segvane::editor {

// The selection as the clipboard takes it: as text (decoded from the encoding, each terminator at
// a line end with its line break becoming one platform line break, other control bytes as their
// characters), and as the exact bytes under a private type, so that a paste into a view of the
// same encoding and terminator gives the bytes back.
QMimeData* MimeDataForSelection(const core::MessageView& view, core::TextEncoding encoding);

// What a paste puts in at the selection of view: lines to join by line breaks, each break written
// as terminator (empty: the view's own choice). From the exact bytes when they fit (same encoding,
// and the same terminator or a view without lines, which takes the copied one), else from the
// text; refused holds the first character of the text that the encoding cannot store, and then
// there are no lines.
struct PastedLines {
    std::vector<std::string> lines;
    std::string terminator;
    std::optional<char32_t> refused;
};
PastedLines LinesFromMimeData(const QMimeData& data, const core::MessageView& view,
                              core::TextEncoding encoding);

}  // namespace segvane::editor
