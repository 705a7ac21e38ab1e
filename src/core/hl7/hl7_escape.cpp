/*
 * Decodes HL7 escape sequences in leaf values and finds cut points that keep sequences whole.
 * AppendUnescaped pairs escape characters from the start of the value and hands the code between
 * each pair to AppendDecoded, copying undecoded sequences unchanged. SafeUnescapeCut uses the same
 * pairing, so a value unescaped piece by piece gives the same bytes as when unescaped whole.
 */
#include "hl7/hl7_escape.h"

#include <algorithm>

namespace segvane::core {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends what an escape sequence's code (the bytes between its escape characters) stands for;
// false, appending nothing, when it is not one that is decoded.
bool AppendDecoded(std::string& out, std::string_view code, const Delimiters& delimiters) {
    if (code.size() == 1) {
        switch (code[0]) {
            case 'F':
                out += delimiters.field;
                return true;
            case 'S':
                out += delimiters.component;
                return true;
            case 'T':
                out += delimiters.subcomponent;
                return true;
            case 'R':
                out += delimiters.repetition;
                return true;
            case 'E':
                out += delimiters.escape;
                return true;
            default:
                return false;
        }
    }
    // A hex code is X plus an even number of hex digits, at least two. All digits are checked
    // before anything is appended. Example: "X41" appends the byte 0x41, while "X4" and "X" are
    // refused.
    if (code.size() < 3 || code[0] != 'X' || code.size() % 2 == 0) return false;
    for (const char c : code.substr(1)) {
        if (HexValue(c) < 0) return false;
    }
    for (std::size_t i = 1; i < code.size(); i += 2) {
        out += static_cast<char>(HexValue(code[i]) * 16 + HexValue(code[i + 1]));
    }
    return true;
}

}  // namespace

void AppendUnescaped(std::string& out, std::string_view raw, const Delimiters& delimiters) {
    const char escape = delimiters.escape;
    for (;;) {
        // An escape with no partner ends the loop and is copied with the rest. A refused sequence
        // still uses up its closing escape, so "\H\x\" keeps "\H\" and leaves the last escape
        // unpaired.
        const std::size_t open = raw.find(escape);
        const std::size_t close =
            open == std::string_view::npos ? open : raw.find(escape, open + 1);
        if (close == std::string_view::npos) break;
        out.append(raw.substr(0, open));
        const std::string_view sequence = raw.substr(open, close - open + 1);
        if (!AppendDecoded(out, sequence.substr(1, sequence.size() - 2), delimiters)) {
            out.append(sequence);
        }
        raw.remove_prefix(close + 1);
    }
    out.append(raw);
}

std::string Unescape(std::string_view raw, const Delimiters& delimiters) {
    std::string out;
    // The output is never longer than the input: a decoded sequence is shorter than its bytes, and
    // anything else is copied, so this reserve is enough.
    out.reserve(raw.size());
    AppendUnescaped(out, raw, delimiters);
    return out;
}

std::size_t SafeUnescapeCut(std::string_view raw, std::size_t at, char escape) {
    if (at >= raw.size()) return raw.size();
    // Escape characters pair up from the start, whatever the code between them.
    if (std::count(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(at), escape) % 2 == 0) {
        return at;
    }
    const std::size_t close = raw.find(escape, at);
    return close == std::string_view::npos ? raw.size() : close + 1;
}

}  // namespace segvane::core
