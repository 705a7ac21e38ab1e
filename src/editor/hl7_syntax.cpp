#include "editor/hl7_syntax.h"

#include <algorithm>

#include "text/markers.h"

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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kMaxLeadingMarkers = 4;
constexpr std::size_t kNameLength = 3;
constexpr std::size_t kMaxOtherDelimiters = 4;
// A header's byte order mark, markers, name, field separator and other delimiters all lie in a
// line's head.
static_assert(static_cast<std::size_t>(kLineHeadLength) >=
              kByteOrderMark.size() + kMaxLeadingMarkers + kNameLength + 1 + kMaxOtherDelimiters);

// Where the segment name starts: after a byte order mark (in either encoding) and the framing
// bytes (at most a few) that may precede it.
std::size_t NameStart(std::string_view line) {
    const std::size_t bom = line.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    std::size_t p = bom;
    while (p < line.size() && p < bom + kMaxLeadingMarkers && IsMarker(line[p])) ++p;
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

CellRole ClassifyCharacter(std::string_view character, core::Offset column, bool printable,
                           NameColumns name, const Delimiters& delimiters) {
    if (column >= name.begin && column < name.end) return CellRole::SegmentName;
    const char b = character.front();
    if (character.size() == 1 && IsMarker(b)) return CellRole::Marker;
    if (!printable) return CellRole::Placeholder;
    if (character.size() > 1) return CellRole::Text;
    if (b == delimiters.field) return CellRole::FieldSeparator;
    if (delimiters.others.find(b) != std::string::npos) return CellRole::Delimiter;
    return CellRole::Text;
}

}  // namespace segvane::editor
