#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Memory.h"

namespace engine {
namespace {

constexpr long long MB = 1024 * 1024;

#if defined(__linux__)

TEST(MemoryTest, ResidentSetFollowsPagesTouched) {
    auto before = memory::ResidentSet();
    ASSERT_TRUE(before);
    EXPECT_GT(before->now, 0);
    EXPECT_GE(before->peak, before->now);

    std::vector<char> block(64 * MB);
    std::memset(block.data(), 1, block.size());  // resident only once written
    auto during = memory::ResidentSet();
    ASSERT_TRUE(during);
    EXPECT_GE(during->now - before->now, 48 * MB);
    EXPECT_GE(during->peak, during->now);
}

#endif

// Freed pages below a block still in use stay resident until they are handed back.
// Sanitizers bring their own allocator, which this does not reach.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

TEST(MemoryTest, FreePagesBelowALiveBlockGoBack) {
    std::vector<std::unique_ptr<char[]>> small;
    for (int i = 0; i < 64 * 1024; ++i) {  // 64 MB in pieces the allocator keeps in its heap
        small.emplace_back(new char[1000]);
        std::memset(small.back().get(), 1, 1000);
    }
    std::unique_ptr<char[]> live(new char[1000]);  // above them: the heap's top stays
    std::memset(live.get(), 1, 1000);
    small.clear();
    auto held = memory::ResidentSet();
    ASSERT_TRUE(held);
    memory::ReleaseFreePages();
    auto after = memory::ResidentSet();
    ASSERT_TRUE(after);
    EXPECT_GE(held->now - after->now, 32 * MB);
}

#endif

}  // namespace
}  // namespace engine
