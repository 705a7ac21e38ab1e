// The shape of the built-in field-name table: which versions, segments and fields it holds, the
// form of its keys, and that it is exactly data/field-names.txt. (Lookups of every row show that
// the keys stand in search order; the build refuses a data file out of order.)

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "definitions/field_name_table.h"

namespace segvane::core {
namespace {

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using FieldsBySegment = std::map<std::string, std::set<int>>;

// The segment list the generator of the data file works from: per version, every segment with
// its highest field number, all fields up to it present.
std::map<std::string, FieldsBySegment> ListedFields() {
    std::map<std::string, FieldsBySegment> fields;
    std::istringstream lines(ReadFile(SEGVANE_SOURCE_DIR "/tools/field-segments.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.starts_with('#')) continue;
        std::istringstream in(line);
        std::string version, segment;
        int highest = 0;
        in >> version;
        while (in >> segment >> highest) {
            for (int field = 1; field <= highest; ++field) fields[version][segment].insert(field);
            in.ignore(1);  // the comma
        }
    }
    return fields;
}

TEST(FieldNameTable, HoldsExactlyTheListedFieldsOfEachVersion) {
    // version, segment ID, field number without leading zeros (and so never 0)
    const std::regex key_form(R"((2\.[1-4])([A-Z0-9]{3})\.([1-9][0-9]*))");
    std::map<std::string, FieldsBySegment> actual;
    for (const FieldNameRow& row : FieldNameRows()) {
        std::match_results<std::string_view::const_iterator> parts;
        ASSERT_TRUE(std::regex_match(row.key.begin(), row.key.end(), parts, key_form)) << row.key;
        EXPECT_FALSE(row.name.empty()) << row.key;
        actual[parts[1]][parts[2]].insert(std::stoi(parts[3]));
    }
    EXPECT_EQ(actual, ListedFields());

    // The size of the table and of each version, segments and fields.
    EXPECT_EQ(FieldNameRows().size(), 4476u);
    const std::map<std::string, std::pair<std::size_t, std::size_t>> totals = {
        {"2.1", {37, 428}}, {"2.2", {62, 767}}, {"2.3", {110, 1470}}, {"2.4", {138, 1811}}};
    std::map<std::string, std::pair<std::size_t, std::size_t>> counted;
    for (const auto& [version, segments] : actual) {
        auto& [segmentCount, fieldCount] = counted[version];
        segmentCount = segments.size();
        for (const auto& [segment, numbers] : segments) fieldCount += numbers.size();
    }
    EXPECT_EQ(counted, totals);
}

TEST(FieldNameTable, IsTheDataFileByteForByte) {
    const std::string file = ReadFile(SEGVANE_SOURCE_DIR "/data/field-names.txt");
    std::string compiled;
    for (const FieldNameRow& row : FieldNameRows()) {
        compiled.append(row.key).append("=").append(row.name).append("\n");
    }
    EXPECT_EQ(compiled, file);
}

}  // namespace
}  // namespace segvane::core
