#include "split_vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace segvane::core {
namespace {

std::string Contents(const SplitVector<char>& v) {
    std::string out(static_cast<std::size_t>(v.Length()), '\0');
    v.CopyOut(0, v.Length(), out.begin());
    return out;
}

TEST(SplitVectorTest, SpaceAtEndKeepsWhatWasWrittenThereThroughGrowthAndAGapElsewhere) {
    SplitVector<char> v;
    v.InsertRange(0, "head", 4);
    v.Insert(1, '-');  // the gap now stands inside, not at the end
    std::memcpy(v.SpaceAtEnd(0, 3), "abc", 3);
    char* room = v.SpaceAtEnd(3, 8 << 20);  // far more than there is: the block moves
    EXPECT_EQ(std::string(room, 3), "abc");
    std::memcpy(room + 3, "de", 2);
    v.Commit(5);
    EXPECT_EQ(Contents(v), "h-eadabcde");
    v.Insert(0, '>');
    EXPECT_EQ(Contents(v), ">h-eadabcde");
}

TEST(SplitVectorTest, ClearKeepsTheMemoryAndReserveGivesBackOnlyFarTooMuch) {
    constexpr std::ptrdiff_t kMb = 1 << 20;
    struct Case {
        std::ptrdiff_t asked;
        std::ptrdiff_t capacity;
    };
    // After holding 100 MB: up to about twice what is asked plus 64 MB is kept.
    for (const Case c : {Case{100 * kMb, 100 * kMb}, Case{20 * kMb, 100 * kMb},
                         Case{15 * kMb, 15 * kMb}, Case{0, 16}}) {
        SplitVector<char> v;
        v.Reserve(100 * kMb);
        v.InsertRange(0, "text", 4);
        v.Clear();
        EXPECT_EQ(v.Capacity(), 100 * kMb);
        EXPECT_EQ(v.Length(), 0);
        v.Reserve(c.asked);
        EXPECT_EQ(v.Capacity(), c.capacity) << c.asked;
        v.InsertRange(0, "again", 5);
        EXPECT_EQ(Contents(v), "again");
    }
    SplitVector<char> held;
    held.Reserve(100 * kMb);
    held.InsertRange(0, "12345678", 8);
    held.Reserve(0);  // never below what is held
    EXPECT_EQ(held.Capacity(), 16);
    EXPECT_EQ(Contents(held), "12345678");
}

// The sanitizer and fuzz builds keep assert() on, so a slip past the end stops there at once.
TEST(SplitVectorDeathTest, AccessPastTheEndStopsTheCheckedBuild) {
#ifndef SEGVANE_CHECKED_BUILD
    GTEST_SKIP() << "assert() is off in this build";
#else
    SplitVector<char> v;
    v.InsertRange(0, "ab", 2);
    EXPECT_TRUE(v.Valid());
    EXPECT_DEATH(v.ValueAt(2), "pos < length_");
#endif
}

}  // namespace
}  // namespace segvane::core
