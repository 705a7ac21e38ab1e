#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace segvane::core {

// The two plain-text table formats a table of values is written in.
enum class TableFormat {
    Csv,  // RFC 4180: comma between cells, CR LF after each row, a cell that holds a quote,
          // comma, CR or LF in double quotes with its quotes doubled
    Tsv,  // a tab between cells, LF after each row; a tab, CR, LF and backslash in a cell as
          // \t, \r, \n and \\, so that every row is one line
};

// Appends one cell, its separator from the previous cell included when it is not the row's first.
void AppendTableCell(std::string& out, std::string_view value, TableFormat format, bool first);

// Whether a value stands in a cell as it is, with no quotes or escapes.
bool StandsAsIs(std::string_view value, TableFormat format);

// Ends a row that started at `rowStart` in `out`. A CSV row of one empty cell is written as ""
// so that it does not read as a blank line, which CSV readers skip.
void EndTableRow(std::string& out, TableFormat format, std::size_t rowStart);

}  // namespace segvane::core
