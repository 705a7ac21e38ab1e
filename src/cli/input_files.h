#pragma once

#include <string>
#include <vector>

#include "error/error.h"

namespace segvane::cli {

// Where segvane-query's inputs come from besides its FILE operands.
struct InputSources {
    bool recursive = false;             // a folder operand stands for the files below it
    std::vector<std::string> includes;  // with `recursive`: only names matching one of these
    std::string filesFrom;              // a file of names, one a line ("-": standard input)
    bool hasFilesFrom = false;
};

// The files to read, in order, and what went wrong finding them.
struct InputFiles {
    std::vector<std::string> files;   // "-" is standard input
    std::vector<core::Error> errors;  // each file or folder that could not be listed
};

// The FILE operands, each folder (with `recursive`) replaced by the regular files below it:
// names sorted in each folder, files and folders alike, symbolic links not followed, only files
// whose name matches an `includes` pattern (shell wildcards, as fnmatch reads them) when there
// are any; then the names in `filesFrom`, one a line (a CR before the LF dropped, blank lines
// skipped), folders among them walked the same way.
InputFiles ListInputFiles(const std::vector<std::string>& operands, const InputSources& sources);

}  // namespace segvane::cli
