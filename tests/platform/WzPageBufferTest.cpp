#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <utility>

#include <unistd.h>

#include "platform/WzPageBuffer.h"

using wz::platform::WzPageBuffer;

namespace
{
// Every byte of a block holds what was written to it: a block cut shorter
// than asked, or mapped over something else, shows as a wrong byte or a fault.
bool pageBufferHoldsPattern(const WzPageBuffer& buffer, std::size_t nBytes)
{
    auto* p = static_cast<std::uint8_t*>(buffer.data());
    for (std::size_t i = 0; i < nBytes; ++i) p[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
    for (std::size_t i = 0; i < nBytes; ++i)
        if (p[i] != static_cast<std::uint8_t>(i * 131 + (i >> 12))) return false;
    return true;
}

// The process's mapped address space in bytes (first field of statm).
std::size_t pageBufferAddressSpace()
{
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}
} // namespace

// Small blocks come from the heap; from the threshold up they are whole,
// aligned huge pages. Sizes at and around the edges, past one huge page and
// an empty request.
TEST(PageBufferTest, BlocksAtTheEdgesHoldEveryByteAndLargeOnesAreHugePageAligned)
{
    const std::size_t huge = WzPageBuffer::kHugePage;
    const struct
    {
        std::size_t bytes;
        bool mapped;
    } cases[] = {{0, false},
                 {1, false},
                 {4095, false},
                 {WzPageBuffer::kHugeFrom - 1, false},
                 {WzPageBuffer::kHugeFrom, true},
                 {huge, true},
                 {huge + 1, true},
                 {3 * huge - 7, true}};
    for (const auto& c : cases)
    {
        WzPageBuffer buffer(c.bytes);
        ASSERT_TRUE(buffer) << c.bytes;
        EXPECT_EQ(buffer.size(), c.bytes == 0 ? 1u : c.bytes);
        EXPECT_EQ(buffer.mapped(), c.mapped) << c.bytes;
        if (c.mapped)
        {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % huge, 0u) << c.bytes;
        }
        EXPECT_TRUE(pageBufferHoldsPattern(buffer, buffer.size())) << c.bytes;
    }
}

TEST(PageBufferTest, MovesHandOverTheBlockAndLeaveTheSourceEmpty)
{
    for (const std::size_t bytes : {std::size_t(100), WzPageBuffer::kHugePage + 5})
    {
        WzPageBuffer a(bytes);
        ASSERT_TRUE(a);
        std::memset(a.data(), 0x5A, bytes);
        void* const block = a.data();
        WzPageBuffer b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(b.data(), block);
        WzPageBuffer c(7);
        c = std::move(b);  // frees c's own block
        EXPECT_FALSE(b);
        ASSERT_EQ(c.data(), block);
        EXPECT_EQ(static_cast<std::uint8_t*>(c.data())[bytes - 1], 0x5A);
        c = WzPageBuffer();
        EXPECT_FALSE(c);
        EXPECT_FALSE(c.mapped());
        c.reset();  // twice is harmless
    }
    // A size no object can have is refused, not wrapped around.
    WzPageBuffer none(SIZE_MAX - 1);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.size(), 0u);
}

// A mapped block is cut to its aligned huge pages when made and unmapped
// whole when freed, however it was handed on: a head or tail left over from
// the padding, or a partial unmap, would add up over many blocks.
TEST(PageBufferTest, FreedBlocksGiveTheirWholeMappingBack)
{
    const std::size_t huge = WzPageBuffer::kHugePage;
    const std::size_t before = pageBufferAddressSpace();
    ASSERT_GT(before, 0u);
    for (int round = 0; round < 64; ++round)
    {
        for (const std::size_t bytes : {WzPageBuffer::kHugeFrom, huge, huge + 1, 5 * huge - 4095})
        {
            WzPageBuffer a(bytes);
            ASSERT_TRUE(a.mapped()) << bytes;
            auto* p = static_cast<std::uint8_t*>(a.data());
            p[0] = 1;
            p[bytes - 1] = 2;
            WzPageBuffer b(std::move(a));
            WzPageBuffer c(3);
            c = std::move(b);
        }
    }
    // 64 rounds of 4 blocks: any leaked page per block would show as at
    // least 1 MiB; padding left behind as up to 2 MiB per block.
    EXPECT_LT(pageBufferAddressSpace(), before + huge / 2);
}
