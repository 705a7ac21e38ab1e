/*
 * Answers the public definition lookups from the compiled-in rows. Each string is a slice of the
 * shared text pool picked by a TextId, and element and code lists are DefinitionLists that build
 * each definition from its row only when it is read. A version text is first resolved to a known
 * version, whose index in KnownVersions picks the parallel VersionRow. That row narrows the shared
 * segment and data type rows to the version's slice, which is sorted by id and binary-searched.
 * Code tables are found by number, with no version.
 */
#include "definitions/hl7_definitions.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <string>

#include "hl7_definition_data.h"

namespace segvane::core {
namespace {

using hl7_data::CompiledDefinitions;
using hl7_data::NamedRow;
using hl7_data::TextId;
using hl7_data::VersionRow;

std::string_view Text(TextId id) {
    const auto& data = CompiledDefinitions();
    const auto& row = data.texts[id];
    return data.text.substr(row.offset, row.length);
}

// Serves as the Reader of element lists. The row's letter becomes the Optionality with that
// letter, and a 0 keeps its meaning: no limit for repetitions, none for length and table.
ElementDefinition ReadElement(std::uint32_t index) {
    const auto& row = CompiledDefinitions().elements[index];
    return {Text(row.name),
            Text(row.data_type),
            static_cast<Optionality>(row.optionality),
            row.max_repetitions,
            static_cast<int>(row.length),
            row.table};
}

CodeDefinition ReadCode(std::uint32_t index) {
    const auto& row = CompiledDefinitions().codes[index];
    return {Text(row.code), Text(row.name)};
}

// Digits separated by single dots.
bool IsVersionText(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    if (text.find("..") != std::string_view::npos) return false;
    return std::ranges::all_of(text, [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// Removes the first number from a version text and returns it without leading zeros.
std::string_view TakeNumber(std::string_view& text) {
    const std::size_t dot = text.find('.');
    const std::string_view number = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // find_first_not_of gives npos when every digit is 0, and min clamps that to the size, so "0"
    // and "00" both become empty and compare equal, while "007" gives "7".
    return number.substr(std::min(number.find_first_not_of('0'), number.size()));
}

// Version texts compare as tuples of integers of any size; a tuple that starts another is lower.
std::strong_ordering CompareVersions(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        const std::string_view x = TakeNumber(a);
        const std::string_view y = TakeNumber(b);
        // With leading zeros gone, a longer digit string is the larger integer, so length decides
        // first and byte order only between equal lengths: "10" is above "9" by length, and "12"
        // is below "19" by bytes. Numbers of any size need no conversion.
        if (const auto order = x.size() <=> y.size(); order != 0) return order;
        if (const auto order = x <=> y; order != 0) return order;
    }
    // The text that still has numbers left is the longer tuple and so the greater: for "2.5"
    // against "2.5.0", b keeps "0", so the result is less.
    return a.empty() == b.empty() ? std::strong_ordering::equal
           : a.empty()            ? std::strong_ordering::less
                                  : std::strong_ordering::greater;
}

const VersionRow* FindVersion(std::string_view text) {
    // ResolveVersion returns a view of one of KnownVersions, so find locates it and its index
    // picks the parallel VersionRow. Text that is not a version gives null.
    const auto resolved = ResolveVersion(text);
    if (!resolved) return nullptr;
    const auto names = KnownVersions();
    const auto at =
        static_cast<std::size_t>(std::ranges::find(names, resolved->name) - names.begin());
    return &CompiledDefinitions().versions[at];
}

// The row with the given ID among rows sorted by ID.
const NamedRow* FindNamed(std::span<const NamedRow> rows, std::string_view id) {
    // lower_bound projects each row to its id text, so the rows must be in byte order of ids. The
    // equality check turns down the next higher id when the sought one is absent.
    const auto row =
        std::ranges::lower_bound(rows, id, {}, [](const NamedRow& r) { return Text(r.id); });
    return row != rows.end() && Text(row->id) == id ? &*row : nullptr;
}

const NamedRow* FindSegmentRow(const VersionRow& version, std::string_view id) {
    return FindNamed(
        CompiledDefinitions().segments.subspan(version.first_segment, version.segment_count), id);
}

const NamedRow* FindDataTypeRow(const VersionRow& version, std::string_view id) {
    return FindNamed(
        CompiledDefinitions().data_types.subspan(version.first_data_type, version.data_type_count),
        id);
}

DefinitionList<ElementDefinition> Elements(const NamedRow& row) {
    return {&ReadElement, row.first_element, row.element_count};
}

// The element numbered `number` (from 1) of a list, if it has one.
std::optional<ElementDefinition> Numbered(const DefinitionList<ElementDefinition>& list,
                                          int number) {
    // Zero, negatives and numbers past the end give nullopt, so callers need no bounds check;
    // number 1 reads index 0.
    if (number < 1 || static_cast<std::size_t>(number) > list.size()) return std::nullopt;
    return list[number - 1];
}

const hl7_data::TableRow* FindTable(int table) {
    const auto tables = CompiledDefinitions().tables;
    const auto row = std::ranges::lower_bound(tables, table, {}, &hl7_data::TableRow::number);
    return row != tables.end() && row->number == table ? &*row : nullptr;
}

}  // namespace

std::span<const std::string_view> KnownVersions() {
    return CompiledDefinitions().version_names;
}

std::optional<ResolvedVersion> ResolveVersion(std::string_view text) {
    if (!IsVersionText(text)) return std::nullopt;
    const auto names = KnownVersions();
    // Walks down from the newest known version and returns the first that is not above the text.
    // For "2.5.2", each newer version compares greater and 2.5.1 compares less, giving 2.5.1 with
    // exact false.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const auto order = CompareVersions(*name, text);
        if (order <= 0) return ResolvedVersion{*name, order == 0};
    }
    // Reached when every known version is above the text, as with "1.0"; the oldest is used, not
    // exact.
    return ResolvedVersion{names.front(), false};
}

std::optional<SegmentDefinition> FindSegment(std::string_view version, std::string_view segment) {
    const VersionRow* in = FindVersion(version);
    const NamedRow* row = in ? FindSegmentRow(*in, segment) : nullptr;
    if (!row) return std::nullopt;
    return SegmentDefinition{Text(row->id), Text(row->name), Elements(*row)};
}

std::optional<DataTypeDefinition> FindDataType(std::string_view version,
                                               std::string_view data_type) {
    const VersionRow* in = FindVersion(version);
    const NamedRow* row = in ? FindDataTypeRow(*in, data_type) : nullptr;
    if (!row) return std::nullopt;
    return DataTypeDefinition{Text(row->id), Text(row->name), Elements(*row)};
}

std::optional<ElementDefinition> DescribeElement(std::string_view version, std::string_view segment,
                                                 int field, int component, int subcomponent) {
    // Negative numbers and a subcomponent without its component fail before any search. Numbered
    // checks the field number.
    if (component < 0 || subcomponent < 0 || (component == 0 && subcomponent != 0))
        return std::nullopt;
    const VersionRow* in = FindVersion(version);
    const NamedRow* row = in ? FindSegmentRow(*in, segment) : nullptr;
    if (!row) return std::nullopt;
    auto element = Numbered(Elements(*row), field);
    // Each deeper level is a component of the data type of the level above.
    for (const int number : {component, subcomponent}) {
        // A zero number stops the descent at the level above: component 0 returns the field, and
        // subcomponent 0 returns the component.
        if (!element || number == 0) break;
        const NamedRow* type = FindDataTypeRow(*in, element->data_type);
        // A type with no row in this version, or with fewer components than the number (a
        // primitive has none), gives nullopt, which ends the loop.
        element = type ? Numbered(Elements(*type), number) : std::nullopt;
    }
    return element;
}

std::string_view TableName(int table) {
    const auto* row = FindTable(table);
    return row ? Text(row->name) : std::string_view();
}

std::optional<std::string_view> CodeName(int table, std::string_view code) {
    const auto* row = FindTable(table);
    if (!row) return std::nullopt;
    const auto& data = CompiledDefinitions();
    const auto codes = data.codes.subspan(row->first_code, row->code_count);
    // code_order is parallel to codes, so the same slice holds this table's positions in byte
    // order of their codes. Searching the positions, projected to their code text, finds a code
    // without reordering the source's list.
    const auto order = data.code_order.subspan(row->first_code, row->code_count);
    const auto code_at = [&](std::uint16_t position) { return Text(codes[position].code); };
    const auto found = std::ranges::lower_bound(order, code, {}, code_at);
    if (found == order.end() || code_at(*found) != code) return std::nullopt;
    return Text(codes[*found].name);
}

DefinitionList<CodeDefinition> TableCodes(int table) {
    const auto* row = FindTable(table);
    if (!row) return {&ReadCode, 0, 0};
    return {&ReadCode, row->first_code, row->code_count};
}

std::string TableNumberText(int table) {
    if (table <= 0) return {};
    const std::string digits = std::to_string(table);
    // Pads to at least four digits: 1 gives "0001", 123 gives "0123", and 12345 stays five digits.
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

}  // namespace segvane::core
