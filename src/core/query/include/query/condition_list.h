#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "query/hl7_query.h"

namespace segvane::core {

struct ParsedConditions {
    std::vector<Condition> conditions;
    std::string error;  // empty when the whole text was understood

    bool ok() const { return error.empty(); }
};

// Reads conditions joined by AND in any letter case (with white space on both sides):
// `MSH-9.1=ADT and PID-8!=F`. A value that holds " and " or starts or ends with a space is
// written in double quotes (`NTE-3="salt and pepper"`), a quote inside them doubled. The error
// names the piece not understood and why.
ParsedConditions ParseConditionList(std::string_view text);

}  // namespace segvane::core
