// Copy and page filers over memory streams with small pages: values that
// straddle page boundaries come back whole, and reading past the end stops
// with 46 at an unchanged position.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "database/filing/WzFlatFiler.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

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

// Texts longer than a 16-bit count keep every unit in memory: a repair or undo
// round trip of an object with a long text must give it back unchanged.
TEST(MemoryStreamFilingTest, LongTextsKeepEveryUnit)
{
    for (int length : {0, 1, 65535, 65536, 70000})
    {
        std::u16string text(std::size_t(length), u'x');
        for (int i = 0; i < length; ++i) text[std::size_t(i)] = char16_t(u'A' + (i * 7919) % 26);
        WzMemoryStreamPtr pStream = newMemoryStream(1024);
        Copy out(pStream.get());
        out.writeString(WzString(text.data(), length));
        out.writeInt16(0x1234);
        EXPECT_EQ(pStream->size(), 4u + 2u * std::uint64_t(length) + 2u) << length;
        pStream->rewind();
        Copy in(pStream.get());
        const WzString back = in.readString();
        ASSERT_EQ(back.getLength(), length);
        EXPECT_TRUE(std::u16string(back.chars(), std::size_t(length)) == text) << length;
        EXPECT_EQ(in.readInt16(), 0x1234) << length;
    }
}

// A count beyond the bytes left is refused before anything is made or read.
TEST(MemoryStreamFilingTest, TextCountBeyondTheStreamIsRefused)
{
    for (std::uint32_t count : {3u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        WzMemoryStreamPtr pStream = newMemoryStream(16);
        Copy f(pStream.get());
        f.writeInt32(std::int32_t(count));
        f.writeInt16(u'a');
        f.writeInt16(u'b');  // two units where the count asks for more
        f.seek(0, 0);
        try
        {
            f.readString();
            ADD_FAILURE() << count;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eUnexpectedEndOfFile) << count;
        }
        EXPECT_EQ(f.tell(), 4) << count;
    }
}

// Points, vectors and scales are read whole or not at all: with fewer bytes
// left than they need, 46 and the position stays where the read began.
TEST(MemoryStreamFilingTest, ShortCompositeReadsConsumeNothing)
{
    struct Case
    {
        const char* name;
        int needed;
        void (*read)(Copy&);
    };
    const Case cases[] = {
        {"scale", 24, [](Copy& f) { f.readScale3d(); }},
        {"point3d", 24, [](Copy& f) { f.readPoint3d(); }},
        {"vector3d", 24, [](Copy& f) { f.readVector3d(); }},
        {"point2d", 16, [](Copy& f) { f.readPoint2d(); }},
        {"vector2d", 16, [](Copy& f) { f.readVector2d(); }},
    };
    for (const Case& c : cases)
    {
        WzMemoryStreamPtr pStream = newMemoryStream(8);
        Copy f(pStream.get());
        f.writeInt8(1);
        for (int i = 0; i < c.needed - 1; ++i) f.writeInt8(0x11);
        f.seek(1, 0);
        try
        {
            c.read(f);
            ADD_FAILURE() << c.name;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eUnexpectedEndOfFile) << c.name;
        }
        EXPECT_EQ(f.tell(), 1) << c.name;
    }
    // The copy filers answer the newest version and the stream's position.
    WzMemoryStreamPtr pStream = newMemoryStream(1024);
    Copy f(pStream.get());
    f.writeScale3d(WzGeScale3d(2.0, -0.5, 1e-300));
    int maintenance = 0;
    EXPECT_EQ(f.fileVersion(&maintenance), 33);
    EXPECT_EQ(maintenance, 4);
    EXPECT_EQ(f.tell(), 24);
    f.seek(0, 0);
    const WzGeScale3d s = f.readScale3d();
    EXPECT_TRUE(s.sx == 2.0 && s.sy == -0.5 && s.sz == 1e-300);
}

// One page written exactly leaves the position past the last page; seeking to
// the start finds the first page again and the bytes come back unchanged.
TEST(MemoryStreamFilingTest, ExactlyOnePageReadsBackAfterRewind)
{
    WzMemoryStreamPtr pStream = newMemoryStream(1024);
    Copy f(pStream.get());
    for (std::int64_t i = 0; i < 128; ++i) f.writeInt64(i * 0x0101010101LL);
    EXPECT_EQ(pStream->size(), 1024u);
    f.seek(0, 2);
    EXPECT_EQ(f.tell(), 1024);
    f.seek(0, 0);
    for (std::int64_t i = 0; i < 128; ++i) ASSERT_EQ(f.readInt64(), i * 0x0101010101LL);
    f.writeInt32(5);  // appends a second page
    EXPECT_EQ(pStream->size(), 1028u);
    f.seek(-4, 1);
    EXPECT_EQ(f.readInt32(), 5);
}

} // namespace
