#include "hl7_syntax.h"

#include <algorithm>

#include "core/markers.h"
#include "core/windows1252.h"

namespace segvane::editor {

namespace {

bool IsMarker(char b) {
    return b == core::kCrMarker || b == core::kLfMarker || b == core::kFfMarker ||
           b == core::kVtMarker || b == core::kFsMarker;
}

bool IsNameChar(char b) {
    return (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
}

// Where the segment name starts: after the framing markers (at most a few) that may precede it.
std::size_t NameStart(std::string_view line) {
    constexpr std::size_t kMaxLeadingMarkers = 4;
    std::size_t p = 0;
    while (p < line.size() && p < kMaxLeadingMarkers && IsMarker(line[p])) ++p;
    return p;
}

constexpr std::size_t kNameLength = 3;

bool HasSegmentName(std::string_view line, std::size_t start) {
    return line.size() >= start + kNameLength &&
           std::all_of(line.begin() + start, line.begin() + start + kNameLength, IsNameChar);
}

}  // namespace

bool ReadHeaderDelimiters(std::string_view line, Delimiters& out) {
    const std::size_t start = NameStart(line);
    const std::string_view name = line.substr(start, kNameLength);
    if (name != "MSH" && name != "BHS" && name != "FHS") return false;
    if (line.size() <= start + kNameLength) return false;
    out.field = line[start + kNameLength];
    out.others.clear();
    for (std::size_t p = start + kNameLength + 1; p < line.size() && out.others.size() < 4; ++p) {
        if (line[p] == out.field) break;
        out.others += line[p];
    }
    return true;
}

void ClassifyCells(std::string_view line, const Delimiters& delimiters, core::Offset first,
                   core::Offset last, std::vector<CellRole>& roles) {
    roles.clear();
    const auto size = static_cast<core::Offset>(line.size());
    first = std::clamp<core::Offset>(first, 0, size);
    last = std::clamp<core::Offset>(last, first, size);
    const std::size_t nameStart = NameStart(line);
    const auto nameEnd = static_cast<core::Offset>(
        HasSegmentName(line, nameStart) ? nameStart + kNameLength : nameStart);
    const auto nameBegin = static_cast<core::Offset>(nameStart);
    for (core::Offset c = first; c < last; ++c) {
        const char b = line[static_cast<std::size_t>(c)];
        CellRole role = CellRole::Text;
        if (c >= nameBegin && c < nameEnd) {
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
    }
}

}  // namespace segvane::editor
