#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/hl7_definitions.h"
#include "hl7/hl7_element.h"
#include "hl7/hl7_message.h"

namespace segvane::core {

// What the standard says of an element of a segment in a version. A field of 2.1-2.4 that the
// panel's field-name table holds takes that table's name, so both always agree.
struct ElementFacts {
    bool defined = false;
    std::string name;
    std::string_view dataType;
    Optionality optionality = Optionality::kOptional;
    int length = 0;
    int table = 0;
};

// The facts of the element a path names: the segment when it has no field, else the field,
// component or subcomponent. Occurrence and repetition are not looked at.
ElementFacts FactsOf(std::string_view version, const Path& path);

// The name a code has in its table, for an element's value; empty when there is none. Only
// short values are looked up: a code is never long.
std::string CodeMeaning(int table, std::string_view value);

// The element that holds a byte of a message, the innermost one, with what the standard says of
// it: what the caret line, the tooltip and Copy path / Copy value show.
struct InspectedElement {
    bool found = false;  // false in a message without bytes
    Path path;
    std::string pathText;  // "PID-5.1", "OBX[2]-5"
    Element element;
    ElementFacts facts;
    std::string codeName;  // "Female" for PID-8 "F"; empty when not coded or unknown
};
InspectedElement InspectAt(const Message& message, std::size_t offset, std::string_view version);
// The same for a location the caller has found already.
InspectedElement InspectLocation(const Message& message, const Location& location,
                                 std::string_view version);

// "PID-5.1  Family Name": the path, two spaces and the name (the path alone when unnamed).
std::string CaretLineText(const InspectedElement& inspected);
// The path and name, then "Data type: XPN" and "Meaning: Female" on lines of their own where
// they apply.
std::string TooltipText(const InspectedElement& inspected);

// One row of the Inspector's tree.
struct InspectionNode {
    Level level = Level::Segment;
    std::uint32_t number = 0;  // among its siblings of the same level, from 1
    std::string path;
    ElementFacts facts;
    ByteRange range;        // its bytes in the message
    bool leaf = false;      // holds no delimiter of a lower level: its value is unescaped
    std::string value;      // the value's start, unescaped for a leaf; at most about a cell
    bool valueCut = false;  // the value goes on past `value`
    std::string codeName;   // the code's name from its table
    std::vector<std::string> problems;  // what the light checks found wrong, for the reader
    bool problemBelow = false;          // a row below this one has problems
    int parent = -1;
    std::vector<int> children;
};

// A message broken down: its segments, their fields, and below a field its repetitions (where
// there are several), components (where there are several) and subcomponents (likewise).
struct InspectionTree {
    static constexpr std::size_t kCellBytes = 120;  // the most of a value a row holds
    // The most rows a tree holds: a message of a million segments would take gigabytes.
    static constexpr std::size_t kMaxRows = 200'000;

    std::vector<InspectionNode> nodes;
    std::vector<int> roots;           // the segments, in order
    std::vector<int> segmentOfLine;   // the node of each line of the message; -1 when none
    std::size_t segmentsLeftOut = 0;  // segments not in the tree, as it was full

    // The deepest row that holds a location; -1 when none does (a hidden empty element's
    // segment row is still found).
    int NodeAt(const Location& location) const;
};

// The tree of a message in a version's definitions. Once it holds maxRows rows, the segments
// after are left out (counted in segmentsLeftOut). Empty elements are left out unless
// `showEmpty`; a required field that is empty is always shown, with its problem. Checks: a
// required field that is empty, a value longer than the standard's length, a code missing from
// an HL7 table (data type ID; user-defined tables are not checked), a segment the version does
// not define (never a Z-segment).
InspectionTree BuildInspectionTree(const Message& message, std::string_view version, bool showEmpty,
                                   std::size_t maxRows = InspectionTree::kMaxRows);

}  // namespace segvane::core
