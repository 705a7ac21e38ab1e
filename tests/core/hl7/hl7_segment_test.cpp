/*
 * Tests reading a single HL7 line. KindOfLine tells a message header and batch segments from other
 * lines, allowing only certain framing bytes in front. ReadDelimiters takes the delimiters from a
 * header line and uses the standard ones for any it lacks. SegmentOfLine removes framing from a
 * segment's text and name and records where the text starts. CutFields, which splits every field
 * of a segment at once, is checked against SelectElement, which selects one field by path.
 */
#include "hl7/hl7_segment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/hl7_element.h"

namespace segvane::core {
namespace {

// The UTF-8 byte order mark, which may come before a header.
const std::string kBom = "\xEF\xBB\xBF";

TEST(Hl7Segment, KindOfLine) {
    struct Row {
        std::string line;
        LineKind kind;
    };
    // Framing is accepted only in some orders: a byte order mark then VT, FS then VT, or a form
    // feed in front. VT then a byte order mark is not a header. The name must be exactly
    // upper-case MSH followed by the end or a byte that is not a letter or digit.
    const Row rows[] = {
        {"MSH|^~\\&|A", LineKind::MessageHeader},
        {"MSH", LineKind::MessageHeader},
        {"MSH*%$!@", LineKind::MessageHeader},
        {"\x0BMSH|^~\\&", LineKind::MessageHeader},
        {kBom + "MSH|^~\\&", LineKind::MessageHeader},
        {kBom + "\x0B" + "MSH|", LineKind::MessageHeader},
        {"\x1C\x0BMSH|", LineKind::MessageHeader},
        {"\x0CMSH|", LineKind::MessageHeader},
        {"\x0B" + kBom + "MSH|", LineKind::Other},
        {"MSHX|", LineKind::Other},
        {"MSH1|", LineKind::Other},
        {"msh|", LineKind::Other},
        {"MS", LineKind::Other},
        {" MSH|", LineKind::Other},
        {"FHS|^~\\&", LineKind::BatchSegment},
        {"BHS|^~\\&", LineKind::BatchSegment},
        {"BTS|3", LineKind::BatchSegment},
        {"FTS|1", LineKind::BatchSegment},
        {"\x0B"
         "FHS|",
         LineKind::BatchSegment},
        {"BTSX|", LineKind::Other},
        {"PID|1", LineKind::Other},
        {"", LineKind::Other},
        {"\x1C", LineKind::Other},
        {kBom, LineKind::Other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(KindOfLine(row.line), row.kind);
    }
}

TEST(Hl7Segment, DelimitersComeFromTheHeaderWithStandardOnesForTheMissing) {
    struct Row {
        std::string line;
        Delimiters delimiters;
    };
    // The byte after MSH is the field separator; up to four bytes after it give component,
    // repetition, escape and subcomponent, stopping at the next field separator. Any delimiter not
    // given keeps its standard value, and bytes after the fourth, or a trailing FS, are not read.
    const Row rows[] = {
        {"MSH|^~\\&|A|B", {'|', '^', '~', '\\', '&'}},
        {"MSH|^~\\&#|A", {'|', '^', '~', '\\', '&'}},
        {"MSH*%$!@*A", {'*', '%', '$', '!', '@'}},
        {"MSH|^~|A", {'|', '^', '~', '\\', '&'}},
        {"MSH|%|A", {'|', '%', '~', '\\', '&'}},
        {"MSH||A", {'|', '^', '~', '\\', '&'}},
        {"MSH#", {'#', '^', '~', '\\', '&'}},
        {"MSH", {}},
        {"\x0B"
         "MSH!@#$%",
         {'!', '@', '#', '$', '%'}},
        {kBom + "MSH;^~\\&;x", {';', '^', '~', '\\', '&'}},
        {"MSH|^~\\&\x1C", {'|', '^', '~', '\\', '&'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(ReadDelimiters(row.line), row.delimiters);
    }
}

TEST(Hl7Segment, TextAndNameLeaveFramingOut) {
    struct Row {
        std::string line;
        char separator;
        std::string text;
        std::string name;
        std::size_t textOffset;  // in the line
        bool header;
    };
    // The name is the text up to the first separator and may have any length or be empty. A header
    // line's name is its first three letters whatever separator is passed, since "MSH*^" still
    // gives MSH. A trailing FS is dropped and a leading one moves the text's offset.
    const Row rows[] = {
        {"PID|1|2", '|', "PID|1|2", "PID", 0, false},
        {"PID", '|', "PID", "PID", 0, false},
        {"ZX1*a", '*', "ZX1*a", "ZX1", 0, false},
        {"OBX|1|x\x1C", '|', "OBX|1|x", "OBX", 0, false},
        {"\x1C", '|', "", "", 1, false},
        {"", '|', "", "", 0, false},
        {"\x0BMSH|^~\\&|A", '|', "MSH|^~\\&|A", "MSH", 1, true},
        {kBom + "\x0B" + "MSH|^", '|', "MSH|^", "MSH", 4, true},
        {"MSH*^", '|', "MSH*^", "MSH", 0, true},
        {"BHS|^~\\&", '|', "BHS|^~\\&", "BHS", 0, true},
        {"MSHX|1", '|', "MSHX|1", "MSHX", 0, false},
        {"A|B|C", '|', "A|B|C", "A", 0, false},
        {"|B||", '|', "|B||", "", 0, false},
        {"ZZ|1", '|', "ZZ|1", "ZZ", 0, false},
        {"ZZZZZ|1", '|', "ZZZZZ|1", "ZZZZZ", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // 100 stands for the line's offset in the whole text, so a segment's offset is 100 plus
        // where its text starts in the line.
        const Segment segment = SegmentOfLine(row.line, 100, row.separator);
        EXPECT_EQ(segment.text, row.text);
        EXPECT_EQ(segment.name, row.name);
        EXPECT_EQ(segment.offset, 100 + row.textOffset);
        EXPECT_EQ(segment.header, row.header);
    }
}

// Cutting a segment's fields at once gives each field as selecting it alone does, whatever the
// field lengths (short and long, across the sixteen-byte blocks the cut reads) and however many
// fields are asked for.
TEST(Hl7Segment, CutFieldsAgreesWithSelectingEachField) {
    const Delimiters delimiters;
    std::string long_;
    // 40 fields with lengths cycling from 0 to 18 bytes, so the fields start and end on both sides
    // of 16-byte boundaries.
    for (int i = 0; i < 40; ++i) long_ += std::string(static_cast<std::size_t>(i % 19), 'x') + '|';
    const std::vector<std::string> lines = {
        "PID|1||333^^^A||DOE^JOHN|", "PID",  "PID|",  "OBX|" + long_ + "end",
        "MSH|^~\\&|" + long_,        "MSH|", "ZZ|a|b"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const Segment segment = SegmentOfLine(line, 0, '|');
        // With most at 0 no fields are asked for, and with most at 100 more fields are asked for
        // than any line has.
        for (const std::size_t most : {0, 1, 2, 3, 17, 41, 100}) {
            // Starts with a stray entry, so a CutFields that appended rather than replaced would
            // fail the size and range checks.
            std::vector<ByteRange> fields{{7, 7}};
            CutFields(segment, delimiters, fields, most);
            EXPECT_LE(fields.size(), most);
            for (std::uint32_t field = 1; field <= most; ++field) {
                const Element alone = SelectElement(
                    segment, Path{std::string(segment.name), 0, field, 0, 0, 0}, delimiters);
                // A field exists in the cut exactly when selecting it alone finds it.
                ASSERT_EQ(field <= fields.size(), alone.present) << most << " " << field;
                // Once a field is absent, every later one is absent too, so the loop stops.
                if (!alone.present) break;
                EXPECT_EQ(fields[field - 1].begin, alone.range.begin) << field;
                EXPECT_EQ(fields[field - 1].end, alone.range.end) << field;
            }
        }
    }
}

}  // namespace
}  // namespace segvane::core
