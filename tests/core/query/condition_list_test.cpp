/*
 * Tests ParseConditionList, which reads text such as MSH-9.1=ADT AND PID-8!=F into conditions of a
 * path, equal or not equal, and a value. Text it cannot read gives an error message and ok()
 * false. Parsed paths are compared as text through FormatPath.
 */
#include "query/condition_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace segvane::core {
namespace {

// equal is true for = and false for !=.
struct Expected {
    std::string path;
    bool equal;
    std::string value;
};

// AND splits conditions only as a whole word, in any case, between whitespace, so ANDERSON and
// SANDY stay values. A quoted value may hold spaces and the word and, and a doubled quote stands
// for one quote. Only the first = splits path from value, and an empty value is allowed.
TEST(ConditionList, JoinsByAndInAnyCaseAndUnquotesValues) {
    const struct {
        std::string text;
        std::vector<Expected> conditions;
    } rows[] = {
        {"", {}},
        {"  MSH-9.1=ADT ", {{"MSH-9.1", true, "ADT"}}},
        {"MSH-9.1=ADT AND PID-8!=F", {{"MSH-9.1", true, "ADT"}, {"PID-8", false, "F"}}},
        {"MSH-9.1=ADT and PID-8!=F", {{"MSH-9.1", true, "ADT"}, {"PID-8", false, "F"}}},
        {"MSH-9.1=ADT\tAnD  PID-8=", {{"MSH-9.1", true, "ADT"}, {"PID-8", true, ""}}},
        {"NTE-3=\"salt and pepper\" and PID-8=M",
         {{"NTE-3", true, "salt and pepper"}, {"PID-8", true, "M"}}},
        {"NTE-3=\"say \"\"hi\"\" \"", {{"NTE-3", true, "say \"hi\" "}}},
        {"PID-5.1=ANDERSON", {{"PID-5.1", true, "ANDERSON"}}},
        {"PID-5.1=SANDY AND PID-8=F", {{"PID-5.1", true, "SANDY"}, {"PID-8", true, "F"}}},
        {"PID-5.1=A=B", {{"PID-5.1", true, "A=B"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const ParsedConditions parsed = ParseConditionList(row.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        ASSERT_EQ(parsed.conditions.size(), row.conditions.size());
        for (std::size_t i = 0; i < row.conditions.size(); ++i) {
            EXPECT_EQ(FormatPath(parsed.conditions[i].path), row.conditions[i].path);
            EXPECT_EQ(parsed.conditions[i].equal, row.conditions[i].equal);
            EXPECT_EQ(parsed.conditions[i].value, row.conditions[i].value);
        }
    }
}

// Errors about AND or an open quote repeat the whole text. A bad condition after a good one is
// quoted alone.
TEST(ConditionList, SaysWhatItDidNotUnderstand) {
    const struct {
        std::string text;
        std::string error;
    } rows[] = {
        {"nonsense", "nonsense: expected PATH=VALUE or PATH!=VALUE"},
        {"MSH-9.1=ADT and", "MSH-9.1=ADT and: AND needs a condition on each side"},
        {"and PID-8=F", "and PID-8=F: AND needs a condition on each side"},
        {"PID-8=F AND AND MSH-9=A", "PID-8=F AND AND MSH-9=A: AND needs a condition on each side"},
        {"NTE-3=\"open and PID-8=F", "NTE-3=\"open and PID-8=F: a double quote is not closed"},
        {"PID-8=F and nonsense", "nonsense: expected PATH=VALUE or PATH!=VALUE"},
    };
    for (const auto& row : rows) {
        const ParsedConditions parsed = ParseConditionList(row.text);
        EXPECT_EQ(parsed.error, row.error) << row.text;
        EXPECT_FALSE(parsed.ok());
    }
}

}  // namespace
}  // namespace segvane::core
