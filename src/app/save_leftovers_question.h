#pragma once

#include <QString>
#include <string>

#include "save_elsewhere.h"

namespace segvane::core {
class FileSystem;
}

namespace segvane::app {

// Before a file is read: when an earlier save of it did not finish and left files behind, says so
// and offers to put the copy of its old bytes back (Restore, when there is one copy), to delete
// what was left (Discard), or to keep it all (Cancel). What was done, for the status bar; empty
// when there was nothing to do or the user kept the files.
QString AskAboutSaveLeftovers(const std::string& path, const Ask& ask,
                              segvane::core::FileSystem& files);

}  // namespace segvane::app
