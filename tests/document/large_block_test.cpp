#include "document/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace gw {
namespace {

// Every block is aligned for large pages, holds the bytes asked for and keeps what is written
// into it, at sizes below, at and past one large block.
TEST(LargeBlock, IsAlignedAndHoldsWhatIsWritten) {
    for (const std::size_t size :
         {std::size_t{1}, kLargeBlock - 1, kLargeBlock, kLargeBlock + 1, 3 * kLargeBlock}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(AllocateLargeBlock(size));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlock, 0u);
        std::memset(block, 0xA5, size);
        block[size - 1] = 2;
        EXPECT_EQ(block[size - 1], 2);
        EXPECT_EQ(block[0], size == 1 ? 2 : 0xA5);
        FreeLargeBlock(block, size);
    }
}

}  // namespace
}  // namespace gw
