#pragma once

#include <string>
#include <vector>

#include "query/diff_report.h"
#include "hl7/hl7_path.h"
#include "hl7/message_diff.h"

namespace segvane::cli {

// What segvane-diff's command line asks for.
struct DiffArguments {
    core::DiffOutput output = core::DiffOutput::Differences;
    core::DiffOptions options;
    std::vector<core::Path> keys;  // empty: messages pair in order
    std::string left, right;       // files; "-" is standard input
    bool help = false;
    bool version = false;
    std::string error;  // a usage error, empty when the line was understood
};

DiffArguments ParseDiffArguments(const std::vector<std::string>& arguments);

// The text --help prints.
extern const char* const kDiffHelp;

}  // namespace segvane::cli
