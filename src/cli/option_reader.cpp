/*
 * Implements OptionReader's walk: Next gathers operands up to the next option, and Takes reads
 * that option's value from the same argument or from the one after it.
 */
#include "option_reader.h"

namespace segvane::cli {

OptionReader::OptionReader(const std::vector<std::string>& arguments, std::size_t first)
    : arguments_(arguments), index_(first), next_(first) {}

bool OptionReader::Next() {
    for (; next_ < arguments_.size(); ++next_) {
        const std::string& argument = arguments_[next_];
        // A lone "-" is an operand (standard input), as is everything after "--".
        if (optionsEnded_ || argument.size() < 2 || argument[0] != '-') {
            operands_.push_back(argument);
        } else if (argument == "--") {
            optionsEnded_ = true;
        } else {
            // index_ marks the option and next_ moves past it, so Takes can claim
            // arguments_[next_] as the value.
            index_ = next_++;
            return true;
        }
    }
    return false;
}

bool OptionReader::IsHelp() const {
    return option() == "-h" || option() == "--help";
}

bool OptionReader::Takes(std::string_view name) {
    const std::string& argument = option();
    value_.clear();
    missingValue_ = false;
    if (argument == name) {
        // The next argument is taken whatever it looks like, so "--join -" gives the value "-".
        if (next_ < arguments_.size()) {
            value_ = arguments_[next_++];
        } else {
            missingValue_ = true;
        }
        return true;
    }
    // "--top=5" with name "--top" has '=' just after the name and gives "5". Without the '='
    // check, "--topper" would match too.
    if (argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=') {
        value_ = argument.substr(name.size() + 1);
        return true;
    }
    return false;
}

std::vector<std::string> OptionReader::Rest() const {
    // Starts just after the current option, whatever Takes or Next has read.
    return {arguments_.begin() + static_cast<std::ptrdiff_t>(index_) + 1, arguments_.end()};
}

}  // namespace segvane::cli
