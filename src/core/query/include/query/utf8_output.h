#pragma once

#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace segvane::core {

// Whether every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// The encoding a message's text is in, told from its own bytes as a file's is (a byte order mark,
// MSH-18 naming UNICODE UTF-8, or well-formed UTF-8; otherwise Windows-1252). A message of ASCII
// bytes alone is read as UTF-8 without further look.
TextEncoding MessageTextEncoding(std::string_view messageBytes);

// Appends bytes of the encoding as UTF-8 text (see DecodeText); ASCII goes as it is.
void AppendAsUtf8(std::string& out, std::string_view bytes, TextEncoding encoding);

}  // namespace segvane::core
