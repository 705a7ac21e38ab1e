#include "query/field_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "query/value_counts.h"
#include "query/value_sketches.h"

namespace segvane::core {
namespace {

TEST(FieldStats, CountsExactlyUpToTheLimit) {
    FieldStats stats(5, 2);
    for (const char* value : {"b", "", "a", "bb", "b", "a\nx", "b", ""}) stats.Add(value);
    std::string report;
    stats.AppendReport(report, "PID-8");
    EXPECT_TRUE(stats.Exact());
    EXPECT_EQ(report,
              "PID-8\tmessages\t8\n"
              "PID-8\twith value\t6\n"
              "PID-8\tdistinct\t4\n"
              "PID-8\tshortest\t1\tb\n"
              "PID-8\tlongest\t3\ta\\X0A\\x\n"
              "PID-8\ttop\t3\tb\n"
              "PID-8\ttop\t1\ta\n");
    FieldStats empty;
    std::string none;
    empty.Add("");
    empty.AppendReport(none, "ZZZ-1");
    EXPECT_EQ(none, "ZZZ-1\tmessages\t1\nZZZ-1\twith value\t0\nZZZ-1\tdistinct\t0\n");
}

// Past the limit: 50,000 distinct values, a few of them very frequent. The estimate is close,
// the frequent values are found with counts no lower than the truth, and the report says so.
TEST(FieldStats, PastTheLimitSketchesAndSaysSo) {
    FieldStats stats(1000, 3);
    for (int i = 0; i < 50000; ++i) {
        stats.Add("v" + std::to_string(i));
        if (i % 10 == 0) stats.Add("often");
        if (i % 20 == 0) stats.Add("sometimes");
        if (i % 25 == 0) stats.Add("rarely");
    }
    EXPECT_FALSE(stats.Exact());
    std::string report;
    stats.AppendReport(report, "OBX-5");
    const std::size_t distinct = report.find("OBX-5\tdistinct\t");
    ASSERT_NE(distinct, std::string::npos) << report;
    const double estimate = std::stod(report.substr(distinct + 15));
    EXPECT_LT(std::abs(estimate - 50003) / 50003, 0.03) << report;
    EXPECT_NE(report.find("estimated (HyperLogLog"), std::string::npos) << report;
    for (const char* top : {"OBX-5\ttop\t5000\toften\testimated (Space-Saving): at most 0 too high",
                            "\tsometimes\testimated", "\trarely\testimated"}) {
        EXPECT_NE(report.find(top), std::string::npos) << top << "\n" << report;
    }
}

// Many values, some equal in all but their length or their last byte, each seen a known number
// of times: every count comes back, across the table's growth.
TEST(ValueCounts, CountsEveryValueAcrossGrowth) {
    ValueCounts counts;
    constexpr int kValues = 20000;
    const auto value = [](int i) {
        return std::string(static_cast<std::size_t>(i % 5), 'a') + std::to_string(i);
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kValues; ++i) {
            if (i % 3 >= round) counts.Add(value(i), HashValue(value(i)));
        }
    }
    counts.Add("", HashValue(""));
    ASSERT_EQ(counts.Size(), std::size_t{kValues} + 1);
    std::size_t checked = 0;
    counts.ForEach([&](std::string_view seen, std::uint64_t hash, std::uint64_t count) {
        EXPECT_EQ(hash, HashValue(seen));
        if (seen.empty()) {
            EXPECT_EQ(count, 1u);
        } else {
            const int i = std::stoi(std::string(seen.substr(seen.find_first_not_of('a'))));
            EXPECT_EQ(value(i), seen);
            EXPECT_EQ(count, static_cast<std::uint64_t>(i % 3 + 1)) << seen;
        }
        ++checked;
    });
    EXPECT_EQ(checked, counts.Size());
}

TEST(FrequentValues, KeepsTheFrequentOnesInLittleRoom) {
    FrequentValues frequent(10);  // 250 sightings: a value seen more than 25 times stays
    for (int round = 0; round < 100; ++round) {
        frequent.Add("x");
        frequent.Add("y" + std::to_string(round));
        if (round % 2 == 0) frequent.Add("z");
    }
    const std::vector<FrequentValues::Entry> top = frequent.Top(2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].value, "x");
    EXPECT_GE(top[0].count, 100u);
    EXPECT_LE(top[0].count - top[0].error, 100u);
    EXPECT_EQ(top[1].value, "z");
}

}  // namespace
}  // namespace segvane::core
