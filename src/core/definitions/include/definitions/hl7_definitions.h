#pragma once

// The HL7 standard's definitions of versions 2.1 to 2.7.1, compiled in from
// data/hl7-definitions.txt: segments with their fields, data types with their components, and the
// code tables, which all versions share. Lookups search sorted constant rows (O(log n)) and
// allocate nothing; nothing is parsed at start-up. Every returned string_view points into that
// constant data and stays valid for the life of the program. Names are UTF-8.
//
// A version argument is any version text: a version the data does not have is read as the nearest
// lower one that it has (see ResolveVersion), and text that is not a version finds nothing.
// Segment and data type IDs match exactly ("PID", not "pid").

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace segvane::core {

// The versions the data holds, oldest first: "2.1", "2.2", "2.3", "2.3.1", ... "2.7.1".
std::span<const std::string_view> KnownVersions();

struct ResolvedVersion {
    std::string_view name;  // one of KnownVersions()
    bool exact = false;     // the text names that version itself
};

// The known version to use for a version text: digits separated by dots, compared as tuples of
// integers ("2.10" is above "2.9"); the highest known version not above the text, or "2.1" for
// anything below it. "2.8" gives 2.7.1, "2.5.2" gives 2.5.1, "1.0" gives 2.1. Nullopt when the
// text is not digits separated by single dots ("", "2.", "v2.5", " 2.5").
std::optional<ResolvedVersion> ResolveVersion(std::string_view text);

// A field's or component's usage as the standard states it.
enum class Optionality : char {
    kOptional = 'O',
    kRequired = 'R',
    kConditional = 'C',
    kWithdrawn = 'W',  // kept only as a placeholder for its number
};

// A field of a segment, a component of a data type, or a subcomponent (a component of the
// component's data type).
struct ElementDefinition {
    std::string_view name;       // "Patient Name"
    std::string_view data_type;  // "XPN"; its components come from FindDataType
    Optionality optionality = Optionality::kOptional;
    int max_repetitions = 1;  // 1: does not repeat; 0: repeats without a limit
    int length = 0;           // the most characters; 0 when the version gives none
    int table = 0;            // code table number (0001 is 1); 0 when none

    bool Repeats() const { return max_repetitions != 1; }
};

// A code of a code table.
struct CodeDefinition {
    std::string_view code;  // "F"
    std::string_view name;  // "Female"; empty where the source gives none
};

// A read-only list over constant rows, each definition made as it is read: use it in a
// range-for, with size(), or with [i] (0-based: fields[0] is field 1). Iterators hold no pointer
// to the list, so they stay valid after the list object is gone.
template <typename Definition>
class DefinitionList {
public:
    using Reader = Definition (*)(std::uint32_t row);

    class Iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using value_type = Definition;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(Reader read, std::uint32_t row) : read_(read), row_(row) {}

        Definition operator*() const { return read_(row_); }
        Iterator& operator++() {
            ++row_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++row_;
            return before;
        }
        bool operator==(const Iterator& other) const { return row_ == other.row_; }

    private:
        Reader read_ = nullptr;
        std::uint32_t row_ = 0;
    };

    DefinitionList() = default;
    DefinitionList(Reader read, std::uint32_t first_row, std::uint32_t count)
        : read_(read), first_row_(first_row), count_(count) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Definition operator[](std::size_t index) const {
        return read_(first_row_ + static_cast<std::uint32_t>(index));
    }
    Iterator begin() const { return {read_, first_row_}; }
    Iterator end() const { return {read_, first_row_ + count_}; }

private:
    Reader read_ = nullptr;
    std::uint32_t first_row_ = 0;
    std::uint32_t count_ = 0;
};

struct SegmentDefinition {
    std::string_view id;    // "PID"
    std::string_view name;  // "Patient Identification"
    DefinitionList<ElementDefinition> fields;
};

struct DataTypeDefinition {
    std::string_view id;                           // "XPN"
    std::string_view name;                         // "Extended Person Name"
    DefinitionList<ElementDefinition> components;  // empty for a primitive type such as ST
};

std::optional<SegmentDefinition> FindSegment(std::string_view version, std::string_view segment);
std::optional<DataTypeDefinition> FindDataType(std::string_view version,
                                               std::string_view data_type);

// The definition at segment-field.component.subcomponent (numbers from 1): the field when
// component is 0, the component when subcomponent is 0, else the subcomponent. Nullopt when the
// version has no such element, including a component of a field whose type has none (ST) and a
// subcomponent asked for without its component.
std::optional<ElementDefinition> DescribeElement(std::string_view version, std::string_view segment,
                                                 int field, int component = 0,
                                                 int subcomponent = 0);

// The name of a code table ("Administrative Sex" for 1); empty when the data has no such table.
std::string_view TableName(int table);

// The name of a code in a table; nullopt when the table does not hold the code. Codes match
// exactly, byte for byte.
std::optional<std::string_view> CodeName(int table, std::string_view code);

// Every code of a table in the source's order; empty when the data holds no codes for it.
DefinitionList<CodeDefinition> TableCodes(int table);

// A table number as HL7 writes it, four digits: "0001"; empty for 0 (no table).
std::string TableNumberText(int table);

}  // namespace segvane::core
