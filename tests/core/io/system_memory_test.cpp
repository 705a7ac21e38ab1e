/*
 * Tests the functions that size a load against memory. ParseMemAvailable reads the MemAvailable
 * line of a meminfo text into bytes. CgroupMemoryLeft finds the smallest room left by the memory
 * limits of a cgroup and its ancestors. EstimatedLoadBytes predicts what a file of a given size
 * needs from a sample of its start, and AvailableMemoryBytes asks the running system.
 * CgroupMemoryLeft takes a reader callback, so the tests feed it a map of file contents instead of
 * the real filesystem.
 */
#include "io/system_memory.h"

#include "io/load_estimate.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace segvane::core {
namespace {

// The figure is in kB, so 23000000 kB gives 23552000000 bytes. A missing line, a non-number, a
// number too large for 64 bits or empty text each give nullopt.
TEST(ParseMemAvailable, ReadsTheFigureInBytes) {
    const struct {
        std::string meminfo;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"MemTotal:       24576000 kB\nMemFree:        22000000 kB\nMemAvailable:   23000000 kB\n"
         "Buffers:          100 kB\n",
         23000000ull * 1024},
        {"MemAvailable: 5 kB", 5 * 1024},  // last line without a newline
        {"MemTotal:       24576000 kB\nMemFree:        22000000 kB\n",
         std::nullopt},  // old kernels
        {"MemAvailable:   many kB\n", std::nullopt},
        {"MemAvailable:   99999999999999999999 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseMemAvailable(c.meminfo), c.bytes) << c.meminfo;
}

// In the v1 case the leaf's huge limit counts as no limit, so the parent gives 1500000000 -
// 500000000 = 1000000000. In v2 the leaf says max and the root gives 4000 - 1000 = 3000. Usage
// above the limit gives 0, not a wrapped value. No memory controller, or no real limit anywhere,
// gives nullopt.
TEST(CgroupMemoryLeft, TheLeastAnyCgroupOnThePathLeaves) {
    using Files = std::map<std::string, std::string>;
    const struct {
        const char* name;
        std::string cgroups;
        Files files;
        std::optional<std::uint64_t> left;
    } cases[] = {
        {"v1, a limit on the parent",
         "12:pids:/a/b\n9:cpu,memory:/a/b\n",
         {{"/memory/a/b/memory.limit_in_bytes", "9223372036854771712\n"},
          {"/memory/a/b/memory.usage_in_bytes", "100\n"},
          {"/memory/a/memory.limit_in_bytes", "1500000000\n"},
          {"/memory/a/memory.usage_in_bytes", "500000000\n"}},
         1000000000},
        {"v2, max on the leaf, a limit at the root",
         "0::/user.slice/app\n",
         {{"/user.slice/app/memory.max", "max\n"},
          {"/memory.max", "4000\n"},
          {"/memory.current", "1000\n"}},
         3000},
        {"usage over the limit",
         "0::/x\n",
         {{"/x/memory.max", "10"}, {"/x/memory.current", "20"}},
         0},
        {"no memory controller",
         "5:pids:/\n",
         {{"/memory/memory.limit_in_bytes", "5"}},
         std::nullopt},
        {"unlimited everywhere",
         "9:memory:/\n",
         {{"/memory/memory.limit_in_bytes", "9223372036854771712"}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Reads a path from the case's map, giving an empty string for any path not in it.
        const auto read = [&c](const std::string& path) {
            const auto found = c.files.find(path);
            return found == c.files.end() ? std::string() : found->second;
        };
        EXPECT_EQ(CgroupMemoryLeft(c.cgroups, read), c.left) << c.name;
    }
}

// The estimate scales the line breaks of the sample up to the whole file and charges
// kLoadBytesPerLine for each line on top of the file's own bytes.
TEST(EstimatedLoadBytes, CountsTheLinesTheSamplePromises) {
    // 100 bytes of 10 lines: 10 MB holds about 1,000,000 lines.
    const std::string tenLines =
        "MSH|1234\r\nPID|1234\r\nA\nB\nC\nD\nE\nF\nG\nH\n" + std::string(70, 'x');
    // The first 100 bytes hold 10 breaks, a CRLF counting once, so 10,000,000 bytes give 1,000,000
    // lines plus the last one. A sample of only LF makes every byte a line. A 1 GiB file with no
    // break is expected at exactly 2 GiB. A 5-byte file read whole has its one CR plus a final
    // line, 2 lines.
    EXPECT_EQ(EstimatedLoadBytes(10'000'000, tenLines.substr(0, 100)),
              10'000'000 + (1'000'001) * kLoadBytesPerLine);
    // Empty LF lines cost many times their bytes.
    EXPECT_GT(EstimatedLoadBytes(100'000'000, std::string(1 << 20, '\n')), 1'000'000'000u);
    // One long segment without a break: copied once more while it grows.
    EXPECT_EQ(EstimatedLoadBytes(1 << 30, std::string(1 << 20, 'Q')), std::uint64_t{2} << 30);
    // A small file read whole: its bytes and its lines.
    EXPECT_EQ(EstimatedLoadBytes(5, "MSH|\r"), 5 + 2 * kLoadBytesPerLine);
}

#ifdef __linux__
// Built only on Linux, where the figure must exist and exceed 1 MiB.
TEST(AvailableMemoryBytes, ReportsSomeMemoryOnLinux) {
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 1u << 20);
}
#endif

}  // namespace
}  // namespace segvane::core
