#pragma once

#include <string>
#include <vector>

#include "core/hl7_query.h"

namespace segvane::cli {

// What segvane-query's command line asks for.
struct QueryArguments {
    core::QueryOptions options;
    std::vector<std::string> files;  // "-" is standard input
    bool help = false;
    std::string error;  // a usage error, empty when the line was understood
};

QueryArguments ParseQueryArguments(const std::vector<std::string>& arguments);

// The text --help prints.
extern const char* const kQueryHelp;

}  // namespace segvane::cli
