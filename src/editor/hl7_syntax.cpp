#include "hl7_syntax.h"

#include <algorithm>

#include "core/markers.h"
#include "core/windows1252.h"

namespace segvane::editor {

namespace {

// The control bytes that are drawn as markers.
bool IsMarker(char b) {
    return core::HasMarker(b);
}

bool IsUpper(char b) {
    return b >= 'A' && b <= 'Z';
}

bool IsNameChar(char b) {
    return IsUpper(b) || (b >= '0' && b <= '9');
}

constexpr std::size_t kMaxLeadingMarkers = 4;
constexpr std::size_t kNameLength = 3;
constexpr std::size_t kMaxOtherDelimiters = 4;
// A header's markers, name, field separator and other delimiters all lie in a line's head.
static_assert(static_cast<std::size_t>(kLineHeadLength) >=
              kMaxLeadingMarkers + kNameLength + 1 + kMaxOtherDelimiters);

// Where the segment name starts: after the framing bytes (at most a few) that may precede it.
std::size_t NameStart(std::string_view line) {
    std::size_t p = 0;
    while (p < line.size() && p < kMaxLeadingMarkers && IsMarker(line[p])) ++p;
    return p;
}

// A segment name is an upper-case letter and two more letters or digits (PID, PV1, ZP1).
bool HasSegmentName(std::string_view line, std::size_t start) {
    return line.size() >= start + kNameLength && IsUpper(line[start]) &&
           std::all_of(line.begin() + start + 1, line.begin() + start + kNameLength, IsNameChar);
}

}  // namespace

bool ReadHeaderDelimiters(std::string_view head, Delimiters& out) {
    const std::size_t start = NameStart(head);
    const std::string_view name = head.substr(start, kNameLength);
    if (name != "MSH" && name != "BHS" && name != "FHS") return false;
    if (head.size() <= start + kNameLength) return false;
    out.field = head[start + kNameLength];
    out.others.clear();
    for (std::size_t p = start + kNameLength + 1;
         p < head.size() && out.others.size() < kMaxOtherDelimiters; ++p) {
        if (head[p] == out.field) break;
        out.others += head[p];
    }
    return true;
}

NameColumns FindSegmentName(std::string_view head) {
    const std::size_t start = NameStart(head);
    const auto begin = static_cast<core::Offset>(start);
    const core::Offset length = HasSegmentName(head, start) ? kNameLength : 0;
    return {begin, begin + length};
}

void ClassifyCells(std::string_view cells, core::Offset first, NameColumns name,
                   const Delimiters& delimiters, std::vector<CellRole>& roles) {
    roles.clear();
    core::Offset c = first;
    for (const char b : cells) {
        CellRole role = CellRole::Text;
        if (c >= name.begin && c < name.end) {
            role = CellRole::SegmentName;
        } else if (IsMarker(b)) {
            role = CellRole::Marker;
        } else if (!core::HasPrintableGlyph(static_cast<unsigned char>(b))) {
            role = CellRole::Placeholder;
        } else if (b == delimiters.field) {
            role = CellRole::FieldSeparator;
        } else if (delimiters.others.find(b) != std::string::npos) {
            role = CellRole::Delimiter;
        }
        roles.push_back(role);
        ++c;
    }
}

}  // namespace segvane::editor
