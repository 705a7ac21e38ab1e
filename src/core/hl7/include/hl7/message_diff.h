#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hl7/hl7_path.h"
#include "hl7/hl7_segment.h"
#include "hl7/segment_alignment.h"

namespace segvane::core {

class Message;

// How two messages are compared.
struct DiffOptions {
    bool raw = false;  // compare leaf values as written instead of decoded
    // Elements left out: a path covers the elements at and below it (a segment name alone the
    // whole segment); a number not written stands for every one (PID-5.1 is component 1 of every
    // repetition of PID-5, in every PID), an occurrence counts on the left side.
    std::vector<Path> ignore;
};

// One difference between two messages.
struct Difference {
    // Where: SEG[occ]-FIELD[rep].COMP.SUB as segvane-query writes paths. Elements of aligned
    // segments carry the left side's occurrence, written when the left message has more than
    // one segment of the name; a repetition is written when either side's field has more than
    // one. A segment on one side only is SEG[occ] numbered on its own side.
    Path path;
    // The values on each side: decoded leaves (as written with DiffOptions::raw), anything
    // else as written; empty where the side does not have the element.
    std::string left;
    std::string right;
    // The element's bytes in each message (empty where the side does not have it).
    ByteRange leftRange;
    ByteRange rightRange;
};

// Compares two messages, each read with its own delimiters. Segments are aligned by a longest
// common subsequence of their names (blank lines and framing bytes are no segments); aligned
// segments are compared field by field, repetition by repetition, component by component and
// subcomponent by subcomponent, and a difference is reported at the finest level where both
// sides have the element; an element on one side only is reported at its own level. Trailing
// empty elements equal absent ones, and an element holding nothing but lower delimiters equals
// an empty one. MSH-1 and MSH-2 are compared as written, like any value.
class MessageDiff {
public:
    using Sink = std::function<void(const Difference&)>;

    explicit MessageDiff(DiffOptions options = {});

    // Hands on the differences in the order of the messages' segments and returns how many.
    std::size_t Compare(const Message& left, const Message& right, const Sink& sink);

    // Whether an ignore path covers the element with these numbers (0 for a level below it).
    bool Ignores(const Path& at) const;

    const DiffOptions& Options() const { return options_; }

private:
    struct Side;
    struct Walk;
    // Each segment's number among those of its name and how many there are.
    struct Occurrences {
        std::vector<std::uint32_t> number, of;  // per segment, once counted
        std::vector<std::size_t> order;         // reused
        bool counted = false;
        std::pair<std::uint32_t, std::uint32_t> Of(const std::vector<Segment>& segments,
                                                   std::size_t index);
        void Count(const std::vector<Segment>& segments);
    };
    void CompareSegments(Walk& walk, std::size_t leftIndex, std::size_t rightIndex);
    // Hands field(number, leftRange, rightRange) the fields of two segments read with the same
    // delimiters that may differ, skipping the runs of bytes both have in common.
    template <typename F>
    void FieldsInStep(const Segment& left, const Segment& right, char separator, F&& field);

    DiffOptions options_;
    // Reused between comparisons.
    std::vector<Segment> leftSegments_, rightSegments_;
    std::vector<std::string_view> leftNames_, rightNames_;
    std::vector<AlignedPair> steps_;
    Occurrences leftOccurrences_, rightOccurrences_;
    std::array<std::vector<ByteRange>, 2> fields_;
    // One list of pieces per level being walked (field to component), on each side.
    std::array<std::vector<ByteRange>, 3> leftPieces_, rightPieces_;
    std::string leftScratch_, rightScratch_;
};

// The segments that a comparison of two messages pairs, in order: where each pair's texts start
// in their messages' bytes. For a side-by-side view that keeps the paired segments level.
std::vector<std::pair<std::size_t, std::size_t>> AlignedSegments(const Message& left,
                                                                 const Message& right);

// Reads paths separated by commas (MSH-7,MSH-10) onto `paths`; the error about the first that is
// no path (the text and why), or an empty string.
std::string ReadPathList(std::string_view list, std::vector<Path>& paths);

// The differences of two messages, gathered.
std::vector<Difference> Differences(const Message& left, const Message& right,
                                    const DiffOptions& options = {});

}  // namespace segvane::core
