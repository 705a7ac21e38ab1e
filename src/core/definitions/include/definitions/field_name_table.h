#pragma once

#include <span>
#include <string_view>

namespace segvane::core {

// One row of the built-in field-name table: "2.3PID.5" and "Patient Name".
struct FieldNameRow {
    std::string_view key;
    std::string_view name;
};

// Every row of the table, compiled in from data/field-names.txt, in the byte order of the keys.
// Keys hold no lower-case letters.
std::span<const FieldNameRow> FieldNameRows();

}  // namespace segvane::core
