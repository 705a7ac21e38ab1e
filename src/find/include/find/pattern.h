#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hl7/hl7_path.h"
#include "find/find_options.h"

namespace segvane::find {

class LiteralScan;

// A byte range [begin, end) in a segment's text.
struct Hit {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Find options made ready to search: the text as a literal or an RE2 expression (linear time,
// so no pattern can hang the search), the path of "in field", and a literal that every match
// holds, searched for first. A match is never empty and never holds a CR or LF byte: it is
// looked for in one segment's text at a time.
class Pattern {
public:
    // Nullptr, and `error` says why, for an empty text, a bad expression, one that matches empty
    // text, or a bad path.
    static std::unique_ptr<Pattern> Compile(const FindOptions& options, std::string& error);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The first match in a segment's text that starts at or after `from`.
    std::optional<Hit> FindIn(std::string_view segment, std::size_t from) const;
    // Bytes that every match holds, to look for before a segment is searched; empty when there
    // are none.
    const LiteralScan& Required() const { return *required_; }
    // Whether a match is exactly the required bytes (a literal matched with case): then a hit
    // of them is a match, with no further search.
    bool RequiredIsMatch() const { return expression_ == nullptr; }
    // The path that limits the search, if any.
    const std::optional<core::Path>& Field() const { return field_; }

    // Whether `replacement` can be written for matches: for an expression, \0 to \9 stand for
    // its groups and \\ for a backslash; otherwise it is written as it stands.
    bool CheckReplacement(std::string_view replacement, std::string& error) const;
    // Appends the replacement of the match `hit` in `segment`.
    void AppendReplacement(std::string& out, std::string_view segment, Hit hit,
                           std::string_view replacement) const;

private:
    Pattern();

    std::string literal_;  // the text, when matched as it stands with case
    // Else an RE2 expression (also for a literal matched without case).
    struct Expression;
    std::unique_ptr<Expression> expression_;
    bool rewrites_ = false;  // replacements name the expression's groups
    std::unique_ptr<LiteralScan> required_;
    std::optional<core::Path> field_;
};

}  // namespace segvane::find
