#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace segvane::core {

class Message;

// Where a message stands, written beside its structure.
struct MessagePlace {
    std::string_view file;     // left out when empty
    std::uint64_t number = 0;  // among its file's messages, from 1
    std::uint64_t line = 0;    // its MSH line's number in the file
};

// Appends one line of JSON for the message (its text in `encoding`, or when none as
// MessageTextEncoding tells):
//   {"file":..., "message":N, "line":L, "segments":[{"name":"PID","fields":[...]}, ...]}
// Each field is an array of repetitions, each repetition an array of components, each component
// an array of subcomponents: strings, decoded, in UTF-8 (see MessageTextEncoding). fields[0] is
// field 1; MSH-1 and MSH-2 are single strings at the bottom of that nesting, as written. Lines
// that hold no segment (blank ones, framing bytes alone) are left out.
void AppendMessageJson(std::string& out, const Message& message, const MessagePlace& place,
                       std::optional<TextEncoding> encoding = std::nullopt);

}  // namespace segvane::core
