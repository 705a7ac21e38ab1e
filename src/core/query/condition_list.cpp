#include "query/condition_list.h"

namespace segvane::core {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Whether the text at `at` is the word AND, in any letter case, with white space or the text's
// start or end on each side.
bool JoinsAt(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || (at > 0 && !IsSpace(text[at - 1])) ||
        (at + 3 < text.size() && !IsSpace(text[at + 3]))) {
        return false;
    }
    const auto letter = [&](std::size_t i, char upper) {
        return text[at + i] == upper || text[at + i] == upper - 'A' + 'a';
    };
    return letter(0, 'A') && letter(1, 'N') && letter(2, 'D');
}

// The pieces between the ANDs that stand outside double quotes; none when a quote is not closed.
bool SplitAtAnd(std::string_view text, std::vector<std::string_view>& pieces) {
    bool quoted = false;
    std::size_t begin = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '"') {
            quoted = !quoted;
        } else if (!quoted && JoinsAt(text, at)) {
            pieces.push_back(Trimmed(text.substr(begin, at - begin)));
            begin = at + 3;
        }
    }
    pieces.push_back(Trimmed(text.substr(begin)));
    return !quoted;
}

// PATH=VALUE with its value taken out of double quotes when it stands in them.
std::string Unquoted(std::string_view piece) {
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::string(piece);
    const std::string_view value = piece.substr(equals + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(piece);
    std::string text(piece.substr(0, equals + 1));
    for (std::size_t at = 1; at + 1 < value.size(); ++at) {
        text += value[at];
        if (value[at] == '"' && value[at + 1] == '"') ++at;
    }
    return text;
}

}  // namespace

ParsedConditions ParseConditionList(std::string_view text) {
    ParsedConditions parsed;
    text = Trimmed(text);
    if (text.empty()) return parsed;
    std::vector<std::string_view> pieces;
    if (!SplitAtAnd(text, pieces)) {
        parsed.error = std::string(text) + ": a double quote is not closed";
        return parsed;
    }
    for (const std::string_view piece : pieces) {
        if (piece.empty()) {
            parsed.error = std::string(text) + ": AND needs a condition on each side";
            return parsed;
        }
        ParsedCondition condition = ParseCondition(Unquoted(piece));
        if (!condition.ok()) {
            parsed.error = std::string(piece) + ": " + condition.error;
            return parsed;
        }
        parsed.conditions.push_back(std::move(condition.condition));
    }
    return parsed;
}

}  // namespace segvane::core
