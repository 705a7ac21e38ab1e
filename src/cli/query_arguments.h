#pragma once

#include <string>
#include <vector>

#include "input_files.h"
#include "query/hl7_query.h"

namespace segvane::cli {

// What segvane-query's command line asks for.
struct QueryArguments {
    // Values, messages or counts from files; or what the standard defines.
    enum class Mode { Query, Describe, Table };
    Mode mode = Mode::Query;
    core::QueryOptions options;
    std::vector<std::string> files;       // the FILE operands; "-" is standard input
    InputSources sources;                 // -r, --include, --files-from
    std::vector<std::string> definition;  // Describe: VERSION PATH; Table: VERSION TABLE [CODE]
    bool help = false;
    bool version = false;
    std::string error;  // a usage error, empty when the line was understood
};

QueryArguments ParseQueryArguments(const std::vector<std::string>& arguments);

// The text --help prints.
extern const char* const kQueryHelp;

}  // namespace segvane::cli
