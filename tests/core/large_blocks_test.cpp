#include "core/large_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/message_view.h"

namespace segvane::core {
namespace {

struct Block {
    void* start;
    std::size_t bytes;
};
std::vector<Block> reported;

void Record(void* block, std::size_t bytes) {
    reported.push_back({block, bytes});
}

// The hook sees the large blocks of a view's text and line starts, and none of a small view.
TEST(LargeBlockHook, IsCalledForTheLargeBlocksOfTheTextStorageOnly) {
    reported.clear();
    SetLargeBlockHook(Record);
    {
        MessageView small;
        small.AppendLine("MSH|^~\\&|A");
        EXPECT_TRUE(reported.empty());

        MessageView large;
        const auto lines = static_cast<Offset>(kLargeBlockBytes / sizeof(std::ptrdiff_t));
        large.Reserve(static_cast<Offset>(3 * kLargeBlockBytes), lines);
        large.AppendLine(std::string(1000, 'x'));
        EXPECT_EQ(large.Line(0), std::string(1000, 'x'));
    }
    SetLargeBlockHook(nullptr);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].bytes, 3 * kLargeBlockBytes);
    EXPECT_GE(reported[1].bytes, kLargeBlockBytes);
    for (const Block& block : reported) EXPECT_NE(block.start, nullptr);

    MessageView afterwards;  // no hook: nothing is called
    afterwards.Reserve(static_cast<Offset>(kLargeBlockBytes), 0);
    EXPECT_EQ(reported.size(), 2u);
}

}  // namespace
}  // namespace segvane::core
