#include "io/system_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace segvane::core {
namespace {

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

#ifdef __linux__
TEST(AvailableMemoryBytes, ReportsSomeMemoryOnLinux) {
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 1u << 20);
}
#endif

}  // namespace
}  // namespace segvane::core
