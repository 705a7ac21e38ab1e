#pragma once

#include <string>

#include "error/error.h"
#include "io/message_file_io.h"

namespace segvane::core {

// The sentence users read after a load or a save: its failure, or what fell short in one that
// succeeded; empty when all went well.
inline std::string TextOf(const Result<Loaded>& result) {
    if (!result.ok()) return Describe(result.error());
    return result->readError ? Describe(*result->readError) : std::string();
}

inline std::string TextOf(const Result<Saved>& result) {
    if (!result.ok()) return Describe(result.error());
    return result->folderNotSynced ? Describe(*result->folderNotSynced) : std::string();
}

// The copy of the old file a failed save kept, or empty.
inline std::string BackupOf(const Result<Saved>& result) {
    return result.ok() ? std::string() : result.error().backupPath;
}

}  // namespace segvane::core
