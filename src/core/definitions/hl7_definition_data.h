#pragma once

// The compiled-in HL7 definitions as embed_hl7_definitions writes them from
// data/hl7-definitions.txt: plain integer rows over one text pool, so the data needs neither
// parsing nor relocation when the program starts. Only hl7_definitions.cpp reads them.

#include <cstdint>
#include <span>
#include <string_view>

namespace segvane::core::hl7_data {

// Index into DefinitionData::texts.
using TextId = std::uint16_t;

struct TextRow {
    std::uint32_t offset;  // into DefinitionData::text
    std::uint32_t length;
};

// A segment and its fields, or a data type and its components.
struct NamedRow {
    TextId id;    // "PID", "XPN"
    TextId name;  // "Patient Identification", "Extended Person Name"
    std::uint32_t first_element;
    std::uint32_t element_count;
};

struct ElementRow {
    TextId name;
    TextId data_type;
    std::uint32_t length;          // 0: none given
    std::uint16_t table;           // 0: none
    std::uint8_t max_repetitions;  // 0: no limit
    char optionality;              // 'O', 'R', 'C' or 'W'
};

// Segments and data types of one version, each sorted by id in byte order.
struct VersionRow {
    std::uint32_t first_segment;
    std::uint32_t segment_count;
    std::uint32_t first_data_type;
    std::uint32_t data_type_count;
};

struct TableRow {
    std::uint16_t number;
    TextId name;
    std::uint32_t first_code;
    std::uint32_t code_count;
};

struct CodeRow {
    TextId code;
    TextId name;
};

struct DefinitionData {
    std::string_view text;
    std::span<const TextRow> texts;
    std::span<const std::string_view> version_names;  // oldest first
    std::span<const VersionRow> versions;             // parallel to version_names
    std::span<const NamedRow> segments;
    std::span<const NamedRow> data_types;
    std::span<const ElementRow> elements;  // lists shared between versions where equal
    std::span<const TableRow> tables;      // sorted by number
    std::span<const CodeRow> codes;        // each table's codes in the source's order
    // Parallel to codes: for each table, the positions of its codes within the table, in the
    // byte order of the codes.
    std::span<const std::uint16_t> code_order;
};

const DefinitionData& CompiledDefinitions();

}  // namespace segvane::core::hl7_data
