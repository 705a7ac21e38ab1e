#pragma once

#include <string>
#include <string_view>

#include "text/types.h"

namespace segvane::core {

class MessageView;

// The one-byte text at 1-based index k of line, as a view into line: empty past the end, the
// first byte for k < 1 (empty for an empty line). The caret arithmetic reads lines through it.
std::string_view CharAt(std::string_view line, Offset k);

// Where the view's caret stands: Row, Col and Position (1-based, a line break counting two in
// Position), the field designation ("PID . 5") and the dictionary key ("2.3PID.5").
struct CaretReport {
    Offset row = 0;
    Offset col = 0;
    Offset position = 0;
    std::string field;
    std::string key;
};
CaretReport MakeCaretReport(const MessageView& view, std::string_view version);

// The field around a caret recorded as row, col, pos (the numbers of a CaretReport).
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
