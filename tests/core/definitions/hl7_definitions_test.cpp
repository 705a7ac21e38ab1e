// The compiled-in HL7 definitions: rows checked against values read from the source packages
// (hl7-dictionary 1.0.1, hl7.terminology 7.0.1), version resolution, the lookups' misses, and the
// rule that fields of 2.1-2.4 carry the field-name table's names.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/dictionary.h"
#include "definitions/field_name_table.h"
#include "definitions/hl7_definitions.h"

namespace segvane::core {
namespace {

using enum Optionality;

// The static_asserts pin the iterator category. Segment field lists and table code lists must be
// forward ranges, because std::ranges::find_if and std::ranges::distance are used on them below. A
// weaker iterator would fail the build here, before any test runs.
static_assert(std::forward_iterator<DefinitionList<ElementDefinition>::Iterator>);
static_assert(std::ranges::forward_range<DefinitionList<CodeDefinition>>);

TEST(Hl7Versions, KnownVersionsOldestFirst) {
    const std::vector<std::string_view> expected = {"2.1", "2.2",   "2.3", "2.3.1", "2.4",
                                                    "2.5", "2.5.1", "2.6", "2.7",   "2.7.1"};
    const auto known = KnownVersions();
    EXPECT_EQ(std::vector<std::string_view>(known.begin(), known.end()), expected);
}

// Each case holds the input text, the known version it should resolve to, and whether the match is
// exact. Dotted parts are compared as integers, so "02.05" equals 2.5 exactly, and a tuple sorts
// just before its own extensions. A version that is not known falls to the highest known one not
// above it. For example, "2.5.2" lies above (2,5,1) and below (2,6), so it gives 2.5.1, not exact.
// The twenty-three-digit first part still lands on 2.7.1. "0" and "2" lie below every known
// version yet resolve to 2.1.
TEST(Hl7Versions, ResolveComparesIntegerTuples) {
    struct Case {
        std::string_view text;
        std::string_view name;
        bool exact;
    };
    const Case cases[] = {
        {"2.1", "2.1", true},
        {"2.5", "2.5", true},
        {"2.5.1", "2.5.1", true},
        {"2.7.1", "2.7.1", true},
        {"02.05", "2.5", true},  // the same integers
        {"2.5.2", "2.5.1", false},
        {"2.5.0", "2.5", false},  // (2,5) is below (2,5,0), which is below (2,5,1)
        {"2.3.2", "2.3.1", false},
        {"2.8", "2.7.1", false},
        {"2.9", "2.7.1", false},
        {"2.10", "2.7.1", false},  // 10 is above 7, not below it
        {"3", "2.7.1", false},
        {"2.65", "2.7.1", false},
        {"99999999999999999999999.1", "2.7.1", false},
        {"2.4.9", "2.4", false},
        {"2", "2.1", false},  // (2) is below (2,1)
        {"1.0", "2.1", false},
        {"0", "2.1", false},
    };
    // ASSERT ends the whole test at the first text that fails to resolve, because the next lines
    // dereference the optional.
    for (const auto& [text, name, exact] : cases) {
        const auto resolved = ResolveVersion(text);
        ASSERT_TRUE(resolved.has_value()) << text;
        EXPECT_EQ(resolved->name, name) << text;
        EXPECT_EQ(resolved->exact, exact) << text;
    }
}

// Refused texts include empty parts from a leading, trailing or doubled dot, surrounding spaces,
// other separators, letters and a non-ASCII character. FindSegment must refuse the same texts, so
// text that cannot be parsed as a version never falls back to some default version.
TEST(Hl7Versions, ResolveRefusesWhatIsNotDigitsAndDots) {
    for (const std::string_view text :
         {"", ".", "2.", ".5", "2..5", "v2.5", " 2.5", "2.5 ", "2,5", "2.5-1", "2.x", "二.5"}) {
        EXPECT_FALSE(ResolveVersion(text).has_value()) << text;
        EXPECT_FALSE(FindSegment(text, "PID").has_value()) << text;
    }
}

// A component and subcomponent of 0 address the field itself. A length or table of 0 is what the
// lookup reports where the source gives none, as the 2.7 rows show. A max_repetitions of 0 appears
// on repeating fields such as 2.5 PID-5.
struct Row {
    std::string_view version;
    std::string_view segment;
    int field;
    int component;
    int subcomponent;
    std::string_view name;
    std::string_view data_type;
    Optionality optionality;
    int max_repetitions;
    int length;
    int table;
};

// The label reads like "2.5 PID-5.1.0" and is streamed into every check. Presence is asserted
// before any member is read. Repeats() must be true for every count other than 1, so both the 0 of
// 2.3.1 PID-3 and the 3 of 2.2 GT1-6 count as repeating.
void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const std::string where = std::string(row.version) + " " + std::string(row.segment) + "-" +
                                  std::to_string(row.field) + "." + std::to_string(row.component) +
                                  "." + std::to_string(row.subcomponent);
        const auto element =
            DescribeElement(row.version, row.segment, row.field, row.component, row.subcomponent);
        ASSERT_TRUE(element.has_value()) << where;
        EXPECT_EQ(element->name, row.name) << where;
        EXPECT_EQ(element->data_type, row.data_type) << where;
        EXPECT_EQ(element->optionality, row.optionality) << where;
        EXPECT_EQ(element->max_repetitions, row.max_repetitions) << where;
        EXPECT_EQ(element->Repeats(), row.max_repetitions != 1) << where;
        EXPECT_EQ(element->length, row.length) << where;
        EXPECT_EQ(element->table, row.table) << where;
    }
}

// Rows are spread over all ten versions, so a lookup that answers with a neighbouring version's
// data fails somewhere. PID-5 alone changes its type from PN to XPN at 2.3, its repetitions from 1
// to 0 at 2.3.1, its length from 48 to 250 at 2.5, its table from 0 to 200 at 2.6, and its length
// to 0 at 2.7.
TEST(Hl7Definitions, FieldsOfEveryVersionMatchTheSource) {
    // hl7-dictionary's segments.js, except the 2.1-2.4 names, which data/field-names.txt gives
    // ("Patient name" and "Observation results" in 2.1's source).
    ExpectRows({
        {"2.1", "PID", 5, 0, 0, "Patient Name", "PN", kRequired, 1, 48, 0},
        {"2.1", "PID", 8, 0, 0, "Sex", "ID", kOptional, 1, 1, 1},
        {"2.1", "OBX", 5, 0, 0, "Observation Results", "VARIES", kRequired, 1, 65, 0},
        {"2.2", "MSH", 9, 0, 0, "Message type", "CM_MSG", kRequired, 1, 7, 0},
        {"2.2", "GT1", 6, 0, 0, "Guarantor phone number - home", "TN", kOptional, 3, 40, 0},
        {"2.3", "PID", 5, 0, 0, "Patient Name", "XPN", kRequired, 1, 48, 0},
        {"2.3", "PID", 30, 0, 0, "Patient Death Indicator", "ID", kOptional, 1, 1, 136},
        {"2.3.1", "PID", 3, 0, 0, "Patient Identifier List", "CX", kRequired, 0, 20, 0},
        {"2.3.1", "PID", 5, 0, 0, "Patient Name", "XPN", kRequired, 0, 48, 0},
        {"2.4", "PID", 8, 0, 0, "Administrative Sex", "IS", kOptional, 1, 1, 1},
        {"2.4", "MSH", 9, 0, 0, "Message Type", "MSG", kRequired, 1, 15, 0},
        {"2.5", "PID", 5, 0, 0, "Patient Name", "XPN", kRequired, 0, 250, 0},
        {"2.5", "PID", 19, 0, 0, "SSN Number - Patient", "ST", kOptional, 1, 16, 0},
        {"2.5", "OBX", 5, 0, 0, "Observation Value", "VARIES", kOptional, 0, 99999, 0},
        {"2.5.1", "PID", 39, 0, 0, "Tribal Citizenship", "CWE", kOptional, 0, 250, 171},
        {"2.6", "PID", 5, 0, 0, "Patient Name", "XPN", kRequired, 0, 250, 200},
        {"2.6", "PID", 39, 0, 0, "Tribal Citizenship", "CWE", kOptional, 0, 705, 171},
        // Most 2.7 fields give no length; 2.7 also knows conditional and withdrawn fields.
        {"2.7", "PID", 5, 0, 0, "Patient Name", "XPN", kRequired, 0, 0, 200},
        {"2.7", "PID", 2, 0, 0, "Patient ID", "ST", kWithdrawn, 1, 0, 0},
        {"2.7", "OBX", 5, 0, 0, "Observation Value", "ST", kConditional, 0, 0, 0},
        {"2.7.1", "PID", 8, 0, 0, "Administrative Sex", "CWE", kOptional, 1, 0, 1},
        {"2.7.1", "PID", 40, 0, 0, "Patient Telecommunication Information", "XTN", kOptional, 0, 0,
         0},
    });
}

// A subcomponent is found through the component's data type. In 2.5, PID-5.1 is FN, and FN's first
// component Surname is PID-5.1.1. Optionality, length and table come from the entry inside that
// data type, which differs by version: MSH-9.3 is optional in 2.5 but required in 2.7.
TEST(Hl7Definitions, ComponentsAndSubcomponentsMatchTheSource) {
    // hl7-dictionary's fields.js: the components of a field's data type, and the components of
    // a component's data type.
    ExpectRows({
        {"2.1", "MSH", 9, 1, 0, "Message Type", "ID", kOptional, 1, 0, 0},
        {"2.1", "MSH", 9, 2, 0, "Trigger Event", "ID", kOptional, 1, 0, 0},
        {"2.5", "MSH", 9, 1, 0, "Message Code", "ID", kRequired, 1, 3, 76},
        {"2.5", "MSH", 9, 2, 0, "Trigger Event", "ID", kOptional, 1, 3, 3},
        {"2.5", "MSH", 9, 3, 0, "Message Structure", "ID", kOptional, 1, 7, 354},
        {"2.7", "MSH", 9, 3, 0, "Message Structure", "ID", kRequired, 1, 7, 354},
        {"2.3", "PID", 5, 1, 0, "Family Name", "ST", kOptional, 1, 0, 0},
        {"2.4", "PID", 5, 1, 1, "Surname", "ST", kOptional, 1, 0, 0},
        {"2.5", "PID", 5, 1, 0, "Family Name", "FN", kOptional, 1, 194, 0},
        {"2.5", "PID", 5, 1, 1, "Surname", "ST", kRequired, 1, 50, 0},
        {"2.5", "PID", 5, 1, 2, "Own Surname Prefix", "ST", kOptional, 1, 20, 0},
        {"2.5", "PID", 3, 4, 0, "Assigning Authority", "HD", kOptional, 1, 227, 363},
        {"2.5", "PID", 3, 4, 1, "Namespace ID", "IS", kOptional, 1, 20, 300},
        {"2.5", "PID", 3, 4, 3, "Universal ID Type", "ID", kConditional, 1, 6, 301},
        {"2.7.1", "PID", 5, 1, 0, "Family Name", "FN", kConditional, 1, 0, 0},
        {"2.7.1", "PID", 5, 1, 1, "Surname", "ST", kRequired, 1, 0, 0},
    });
}

// For each version, the segment's field list must agree, entry by entry, with DescribeElement for
// field numbers counted from 1. Patient Name must be the fifth entry in every version. The
// data-type lookup is checked the same way, through XPN's 14 components and ST's lack of any.
TEST(Hl7Definitions, SegmentsListTheirFieldsInOrder) {
    // Field counts and segment names of PID, as hl7-dictionary gives them.
    struct Case {
        std::string_view version;
        std::string_view name;
        std::size_t fields;
    };
    for (const auto& [version, name, fields] :
         {Case{"2.1", "Patient identification", 20},
          Case{"2.3.1", "Patient identification segment", 30},
          Case{"2.5", "Patient Identification", 39}, Case{"2.7.1", "Patient Identification", 40}}) {
        const auto pid = FindSegment(version, "PID");
        ASSERT_TRUE(pid.has_value()) << version;
        EXPECT_EQ(pid->id, "PID");
        EXPECT_EQ(pid->name, name) << version;
        ASSERT_EQ(pid->fields.size(), fields) << version;
        // Counting starts at 1, so the nth list entry is compared with field n, the same numbering
        // DescribeElement takes.
        int number = 0;
        for (const ElementDefinition& field : pid->fields) {
            ++number;
            const auto described = DescribeElement(version, "PID", number);
            ASSERT_TRUE(described.has_value()) << version << " PID-" << number;
            EXPECT_EQ(field.name, described->name) << version << " PID-" << number;
        }
        const auto patient_name = std::ranges::find_if(
            pid->fields,
            [](const ElementDefinition& field) { return field.name == "Patient Name"; });
        // Index 4 is the fifth entry, which is PID-5 in every version checked.
        EXPECT_EQ(std::ranges::distance(pid->fields.begin(), patient_name), 4) << version;
    }
    const auto xpn = FindDataType("2.5", "XPN");
    ASSERT_TRUE(xpn.has_value());
    EXPECT_EQ(xpn->id, "XPN");
    EXPECT_EQ(xpn->name, "Extended Person Name");
    EXPECT_EQ(xpn->components.size(), 14u);
    EXPECT_TRUE(FindDataType("2.5", "ST")->components.empty());
}

// Versions above 2.7.1 take 2.7.1's definitions whole, including its 40th PID field. 2.5.2 gets
// 2.5.1's length of 250, not the 705 of 2.6 above it. 1.0 lies below every known version and gets
// 2.1's PN.
TEST(Hl7Definitions, UnknownVersionsUseTheNearestLowerOne) {
    const auto as_271 = FindSegment("2.7.1", "PID");
    for (const std::string_view version : {"2.8", "2.9", "2.8.2"}) {
        const auto pid = FindSegment(version, "PID");
        ASSERT_TRUE(pid.has_value()) << version;
        EXPECT_EQ(pid->fields.size(), as_271->fields.size()) << version;
        EXPECT_EQ(DescribeElement(version, "PID", 40)->name,
                  "Patient Telecommunication Information");
    }
    EXPECT_EQ(DescribeElement("2.5.2", "PID", 39)->length, 250);   // 2.5.1's; 2.6 says 705
    EXPECT_EQ(DescribeElement("1.0", "PID", 5)->data_type, "PN");  // 2.1's
}

// Segment IDs match case-sensitively. A segment or data type that a version lacks is not borrowed
// from another version, as SFT in 2.1 and XPN in 2.2 show.
TEST(Hl7Definitions, MissesFindNothing) {
    EXPECT_FALSE(FindSegment("2.5", "ZPI").has_value());
    EXPECT_FALSE(FindSegment("2.5", "pid").has_value());
    EXPECT_FALSE(FindSegment("2.1", "SFT").has_value());  // newer than the version
    EXPECT_FALSE(FindDataType("2.5", "XYZ").has_value());
    EXPECT_FALSE(FindDataType("2.2", "XPN").has_value());
    struct Case {
        std::string_view version;
        std::string_view segment;
        int field;
        int component;
        int subcomponent;
    };
    // Each case fails at a different step of the walk from version to segment, field, component
    // and subcomponent, including numbers of zero or below and numbers one past the last entry.
    for (const auto& [version, segment, field, component, subcomponent] : {
             Case{"2.5", "ZPI", 1, 0, 0},
             Case{"2.5", "PID", 0, 0, 0},
             Case{"2.5", "PID", -1, 0, 0},
             Case{"2.5", "PID", 40, 0, 0},  // 2.5's PID has 39 fields
             Case{"2.5", "PID", 5, 15, 0},  // XPN has 14 components
             Case{"2.5", "PID", 5, -1, 0},
             Case{"2.5", "PID", 19, 1, 0},  // ST has no components
             Case{"2.3", "PID", 5, 1, 1},   // 2.3's family name is ST
             Case{"2.5", "PID", 5, 1, 6},   // FN has 5 components
             Case{"2.5", "PID", 5, 0, 1},   // a subcomponent needs its component
             Case{"2.5", "OBX", 5, 1, 0},   // VARIES has none listed
             Case{"x", "PID", 5, 0, 0},
         }) {
        EXPECT_FALSE(DescribeElement(version, segment, field, component, subcomponent).has_value())
            << version << ' ' << segment << '-' << field << '.' << component << '.' << subcomponent;
    }
}

// The expected dash is written as a universal character name, so the check compares against the en
// dash itself rather than against bytes typed into this file.
TEST(Hl7Definitions, SourceFaultsAreMended) {
    // 2.6's source spells the dash of "Set ID – PCE" as mis-decoded bytes, 2.7's MSA-8 name has
    // surrounding spaces, and 2.6 lists the data type ED among its segments.
    EXPECT_EQ(DescribeElement("2.6", "PCE", 1)->name, "Set ID \u2013 PCE");
    EXPECT_EQ(DescribeElement("2.7", "MSA", 8)->name, "Message Waiting Priority");
    // ED must be found only as a data type. The segment lookup of the same version must not list
    // it.
    EXPECT_FALSE(FindSegment("2.6", "ED").has_value());
    EXPECT_EQ(FindDataType("2.6", "ED")->name, "Encapsulated Data");
}

// Keys have the form "2.3PID.5". find_first_not_of stops at the segment's first letter. The
// segment is the next three characters, and the field number starts four characters further on,
// past the dot. Tracing "2.3PID.5": segment_at is 3, the version is "2.3", the segment is "PID"
// and the field is parsed from "5". Rows whose field the definitions lack are skipped and left out
// of the count.
TEST(Hl7Definitions, FieldsOf21To24CarryTheFieldNameTableNames) {
    // Every row of the panel's table whose field the definitions hold names it the same way.
    int compared = 0;
    for (const FieldNameRow& row : FieldNameRows()) {
        const std::size_t segment_at = row.key.find_first_not_of("0123456789.");
        const std::string_view version = row.key.substr(0, segment_at);
        const std::string_view segment = row.key.substr(segment_at, 3);
        const int field = std::stoi(std::string(row.key.substr(segment_at + 4)));
        const auto element = DescribeElement(version, segment, field);
        if (!element) continue;
        ++compared;
        EXPECT_EQ(element->name, LookupFieldName(row.key)) << row.key;
    }
    // All but 2.3 NSC-9 and 2.3 PRA-8, which the table fills in from other versions.
    EXPECT_EQ(compared, 4476 - 2);
}

// TableCodes keeps the source's order, and each entry holds both the code and its name.
TEST(Hl7CodeTables, CodesInTheSourceOrder) {
    // hl7.terminology's CodeSystem-v2-0001.json.
    EXPECT_EQ(TableName(1), "Administrative Sex");
    std::vector<std::string> codes;
    for (const CodeDefinition& code : TableCodes(1)) {
        codes.push_back(std::string(code.code) + "=" + std::string(code.name));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"F=Female", "M=Male", "O=Other", "U=Unknown",
                                               "A=Ambiguous", "N=Not applicable", "X=Non-Binary"}));
    EXPECT_EQ(TableCodes(3)[0].code, "X01");  // the terminology's order, not sorted
    EXPECT_EQ(TableCodes(3)[0].name, "PEX - Product experience");
}

// CodeName separates two cases. std::nullopt means the table or the code is unknown. An empty
// string means a known code that has no name, as in table 391. Codes compare byte for byte, so a
// different case, a trailing space or an empty code finds nothing.
TEST(Hl7CodeTables, CodeNames) {
    struct Case {
        int table;
        std::string_view code;
        std::optional<std::string_view> name;
    };
    const Case cases[] = {
        {1, "F", "Female"},
        {1, "X", "Non-Binary"},
        {1, "f", std::nullopt},  // codes match exactly
        {1, "F ", std::nullopt},
        {1, "", std::nullopt},
        {1, "Z", std::nullopt},
        {3, "A01", "ADT/ACK - Admit/visit notification"},
        {76, "ADT", "ADT message"},
        // Tables the terminology lacks come from hl7-dictionary.
        {136, "Y", "Yes"},
        {78, "AA",
         "Very abnormal (applies to non-numeric units, analogous to panic limits for "
         "numeric units)"},
        // Codes with a space, and codes the terminology gives no name.
        {391, "ENCODED ORDER", ""},
        {391, "PATIENT", ""},
        {10, "X", std::nullopt},    // a table without codes
        {9999, "F", std::nullopt},  // no such table
        {0, "F", std::nullopt},
        {-1, "F", std::nullopt},
    };
    for (const auto& [table, code, name] : cases) {
        EXPECT_EQ(CodeName(table, code), name) << table << ' ' << code;
    }
    // TableName gives an empty string for a table that does not exist, and the next test uses this
    // as its test for a table's existence.
    EXPECT_EQ(TableName(136), "Yes/no Indicator");  // the terminology's table name
    EXPECT_EQ(TableName(10), "Physician ID");
    EXPECT_TRUE(TableCodes(10).empty());
    EXPECT_EQ(TableName(9999), "");
    EXPECT_TRUE(TableCodes(9999).empty());
}

// Every table number from 1 to 9999 is tried, and one with an empty name is treated as absent.
// Each listed code must return its own listed name through CodeName. Two entries of one table that
// share a code but have different names would therefore fail here.
TEST(Hl7CodeTables, EveryCodeIsFoundByName) {
    int tables = 0;
    std::size_t codes = 0;
    for (int table = 1; table <= 9999; ++table) {
        if (TableName(table).empty()) continue;
        ++tables;
        for (const CodeDefinition& code : TableCodes(table)) {
            ++codes;
            EXPECT_EQ(CodeName(table, code.code), code.name) << table << ' ' << code.code;
        }
    }
    // The terminology's table list, and the codes of both sources.
    EXPECT_EQ(tables, 628);
    EXPECT_EQ(codes, 6325u);
}

// A number of zero or below gives an empty string. A positive number is left-padded with zeros to
// four digits, and a longer number is kept whole: 1 gives "0001" and 12345 gives "12345".
TEST(Hl7CodeTables, TableNumberText) {
    EXPECT_EQ(TableNumberText(0), "");
    EXPECT_EQ(TableNumberText(-3), "");
    EXPECT_EQ(TableNumberText(1), "0001");
    EXPECT_EQ(TableNumberText(200), "0200");
    EXPECT_EQ(TableNumberText(4000), "4000");
    EXPECT_EQ(TableNumberText(12345), "12345");
}

}  // namespace
}  // namespace segvane::core
