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

// A reserved range takes memory only where committed, keeps what is written there, and once a
// part is decommitted and committed again that part reads as fresh (zero) memory while the
// rest keeps its bytes: the node range hands such parts from one document's store to the next.
TEST(LargeBlock, ReservedRangeCommitsAndGivesBackParts) {
    constexpr std::size_t kPart = std::size_t{64} << 10;
    const std::size_t size = 2 * kLargeBlock;
    auto* range = static_cast<unsigned char*>(ReserveAddressRange(size));
    ASSERT_NE(range, nullptr);
    ASSERT_TRUE(CommitAddressRange(range, kPart));
    ASSERT_TRUE(CommitAddressRange(range + kLargeBlock, kLargeBlock));
    std::memset(range, 0x5A, kPart);
    std::memset(range + kLargeBlock, 0xC3, kLargeBlock);
    DecommitAddressRange(range, kPart);
    ASSERT_TRUE(CommitAddressRange(range, kPart));
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[kPart - 1], 0);
    EXPECT_EQ(range[kLargeBlock], 0xC3);
    EXPECT_EQ(range[size - 1], 0xC3);
}

}  // namespace
}  // namespace gw
