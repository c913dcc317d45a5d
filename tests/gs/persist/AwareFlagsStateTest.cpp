// A block reference's awareness flags through the cache filer: valid,
// invalid and unset entries come back as they were; a damaged count or
// flag word is refused and leaves the array as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/gs/cache/blockref/WzGsAwareFlagsArray.h"
#include "graphics/gs/persist/WzGsAwareFlagsPersistence.h"
#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "support/WzTestSupport.h"

namespace
{
std::vector<std::uint8_t> afSaved(const WzGsAwareFlagsArray& flags)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    WzGsFilerV100Impl f;
    f.setStream(s.get(), true);
    saveAwareFlags(f, flags);
    std::vector<std::uint8_t> b(std::size_t(s->size()));
    s->rewind();
    s->readBytes(b.data(), std::uint32_t(b.size()));
    return b;
}

int afLoad(const std::vector<std::uint8_t>& bytes, WzGsAwareFlagsArray& into)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    WzGsFilerV100Impl f;
    if (!f.setStream(s.get(), false)) return -1;
    return wztest::thrownCode([&] { loadAwareFlags(f, into); });
}
}  // namespace

TEST(AwareFlagsStateTest, EntriesRoundTripAndDamageIsRefused)
{
    WzGsAwareFlagsArray flags;
    flags.setAwareFlags(0, 0x15);
    flags.setValid(true, 0);
    flags.setAwareFlags(1, 0x7FFFFFF0);  // invalid, flags kept
    flags.setAwareFlags(3, 0x2);
    flags.setValid(true, 3);             // 2 stays unset
    const std::vector<std::uint8_t> bytes = afSaved(flags);
    // Header, count, then per entry two bools and the flags unless unset.
    EXPECT_EQ(bytes.size(), 20u + 4 + 3 * (2 + 4) + 2);

    WzGsAwareFlagsArray back;
    ASSERT_EQ(afLoad(bytes, back), 0);
    ASSERT_EQ(back.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.isValid(i), flags.isValid(i));
        EXPECT_EQ(back.isUnset(i), flags.isUnset(i));
        EXPECT_EQ(back.awareFlags(i), flags.awareFlags(i));
    }
    EXPECT_TRUE(back.isUnset(2));

    // A count beyond any view numbering, a flag word with bit 31, a stream
    // cut short: refused, the array unchanged.
    std::vector<std::uint8_t> tooMany = bytes, badWord = bytes, cut(bytes.begin(), bytes.end() - 3);
    const std::uint32_t many = 5000, high = 0x80000001u;
    std::memcpy(&tooMany[20], &many, 4);
    std::memcpy(&badWord[20 + 4 + 2], &high, 4);
    for (const auto* b : {&tooMany, &badWord, &cut})
    {
        WzGsAwareFlagsArray kept = flags;
        EXPECT_EQ(afLoad(*b, kept), eInvalidInput);
        EXPECT_EQ(kept.size(), 4u);
        EXPECT_EQ(kept.awareFlags(0), 0x15u);
    }
}
