#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "hl7/message_reader.h"

namespace segvane::archives {

// Whether a file's name says it is a gzip archive (ends in .gz).
bool IsGzipName(std::string_view name);

// Reads a gzip stream (one member or several, one after the other, as gzip -dc does) through the
// message reader: a thread of its own reads and decompresses a few chunks ahead while the calling
// thread cuts them into messages. Returns an empty string, or why the archive could not be read
// to its end (a truncated or corrupt archive, a read error): the messages before the fault have
// been handed on, the one in progress as read so far.
std::string ReadGzipStream(std::FILE* stream, core::MessageReader& reader);

}  // namespace segvane::archives
