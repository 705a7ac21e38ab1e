#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "error/result.h"
#include "hl7/message_reader.h"

namespace segvane::archives {

// Whether a file's name says it is a gzip archive (ends in .gz).
bool IsGzipName(std::string_view name);

// Reads a gzip stream (one member or several, one after the other, as gzip -dc does) through the
// message reader: a thread of its own reads and decompresses a few chunks ahead while the calling
// thread cuts them into messages. When the archive cannot be read to its end the messages before
// the fault have been handed on, the one in progress as read so far, and the error (Operation::
// Read on `path`) says why: the system's reason for a read error, or for a damaged archive
// (ErrorCode::Malformed) whether it is empty, truncated or corrupt.
core::Result<void> ReadGzipStream(std::FILE* stream, core::MessageReader& reader,
                                  const std::string& path);

}  // namespace segvane::archives
