#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace segvane::core {

// Lines that tell what the standard defines, tab-separated, for people and scripts alike.
struct DescribedLines {
    std::vector<std::string> lines;
    std::string error;   // why nothing could be described; empty when lines were made
    bool usage = false;  // the error is in what was asked (a malformed path, version or table)
};

// For a field, component or subcomponent path (PID-5, PID-5.1, PID-5.1.1; brackets ignored): one
// line of path, name, data type and table number as four digits (empty when none). For a segment
// (PID): its name, then one such line per field.
DescribedLines Describe(std::string_view version, std::string_view pathOrSegment);

// The codes of a table (number with or without leading zeros), CODE<tab>NAME, all of them or the
// one code asked for.
DescribedLines DescribeTable(std::string_view version, std::string_view table,
                             std::optional<std::string_view> code);

}  // namespace segvane::core
