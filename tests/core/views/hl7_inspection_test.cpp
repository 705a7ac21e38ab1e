/*
 * Tests BuildInspectionTree, which breaks a parsed Message into rows for segments, fields,
 * repetitions, components and subcomponents, named and typed from the definitions of a chosen HL7
 * version. Rows and Find read a tree as a view would: nodes refer to their children by index, and
 * roots list the segment rows in order. The tests cover decoded values, hidden empty elements,
 * long values cut to a cell, a cap on rows and light validation problems. They also cover custom
 * delimiters and framing, and mapping a byte back to its row. InspectAt, the text built from its
 * result and the choice of definitions version are tested alongside.
 */
#include "views/hl7_inspection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/dictionary.h"
#include "definitions/hl7_version_choice.h"

namespace segvane::core {
namespace {

const std::string kAdt =
    "MSH|^~\\&|SND|FAC|RCV|FAC|20240101||ADT^A01|MSG1|P|2.5.1\r"
    "PID|1||111^^^H^MR~222^^^S^SS||DOE^JOHN&X^Q||19700101|F|||1 A\\T\\B ST\r"
    "PV1|1|I\r"
    "PV1|2|O\r"
    "ZZZ|custom\r";

// The rows of a tree, depth first, as "path|name|type|value".
std::vector<std::string> Rows(const InspectionTree& tree) {
    std::vector<std::string> rows;
    // The lambda receives itself as a parameter so it can recurse without std::function; a node is
    // pushed before its children, giving depth-first order.
    const auto visit = [&](auto&& self, int index) -> void {
        const InspectionNode& node = tree.nodes[index];
        rows.push_back(node.path + "|" + node.facts.name + "|" + std::string(node.facts.dataType) +
                       "|" + node.value);
        for (int child : node.children) self(self, child);
    };
    for (int root : tree.roots) visit(visit, root);
    return rows;
}

// A linear scan that returns the first node with that path, or null when there is none.
const InspectionNode* Find(const InspectionTree& tree, const std::string& path) {
    for (const InspectionNode& node : tree.nodes) {
        if (node.path == path) return &node;
    }
    return nullptr;
}

TEST(InspectionTree, BreaksAMessageDownWithTheStandardsNames) {
    const Message message(kAdt);
    // The false argument hides empty elements, which is why MSH-8 and PID-2 have no rows.
    const InspectionTree tree = BuildInspectionTree(message, "2.5.1", false);
    const std::vector<std::string> rows = Rows(tree);
    const std::vector<std::string> expected{
        "MSH|Message Header||",
        "MSH-1|Field Separator|ST||",
        "MSH-2|Encoding Characters|ST|^~\\&",
        "MSH-3|Sending Application|HD|SND",
        "MSH-4|Sending Facility|HD|FAC",
        "MSH-5|Receiving Application|HD|RCV",
        "MSH-6|Receiving Facility|HD|FAC",
        "MSH-7|Date/Time Of Message|TS|20240101",
        "MSH-9|Message Type|MSG|ADT^A01",
        "MSH-9.1|Message Code|ID|ADT",
        "MSH-9.2|Trigger Event|ID|A01",
        "MSH-10|Message Control ID|ST|MSG1",
        "MSH-11|Processing ID|PT|P",
        "MSH-12|Version ID|VID|2.5.1",
        "PID|Patient Identification||",
        "PID-1|Set ID - PID|SI|1",
        "PID-3|Patient Identifier List|CX|111^^^H^MR~222^^^S^SS",
        "PID-3[1]|Patient Identifier List|CX|111^^^H^MR",
        "PID-3[1].1|ID Number|ST|111",
        "PID-3[1].4|Assigning Authority|HD|H",
        "PID-3[1].5|Identifier Type Code|ID|MR",
        "PID-3[2]|Patient Identifier List|CX|222^^^S^SS",
        "PID-3[2].1|ID Number|ST|222",
        "PID-3[2].4|Assigning Authority|HD|S",
        "PID-3[2].5|Identifier Type Code|ID|SS",
        "PID-5|Patient Name|XPN|DOE^JOHN&X^Q",
        "PID-5.1|Family Name|FN|DOE",
        "PID-5.2|Given Name|ST|JOHN&X",
        "PID-5.2.1|||JOHN",
        "PID-5.2.2|||X",
        "PID-5.3|Second and Further Given Names or Initials Thereof|ST|Q",
        "PID-7|Date/Time of Birth|TS|19700101",
        "PID-8|Administrative Sex|IS|F",
        "PID-11|Patient Address|XAD|1 A&B ST",
        "PV1[1]|Patient Visit||",
        "PV1[1]-1|Set ID - PV1|SI|1",
        "PV1[1]-2|Patient Class|IS|I",
        "PV1[2]|Patient Visit||",
        "PV1[2]-1|Set ID - PV1|SI|2",
        "PV1[2]-2|Patient Class|IS|O",
        "ZZZ|||",
        "ZZZ-1|||custom",
    };
    EXPECT_EQ(rows, expected);
    // The meaning of a coded value comes with its node, here F of PID-8.
    EXPECT_EQ(Find(tree, "PID-8")->codeName, "Female");
}

TEST(InspectionTree, ShowsEmptyElementsOnlyWhenAsked) {
    const Message message(kAdt);
    // With true, empty elements get rows too, down to empty components such as PID-3[1].2.
    const InspectionTree shown = BuildInspectionTree(message, "2.5.1", true);
    ASSERT_NE(Find(shown, "MSH-8"), nullptr);
    ASSERT_NE(Find(shown, "PID-3[1].2"), nullptr);
    EXPECT_EQ(Find(BuildInspectionTree(message, "2.5.1", false), "MSH-8"), nullptr);
}

TEST(InspectionTree, CutsLongValuesToACellWithTheirLength) {
    // The value is far larger than any cell, so it must be cut.
    const std::string big(3'000'000, 'A');
    const std::string bytes = "MSH|^~\\&|A\rOBX|1|ED|||" + big + "\\T\\x\r";
    const Message message(bytes);
    const InspectionTree tree = BuildInspectionTree(message, "2.5.1", false);
    const InspectionNode* value = Find(tree, "OBX-5");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->valueCut);
    EXPECT_LE(value->value.size(), InspectionTree::kCellBytes);
    // The range still covers the whole raw field: the 3,000,000 A bytes plus the four bytes of
    // \T\x, counted before the escape is decoded.
    EXPECT_EQ(value->range.size(), big.size() + 4);
}

TEST(InspectionTree, StopsTakingSegmentsWhenFull) {
    const Message message(kAdt);
    // The last argument caps the number of rows at 20.
    const InspectionTree tree = BuildInspectionTree(message, "2.5.1", false, 20);
    // MSH takes 14 rows and PID the rest: the segments after it are counted, not shown.
    EXPECT_EQ(tree.roots.size(), 2u);
    // The three segments left out are PV1[1], PV1[2] and ZZZ.
    EXPECT_EQ(tree.segmentsLeftOut, 3u);
    // A byte of a segment that was left out maps to no row, which NodeAt reports as -1.
    EXPECT_EQ(tree.NodeAt(message.At(kAdt.find("PV1|2"))), -1);
    // Without a cap the whole fixture fits, so nothing is left out.
    EXPECT_EQ(BuildInspectionTree(message, "2.5.1", false).segmentsLeftOut, 0u);
}

TEST(InspectionTree, LightChecksSayWhatIsWrong) {
    // PID-3 and PID-5 are required and missing; PID-8 is no code of its table in 2.5.1 (it is IS,
    // user-defined: not checked); MSH-9.1 is ID with an HL7 table; PID-1 is longer than 4.
    const Message message(
        "MSH|^~\\&|A|B|C|D|20240101||XYZ^A01|1|P|2.5.1\r"
        "PID|12345|||||||Q\r"
        "ABC|1\r"
        "ZXX|1\r");
    const InspectionTree tree = BuildInspectionTree(message, "2.5.1", false);
    // A missing path is recorded as a failure and then yields no problems, so the remaining checks
    // still run.
    const auto problems = [&](const std::string& path) {
        const InspectionNode* node = Find(tree, path);
        EXPECT_NE(node, nullptr) << path;
        return node == nullptr ? std::vector<std::string>{} : node->problems;
    };
    EXPECT_EQ(problems("PID-3"), std::vector<std::string>{"Required field is empty"});
    EXPECT_EQ(problems("PID-5"), std::vector<std::string>{"Required field is empty"});
    EXPECT_TRUE(problems("PID-8").empty());
    ASSERT_EQ(problems("MSH-9.1").size(), 1u);
    EXPECT_EQ(problems("MSH-9.1")[0], "\"XYZ\" is not a code of table 0076 (Message Type)");
    ASSERT_EQ(problems("PID-1").size(), 1u);
    // PID-1 holds 12345, five bytes, one more than the 4 its definition allows.
    EXPECT_EQ(problems("PID-1")[0], "Longer than the standard allows: 5 bytes, at most 4");
    EXPECT_EQ(problems("ABC"), std::vector<std::string>{"Segment ABC is not defined in 2.5.1"});
    EXPECT_TRUE(problems("ZXX").empty());
    EXPECT_TRUE(problems("MSH-9.2").empty());
    // Rows above a problem say so, so that a folded tree still shows where to look.
    EXPECT_TRUE(Find(tree, "MSH-9")->problemBelow);
    EXPECT_TRUE(Find(tree, "MSH")->problemBelow);
    // Only ancestors are marked; the node holding the problem itself is not.
    EXPECT_FALSE(Find(tree, "MSH-9.1")->problemBelow);
    EXPECT_FALSE(Find(tree, "ZXX")->problemBelow);
}

TEST(InspectionTree, FlagsEncodingCharactersOfSeveralBytes) {
    // U+02DC for the tilde, as some national examples write it in UTF-8.
    const InspectionTree flagged =
        BuildInspectionTree(Message("MSH|^\xCB\x9C\\&|A|B\rPID|1\r"), "2.5", false);
    const InspectionNode* msh2 = Find(flagged, "MSH-2");
    ASSERT_NE(msh2, nullptr);
    // The problem is reported on MSH-2 itself.
    EXPECT_EQ(msh2->problems,
              std::vector<std::string>{
                  "Holds a character of several bytes: each of its bytes is read as a delimiter"});
    // The same two bytes placed in MSH-4 raise nothing on MSH-2.
    const InspectionTree plain =
        BuildInspectionTree(Message("MSH|^~\\&|A|B\xCB\x9C\rPID|1\r"), "2.5", false);
    ASSERT_NE(Find(plain, "MSH-2"), nullptr);
    EXPECT_TRUE(Find(plain, "MSH-2")->problems.empty());
}

TEST(InspectionTree, FindsTheRowOfEveryByte) {
    const Message message(kAdt);
    const InspectionTree tree = BuildInspectionTree(message, "2.5.1", false);
    const struct {
        std::string text;  // the bytes the offset is the start of
        std::string path;
    } cases[] =
        {
            {"PID|", "PID"},         {"|^~", "MSH-1"},      {"^~\\&", "MSH-2"},
            {"222^", "PID-3[2].1"},  {"JOHN", "PID-5.2.1"}, {"X^Q", "PID-5.2.2"},
            {"F|", "PID-8"},         {"|O", "PV1[2]-1"},    {"custom", "ZZZ-1"},
            {"||DOE", "PID-3[2].5"},  // a delimiter belongs to the element it ends
        };
    // Each text is found at its first occurrence in kAdt. For example, |^~ starts at the bar right
    // after MSH, which is MSH-1 itself. The bar in |O ends PV1[2]-1, and the first bar of ||DOE
    // ends PID-3[2].5.
    for (const auto& c : cases) {
        const std::size_t at = kAdt.find(c.text);
        ASSERT_NE(at, std::string::npos) << c.text;
        // Message::At turns the byte offset into the position NodeAt takes; NodeAt returns -1 when
        // no row covers it.
        const int node = tree.NodeAt(message.At(at));
        ASSERT_GE(node, 0) << c.text;
        EXPECT_EQ(tree.nodes[node].path, c.path) << c.text;
    }
    // An empty element that is not shown: its nearest shown row.
    const int hidden = tree.NodeAt(message.At(kAdt.find("^^^H") + 1));
    EXPECT_EQ(tree.nodes[hidden].path, "PID-3[1]");
}

TEST(InspectionTree, CustomDelimitersAndFraming) {
    // Required fields that are missing are shown even with empty elements hidden.
    const std::string bytes = "\x0BMSH*%$!@*SND*FAC\nPID*1**A%B$C*x!F!y\n\x1C\r";
    const Message message(bytes);
    const InspectionTree tree = BuildInspectionTree(message, "2.5.1", false);
    // PID-4's raw x!F!y shows as x*y, because ! is the escape character and F stands for the field
    // separator.
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{
                              "MSH|Message Header||",
                              "MSH-1|Field Separator|ST|*",
                              "MSH-2|Encoding Characters|ST|%$!@",
                              "MSH-3|Sending Application|HD|SND",
                              "MSH-4|Sending Facility|HD|FAC",
                              "MSH-7|Date/Time Of Message|TS|",
                              "MSH-9|Message Type|MSG|",
                              "MSH-10|Message Control ID|ST|",
                              "MSH-11|Processing ID|PT|",
                              "MSH-12|Version ID|VID|",
                              "PID|Patient Identification||",
                              "PID-1|Set ID - PID|SI|1",
                              "PID-3|Patient Identifier List|CX|A%B$C",
                              "PID-3[1]|Patient Identifier List|CX|A%B",
                              "PID-3[1].1|ID Number|ST|A",
                              "PID-3[1].2|Check Digit|ST|B",
                              "PID-3[2]|Patient Identifier List|CX|C",
                              "PID-4|Alternate Patient ID - PID|CX|x*y",
                              "PID-5|Patient Name|XPN|",
                          }));
    EXPECT_EQ(Find(tree, "PID-5")->problems, std::vector<std::string>{"Required field is empty"});
}

TEST(InspectElement, PathNameTypeAndMeaningAtAnOffset) {
    const Message message(kAdt);
    const auto at = [&](const std::string& text) {
        // InspectAt takes a byte offset into the raw text and a definitions version.
        return InspectAt(message, kAdt.find(text), "2.5.1");
    };
    // The path and the name are joined by two spaces.
    EXPECT_EQ(CaretLineText(at("DOE")), "PID-5.1  Family Name");
    // The tooltip adds a line for the data type and one for the meaning of the coded value.
    EXPECT_EQ(TooltipText(at("F|")), "PID-8  Administrative Sex\nData type: IS\nMeaning: Female");
    EXPECT_EQ(TooltipText(at("MR~")),
              "PID-3[1].5  Identifier Type Code\nData type: ID\nMeaning: Medical record number");
    // ZZZ-1 has no name, so the text is only its path.
    EXPECT_EQ(CaretLineText(at("custom")), "ZZZ-1");
    EXPECT_EQ(CaretLineText(at("PV1|2")), "PV1[2]  Patient Visit");
    EXPECT_EQ(CaretLineText(at("|^~")), "MSH-1  Field Separator");
    // The element InspectAt found can be passed to Message::Value, which returns its value with
    // the escape decoded.
    EXPECT_EQ(message.Value(at("A\\T").element), "1 A&B ST");
}

TEST(InspectElement, FieldNamesOfTheOlderVersionsComeFromThePanelsTable) {
    const Message message(kAdt);
    for (const char* version : {"2.1", "2.2", "2.3", "2.4"}) {
        // Three bytes before ^JOHN is the D of DOE, inside PID-5.
        const InspectedElement pid5 = InspectAt(message, kAdt.find("^JOHN") - 3, version);
        // The name must match the key formed by the version and PID.8, for example 2.3PID.8, and
        // must not be empty.
        EXPECT_EQ(FactsOf(version, ParsePath("PID-8").path).name,
                  LookupFieldName(std::string(version) + "PID.8"))
            << version;
        EXPECT_FALSE(FactsOf(version, ParsePath("PID-8").path).name.empty()) << version;
        EXPECT_TRUE(pid5.found);
    }
}

TEST(VersionChoice, TheFirstVersionLikeTextWins) {
    const struct {
        const char* chosen;
        const char* declared;
        const char* panel;
        const char* definitions;
        const char* reason;
    } cases[] = {
        {"", "2.5.1", "2.3", "2.5.1", "2.5.1 from MSH-12"},
        {"", "2.8", "", "2.7.1", "2.7.1 definitions for 2.8 from MSH-12"},
        {"2.4", "2.5.1", "", "2.4", "2.4 as chosen"},
        {"", "v2", "2.3", "2.3", "2.3 from the panel"},
        {"", "", "2.x", "2.5.1", "2.5.1 by default"},
        {"", "1.0", "", "2.1", "2.1 definitions for 1.0 from MSH-12"},
    };
    for (const auto& c : cases) {
        // The cases show the precedence: an explicit choice, then MSH-12, then the panel, then
        // 2.5.1. Text such as v2 or 2.x does not count as a version, and a declared 2.8 or 1.0 is
        // served by the 2.7.1 or 2.1 definitions.
        const VersionChoice choice = ChooseVersion(c.chosen, c.declared, c.panel);
        EXPECT_EQ(choice.definitions, c.definitions) << c.reason;
        EXPECT_EQ(choice.reason, c.reason);
    }
    // MSH-12 is read past the framing byte and only its first component is kept, so 2.3.1^x gives
    // 2.3.1. A header without MSH-12 gives an empty string.
    EXPECT_EQ(DeclaredVersion(Message("\x0BMSH|^~\\&||||||||||2.3.1^x\rPID|1\r")), "2.3.1");
    EXPECT_EQ(DeclaredVersion(Message("MSH|^~\\&|A\r")), "");
}

}  // namespace
}  // namespace segvane::core
