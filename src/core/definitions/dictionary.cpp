#include "definitions/dictionary.h"

#include <algorithm>

#include "definitions/field_name_table.h"

namespace segvane::core {
namespace {

// Letters A-Z and a-z fold to upper case; every other byte stands for itself, as unsigned.
unsigned char FoldLetter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

bool FoldedLess(std::string_view a, std::string_view b) {
    return std::ranges::lexicographical_compare(a, b, {}, FoldLetter, FoldLetter);
}

bool FoldedEqual(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, FoldLetter, FoldLetter);
}

}  // namespace

// The table is sorted by byte order and its keys hold no lower-case letters, so it is also sorted
// by folded keys: a binary search finds the one row whose key matches.
std::string LookupFieldName(std::string_view key) {
    const auto rows = FieldNameRows();
    const auto row = std::ranges::lower_bound(rows, key, FoldedLess, &FieldNameRow::key);
    if (row == rows.end() || !FoldedEqual(row->key, key)) return {};
    return std::string(row->name);
}

}  // namespace segvane::core
