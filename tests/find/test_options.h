// The find options of a test case, written on one line.
#pragma once

#include <string>
#include <utility>

#include "find/find_options.h"

namespace segvane::find {

inline FindOptions Options(std::string text, bool matchCase, bool regex = false,
                           std::string inField = {}) {
    FindOptions options;
    options.text = std::move(text);
    options.matchCase = matchCase;
    options.regex = regex;
    options.inField = std::move(inField);
    return options;
}

}  // namespace segvane::find
