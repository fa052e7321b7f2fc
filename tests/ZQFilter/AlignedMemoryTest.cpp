// Tests of the filter library's aligned blocks and alignment test.
#include "ZQFilter/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(AlignedMemoryTest, BlocksOfEverySizeAreAlignedWritableAndFreedCleanly)
{
    // Many live blocks of assorted sizes land at every raw offset modulo 16; freeing each must hand back
    // the exact address malloc gave, which a 4-byte slot cannot hold on a 64-bit build.
    std::vector<void*> blocks;
    for (std::size_t size : {0u, 1u, 3u, 15u, 16u, 17u, 31u, 100u, 4096u, 1u << 20}) {
        for (int repeat = 0; repeat < 8; ++repeat) {
            void* block = ZQFilter_aligned_malloc(size + repeat);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
            std::memset(block, 0xA5, size + repeat);
            blocks.push_back(block);
        }
    }
    for (void* block : blocks)
        ZQFilter_aligned_free(block);
}

TEST(AlignedMemoryTest, ImpossibleSizeGivesNullAndNullIsFreedQuietly)
{
    EXPECT_EQ(ZQFilter_aligned_malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(ZQFilter_aligned_malloc(SIZE_MAX - 8), nullptr);
    ZQFilter_aligned_free(nullptr);
}

TEST(AlignedMemoryTest, AlignmentTest)
{
    alignas(16) unsigned char bytes[64] = {};
    EXPECT_TRUE(ZQFilter_is_aligned(bytes, 16));
    EXPECT_FALSE(ZQFilter_is_aligned(bytes + 8, 16));
    EXPECT_TRUE(ZQFilter_is_aligned(bytes + 32, 32) || ZQFilter_is_aligned(bytes + 16, 32));
    EXPECT_TRUE(ZQFilter_is_aligned(bytes + 4, 4));
    EXPECT_FALSE(ZQFilter_is_aligned(bytes + 2, 4));
    EXPECT_TRUE(ZQFilter_is_aligned(bytes + 1, 1));
}

TEST(AlignedMemoryDeathTest, AlignmentThatIsNotAPowerOfTwoIsAProgrammingError)
{
    alignas(16) unsigned char bytes[16] = {};
    EXPECT_DEBUG_DEATH(ZQFilter_is_aligned(bytes, 12), "power of two");
}

} // namespace
