// LookupFieldName: the names the table must hold word for word, and the matching rule (letters
// without regard to case, every other byte exactly, no trimming, no numeric comparison).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "definitions/dictionary.h"
#include "definitions/field_name_table.h"

namespace segvane::core {
namespace {

using namespace std::string_literals;

struct Case {
    std::string key;
    std::string name;
};

void ExpectLookups(const std::vector<Case>& cases) {
    for (const auto& [key, name] : cases) EXPECT_EQ(LookupFieldName(key), name) << key;
}

TEST(LookupFieldName, MshRowsOfEveryVersion) {
    // Field number, then the name in 2.1, 2.2, 2.3 and 2.4; "" where the version has no such field.
    const std::vector<std::pair<int, std::vector<std::string>>> msh = {
        {1, {"Field Separator", "Field separator", "Field Separator", "Field Separator"}},
        {2,
         {"Encoding Character", "Encoding characters", "Encoding Characters",
          "Encoding Characters"}},
        {3,
         {"Sending Application", "Sending application", "Sending Application",
          "Sending Application"}},
        {4, {"Sending Facility", "Sending facility", "Sending Facility", "Sending Facility"}},
        {5,
         {"Receiving Application", "Receiving application", "Receiving Application",
          "Receiving Application"}},
        {6,
         {"Receiving Facility", "Receiving facility", "Receiving Facility", "Receiving Facility"}},
        {7,
         {"Date/Time of Message", "Date/Time of message", "Date/Time of Message",
          "Date/Time Of Message"}},
        {8, {"Security", "Security", "Security", "Security"}},
        {9, {"Message Type", "Message type", "Message Type", "Message Type"}},
        {10,
         {"Message Control ID", "Message control ID", "Message Control ID", "Message Control ID"}},
        {11, {"Processing ID", "Processing ID", "Processing ID", "Processing ID"}},
        {12, {"Version ID", "Version ID", "Version ID", "Version ID"}},
        {13, {"Sequence Number", "Sequence number", "Sequence Number", "Sequence Number"}},
        {14,
         {"Continuation Pointer", "Continuation pointer", "Continuation Pointer",
          "Continuation Pointer"}},
        {15,
         {"", "Accept acknowledgement type", "Accept Acknowledgment Type",
          "Accept Acknowledgment Type"}},
        {16,
         {"", "Application acknowledgement type", "Application Acknowledgment Type",
          "Application Acknowledgment Type"}},
        {17, {"", "Country code", "Country Code", "Country Code"}},
        {18, {"", "", "Character Set", "Character Set"}},
        {19, {"", "", "Principal Language of Message", "Principal Language Of Message"}},
        {20, {"", "", "", "Alternate Character Set Handling Scheme"}},
        {21, {"", "", "", "Conformance Statement ID"}},
        {22, {"", "", "", ""}},
    };
    const std::vector<std::string> versions = {"2.1", "2.2", "2.3", "2.4"};
    std::vector<Case> cases;
    for (const auto& [field, names] : msh) {
        for (std::size_t v = 0; v < versions.size(); ++v) {
            cases.push_back({versions[v] + "MSH." + std::to_string(field), names[v]});
        }
    }
    ExpectLookups(cases);
}

TEST(LookupFieldName, RowsGivenWordForWord) {
    ExpectLookups({
        {"2.1PID.2", "Patient ID (External ID)"},
        {"2.2PID.2", "Patient ID (External ID)"},
        {"2.3PID.2", "Patient ID (External ID)"},
        {"2.4PID.2", "Patient ID"},
        {"2.1PID.3", "Patient ID (Internal ID)"},
        {"2.2PID.3", "Patient ID (Internal ID)"},
        {"2.3PID.3", "Patient ID (Internal ID)"},
        {"2.4PID.3", "Patient Identifier List"},
        {"2.1PID.8", "Sex"},
        {"2.2PID.8", "Sex"},
        {"2.3PID.8", "Sex"},
        {"2.4PID.8", "Administrative Sex"},
        {"2.1PID.10", "Ethnic Group"},
        {"2.2PID.10", "Race"},
        {"2.3PID.10", "Race"},
        {"2.4PID.10", "Race"},
        {"2.1EVN.2", "Date/Time of Event"},
        {"2.2EVN.2", "Date/Time of Event"},
        {"2.3EVN.2", "Date/Time of Event"},
        {"2.4EVN.2", "Recorded Date/Time"},
        // Quotation marks, "&" and irregular spacing belong to the names.
        {"2.2OM3.4", "Valid Coded \"Answers\""},
        {"2.3OM3.3", "Valid Coded \"Answers\""},
        {"2.4OM3.3", "Valid Coded \"Answers\""},
        {"2.4PD1.4", "Patient Primary Care Provider Name & ID No."},
        {"2.2AL1.3", "Allergy Code/Mnemonic/Descri ption"},
        {"2.1OBX.11", "Observ Result Status"},
        {"2.1OBX.7", "References Range"},
        // 2.1 names carry a capital on each main word.
        {"2.1PID.1", "Set ID - Patient ID"},
        {"2.1NTE.2", "Source of Comment"},
        {"2.3PID.1", "Set ID - PID"},
        {"2.3PID.5", "Patient Name"},
        {"2.3NTE.2", "Source of Comment"},
        {"2.2AL1.1", "Set ID - Allergy"},
        {"2.4AIS.1", "Set ID - AIS"},
        {"2.4PID.31", "Identity Unknown Indicator"},
    });
}

TEST(LookupFieldName, MatchingRule) {
    ExpectLookups({
        // Letters compare without regard to case, in the segment and in the version's place.
        {"2.3pid.5", "Patient Name"},
        {"2.3Pid.5", "Patient Name"},
        {"2.3pId.5", "Patient Name"},
        {"2.4pd1.4", "Patient Primary Care Provider Name & ID No."},
        // No version chosen, or a version the table lacks.
        {"PID.5", ""},
        {"2.5PID.5", ""},
        {"2.3.1PID.5", ""},
        {"2PID.5", ""},
        {"2,3PID.5", ""},
        // Spaces count: no trimming anywhere.
        {" 2.3PID.5", ""},
        {"2.3 PID.5", ""},
        {"2.3PID.5 ", ""},
        {"2.3 PI.5", ""},
        // No numeric comparison of the field number.
        {"2.3PID.05", ""},
        {"2.3PID.+5", ""},
        // Field 0 and fields beyond the last one.
        {"2.3PID.0", ""},
        {"2.3MSH.0", ""},
        {"2.3PID.30", "Patient Death Indicator"},
        {"2.3PID.31", ""},
        {"2.4PID.38", "Production Class Code"},
        {"2.4PID.39", ""},
        {"2.1MSH.15", ""},
        {"2.1AL1.1", ""},
        // Site-defined segments, short or empty segment parts, leading markers.
        {"2.3ZPI.1", ""},
        {"2.4ZZZ.1", ""},
        {"2.3PI.1", ""},
        {"2.3.0", ""},
        {"2.3\x87MS.1", ""},
        // Bytes beyond A-Z and a-z are compared exactly: no folding of accented letters, no
        // cut at an embedded NUL, no match for a prefix or an extension of a key.
        {"2.3P\xC9"
         "D.5",
         ""},
        {"2.3PID.5\0"s, ""},
        {"2.3PID.", ""},
        {"2.3PID", ""},
        {"2.3PID.51", ""},
        {"", ""},
        {"=", ""},
        {"2.3PID.5=Patient Name", ""},
    });
}

TEST(LookupFieldName, FindsEveryRowByItsKeyInEitherCase) {
    for (const FieldNameRow& row : FieldNameRows()) {
        std::string lower(row.key);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        EXPECT_EQ(LookupFieldName(row.key), row.name) << row.key;
        EXPECT_EQ(LookupFieldName(lower), row.name) << lower;
    }
}

}  // namespace
}  // namespace segvane::core
