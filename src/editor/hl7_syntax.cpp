#include "editor/hl7_syntax.h"

#include <algorithm>
#include <optional>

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

constexpr std::size_t kNameLength = 3;

// The line from its first segment on: past the CR and LF bytes at its head, since a segment
// starts after each.
std::string_view FirstSegment(std::string_view line) {
    return line.substr(std::min(line.find_first_not_of("\r\n"), line.size()));
}

// Where the line's first segment name starts: past the framing the header rule allows before it.
std::size_t NameStart(std::string_view line) {
    const std::string_view segment = FirstSegment(line);
    return static_cast<std::size_t>(segment.data() - line.data()) +
           core::FramingPrefixLength(segment);
}

// A segment name is an upper-case letter and two more letters or digits (PID, PV1, ZP1).
bool HasSegmentName(std::string_view line, std::size_t start) {
    return line.size() >= start + kNameLength && IsUpper(line[start]) &&
           std::all_of(line.begin() + start + 1, line.begin() + start + kNameLength, IsNameChar);
}

}  // namespace

bool ReadHeaderDelimiters(std::string_view head, core::HeaderDeclaration& out) {
    const std::optional<core::HeaderDeclaration> header = core::ReadHeader(FirstSegment(head));
    if (!header) return false;
    out = *header;
    return true;
}

NameColumns FindSegmentName(std::string_view head) {
    const std::size_t start = NameStart(head);
    const auto begin = static_cast<core::Offset>(start);
    const core::Offset length = HasSegmentName(head, start) ? kNameLength : 0;
    return {begin, begin + length};
}

CellRole ClassifyCharacter(std::string_view character, core::Offset column, bool printable,
                           NameColumns name, const core::HeaderDeclaration& delimiters) {
    if (column >= name.begin && column < name.end) return CellRole::SegmentName;
    const char b = character.front();
    if (character.size() == 1 && IsMarker(b)) return CellRole::Marker;
    if (!printable) return CellRole::Placeholder;
    if (character.size() > 1) return CellRole::Text;
    if (b == delimiters.delimiters.field) return CellRole::FieldSeparator;
    if (delimiters.DeclaresOther(b)) return CellRole::Delimiter;
    return CellRole::Text;
}

}  // namespace segvane::editor
