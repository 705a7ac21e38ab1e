/*
 * Compares two parsed messages element by element and hands each difference to a sink. Compare
 * gathers the non-empty segments of both sides and aligns their names. It reports a segment found
 * on one side only as a whole, and passes each aligned pair to CompareSegments. CompareSegments
 * cuts the pair into fields, through FieldsInStep when both sides share delimiters. Element then
 * recurses down to repetitions, components and subcomponents, calling Report where values differ.
 * Walk carries one comparison's state, while the segment, piece and scratch buffers live in
 * MessageDiff and are overwritten by each Compare.
 */
#include "hl7/message_diff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "hl7/hl7_element.h"
#include "hl7/hl7_escape.h"
#include "hl7/hl7_message.h"
#include "hl7/segment_alignment.h"

namespace segvane::core {
namespace {

// The delimiter that cuts an element of `level` into the elements of the level below.
char SeparatorBelow(Level level, const Delimiters& d) {
    // Segment cuts into fields, Field into repetitions, Repetition into components, and anything
    // finer into subcomponents.
    switch (level) {
        case Level::Segment:
            return d.field;
        case Level::Field:
            return d.repetition;
        case Level::Repetition:
            return d.component;
        default:
            return d.subcomponent;
    }
}

Level Below(Level level) {
    // The next finer level by the enum's numbering; the loops below and Element's recursion rely
    // on levels following one another.
    return static_cast<Level>(static_cast<int>(level) + 1);
}

// Whether an element's bytes hold a delimiter of a level below `level`.
bool HoldsLowerDelimiter(std::string_view text, Level level, const Delimiters& d) {
    // Starts at `level` itself, since its own separator cuts it, and stops before Subcomponent:
    // for a subcomponent no delimiter is tested and the answer is false.
    for (Level below = level; below != Level::Subcomponent; below = Below(below)) {
        if (text.find(SeparatorBelow(below, d)) != std::string_view::npos) return true;
    }
    return false;
}

// Whether an element holds nothing but delimiters of the levels below it: it then equals an
// empty or absent one.
bool IsBlank(std::string_view text, Level level, const Delimiters& d) {
    // Empty text is blank; at the subcomponent level only empty text is, since no separator is
    // tested there.
    for (const char c : text) {
        bool separator = false;
        for (Level below = level; below != Level::Subcomponent && !separator;
             below = Below(below)) {
            separator = c == SeparatorBelow(below, d);
        }
        if (!separator) return false;
    }
    return true;
}

// Cuts `range` of `bytes` at `separator` into `pieces`, leaving out the blank ones at the end.
void Cut(std::string_view bytes, ByteRange range, char separator, Level pieceLevel,
         const Delimiters& d, std::vector<ByteRange>& pieces) {
    pieces.clear();
    // Most pieces are short: a plain loop finds their ends sooner than a call per piece.
    std::size_t begin = range.begin;
    for (std::size_t at = range.begin; at < range.end; ++at) {
        if (bytes[at] != separator) continue;
        pieces.push_back({begin, at});
        begin = at + 1;
    }
    // At least one piece is always pushed, so an empty range gives one empty piece, which the loop
    // below drops; the vector ends up empty when every piece is blank.
    pieces.push_back({begin, range.end});
    // Only trailing blank pieces go: "a^^" cut at '^' keeps just [a], while "^^a" keeps all three
    // pieces and so their numbers.
    while (!pieces.empty() &&
           IsBlank(bytes.substr(pieces.back().begin, pieces.back().size()), pieceLevel, d)) {
        pieces.pop_back();
    }
}

// The segments a comparison looks at: blank lines and lines of framing bytes are none.
void GatherSegments(const Message& message, std::vector<Segment>& out) {
    out.clear();
    message.ForEachSegment([&out](const Segment& segment) {
        // Empty segments are left out, so indexes into `out` count only segments with text, not
        // lines.
        if (!segment.text.empty()) out.push_back(segment);
    });
}

// The names of segments, viewed where they stand.
void GatherNames(const std::vector<Segment>& segments, std::vector<std::string_view>& out) {
    out.clear();
    for (const Segment& s : segments) out.push_back(s.name);
}

// The length of the common start of two byte strings, compared a word at a time.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    // Eight bytes at a time until a word differs; the byte loop then finds the first differing
    // byte within it, or in the tail under eight bytes.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

std::uint32_t& NumberAt(Path& path, Level level) {
    switch (level) {
        case Level::Segment:
            return path.occurrence;
        case Level::Field:
            return path.field;
        case Level::Repetition:
            return path.repetition;
        case Level::Component:
            return path.component;
        default:
            return path.subcomponent;
    }
}

}  // namespace

// One message of a comparison: its segments and, once a path needs them, their occurrences.
struct MessageDiff::Side {
    // The fields refer to MessageDiff's members, so the buffers outlive the Walk and are reused
    // from one comparison to the next.
    const Message& message;
    std::vector<Segment>& segments;
    Occurrences& occurrences;
    std::array<std::vector<ByteRange>, 3>& pieces;  // one list per level being walked

    std::string_view Text(ByteRange r) const { return message.Bytes().substr(r.begin, r.size()); }
    const Delimiters& Delims() const { return message.GetDelimiters(); }

    // The segment's number among those of its name, and how many there are.
    std::uint32_t Occurrence(std::size_t index) { return occurrences.Of(segments, index).first; }
    std::uint32_t OccurrencesOf(std::size_t index) {
        return occurrences.Of(segments, index).second;
    }
};

// The state of one comparison.
struct MessageDiff::Walk {
    MessageDiff& diff;
    Side left, right;
    const Sink& sink;
    std::size_t found = 0;
    std::size_t leftSegment = 0, rightSegment = 0;  // the aligned pair being compared
    // Set when both messages use equal delimiters: only then are equal bytes taken for equal
    // elements.
    bool sameDelimiters = false;

    // `at` has the numbers of every level walked; `shown` those that the path writes.
    void Element(Level level, ByteRange l, ByteRange r, Path& at, Path& shown);
    // How a reported value is written: decoded when a leaf, as written otherwise; or as written.
    enum class Values { ByKind, AsWritten };
    void Report(const Path& shown, ByteRange l, ByteRange r, Level level,
                Values values = Values::ByKind);
    void ReportSegment(bool onLeft, std::size_t index);
    std::string_view Leaf(const Side& side, ByteRange r, std::string& scratch) const;
};

std::pair<std::uint32_t, std::uint32_t> MessageDiff::Occurrences::Of(
    const std::vector<Segment>& segments, std::size_t index) {
    // Most messages have a few segments: one pass over them is quickest.
    constexpr std::size_t kFew = 64;
    // Up to 64 segments, each call scans them all; with more, Count runs once and the answers are
    // looked up. `place` counts names up to and including `index`, so for MSH PID OBX OBX and
    // index 3 the answer is {2, 2}.
    if (segments.size() <= kFew) {
        const std::string_view name = segments[index].name;
        std::uint32_t place = 0, count = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (!SameName(segments[i].name, name)) continue;
            ++count;
            if (i <= index) ++place;
        }
        return {place, count};
    }
    // Compare resets `counted` for each new pair of messages, so the cache never outlives its
    // segments.
    if (!counted) Count(segments);
    return {number[index], of[index]};
}

void MessageDiff::Occurrences::Count(const std::vector<Segment>& segments) {
    counted = true;
    // The segments sorted by name, in order within a name: each run of a name numbers them.
    order.resize(segments.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort keeps segments of one name in message order, so a segment's place in its run of
    // equal names is its occurrence number.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return segments[a].name < segments[b].name;
    });
    number.resize(segments.size());
    of.resize(segments.size());
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && segments[order[end]].name == segments[order[begin]].name) {
            ++end;
        }
        for (std::size_t i = begin; i < end; ++i) {
            number[order[i]] = static_cast<std::uint32_t>(i - begin + 1);
            of[order[i]] = static_cast<std::uint32_t>(end - begin);
        }
        begin = end;
    }
}

MessageDiff::MessageDiff(DiffOptions options) : options_(std::move(options)) {}

bool MessageDiff::Ignores(const Path& at) const {
    for (const Path& p : options_.ignore) {
        // A zero in the ignore path matches any number, but a zero in `at` only matches a zero: a
        // path naming a field never covers a check made at segment level, where at.field is 0.
        if (p.segment == at.segment && (p.occurrence == 0 || p.occurrence == at.occurrence) &&
            (p.field == 0 || p.field == at.field) &&
            (p.repetition == 0 || p.repetition == at.repetition) &&
            (p.component == 0 || p.component == at.component) &&
            (p.subcomponent == 0 || p.subcomponent == at.subcomponent)) {
            return true;
        }
    }
    return false;
}

std::string_view MessageDiff::Walk::Leaf(const Side& side, ByteRange r,
                                         std::string& scratch) const {
    const std::string_view text = side.Text(r);
    // With raw set or no escape byte, the text is returned as written; otherwise it is decoded
    // into `scratch`, and the view stays valid only until that string is next changed.
    if (diff.options_.raw || text.find(side.Delims().escape) == std::string_view::npos) {
        return text;
    }
    scratch.clear();
    AppendUnescaped(scratch, text, side.Delims());
    return scratch;
}

void MessageDiff::Walk::Report(const Path& shown, ByteRange l, ByteRange r, Level level,
                               Values values) {
    Difference difference;
    difference.path = shown;
    const Segment& segment = left.segments[leftSegment];
    difference.path.segment = std::string(segment.name);
    // The path always takes the left segment's name; its occurrence is written only when the left
    // message has more than one segment of that name, else it stays 0.
    difference.path.occurrence =
        left.OccurrencesOf(leftSegment) > 1 ? left.Occurrence(leftSegment) : 0;
    const auto value = [&](Side& side, ByteRange range, std::string& out) {
        const std::string_view text = side.Text(range);
        // ByKind decodes only leaves, values with no lower delimiter; a composite value is kept as
        // written. A local scratch serves, since `out` copies the decoded view at once.
        if (values == Values::ByKind && !HoldsLowerDelimiter(text, level, side.Delims())) {
            std::string scratch;
            out = Leaf(side, range, scratch);
        } else {
            out = text;
        }
    };
    value(left, l, difference.left);
    value(right, r, difference.right);
    difference.leftRange = l;
    difference.rightRange = r;
    ++found;
    sink(difference);
}

void MessageDiff::Walk::ReportSegment(bool onLeft, std::size_t index) {
    Side& side = onLeft ? left : right;
    const Segment& segment = side.segments[index];
    Difference difference;
    difference.path.segment = std::string(segment.name);
    // A lone segment is numbered on its own side even when it is the only one of its name. The
    // ignore test sees only its name and occurrence, so only ignore paths naming no field cover
    // it.
    difference.path.occurrence = side.Occurrence(index);
    if (!diff.options_.ignore.empty() && diff.Ignores(difference.path)) return;
    const ByteRange range{segment.offset, segment.offset + segment.text.size()};
    (onLeft ? difference.left : difference.right) = segment.text;
    (onLeft ? difference.leftRange : difference.rightRange) = range;
    ++found;
    sink(difference);
}

void MessageDiff::Walk::Element(Level level, ByteRange l, ByteRange r, Path& at, Path& shown) {
    // `at` holds every level's number, so the ignore test sees the full position even where
    // `shown` leaves numbers out.
    if (!diff.options_.ignore.empty() && diff.Ignores(at)) return;
    const std::string_view lt = left.Text(l), rt = right.Text(r);
    // Equal bytes with equal delimiters decode alike; with different delimiters equal bytes may
    // mean other things, so the walk goes on.
    if (sameDelimiters && lt == rt) return;
    const bool lBlank = IsBlank(lt, level, left.Delims());
    const bool rBlank = IsBlank(rt, level, right.Delims());
    if (lBlank && rBlank) return;
    // One side blank: reported at this level, not lower, with the blank side's range empty at its
    // start and its value empty.
    if (lBlank || rBlank) {
        Report(shown, lBlank ? ByteRange{l.begin, l.begin} : l,
               rBlank ? ByteRange{r.begin, r.begin} : r, level);
        return;
    }
    // Leaves are compared decoded unless raw; the two scratch strings keep both views alive for
    // the comparison.
    if (level == Level::Subcomponent) {
        if (Leaf(left, l, diff.leftScratch_) != Leaf(right, r, diff.rightScratch_)) {
            Report(shown, l, r, level);
        }
        return;
    }
    const Level below = Below(level);
    // Field, Repetition and Component each get their own of the three lists, since the recursive
    // call below would otherwise overwrite the list this loop is walking.
    const std::size_t depth = static_cast<std::size_t>(level) - 1;
    std::vector<ByteRange>& lp = left.pieces[depth];
    std::vector<ByteRange>& rp = right.pieces[depth];
    Cut(left.message.Bytes(), l, SeparatorBelow(level, left.Delims()), below, left.Delims(), lp);
    Cut(right.message.Bytes(), r, SeparatorBelow(level, right.Delims()), below, right.Delims(), rp);
    // Pieces missing on the shorter side come as empty ranges at its element's end; these are
    // blank, so they are reported as one-sided.
    const std::size_t n = std::max(lp.size(), rp.size());
    // A number is shown only when either side has more than one piece, so a field with one
    // repetition on both sides is written without a repetition.
    const bool numbered = n > 1;
    // A component is written with its subcomponent even when it is the only one.
    const bool componentImplied = below == Level::Subcomponent && numbered && shown.component == 0;
    if (componentImplied) shown.component = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const auto number = static_cast<std::uint32_t>(i + 1);
        NumberAt(at, below) = number;
        if (numbered) NumberAt(shown, below) = number;
        const ByteRange lc = i < lp.size() ? lp[i] : ByteRange{l.end, l.end};
        const ByteRange rc = i < rp.size() ? rp[i] : ByteRange{r.end, r.end};
        Element(below, lc, rc, at, shown);
    }
    // Cleared again, so that the next element at the level above, and its reports, carry no stale
    // numbers.
    NumberAt(at, below) = 0;
    if (numbered) NumberAt(shown, below) = 0;
    if (componentImplied) shown.component = 0;
}

void MessageDiff::CompareSegments(Walk& walk, std::size_t li, std::size_t ri) {
    const Segment& ls = leftSegments_[li];
    const Segment& rs = rightSegments_[ri];
    // With equal delimiters, identical segment text means no difference anywhere in it.
    if (walk.sameDelimiters && ls.text == rs.text) return;
    walk.leftSegment = li;
    walk.rightSegment = ri;
    Path at;
    at.segment = std::string(ls.name);
    // The occurrence is needed only for the ignore test, so it is counted only when there are
    // ignore paths.
    if (!options_.ignore.empty()) {
        at.occurrence = walk.left.Occurrence(li);
        if (Ignores(at)) return;
    }
    Path shown;
    const auto field = [&](std::uint32_t number, ByteRange l, ByteRange r) {
        at.field = shown.field = number;
        if (ls.header && number <= 2) {
            // The separator and the encoding characters: compared as written, never cut.
            if (!options_.ignore.empty() && Ignores(at)) return;
            if (walk.left.Text(l) != walk.right.Text(r)) {
                walk.Report(shown, l, r, Level::Field, Walk::Values::AsWritten);
            }
            return;
        }
        walk.Element(Level::Field, l, r, at, shown);
    };
    // The in-step walk needs a header line that reaches past its separator byte on both sides;
    // shorter header lines go through the cut below.
    const bool headerInStep = !ls.header || (ls.text.size() >= 4 && rs.text.size() >= 4);
    if (walk.sameDelimiters && headerInStep) {
        FieldsInStep(ls, rs, walk.left.Delims().field, field);
        return;
    }
    // Fields: piece 0 of the text is the name; in a header MSH-1 is the separator after it and
    // piece n is field n + 1.
    std::array<std::vector<ByteRange>, 2>& fields = fields_;
    // Cut drops blank trailing fields, then the name piece is removed, and a header gets its
    // separator byte back as field 1: for MSH|^~\&|A the fields become |, ^~\& and A.
    const auto cut = [](Side& side, const Segment& s, std::vector<ByteRange>& out) {
        const ByteRange whole{s.offset, s.offset + s.text.size()};
        Cut(side.message.Bytes(), whole, side.Delims().field, Level::Field, side.Delims(), out);
        if (out.empty()) return;
        out.erase(out.begin());
        if (s.header && s.text.size() >= 4) out.insert(out.begin(), {s.offset + 3, s.offset + 4});
    };
    cut(walk.left, ls, fields[0]);
    cut(walk.right, rs, fields[1]);
    const std::size_t n = std::max(fields[0].size(), fields[1].size());
    // A field missing on one side is passed as an empty range at the end of that segment's text.
    const ByteRange leftEnd{ls.offset + ls.text.size(), ls.offset + ls.text.size()};
    const ByteRange rightEnd{rs.offset + rs.text.size(), rs.offset + rs.text.size()};
    for (std::size_t i = 0; i < n; ++i) {
        field(static_cast<std::uint32_t>(i + 1), i < fields[0].size() ? fields[0][i] : leftEnd,
              i < fields[1].size() ? fields[1][i] : rightEnd);
    }
}

template <typename F>
void MessageDiff::FieldsInStep(const Segment& ls, const Segment& rs, char separator, F&& field) {
    const std::string_view lt = ls.text, rt = rs.text;
    std::size_t lp = 0, rp = 0;  // where the piece being looked at starts on each side
    std::uint32_t piece = 0;     // its number: piece 0 is the name
    const std::uint32_t firstField = ls.header ? 2 : 1;  // the field that piece 1 is
    // For PID|1|A|X against PID|1|B|X, the common start PID|1| skips two pieces and field 2 is
    // compared as [6,7) on both sides. The remainders X then match, and the walk ends.
    for (;;) {
        const std::string_view lrest = lt.substr(lp), rrest = rt.substr(rp);
        const std::size_t same = CommonPrefix(lrest, rrest);
        if (same == lrest.size() && same == rrest.size()) return;
        // Pieces that end before the first differing byte are the same on both sides.
        std::uint32_t skipped = 0;
        // Separators inside the common start close pieces that are equal on both sides. Both
        // positions jump past the last of them, which is the same offset on each side because the
        // bytes agree.
        for (std::size_t i = 0; i < same; ++i) skipped += lrest[i] == separator;
        if (skipped > 0) {
            std::size_t last = same - 1;
            while (lrest[last] != separator) --last;
            lp += last + 1;
            rp += last + 1;
            piece += skipped;
        }
        const std::size_t lEnd = std::min(lt.find(separator, lp), lt.size());
        const std::size_t rEnd = std::min(rt.find(separator, rp), rt.size());
        // Piece 0 is the name, which alignment already matched, so it is not reported; a header's
        // piece n is field n + 1, because piece 1 starts after MSH-1.
        if (piece > 0) {
            field(piece - 1 + firstField, ByteRange{ls.offset + lp, ls.offset + lEnd},
                  ByteRange{rs.offset + rp, rs.offset + rEnd});
        }
        // A side that has run out stays at its end, so its later pieces come as empty ranges until
        // the other side runs out too.
        lp = std::min(lEnd + 1, lt.size());
        rp = std::min(rEnd + 1, rt.size());
        ++piece;
    }
}

std::size_t MessageDiff::Compare(const Message& left, const Message& right, const Sink& sink) {
    // The same bytes read with the same delimiters: nothing to walk.
    if (left.Bytes() == right.Bytes()) return 0;
    GatherSegments(left, leftSegments_);
    GatherSegments(right, rightSegments_);
    Walk walk{*this,
              {left, leftSegments_, leftOccurrences_, leftPieces_},
              {right, rightSegments_, rightOccurrences_, rightPieces_},
              sink};
    walk.sameDelimiters = left.GetDelimiters() == right.GetDelimiters();
    // The occurrence counts belong to the previous messages' segments and must be redone.
    leftOccurrences_.counted = rightOccurrences_.counted = false;
    GatherNames(leftSegments_, leftNames_);
    GatherNames(rightSegments_, rightNames_);
    AlignNames(leftNames_, rightNames_, steps_);
    // Steps follow both messages' order, so differences come in segment order; a one-sided step is
    // reported as its whole segment.
    for (const AlignedPair& step : steps_) {
        if (step.left == AlignedPair::kNone) {
            walk.ReportSegment(false, step.right);
        } else if (step.right == AlignedPair::kNone) {
            walk.ReportSegment(true, step.left);
        } else {
            CompareSegments(walk, step.left, step.right);
        }
    }
    return walk.found;
}

std::vector<std::pair<std::size_t, std::size_t>> AlignedSegments(const Message& left,
                                                                 const Message& right) {
    std::vector<Segment> leftSegments, rightSegments;
    GatherSegments(left, leftSegments);
    GatherSegments(right, rightSegments);
    std::vector<std::string_view> leftNames, rightNames;
    GatherNames(leftSegments, leftNames);
    GatherNames(rightSegments, rightNames);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (const AlignedPair& step : AlignNames(leftNames, rightNames)) {
        if (step.left != AlignedPair::kNone && step.right != AlignedPair::kNone) {
            pairs.emplace_back(leftSegments[step.left].offset, rightSegments[step.right].offset);
        }
    }
    return pairs;
}

std::string ReadPathList(std::string_view list, std::vector<Path>& paths) {
    // Each comma-separated piece is parsed, including an empty one after a trailing comma. Paths
    // read before an error stay in `paths`.
    for (;;) {
        const std::size_t comma = list.find(',');
        const std::string_view text = list.substr(0, comma);
        ParsedPath path = ParsePath(text);
        if (!path.ok()) {
            // The error quotes the piece: for MSH-7,X it starts with 'X': followed by ParsePath's
            // reason.
            std::string error(1, '\'');
            error.append(text).append("': ").append(path.error);
            return error;
        }
        paths.push_back(std::move(path.path));
        if (comma == std::string_view::npos) return {};
        list.remove_prefix(comma + 1);
    }
}

std::vector<Difference> Differences(const Message& left, const Message& right,
                                    const DiffOptions& options) {
    std::vector<Difference> found;
    // A MessageDiff of its own, so its reused buffers are freed when the call returns.
    MessageDiff(options).Compare(left, right,
                                 [&found](const Difference& d) { found.push_back(d); });
    return found;
}

}  // namespace segvane::core
