/*
 * Checks the text helpers behind table and JSON output: how AppendTableCell writes one CSV or TSV
 * cell, how EndTableRow closes a row, and how AppendJsonString quotes a string.
 */
#include <gtest/gtest.h>

#include "query/json_text.h"
#include "query/table_text.h"

namespace segvane::core {
namespace {

TEST(TableText, QuotesCsvAndEscapesTsvCells) {
    struct Case {
        std::string value;
        std::string csv;
        std::string tsv;
    };
    // CSV quotes a cell only when it holds a comma, a quote or CR LF, and doubles inner quotes; a
    // tab alone stays bare. TSV never quotes, but writes CR, LF, tab and backslash as backslash
    // escapes.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"", "", ""},
        {"a,b", "\"a,b\"", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"", "\"\"\"\"", "\""},
        {"one\r\ntwo", "\"one\r\ntwo\"", "one\\r\\ntwo"},
        {"tab\there\\", "tab\there\\", "tab\\there\\\\"},
    };
    // Each output starts as "x", so the expectations show that a cell call with false as its last
    // argument writes the separator before the cell.
    for (const Case& c : cases) {
        std::string csv = "x", tsv = "x";
        AppendTableCell(csv, c.value, TableFormat::Csv, false);
        AppendTableCell(tsv, c.value, TableFormat::Tsv, false);
        EXPECT_EQ(csv, "x," + c.csv) << c.value;
        EXPECT_EQ(tsv, "x\t" + c.tsv) << c.value;
    }
    // The third argument is where the row began. A CSV row with nothing written since then gets an
    // empty quoted cell before CR LF, while a TSV row ends with a bare LF.
    std::string row;
    EndTableRow(row, TableFormat::Csv, 0);
    EndTableRow(row, TableFormat::Tsv, row.size());
    EXPECT_EQ(row, "\"\"\r\n\n");
}

TEST(JsonText, EscapesQuotesBackslashesAndControlBytes) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\r\n\t", "\"\\r\\n\\t\""},
        {std::string("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\x7F\""},
        {"Zo\xC3\xAB \xE2\x82\xAC", "\"Zo\xC3\xAB \xE2\x82\xAC\""},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json) << c.text;
    }
}

}  // namespace
}  // namespace segvane::core
