/*
 * Parses path text such as PID[2]-5.1.2 into a Path, and writes a Path back as text. PathReader
 * moves one cursor through the text in a fixed order: the segment name, an optional occurrence,
 * then after '-' the field, an optional repetition, the component and the subcomponent. It stops
 * at the first error, and the path is then cleared. FormatPath writes the same grammar and leaves
 * out every part whose number is 0.
 */
#include "hl7/hl7_path.h"

namespace segvane::core {
namespace {

// The cap keeps every accepted number inside std::uint32_t.
constexpr std::uint32_t kMaxNumber = 999'999'999;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ToCapital(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the path from left to right; the first fault found is the error.
class PathReader {
public:
    explicit PathReader(std::string_view text) : text_(text) {}

    ParsedPath Read() {
        ParsedPath parsed;
        Path& path = parsed.path;
        // Each failed step returns at once, so error_ always holds the earliest error.
        if (!ReadSegment(path.segment) || !ReadBracket("occurrence", path.occurrence)) {
            return Done(parsed);
        }
        if (Take('-')) {
            if (!ReadNumber("field", path.field) || !ReadBracket("repetition", path.repetition)) {
                return Done(parsed);
            }
            if (Take('.') && !ReadNumber("component", path.component)) return Done(parsed);
            if (path.component != 0 && Take('.') &&
                !ReadNumber("subcomponent", path.subcomponent)) {
                return Done(parsed);
            }
        }
        if (error_.empty() && at_ < text_.size()) {
            error_ = "unexpected '" + std::string(1, text_[at_]) + "' after " +
                     std::string(text_.substr(0, at_));
        }
        return Done(parsed);
    }

private:
    ParsedPath& Done(ParsedPath& parsed) {
        parsed.error = error_;
        // A failed parse keeps its error but hands back an empty path.
        if (!parsed.ok()) parsed.path = {};
        return parsed;
    }

    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool ReadSegment(std::string& segment) {
        const std::string_view name = text_.substr(0, 3);
        bool ok = name.size() == 3 && IsLetter(name[0]);
        for (const char c : name) ok = ok && (IsLetter(c) || IsDigit(c));
        // The fourth byte must not lengthen the name, so "PIDX-1" is refused; "pid" is stored as
        // "PID".
        if (!ok || (text_.size() > 3 && (IsLetter(text_[3]) || IsDigit(text_[3])))) {
            error_ =
                "a path starts with a segment name of three letters or digits, the first a "
                "letter (as in PID-5.1)";
            return false;
        }
        for (const char c : name) segment += ToCapital(c);
        at_ = 3;
        return true;
    }

    bool ReadNumber(const char* what, std::uint32_t& number) {
        const std::size_t start = at_;
        std::uint64_t value = 0;
        // Reading stops once the value passes kMaxNumber, so it stays at most 9,999,999,999 and
        // cannot overflow a std::uint64_t. The remaining digits go unread, since the error below
        // is reported. Leading zeros are accepted: "05" reads as 5.
        while (at_ < text_.size() && IsDigit(text_[at_]) && value <= kMaxNumber) {
            value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
        }
        if (at_ == start) {
            error_ = std::string("expected the ") + what + " number after " +
                     std::string(text_.substr(0, at_));
        } else if (value == 0) {
            error_ = std::string("the ") + what + " number starts at 1";
        } else if (value > kMaxNumber) {
            error_ = std::string("the ") + what + " number is too large";
        } else {
            number = static_cast<std::uint32_t>(value);
            return true;
        }
        return false;
    }

    // An optional [number].
    bool ReadBracket(const char* what, std::uint32_t& number) {
        // A missing '[' is no error, and the number keeps its 0.
        if (!Take('[')) return true;
        if (!ReadNumber(what, number)) return false;
        if (!Take(']')) {
            error_ = std::string("expected ']' after the ") + what + " number";
            return false;
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace

ParsedPath ParsePath(std::string_view text) {
    if (text.empty()) return {{}, "the path is empty"};
    return PathReader(text).Read();
}

std::string FormatPath(const Path& path) {
    std::string text = path.segment;
    // 0 means not given and writes no bracket. Example: segment PID, occurrence 2, field 5 and
    // component 1 give "PID[2]-5.1".
    const auto bracket = [&text](std::uint32_t number) {
        if (number != 0) text += '[' + std::to_string(number) + ']';
    };
    bracket(path.occurrence);
    if (path.field == 0) return text;
    text += '-' + std::to_string(path.field);
    bracket(path.repetition);
    if (path.component == 0) return text;
    text += '.' + std::to_string(path.component);
    if (path.subcomponent != 0) text += '.' + std::to_string(path.subcomponent);
    return text;
}

}  // namespace segvane::core
