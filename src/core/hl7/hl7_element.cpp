/*
 * Maps between HL7 paths and byte ranges inside one segment's text, in both directions.
 * SelectElement, and CutFields with SelectInField, go down from a path to a field and then cut it
 * at the repetition, component and subcomponent delimiters in turn. LocateInSegment goes up from a
 * byte offset, using PieceAt at each level to find the piece that holds it. All searching runs
 * through ForEachByte, so a piece is found by scanning from its start to its first delimiter.
 * Ranges are worked out relative to the segment's text and shifted by segment.offset only when
 * returned. Fields 1 and 2 of a header are routed around the normal cutting.
 */
#include "hl7/hl7_element.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace segvane::core {
namespace {

// Equal to npos, so a miss compares larger than any position; SelectElement relies on this when it
// takes std::min of a miss and the text size.
constexpr std::size_t kNone = std::string_view::npos;

// Calls hit(std::size_t at) for each `byte` in [from, to) of the text, in order, until it returns
// false; gives whether it went to the end. Sixteen bytes at a time where SSE2 is there: pieces
// are short, and a call of memchr for each would cost more than its bytes.
template <typename F>
bool ForEachByte(std::string_view text, char byte, std::size_t from, std::size_t to, F&& hit) {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    // Only whole 16-byte blocks inside [at, to) are loaded, so no byte at or past `to` is read;
    // the tail goes to the plain loop below.
    for (; to - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        // Bit i of the mask is set when byte at + i matches. countr_zero takes the lowest set bit
        // and mask &= mask - 1 clears it, so hits reach `hit` in rising order, as in the plain
        // loop.
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
             mask != 0; mask &= mask - 1) {
            if (!hit(at + static_cast<std::size_t>(std::countr_zero(mask)))) return false;
        }
    }
#endif
    for (; at < to; ++at) {
        if (text[at] == byte && !hit(at)) return false;
    }
    return true;
}

// The first `delimiter` in [from, to) of the text, or kNone.
std::size_t Find(std::string_view text, char delimiter, std::size_t from, std::size_t to) {
    std::size_t found = kNone;
    // Returning false stops the scan at the first hit, so a hit costs only the bytes up to it and
    // a miss one scan of [from, to).
    ForEachByte(text, delimiter, from, to, [&found](std::size_t at) {
        found = at;
        return false;
    });
    return found;
}

bool Holds(std::string_view text, const ByteRange& range, char delimiter) {
    return Find(text, delimiter, range.begin, range.end) != kNone;
}

// Narrows `range` to its n-th piece (1-based) when cut at `delimiter`; false when it has fewer.
bool NarrowToPiece(std::string_view text, ByteRange& range, char delimiter, std::uint32_t n) {
    // Each step skips past one delimiter; n of 0 is taken as 1. Example: in "a^b^c" with n = 2,
    // the loop finds 1 and begin becomes 2, and the last search finds 3, giving [2, 3) "b". A
    // trailing delimiter still counts: "a^" with n = 2 gives the empty [2, 2).
    std::size_t begin = range.begin;
    for (std::uint32_t i = 1; i < n; ++i) {
        const std::size_t hit = Find(text, delimiter, begin, range.end);
        if (hit == kNone) return false;
        begin = hit + 1;
    }
    const std::size_t hit = Find(text, delimiter, begin, range.end);
    range = {begin, hit == kNone ? range.end : hit};
    return true;
}

// The piece of `within` cut at `delimiter` that holds position `at` (a delimiter belongs to the
// piece it ends), with the number of pieces. One pass over `within`.
Part PieceAt(std::string_view text, const ByteRange& within, std::size_t at, char delimiter) {
    // Every delimiter adds a piece. One before `at` moves the start past it and raises the number,
    // and the first one at or after `at` fixes the end. Example: "A|B|C" with at = 1 (the first
    // '|') gives number 1, count 3, range [0, 1): the delimiter is numbered with the piece it
    // ends, while its byte stays out of the range.
    Part part{1, 1, within};
    for (std::size_t hit = Find(text, delimiter, within.begin, within.end); hit != kNone;
         hit = Find(text, delimiter, hit + 1, within.end)) {
        ++part.count;
        if (hit < at) {
            ++part.number;
            part.range.begin = hit + 1;
        } else if (part.range.end == within.end) {
            part.range.end = hit;
        }
    }
    return part;
}

Part Shifted(Part part, std::size_t by) {
    part.range.begin += by;
    part.range.end += by;
    return part;
}

// Only headers have encoding fields. SelectElement, SelectInField and LocateInSegment all keep
// fields 1 and 2 of a header out of the normal cutting.
bool IsEncodingField(const Segment& segment, std::uint32_t field) {
    return segment.header && (field == 1 || field == 2);
}

}  // namespace

Element SelectElement(const Segment& segment, const Path& path, const Delimiters& delimiters) {
    const std::string_view text = segment.text;
    // Field 0 selects the whole text, marked as no leaf, so its value is never unescaped.
    if (path.field == 0) {
        return Element{true, {segment.offset, segment.offset + text.size()}, false};
    }
    // A header needs its name and separator byte at least, so "MSH" alone selects nothing.
    if (segment.header && text.size() < 4) return {};
    ByteRange range;
    // MSH-1 is the single separator byte at 3. MSH-2 runs from 4 to the next field separator, and
    // a miss (kNone) is clamped to the text's end by std::min.
    if (IsEncodingField(segment, path.field)) {
        range =
            path.field == 1
                ? ByteRange{3, 4}
                : ByteRange{4, std::min(text.size(), Find(text, delimiters.field, 4, text.size()))};
    } else {
        // Piece 0 of the text is the name; in a header, MSH-1 stands before piece 1.
        range = {0, text.size()};
        // Example: in "MSH|^~\&|X", field 3 is piece 2, and NarrowToPiece with n = 3 gives "X"; in
        // "PID|a|b", field 1 is piece 1, and n = 2 gives "a".
        const std::uint32_t piece = segment.header ? path.field - 1 : path.field;
        if (!NarrowToPiece(text, range, delimiters.field, piece + 1)) return {};
    }
    return SelectInField(segment, range, path, delimiters);
}

void CutFields(const Segment& segment, const Delimiters& delimiters, std::vector<ByteRange>& fields,
               std::size_t most) {
    // fields[i] is field i + 1. A header's first entry is the separator byte itself, and the first
    // field separator found from position 4 closes MSH-2.
    fields.clear();
    const std::string_view text = segment.text;
    if (segment.header && text.size() < 4) return;
    std::size_t begin = 0;
    if (most == 0) return;
    if (segment.header) {
        fields.push_back({3, 4});
        begin = 4;
    } else {
        const std::size_t nameEnd = Find(text, delimiters.field, 0, text.size());
        // A text without a field separator has no fields and leaves `fields` empty.
        if (nameEnd == kNone) return;
        begin = nameEnd + 1;
    }
    if (fields.size() == most) return;
    // The callback stops the scan once `most` fields are held. Only a scan that reached the end
    // adds the last field, which runs to the end of the text. Example: "PID|a|b" gives [4, 5) and
    // [6, 7).
    const bool cutToTheEnd =
        ForEachByte(text, delimiters.field, begin, text.size(), [&](std::size_t at) {
            fields.push_back({begin, at});
            begin = at + 1;
            return fields.size() < most;
        });
    if (cutToTheEnd) fields.push_back({begin, text.size()});
}

Element SelectInField(const Segment& segment, ByteRange range, const Path& path,
                      const Delimiters& delimiters) {
    const std::string_view text = segment.text;
    // Turns a text-relative piece into message offsets.
    const auto found = [&segment](ByteRange piece, bool leaf) {
        return Element{true, {piece.begin + segment.offset, piece.end + segment.offset}, leaf};
    };
    if (IsEncodingField(segment, path.field)) {
        // An encoding field has only a first repetition, component and subcomponent. 0 and 1 both
        // select the whole field, which is never a leaf.
        if (path.repetition > 1 || path.component > 1 || path.subcomponent > 1) return {};
        return found(range, false);
    }
    // The whole field is a leaf only if it holds no repetition, component or subcomponent
    // delimiter; the scan stops at the first one it meets.
    if (path.repetition == 0 && path.component == 0) {
        bool leaf = true;
        for (std::size_t at = range.begin; at < range.end && leaf; ++at) {
            const char c = text[at];
            leaf = c != delimiters.repetition && c != delimiters.component &&
                   c != delimiters.subcomponent;
        }
        return found(range, leaf);
    }
    const std::uint32_t repetition = path.repetition == 0 ? 1 : path.repetition;
    // From here each level narrows the range left by the one above, and each leaf test looks only
    // at the delimiters below that level.
    if (!NarrowToPiece(text, range, delimiters.repetition, repetition)) return {};
    if (path.component == 0) {
        return found(range, !Holds(text, range, delimiters.component) &&
                                !Holds(text, range, delimiters.subcomponent));
    }
    if (!NarrowToPiece(text, range, delimiters.component, path.component)) return {};
    if (path.subcomponent == 0) {
        return found(range, !Holds(text, range, delimiters.subcomponent));
    }
    if (!NarrowToPiece(text, range, delimiters.subcomponent, path.subcomponent)) return {};
    return found(range, true);
}

Location LocateInSegment(const Segment& segment, std::size_t offset, const Delimiters& delimiters) {
    const std::string_view text = segment.text;
    Location location;
    location.found = true;
    location.segment = segment;
    location.occurrence.range = {segment.offset, segment.offset + text.size()};

    // Positions from here on count from the start of the text.
    const std::size_t at =
        std::min(offset < segment.offset ? 0 : offset - segment.offset, text.size());
    const ByteRange whole{0, text.size()};
    Part field = PieceAt(text, whole, at, delimiters.field);
    // Piece 1 is the name. In a header the separator after it is MSH-1, so piece n is field n.
    if (segment.header) {
        // A header shorter than four bytes has no separator and reports no fields. at == 3 is the
        // separator after the name, which is MSH-1 itself.
        field.count = text.size() < 4 ? 0 : field.count;
        if (at == 3) field = Part{1, field.count, {3, 4}};
    } else {
        // Dropping the name from count and number makes the name field 0; "PID|a" then has one
        // field.
        --field.count;
        --field.number;
    }
    location.field = field;
    // Bytes before the segment, in a segment without fields, or in the name (positions 0 to 2 of a
    // header) stop at Level::Segment with field number 0 and an empty range, and their parts are
    // returned unshifted.
    const bool inName = offset < segment.offset || field.count == 0 ||
                        (segment.header ? at < 3 : field.number == 0);
    if (inName) {
        location.field.number = 0;
        location.field.range = {};
        return location;
    }
    location.level = Level::Field;
    if (IsEncodingField(segment, field.number)) {
        // Encoding fields are not cut: each level repeats the field's range, and leaf stays false.
        location.repetition = location.component = location.subcomponent = Part{1, 1, field.range};
    } else {
        // Each PieceAt cuts inside the piece found above it, so each scan covers a smaller range.
        location.repetition = PieceAt(text, field.range, at, delimiters.repetition);
        location.component = PieceAt(text, location.repetition.range, at, delimiters.component);
        location.subcomponent =
            PieceAt(text, location.component.range, at, delimiters.subcomponent);
        // The deepest level with more than one piece is reported. The element there holds no
        // delimiter of the levels below it, so it is always a leaf.
        location.leaf = true;
        if (location.subcomponent.count > 1) {
            location.level = Level::Subcomponent;
        } else if (location.component.count > 1) {
            location.level = Level::Component;
        } else if (location.repetition.count > 1) {
            location.level = Level::Repetition;
        }
    }
    // Shifting comes last, so every PieceAt above can work in text positions.
    for (Part* part :
         {&location.field, &location.repetition, &location.component, &location.subcomponent}) {
        *part = Shifted(*part, segment.offset);
    }
    return location;
}

const Part& Location::At(Level at) const {
    switch (at) {
        case Level::Segment:
            return occurrence;
        case Level::Field:
            return field;
        case Level::Repetition:
            return repetition;
        case Level::Component:
            return component;
        case Level::Subcomponent:
            // Subcomponent, and any value outside the enum, fall through to the return below, so
            // every call returns a reference.
            break;
    }
    return subcomponent;
}

Path Location::PathTo(Level at) const {
    Path path;
    path.segment = std::string(segment.name);
    // The occurrence is written only when the message has more than one segment of this name; 0
    // leaves the bracket out.
    path.occurrence = occurrence.count > 1 ? occurrence.number : 0;
    if (at == Level::Segment || field.number == 0) return path;
    path.field = field.number;
    // These tests rely on Level's declaration order. The repetition is kept only when the field
    // repeats, while component and subcomponent numbers are always set once their level is asked
    // for.
    if (at >= Level::Repetition && repetition.count > 1) path.repetition = repetition.number;
    if (at >= Level::Component) path.component = component.number;
    if (at >= Level::Subcomponent) path.subcomponent = subcomponent.number;
    return path;
}

}  // namespace segvane::core
