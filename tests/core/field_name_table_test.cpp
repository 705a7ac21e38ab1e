// The shape of the built-in field-name table: which versions, segments and fields it holds, the
// form and order of its keys, and that it is exactly data/field-names.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/field_name_table.h"

namespace segvane::core {
namespace {

// Segment ID and highest field number of every segment, per version.
const std::map<std::string, std::string> kSegmentsByVersion = {
    {"2.1",
     "ACC 3, ADD 1, BHS 12, BLG 3, BTS 3, DG1 14, DSC 1, DSP 5, ERR 1, EVN 4, FHS 12, FT1 22, "
     "FTS 2, GT1 20, IN1 44, MRG 3, MSA 5, MSH 14, NCK 1, NK1 5, NPU 2, NSC 9, NST 15, NTE 3, "
     "OBR 36, OBX 12, ORC 14, ORO 4, PID 20, PR1 13, PV1 49, QRD 12, QRF 5, RX1 25, UB1 22, "
     "URD 7, URS 5"},
    {"2.2",
     "ACC 3, ADD 1, AL1 6, BHS 12, BLG 3, BTS 3, DG1 16, DSC 1, DSP 5, ERR 1, EVN 5, FHS 12, "
     "FT1 23, FTS 2, GT1 21, IN1 46, IN2 30, IN3 25, MFA 5, MFE 4, MFI 6, MRG 4, MSA 6, MSH 17, "
     "NCK 1, NK1 13, NPU 2, NSC 9, NST 15, NTE 3, OBR 36, OBX 16, ODS 4, ODT 3, OM1 42, OM2 11, "
     "OM3 8, OM4 15, OM5 4, OM6 3, ORC 19, PID 27, PR1 14, PRA 7, PV1 50, PV2 9, QRD 12, QRF 8, "
     "RQ1 7, RQD 10, RXA 12, RXC 4, RXD 15, RXE 24, RXG 16, RXO 17, RXR 4, STF 16, UB1 23, "
     "UB2 16, URD 7, URS 8"},
    {"2.3",
     "ACC 6, ADD 1, AIG 14, AIL 12, AIP 12, AIS 10, AL1 6, APR 5, ARQ 23, AUT 10, BHS 12, BLG 3, "
     "BTS 3, CDM 13, CM0 11, CM1 3, CM2 4, CSP 4, CSR 16, CSS 3, CTD 7, CTI 3, DB1 8, DG1 19, "
     "DRG 10, DSC 1, DSP 5, EQL 4, ERQ 3, ERR 1, EVN 6, FAC 12, FHS 12, FT1 25, FTS 2, GOL 21, "
     "GT1 55, IN1 49, IN2 72, IN3 25, LCC 4, LCH 5, LDP 11, LOC 8, LRL 6, MFA 5, MFE 4, MFI 6, "
     "MRG 7, MSA 6, MSH 19, NCK 1, NK1 37, NPU 2, NSC 9, NST 15, NTE 3, OBR 43, OBX 17, ODS 4, "
     "ODT 3, OM1 47, OM2 10, OM3 7, OM4 14, OM5 3, OM6 2, ORC 19, PCR 23, PD1 12, PDC 15, "
     "PEO 25, PES 13, PID 30, PR1 15, PRA 8, PRB 25, PRC 18, PRD 9, PSH 14, PTH 6, PV1 52, "
     "PV2 37, QAK 2, QRD 12, QRF 9, RDF 2, RDT 1, RF1 11, RGS 3, ROL 8, RQ1 7, RQD 10, RXA 22, "
     "RXC 6, RXD 24, RXE 30, RXG 22, RXO 22, RXR 4, SCH 25, SPR 4, STF 26, TXA 23, UB1 23, "
     "UB2 17, URD 7, URS 9, VAR 6, VTQ 5"},
    {"2.4",
     "ABS 14, ACC 10, ADD 1, AFF 5, AIG 14, AIL 12, AIP 12, AIS 12, AL1 6, APR 5, ARQ 25, "
     "AUT 10, BHS 12, BLC 2, BLG 3, BTS 3, CDM 13, CM0 11, CM1 3, CM2 4, CNS 6, CSP 4, CSR 16, "
     "CSS 3, CTD 7, CTI 3, DB1 8, DG1 19, DRG 11, DSC 2, DSP 5, ECD 5, ECR 3, EDU 8, EQL 4, "
     "EQP 5, EQU 5, ERQ 3, ERR 1, EVN 7, FAC 12, FHS 12, FT1 26, FTS 2, GOL 21, GP1 5, GP2 14, "
     "GT1 55, IAM 20, IN1 49, IN2 72, IN3 25, INV 18, ISD 3, LAN 4, LCC 4, LCH 5, LDP 12, LOC 9, "
     "LRL 6, MFA 6, MFE 5, MFI 6, MRG 7, MSA 6, MSH 21, NCK 1, NDS 4, NK1 37, NPU 2, NSC 9, "
     "NST 15, NTE 4, OBR 47, OBX 19, ODS 4, ODT 3, OM1 47, OM2 10, OM3 7, OM4 14, OM5 3, OM6 2, "
     "OM7 24, ORC 25, ORG 12, PCR 23, PD1 21, PDA 9, PDC 15, PEO 25, PES 13, PID 38, PR1 18, "
     "PRA 12, PRB 25, PRC 18, PRD 9, PSH 14, PTH 6, PV1 52, PV2 47, QAK 6, QID 2, QPD 3, QRD 12, "
     "QRF 10, QRI 3, RCP 7, RDF 2, RDT 1, RF1 11, RGS 3, RMI 3, ROL 12, RQ1 7, RQD 10, RXA 22, "
     "RXC 7, RXD 27, RXE 31, RXG 22, RXO 24, RXR 5, SAC 44, SCH 27, SID 4, SPR 4, STF 29, "
     "TCC 14, TCD 8, TXA 23, UB1 23, UB2 17, URD 7, URS 9, VAR 6, VTQ 5"},
};

using FieldsBySegment = std::map<std::string, std::set<int>>;

// Turns "ACC 3, ADD 1" into ACC with fields {1,2,3} and ADD with field {1}. The >> operator skips
// the space that follows each comma, ignore(1) drops the comma itself, and the loop ends when
// reading fails at the end of the string.
FieldsBySegment ExpectedFields(const std::string& list) {
    FieldsBySegment fields;
    std::istringstream in(list);
    std::string segment;
    int highest = 0;
    while (in >> segment >> highest) {
        for (int field = 1; field <= highest; ++field) fields[segment].insert(field);
        in.ignore(1);  // the comma
    }
    return fields;
}

// Every key must match the pattern. Its captured version, segment and field build the same
// version-to-segment-to-field sets as ExpectedFields, and the two must be equal, so each segment
// has every field from 1 to its highest and none beyond. The per-version totals add up as 428 +
// 767 + 1470 + 1811 = 4476, the total row count.
TEST(FieldNameTable, HoldsExactlyTheFieldsOfEachVersion) {
    // version, segment ID, field number without leading zeros (and so never 0)
    const std::regex key_form(R"((2\.[1-4])([A-Z0-9]{3})\.([1-9][0-9]*))");
    std::map<std::string, FieldsBySegment> actual;
    for (const FieldNameRow& row : FieldNameRows()) {
        std::match_results<std::string_view::const_iterator> parts;
        // ASSERT ends the test at the first bad key, because the captures used next would then be
        // empty.
        ASSERT_TRUE(std::regex_match(row.key.begin(), row.key.end(), parts, key_form)) << row.key;
        actual[parts[1]][parts[2]].insert(std::stoi(parts[3]));
    }

    EXPECT_EQ(FieldNameRows().size(), 4476u);
    const std::map<std::string, std::pair<std::size_t, std::size_t>> totals = {
        {"2.1", {37, 428}}, {"2.2", {62, 767}}, {"2.3", {110, 1470}}, {"2.4", {138, 1811}}};
    // The comparison is checked in both directions: the sizes must match, and every listed version
    // must have its segments, so a version with no rows at all fails here.
    ASSERT_EQ(actual.size(), kSegmentsByVersion.size());
    for (const auto& [version, list] : kSegmentsByVersion) {
        const FieldsBySegment expected = ExpectedFields(list);
        EXPECT_EQ(actual[version], expected) << version;
        std::size_t fields = 0;
        for (const auto& [segment, numbers] : expected) fields += numbers.size();
        EXPECT_EQ(std::pair(expected.size(), fields), totals.at(version)) << version;
    }
}

// A strict less-than between neighbours proves both uniqueness and order. std::string_view
// compares through char_traits<char>, which orders characters as unsigned bytes.
TEST(FieldNameTable, KeysAreUniqueAndInByteOrderAndNamesAreNonEmpty) {
    const auto rows = FieldNameRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].name.empty()) << rows[i].key;
        if (i > 0) {
            EXPECT_LT(rows[i - 1].key, rows[i].key);
        }
    }
    // Byte order puts field 10 before field 2.
    const auto bhs = std::ranges::find(rows, "2.1BHS.1", &FieldNameRow::key);
    // This guard makes sure the four rows after BHS.1 exist before they are dereferenced.
    ASSERT_LE(bhs + 5, rows.end());
    const std::vector<std::string_view> next = {(bhs + 1)->key, (bhs + 2)->key, (bhs + 3)->key,
                                                (bhs + 4)->key};
    EXPECT_EQ(next,
              (std::vector<std::string_view>{"2.1BHS.10", "2.1BHS.11", "2.1BHS.12", "2.1BHS.2"}));
}

// The file is rebuilt as "key=name\n" per row, in table order. It is read in binary mode so line
// endings are not translated, which means it must use only "\n" and end with one.
// SEGVANE_SOURCE_DIR is a string literal joined to the relative path.
TEST(FieldNameTable, IsTheDataFileByteForByte) {
    std::ifstream in(SEGVANE_SOURCE_DIR "/data/field-names.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string compiled;
    for (const FieldNameRow& row : FieldNameRows()) {
        compiled.append(row.key).append("=").append(row.name).append("\n");
    }
    EXPECT_EQ(compiled, file);
}

}  // namespace
}  // namespace segvane::core
