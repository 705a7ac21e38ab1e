/*
 * Formats table cells and rows as CSV or TSV. A cell with none of its format's special characters
 * is copied as is. Otherwise CSV wraps it in quotes and doubles inner quotes, while TSV turns tab,
 * CR, LF and backslash into backslash escapes. Rows end with CRLF in CSV and LF in TSV.
 */
#include "query/table_text.h"

#include <algorithm>

namespace segvane::core {
namespace {

// Whether a CSV cell needs quotes: a plain loop, as cells are short (find_first_of would call
// memchr for every byte).
bool NeedsQuotes(std::string_view value) {
    for (const char c : value) {
        if (c == '"' || c == ',' || c == '\r' || c == '\n') return true;
    }
    return false;
}

bool NeedsTsvEscape(char c) {
    return c == '\t' || c == '\r' || c == '\n' || c == '\\';
}

// a"b becomes "a""b". On the last pass quote is npos, and substr clamps the length to the rest of
// the value.
void AppendCsv(std::string& out, std::string_view value) {
    out += '"';
    for (std::size_t at = 0;;) {
        const std::size_t quote = value.find('"', at);
        out.append(value.substr(at, quote - at));
        if (quote == std::string_view::npos) break;
        out += "\"\"";
        at = quote + 1;
    }
    out += '"';
}

// The plain run since the last escape is copied in one append, followed by the escape.
void AppendTsv(std::string& out, std::string_view value) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char* escape = c == '\t'   ? "\\t"
                             : c == '\r' ? "\\r"
                             : c == '\n' ? "\\n"
                             : c == '\\' ? "\\\\"
                                         : nullptr;
        if (escape == nullptr) continue;
        out.append(value.substr(plain, i - plain));
        out += escape;
        plain = i + 1;
    }
    out.append(value.substr(plain));
}

}  // namespace

bool StandsAsIs(std::string_view value, TableFormat format) {
    if (format == TableFormat::Csv) return !NeedsQuotes(value);
    return std::none_of(value.begin(), value.end(), NeedsTsvEscape);
}

void AppendTableCell(std::string& out, std::string_view value, TableFormat format, bool first) {
    if (!first) out += format == TableFormat::Csv ? ',' : '\t';
    if (StandsAsIs(value, format)) {
        out.append(value);
    } else if (format == TableFormat::Csv) {
        AppendCsv(out, value);
    } else {
        AppendTsv(out, value);
    }
}

void EndTableRow(std::string& out, TableFormat format, std::size_t rowStart) {
    // A CSV row with nothing written, such as a single empty cell, gets "" so that the line is not
    // blank.
    if (format == TableFormat::Csv && out.size() == rowStart) out += "\"\"";
    out += format == TableFormat::Csv ? "\r\n" : "\n";
}

}  // namespace segvane::core
