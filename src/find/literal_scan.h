#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace segvane::find {

// A byte string looked for fast, either exactly (memmem) or with ASCII letters in either case.
// Case-blind, one byte of it that is probably rare in HL7 text is scanned for many bytes at a
// time, and the rest compared around each hit.
class LiteralScan {
public:
    LiteralScan() = default;
    // `caseBlind` needs `bytes` in lower case.
    LiteralScan(std::string bytes, bool caseBlind);

    bool empty() const { return bytes_.empty(); }
    std::string_view Bytes() const { return bytes_; }
    // Where the first occurrence at or after `from` starts, or npos.
    std::size_t Find(std::string_view text, std::size_t from) const;

private:
    bool MatchesAt(const char* p) const;

    std::string bytes_;
    bool caseBlind_ = false;
    std::size_t anchor_ = 0;  // the byte scanned for, case-blind
};

}  // namespace segvane::find
