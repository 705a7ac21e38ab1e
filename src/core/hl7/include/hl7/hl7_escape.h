#pragma once

#include <string>
#include <string_view>

#include "hl7/hl7_segment.h"

namespace segvane::core {

// Appends a leaf value with its escape sequences decoded: \F\ \S\ \T\ \R\ \E\ become the field,
// component, subcomponent, repetition and escape characters, \Xhh..\ the bytes of its hex pairs
// (an even, non-zero number of hex digits). Every other sequence (\H\, \.br\, \Cxxyy\...), an
// escape character without its closing one and a malformed \X..\ stay as written. Sequences are
// written with the message's own escape character.
void AppendUnescaped(std::string& out, std::string_view raw, const Delimiters& delimiters);

std::string Unescape(std::string_view raw, const Delimiters& delimiters);

// The first position at or after `at` (at most raw.size()) where a raw value can be cut so that
// unescaping the two parts one after the other gives what unescaping it whole does: no escape
// sequence is open there.
std::size_t SafeUnescapeCut(std::string_view raw, std::size_t at, char escape);

}  // namespace segvane::core
