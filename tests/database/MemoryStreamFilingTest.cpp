// Copy and page filers over memory streams with small pages: values that
// straddle page boundaries come back whole, and reading past the end stops
// with 46 at an unchanged position.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "database/fileio/WzFlatFiler.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/WzError.h"
#include "runtime/WzStreamBuf.h"
#include "runtime/WzString.h"

namespace
{
using Copy = WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>>;

TEST(MemoryStreamFilingTest, ValuesAcrossPageBoundariesComeBackWhole)
{
    for (std::uint32_t pageSize : {1u, 3u, 8u, 1024u})
    {
        WzMemoryStreamPtr pStream = newMemoryStream(pageSize);
        Copy out(pStream.get());
        out.writeUInt8(0xA5);  // every following value starts off a page boundary
        out.writeInt64(std::numeric_limits<std::int64_t>::min() + 12345);
        out.writeDouble(-1.0 / 3.0);
        out.writeString(u"a text longer than several small pages \u00e9\u4e2d");
        out.writePoint3d(WzGePoint3d(1.5, -2.25, 1e300));
        out.writeInt32(-7);
        const std::uint64_t end = pStream->size();
        EXPECT_EQ(pStream->position(), end) << pageSize;

        pStream->rewind();
        Copy in(pStream.get());
        EXPECT_EQ(in.readUInt8(), 0xA5) << pageSize;
        EXPECT_EQ(in.readInt64(), std::numeric_limits<std::int64_t>::min() + 12345) << pageSize;
        EXPECT_EQ(in.readDouble(), -1.0 / 3.0) << pageSize;
        EXPECT_EQ(in.readString(), WzString(u"a text longer than several small pages \u00e9\u4e2d")) << pageSize;
        const WzGePoint3d p = in.readPoint3d();
        EXPECT_TRUE(p.x == 1.5 && p.y == -2.25 && p.z == 1e300) << pageSize;
        EXPECT_EQ(in.readInt32(), -7) << pageSize;

        // Past the end: 46, and the position stays where the read began.
        EXPECT_EQ(pStream->position(), end);
        try
        {
            in.readInt32();
            ADD_FAILURE() << pageSize;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eUnexpectedEndOfFile) << pageSize;
        }
        EXPECT_EQ(pStream->position(), end) << pageSize;
    }
}

TEST(MemoryStreamFilingTest, RewritingInsideTheStreamKeepsWhatFollows)
{
    WzMemoryStreamPtr pStream = newMemoryStream(8);
    Copy f(pStream.get());
    for (std::int32_t i = 0; i < 10; ++i) f.writeInt32(i);
    // Overwrite the value that straddles the first page boundary.
    f.seek(6, 0);
    f.writeInt32(0x7F7F7F7F);
    EXPECT_EQ(pStream->size(), 40u);
    f.seek(0, 0);
    std::vector<std::int32_t> back;
    for (int i = 0; i < 10; ++i) back.push_back(f.readInt32());
    // Bytes 6..9 hold the new value: the end of value 1 and the start of value 2.
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[3], 3);
    EXPECT_EQ(back[9], 9);
    f.seek(6, 0);
    EXPECT_EQ(f.readInt32(), 0x7F7F7F7F);
}

} // namespace
