#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hl7/hl7_path.h"
#include "hl7/hl7_segment.h"

namespace segvane::core {

// The levels of a segment's structure, from the whole segment down.
enum class Level { Segment, Field, Repetition, Component, Subcomponent };

// What a path selects in a segment. An element is a leaf when it holds no delimiter of a lower
// level; only a leaf's value is unescaped, anything else is shown as written. MSH-1 (the field
// separator itself) and MSH-2 (the encoding characters) are never split and never unescaped:
// each is its own first and only repetition, component and subcomponent.
struct Element {
    bool present = false;  // false when the segment has no such element (too few fields...)
    ByteRange range;       // its bytes in the message; empty when absent
    bool leaf = false;
};

// The element that a path's field, repetition, component and subcomponent select in a segment;
// its segment name and occurrence are not looked at. A path without field selects the whole
// segment, a field without repetition the whole field (repetitions and all), a component or
// subcomponent without repetition is read from the first repetition.
Element SelectElement(const Segment& segment, const Path& path, const Delimiters& delimiters);

// The same in two steps, for reading many paths of one segment: its first `most` fields cut once
// (ranges in the segment's text; fields[0] is field 1, in a header MSH-1 and then MSH-2 as
// SelectElement reads them), then the element below one of them (`field` is
// fields[path.field - 1]).
void CutFields(const Segment& segment, const Delimiters& delimiters, std::vector<ByteRange>& fields,
               std::size_t most = SIZE_MAX);
Element SelectInField(const Segment& segment, ByteRange field, const Path& path,
                      const Delimiters& delimiters);

// One step on the way down to a byte: its number among `count` siblings (1-based; 0 when the
// byte lies above this level) and its bytes in the message.
struct Part {
    std::uint32_t number = 0;
    std::uint32_t count = 0;
    ByteRange range;

    bool operator==(const Part&) const = default;
};

// What holds a byte of a message. A delimiter belongs to the element it ends (the separator after
// the name to the name), the terminator and framing bytes after the text to the last element,
// framing bytes before the name to the name. Counts are known for every part on the way down
// (`field.count` is the segment's number of fields whatever the level).
struct Location {
    bool found = false;  // false only for a message without bytes
    Segment segment;
    Part occurrence;  // the segment among those of its name in the message; range: its text
    Level level = Level::Segment;  // the deepest level that holds the byte
    Part field;
    Part repetition;
    Part component;
    Part subcomponent;
    bool leaf = false;  // whether the element at `level` is a leaf

    // The part at a level: `occurrence` for Level::Segment.
    const Part& At(Level at) const;
    // The path down to a level (at most `level`), with the occurrence and repetition in brackets
    // only where the message or the field has more than one.
    Path PathTo(Level at) const;
};

// Where the byte at `offset` (an offset in the message's bytes, clamped into the segment) stands
// in a segment; `occurrence` is left for the caller, its range set to the segment's text. The
// work is a pass over the segment's text at most per level.
Location LocateInSegment(const Segment& segment, std::size_t offset, const Delimiters& delimiters);

}  // namespace segvane::core
