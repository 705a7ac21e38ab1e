/*
 * Tests Message over three fixtures: standard delimiters with CR line ends, custom delimiters with
 * LF line ends, and framing bytes around and between lines. The tests select values by path, map
 * each byte offset to its segment and nested parts, list the segments, stream a huge value in
 * pieces, use lines given by the caller, and find the message around an offset in a batch.
 * Selected and ValueAt turn paths and locations into strings, so each table row compares plain
 * text. A selected element that is not present shows as kAbsent, so it stays distinct from an
 * element that is present but empty.
 */
#include "hl7/hl7_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace segvane::core {
namespace {

// Standard delimiters, repetitions, components, subcomponents and escapes; CR only.
const std::string kStandard =
    R"(MSH|^~\&|SND|FAC|RCV|FAC|20240101||ADT^A01|MSG1|P|2.5)"
    "\r"
    R"(PID|1||111^^^H^MR~222^^^S^SS||DOE^JOHN^Q||19700101|M|||1 MAIN ST^^TOWN&CITY)"
    "\r"
    R"(OBX|1|TX|||a\F\b\S\c\T\d\R\e\E\f)"
    "\r"
    R"(OBX|2|TX|||\X41424344\ \H\bold\N\ \X4\ \Q)"
    "\r";

// Custom delimiters: field *, component %, repetition $, escape !, subcomponent @; LF only.
const std::string kCustom =
    "MSH*%$!@*SND*FAC*RCV*FAC*20240101**ADT%A01*MSG2*P*2.5\n"
    "PID*1**A%B$C%D**x!F!y!S!z@w\n";

// A byte order mark and VT before MSH, CR LF, a lone LF, a blank line, an FS after a segment's
// text and a line of FS alone.
const std::string kFramed = "\xEF\xBB\xBF\x0BMSH|^~\\&|A\r\nPID|1||X\n\rOBX|1|y\x1C\r\x1C\r";

// Chosen so that it cannot be mistaken for a real value, including the empty string of a present
// but empty field.
const std::string kAbsent = "<absent>";

// Collects one string per selected element: its value, unescaped unless raw is set, or kAbsent. A
// segment name that never occurs gives an empty vector, while a segment that occurs but lacks the
// part gives kAbsent.
std::vector<std::string> Selected(const std::string& bytes, const char* path, bool raw) {
    const ParsedPath parsed = ParsePath(path);
    EXPECT_TRUE(parsed.ok()) << path;
    const Message message(bytes);
    std::vector<std::string> values;
    // The callback's segment and number arguments are not needed here; only the element is used.
    message.ForEachSelected(
        parsed.path, [&](const Segment&, std::uint32_t, const Element& element) {
            values.push_back(element.present ? message.Value(element, raw) : kAbsent);
        });
    return values;
}

TEST(Hl7Message, PathsSelectTheirValues) {
    struct Row {
        const std::string& bytes;
        const char* path;
        std::vector<std::string> values;
        bool raw = false;
    };
    // In the MSH rows, field numbers count the separator byte after the name as MSH-1, so MSH-3 is
    // SND. The "MSH" and "MSH|" rows show that a field separator must be present before MSH-1
    // exists.
    const Row rows[] = {
        // MSH-1 is the separator, MSH-2 the encoding characters: never split or unescaped.
        {kStandard, "MSH-1", {"|"}},
        {kStandard, "MSH-2", {R"(^~\&)"}},
        {kStandard, "MSH-2.1", {R"(^~\&)"}},
        {kStandard, "MSH-2[1].1.1", {R"(^~\&)"}},
        {kStandard, "MSH-2.2", {kAbsent}},
        {kStandard, "MSH-1[2]", {kAbsent}},
        {kStandard, "MSH-3", {"SND"}},
        {kStandard, "MSH-9", {"ADT^A01"}},
        {kStandard, "MSH-9.2", {"A01"}},
        {kStandard, "MSH-12", {"2.5"}},
        {kStandard, "MSH-13", {kAbsent}},
        // A field is the whole field; a component without [rep] comes from the first one.
        {kStandard, "PID-3", {"111^^^H^MR~222^^^S^SS"}},
        {kStandard, "PID-3[2]", {"222^^^S^SS"}},
        {kStandard, "PID-3[2].1", {"222"}},
        {kStandard, "PID-3.1", {"111"}},
        {kStandard, "PID-3.4", {"H"}},
        {kStandard, "PID-3[3]", {kAbsent}},
        {kStandard, "PID-3.6", {kAbsent}},
        {kStandard, "PID-3.1.2", {kAbsent}},
        {kStandard, "PID-2", {""}},
        {kStandard, "PID-30", {kAbsent}},
        {kStandard, "PID-5", {"DOE^JOHN^Q"}},
        {kStandard, "PID-5.2", {"JOHN"}},
        {kStandard, "PID-11.3", {"TOWN&CITY"}},
        {kStandard, "PID-11.3.2", {"CITY"}},
        {kStandard, "PID[1]-8", {"M"}},
        {kStandard, "PID[2]-8", {}},
        {kStandard,
         "PID",
         {"PID|1||111^^^H^MR~222^^^S^SS||DOE^JOHN^Q||19700101|M|||1 MAIN "
          "ST^^TOWN&CITY"}},
        {kStandard, "ZZZ-1", {}},
        // Only leaf values are unescaped; every occurrence gives a line.
        {kStandard, "OBX-5", {R"(a|b^c&d~e\f)", R"(ABCD \H\bold\N\ \X4\ \Q)"}},
        {kStandard, "OBX[2]-5", {R"(ABCD \H\bold\N\ \X4\ \Q)"}},
        {kStandard, "OBX[2]-5", {R"(\X41424344\ \H\bold\N\ \X4\ \Q)"}, true},
        {kStandard, "OBX-1", {"1", "2"}},
        {kStandard, "OBX-9", {kAbsent, kAbsent}},
        // The message's own delimiters.
        {kCustom, "MSH-1", {"*"}},
        {kCustom, "MSH-2", {"%$!@"}},
        {kCustom, "MSH-9.2", {"A01"}},
        {kCustom, "PID-3", {"A%B$C%D"}},
        {kCustom, "PID-3[2].2", {"D"}},
        {kCustom, "PID-5.1", {"x!F!y!S!z@w"}},
        {kCustom, "PID-5.1.1", {"x*y%z"}},
        {kCustom, "PID-5.1.2", {"w"}},
        // Framing bytes, a byte order mark and trailing FS are no part of names or values.
        {kFramed, "MSH-3", {"A"}},
        {kFramed, "PID-3", {"X"}},
        {kFramed, "OBX-2", {"y"}},
        {"MSH", "MSH-1", {kAbsent}},
        {"MSH", "MSH-2", {kAbsent}},
        {"MSH|", "MSH-1", {"|"}},
        {"MSH|", "MSH-2", {""}},
        {"MSH|", "MSH-3", {kAbsent}},
    };
    for (const Row& row : rows) {
        // Two traces, so that a failure names both the path and the message it was run on.
        SCOPED_TRACE(row.path);
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(Selected(row.bytes, row.path, row.raw), row.values);
    }
}

// Wraps the range of the location's part at the given level in a present Element, copying the
// location's leaf flag into its third member.
std::string ValueAt(const Message& message, const Location& location, Level level) {
    return message.Value({true, location.At(level).range, location.leaf});
}

// Offsets landing on a delimiter belong to the element before it: the | after SND gives MSH-3 and
// the ~ before 222 gives PID-3[1].5. Offsets inside framing bytes give the segment or field next
// to them.
TEST(Hl7Message, AnOffsetGivesItsSegmentElementsAndPath) {
    struct Row {
        const std::string& bytes;
        std::size_t offset;
        const char* path;  // down to the location's level
        Level level;
        std::string value;  // at that level
    };
    // Offset of the first match of text, moved on by plus bytes so that it points inside the match
    // or just past it.
    const auto in = [](const std::string& bytes, const char* text, std::size_t plus = 0) {
        return bytes.find(text) + plus;
    };
    // The PID line is 75 bytes long without its CR, which gives the 75 in the substr rows below.
    const std::size_t pid = kStandard.find("PID");
    // At pid + 3 the separator after the name still gives the PID segment, while in MSH offset 3
    // is MSH-1 because that separator is a field. The offset 100000 lies past the end and falls to
    // the last element, OBX[2]-5.
    const Row rows[] = {
        {kStandard, 1, "MSH", Level::Segment,
         R"(MSH|^~\&|SND|FAC|RCV|FAC|20240101||ADT^A01|MSG1|P|2.5)"},
        {kStandard, 3, "MSH-1", Level::Field, "|"},
        {kStandard, 4, "MSH-2", Level::Field, R"(^~\&)"},
        {kStandard, 8, "MSH-2", Level::Field, R"(^~\&)"},
        {kStandard, 9, "MSH-3", Level::Field, "SND"},
        {kStandard, in(kStandard, "SND", 3), "MSH-3", Level::Field, "SND"},
        {kStandard, in(kStandard, "A01"), "MSH-9.2", Level::Component, "A01"},
        {kStandard, pid + 2, "PID", Level::Segment, kStandard.substr(pid, 75)},
        {kStandard, pid + 3, "PID", Level::Segment, kStandard.substr(pid, 75)},
        {kStandard, pid + 6, "PID-2", Level::Field, ""},
        {kStandard, in(kStandard, "111"), "PID-3[1].1", Level::Component, "111"},
        {kStandard, in(kStandard, "222", 1), "PID-3[2].1", Level::Component, "222"},
        {kStandard, in(kStandard, "~222"), "PID-3[1].5", Level::Component, "MR"},
        {kStandard, in(kStandard, "JOHN"), "PID-5.2", Level::Component, "JOHN"},
        {kStandard, in(kStandard, "|M|", 1), "PID-8", Level::Field, "M"},
        {kStandard, in(kStandard, "CITY"), "PID-11.3.2", Level::Subcomponent, "CITY"},
        {kStandard, in(kStandard, "TOWN"), "PID-11.3.1", Level::Subcomponent, "TOWN"},
        // The terminator belongs to the last element.
        {kStandard, in(kStandard, "CITY", 4), "PID-11.3.2", Level::Subcomponent, "CITY"},
        {kStandard, in(kStandard, "OBX|1"), "OBX[1]", Level::Segment,
         kStandard.substr(in(kStandard, "OBX|1"), 32)},
        {kStandard, in(kStandard, "ABCD"), "OBX[2]-5", Level::Field, R"(ABCD \H\bold\N\ \X4\ \Q)"},
        {kStandard, in(kStandard, "a\\F"), "OBX[1]-5", Level::Field, R"(a|b^c&d~e\f)"},
        {kStandard, 100000, "OBX[2]-5", Level::Field, R"(ABCD \H\bold\N\ \X4\ \Q)"},
        {kCustom, 3, "MSH-1", Level::Field, "*"},
        {kCustom, in(kCustom, "x!F"), "PID-5.1.1", Level::Subcomponent, "x*y%z"},
        {kCustom, in(kCustom, "%D*", 1), "PID-3[2].2", Level::Component, "D"},
        {kFramed, 0, "MSH", Level::Segment, "MSH|^~\\&|A"},
        {kFramed, 7, "MSH-1", Level::Field, "|"},
        {kFramed, in(kFramed, "A\r"), "MSH-3", Level::Field, "A"},
        {kFramed, in(kFramed, "\r\n", 1), "MSH-3", Level::Field, "A"},
        {kFramed, in(kFramed, "y"), "OBX-2", Level::Field, "y"},
        {kFramed, in(kFramed, "y", 1), "OBX-2", Level::Field, "y"},
        // A blank line and a line of framing bytes are segments without a name.
        {kFramed, in(kFramed, "\n\r", 1), "[1]", Level::Segment, ""},
        {kFramed, kFramed.size() - 2, "[2]", Level::Segment, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        SCOPED_TRACE(row.offset);
        const Message message(row.bytes);
        // At locates the byte at the offset; every row here expects it to be found.
        const Location location = message.At(row.offset);
        ASSERT_TRUE(location.found);
        EXPECT_EQ(location.level, row.level);
        // PathTo is cut at the location's own level, so the expected paths stop at the level given
        // in the row.
        EXPECT_EQ(FormatPath(location.PathTo(location.level)), row.path);
        EXPECT_EQ(ValueAt(message, location, location.level), row.value);
    }
}

// Without brackets, Select returns the first occurrence; an occurrence number beyond the last, or
// a name that never occurs, gives a non-present element.
TEST(Hl7Message, SelectGivesTheFirstOccurrenceOrTheOneInBrackets) {
    const Message message(kStandard);
    const auto value = [&](const char* path) {
        const Element element = message.Select(ParsePath(path).path);
        return element.present ? message.Value(element) : kAbsent;
    };
    EXPECT_EQ(value("MSH-10"), "MSG1");
    EXPECT_EQ(value("OBX-1"), "1");
    EXPECT_EQ(value("OBX[2]-1"), "2");
    EXPECT_EQ(value("OBX[3]-1"), kAbsent);
    EXPECT_EQ(value("ZZZ-1"), kAbsent);
    EXPECT_EQ(value("PID-2"), "");
}

// The offsets are where each segment's text starts after the framing bytes: MSH at 4, after the
// three byte order mark bytes and the VT. The LF then CR pair ends the PID line and then an empty
// line, and the last line's text starts after its leading FS.
TEST(Hl7Message, EveryLineIsASegment) {
    std::vector<std::pair<std::string, std::size_t>> segments;
    Message(kFramed).ForEachSegment(
        [&](const Segment& segment) { segments.emplace_back(segment.name, segment.offset); });
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"MSH", 4},
        {"PID", kFramed.find("PID")},
        {"", kFramed.find("\n\r") + 1},
        {"OBX", kFramed.find("OBX")},
        {"", kFramed.size() - 1}};
    EXPECT_EQ(segments, expected);
}

TEST(Hl7Message, LocationsCountTheirSiblings) {
    const Message message(kStandard);
    // The offset is the first 2 of 222, in the second repetition of PID-3.
    const Location location = message.At(kStandard.find("222"));
    EXPECT_EQ(location.segment.name, "PID");
    // lineIndex counts from zero, so the PID line after MSH is 1.
    EXPECT_EQ(location.segment.lineIndex, 1u);
    EXPECT_EQ((std::pair{location.occurrence.number, location.occurrence.count}),
              std::pair(1u, 1u));
    // PID has 11 fields after its name and 222 sits in field 3.
    EXPECT_EQ((std::pair{location.field.number, location.field.count}), std::pair(3u, 11u));
    EXPECT_EQ((std::pair{location.repetition.number, location.repetition.count}),
              std::pair(2u, 2u));
    // 222^^^S^SS has five components, and 222 is the first.
    EXPECT_EQ((std::pair{location.component.number, location.component.count}), std::pair(1u, 5u));
    EXPECT_EQ(FormatPath(location.PathTo(Level::Field)), "PID-3");
    // PathTo omits a number whose part has a single sibling, so the lone PID occurrence gets no
    // bracket while repetition 2 of 2 does.
    EXPECT_EQ(FormatPath(location.PathTo(Level::Subcomponent)), "PID-3[2].1.1");

    const Location obx = message.At(kStandard.find("OBX|2"));
    EXPECT_EQ((std::pair{obx.occurrence.number, obx.occurrence.count}), std::pair(2u, 2u));
    // An offset on the segment name has field number 0, yet the count still reports OBX's five
    // fields.
    EXPECT_EQ(obx.field.number, 0u);
    EXPECT_EQ(obx.field.count, 5u);
    // Asking for a deeper level than the location reached stops the path at the segment.
    EXPECT_EQ(FormatPath(obx.PathTo(Level::Component)), "OBX[2]");
    EXPECT_EQ(FormatPath(message.At(3).PathTo(Level::Field)), "MSH-1");
    // Counting MSH-1 as a field gives MSH 12 fields up to the version 2.5.
    EXPECT_EQ(message.At(3).field.count, 12u);

    // An empty text has no byte to locate, so found is false.
    EXPECT_FALSE(Message("").At(0).found);
}

// Every byte of every fixture: the parts nest, hold the byte where it lies in the text, and the
// path down to the subcomponent selects the same bytes again.
TEST(Hl7Message, EveryOffsetAgreesWithItsPath) {
    // The fourth text ends in a PID made only of delimiters, so its repetitions, components and
    // subcomponents are all empty.
    for (const std::string& bytes : {kStandard, kCustom, kFramed, std::string("MSH|\rPID|~^&")}) {
        const Message message(bytes);
        for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
            SCOPED_TRACE(offset);
            const Location at = message.At(offset);
            ASSERT_TRUE(at.found);
            // Framing bytes lie outside the occurrence's text, so the containment checks below are
            // only made for offsets inside it.
            const ByteRange text = at.occurrence.range;
            EXPECT_GE(at.occurrence.number, 1u);
            EXPECT_LE(at.occurrence.number, at.occurrence.count);
            if (at.level == Level::Segment) {
                EXPECT_EQ(at.field.number, 0u);
                continue;
            }
            const Part* outer = &at.occurrence;
            for (const Part* part : {&at.field, &at.repetition, &at.component, &at.subcomponent}) {
                EXPECT_GE(part->number, 1u);
                EXPECT_LE(part->number, part->count);
                EXPECT_LE(outer->range.begin, part->range.begin);
                EXPECT_LE(part->range.end, outer->range.end);
                // The end is inclusive because a terminator or delimiter byte belongs to the
                // element before it.
                if (offset >= text.begin && offset <= text.end) {
                    EXPECT_LE(part->range.begin, offset);
                    EXPECT_LE(offset, std::max(part->range.end, part->range.begin));
                }
                outer = part;
            }
            // Every number is written out, including occurrence 1 of 1, so selecting the path must
            // give exactly the one subcomponent range at the offset.
            const Path path{
                std::string(at.segment.name), at.occurrence.number, at.field.number,
                at.repetition.number,         at.component.number,  at.subcomponent.number};
            std::vector<ByteRange> selected;
            message.ForEachSelected(path, [&](const Segment&, std::uint32_t, const Element& e) {
                EXPECT_TRUE(e.present);
                selected.push_back(e.range);
            });
            EXPECT_EQ(selected, std::vector<ByteRange>{at.subcomponent.range});
        }
    }
}

TEST(Hl7Message, AHugeValueComesInPiecesThatMakeUpTheWholeValue) {
    std::string document;
    // 40000 copies of an 11-byte pattern with two escape sequences make a 440000-byte OBX-5.
    for (int i = 0; i < 40000; ++i) document += "ab\\F\\c\\X41\\";
    const std::string bytes = "MSH|^~\\&|A\rOBX|1|ED|||" + document + "\r";
    const Message message(bytes);
    for (const bool raw : {false, true}) {
        message.ForEachSelected(
            ParsePath("OBX-5").path, [&](const Segment&, std::uint32_t, const Element& element) {
                // scratch is a buffer passed to ForEachValuePiece, which gives the value in
                // pieces; joined rebuilds the value from those pieces.
                std::string scratch, joined;
                std::size_t pieces = 0;
                message.ForEachValuePiece(element, raw, scratch, [&](std::string_view piece) {
                    // Unescaped pieces may exceed kValuePieceBytes by up to 16 bytes, while raw
                    // pieces are only bounded by the whole text.
                    EXPECT_LE(piece.size(), raw ? bytes.size() : Message::kValuePieceBytes + 16);
                    joined += piece;
                    ++pieces;
                });
                EXPECT_EQ(joined, message.Value(element, raw));
                // The unescaped value has to arrive in more than four pieces, while the raw value
                // only needs at least one.
                EXPECT_GT(pieces, raw ? 0u : 4u);
            });
    }
}

TEST(Hl7Message, LinesGivenByTheReaderAreUsedAsTheyAre) {
    // Gives the Message only the MSH line, so the PID line in the same bytes is never seen.
    const std::vector<LineSpan> lines = {LineAt(kStandard, 0)};  // only the MSH line
    const Message message(kStandard, lines);
    // Selected builds a Message without given lines, which finds PID-8, showing that the bytes do
    // hold it.
    EXPECT_EQ(Selected(kStandard, "PID-8", false), std::vector<std::string>{"M"});
    int pids = 0;
    message.ForEachSelected(ParsePath("PID-8").path,
                            [&](const Segment&, std::uint32_t, const Element&) { ++pids; });
    EXPECT_EQ(pids, 0);
    // The given MSH line declares the standard delimiters, so they equal the defaults.
    EXPECT_EQ(message.GetDelimiters(), Delimiters{});
}

// A message starts at its MSH line, including a leading VT, and runs to the start of the next MSH
// line or batch segment. Offsets in FHS, BHS or the trailer lines, and any offset past the end
// while in the trailer, belong to no message.
TEST(Hl7Message, TheMessageAroundAnOffsetRunsFromMshToTheNextMessageOrBatchSegment) {
    const std::string batch =
        "FHS|^~\\&\rBHS|^~\\&\rMSH|^~\\&|1\rPID|1\r\x0BMSH|^~\\&|2\r\nPID|2\r\n\x1C\rBTS|2\rFTS|1";
    // second is found at the VT, so the second message's range begins at the framing byte rather
    // than at MSH.
    const std::size_t first = batch.find("MSH"), second = batch.find("\x0BMSH"),
                      trailer = batch.find("BTS");
    struct Row {
        std::size_t offset;
        std::optional<ByteRange> message;
    };
    const Row rows[] = {
        {0, std::nullopt},
        {first - 1, std::nullopt},
        {first, ByteRange{first, second}},
        {second - 1, ByteRange{first, second}},
        {second, ByteRange{second, trailer}},
        {batch.find("PID|2"), ByteRange{second, trailer}},
        {trailer - 1, ByteRange{second, trailer}},
        {trailer, std::nullopt},
        {batch.size() - 1, std::nullopt},
        {1000, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(MessageAround(batch, row.offset), row.message);
    }
    // Without an MSH line there is no message to return.
    EXPECT_EQ(MessageAround("junk\rPID|1\r", 6), std::nullopt);
    EXPECT_EQ(MessageAround("", 0), std::nullopt);
    // The text is 14 bytes. An offset past the end falls into the last line, which here is in a
    // message running to the end of the text.
    EXPECT_EQ(MessageAround("MSH|^~\\&\rPID|1", 99), (ByteRange{0, 14}));
}

}  // namespace
}  // namespace segvane::core
