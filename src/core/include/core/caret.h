#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace segvane::core {

class MessageView;

// The one-byte text at 1-based index k of line: empty past the end, the first byte for k < 1.
std::string CharAt(std::string_view line, Offset k);

// What the panel shows for the view's caret: Row, Col, Position, the field designation
// ("PID . 5") and the dictionary key ("2.3PID.5").
struct CaretReport {
    Offset row = 0;
    Offset col = 0;
    Offset position = 0;
    std::string field;
    std::string key;
};
CaretReport MakeCaretReport(const MessageView& view, std::string_view version);

// The field around the caret recorded as row, col, pos (as the panel shows them).
struct FieldSelection {
    Offset selStart = 0;
    Offset selLength = 0;
};
FieldSelection SelectField(const MessageView& view, Offset row, Offset col, Offset pos);

// The component (or repetition) around the recorded caret, with the designation and key for the
// start of the selection.
struct ComponentSelection {
    Offset selStart = 0;
    Offset selLength = 0;
    std::string field;
    std::string key;
};
ComponentSelection SelectComponent(const MessageView& view, Offset row, Offset col, Offset pos,
                                   std::string_view version);

}  // namespace segvane::core
