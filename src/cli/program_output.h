#pragma once

#include <string>
#include <string_view>

namespace segvane::cli {

// The line --version prints, without its line end: the program's name and the file version built
// into every Segvane program ("segvane-query 1.2.0.8").
std::string VersionLine(std::string_view program);

// Writes `text` to standard output as --help and --version do; their exit status: 0, or 2 when the
// text could not be written.
int WriteStandardOutput(std::string_view text);

}  // namespace segvane::cli
