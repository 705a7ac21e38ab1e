#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace segvane::cli {

// Walks a command line's options in order. Arguments that are not options ("-" and anything not
// starting with '-', and everything after "--") are kept aside as operands; an option's value is
// read from "--name VALUE" or "--name=VALUE".
class OptionReader {
public:
    // Reads `arguments` from index `first` on.
    explicit OptionReader(const std::vector<std::string>& arguments, std::size_t first = 0);

    // Steps to the next option, keeping the operands before it; false when none is left.
    bool Next();

    // The option stepped to.
    const std::string& option() const { return arguments_[index_]; }
    // Whether it is -h or --help.
    bool IsHelp() const;

    // Whether the option is `name`, given with its value (then value()) or as the last argument,
    // without one (then missingValue()). Its value is not read as an option or operand.
    bool Takes(std::string_view name);
    const std::string& value() const { return value_; }
    bool missingValue() const { return missingValue_; }

    // The arguments after the option, not read.
    std::vector<std::string> Rest() const;
    // The operands read so far.
    const std::vector<std::string>& operands() const { return operands_; }
    std::vector<std::string> TakeOperands() { return std::move(operands_); }

private:
    const std::vector<std::string>& arguments_;
    std::size_t index_;
    std::size_t next_;
    bool optionsEnded_ = false;
    std::vector<std::string> operands_;
    std::string value_;
    bool missingValue_ = false;
};

}  // namespace segvane::cli
