// Byte-aligned filers: fixed-width values, the two text forms, filtered and
// exact doubles, and what the flat filer does not support.

#include <bit>
#include <cstring>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "database/filing/WzFlatFiler.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace flatfiler
{
using wztest::thrownCode;

using Flat = WzStaticRxObject<WzFlatFiler>;
using Copy = WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>>;
using Page = WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>>;

WzStreamBufPtr streamOf(std::initializer_list<std::uint8_t> bytes)
{
    WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    for (auto b : bytes) s->writeByte(b);
    s->rewind();
    return s;
}

TEST(FlatFilerTest, EightBitTextWithSignedLength)
{
    {
        Flat f(streamOf({0x00, 0x00, 0x02, 0x00, 'A', 'B', 0x00, 0x80}).get());
        EXPECT_TRUE(f.readString().isEmpty());
        EXPECT_EQ(f.readString(), WzString(u"AB"));
        EXPECT_EQ(thrownCode([&] { f.readString(); }), eObjectImproperlyRead);
    }
    {
        // A length beyond the stream fails in the stream.
        Flat f(streamOf({0x10, 0x00, 'A'}).get());
        EXPECT_EQ(thrownCode([&] { f.readString(); }), eUnexpectedEndOfFile);
    }
    WzStreamBufPtr s = streamOf({});
    Flat w(s.get());
    w.writeString(u"xyz");
    w.writeInt32(-2);
    w.writeBool(true);
    s->rewind();
    Flat r(s.get());
    EXPECT_EQ(r.readString(), WzString(u"xyz"));
    EXPECT_EQ(r.readInt32(), -2);
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(s->size(), 2u + 3u + 4u + 1u);
}

TEST(FlatFilerTest, DoublesAreFilteredOnlyByTheFlatFiler)
{
    const std::uint64_t allOnes = 0x7FF0000000000001ull;
    const double odd = std::bit_cast<double>(allOnes);
    for (int copy = 0; copy < 2; ++copy)
    {
        WzStreamBufPtr s = streamOf({});
        Copy w(s.get());
        w.writeDouble(odd);
        w.writePoint3d(WzGePoint3d(odd, 2.0, std::numeric_limits<double>::denorm_min()));
        s->rewind();
        if (copy)
        {
            Copy r(s.get());
            EXPECT_EQ(std::bit_cast<std::uint64_t>(r.readDouble()), allOnes);
            const WzGePoint3d p = r.readPoint3d();
            EXPECT_EQ(std::bit_cast<std::uint64_t>(p.x), allOnes);
            EXPECT_EQ(p.z, std::numeric_limits<double>::denorm_min());
        }
        else
        {
            Flat r(s.get());
            EXPECT_EQ(r.readDouble(), 0.0);
            const WzGePoint3d p = r.readPoint3d();
            EXPECT_EQ(p.x, 0.0);
            EXPECT_EQ(p.y, 2.0);
            EXPECT_EQ(p.z, 0.0);
        }
    }
}

TEST(FlatFilerTest, FlatFilerHasNoControllerAndNoIds)
{
    Flat f(streamOf({}).get());
    EXPECT_EQ(f.kind(), WzDbFiler::CopyFiler);
    const std::function<void()> refused[] = {
        [&] { f.controller(); },
        [&] { f.database(); },
        [&] { f.fileVersion(); },
        [&] { static_cast<WzDbDwgFiler&>(f).addReference(WzDbObjectId(), WzDb::kHardPointerRef); },
        [&] { f.readHardPointerId(); },
        [&] { f.writeSoftOwnershipId(WzDbObjectId()); },
    };
    for (const auto& call : refused) EXPECT_EQ(thrownCode(call), eNotApplicable);
}

TEST(FlatFilerTest, CopyFilerKeepsUtf16TextAndIds)
{
    // 32-bit count 4 whose third unit is zero: the text is its first two units.
    Copy r(streamOf({0x04, 0x00, 0x00, 0x00, 'a', 0x00, 0xE9, 0x00, 0x00, 0x00, 'z', 0x00}).get());
    EXPECT_EQ(r.readString(), WzString(u"a\u00e9"));
    EXPECT_EQ(thrownCode([&] { r.readInt16(); }), eUnexpectedEndOfFile);

    WzStreamBufPtr s = streamOf({});
    Copy w(s.get());
    int dummy = 0;
    const WzDbObjectId id(reinterpret_cast<WzDbStub*>(&dummy));
    w.writeString(u"\u4e2d\u6587");
    w.writeHardPointerId(id);
    w.writeSoftOwnershipId(WzDbObjectId());
    w.writeInt64(std::numeric_limits<std::int64_t>::min());
    w.writeScale3d(WzGeScale3d(2.0, 3.0, 4.0));
    s->rewind();
    Copy back(s.get());
    EXPECT_EQ(back.readString(), WzString(u"\u4e2d\u6587"));
    EXPECT_EQ(back.readHardPointerId().stub(), id.stub());
    EXPECT_TRUE(back.readSoftOwnershipId().isNull());
    EXPECT_EQ(back.readInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(back.readScale3d().sz, 4.0);
    back.seek(2, 0);
    EXPECT_EQ(back.tell(), 2);

    int maint = 0;
    EXPECT_EQ(back.fileVersion(&maint), 33);
    EXPECT_EQ(maint, 4);
    EXPECT_EQ(back.controller(), nullptr);
    EXPECT_EQ(back.kind(), WzDbFiler::CopyFiler);
    Page page;
    EXPECT_EQ(page.kind(), WzDbFiler::PageFiler);
    // Without a stream the filer keeps its own memory stream.
    page.writeInt32(77);
    page.seek(0, 0);
    EXPECT_EQ(page.readInt32(), 77);
}
// The readers check each count against the bits a record has left before
// they size anything: a byte filer answers what its stream holds past the
// position, so a damaged undo or page record cannot claim gigabytes.
TEST(FlatFilerTest, ByteFilersTellTheBitsTheirStreamHasLeft)
{
    Flat flat(streamOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).get());
    EXPECT_EQ(flat.bitsLeft(), 96u);
    flat.readInt32();
    EXPECT_EQ(flat.bitsLeft(), 64u);
    flat.seek(12, 0);
    EXPECT_EQ(flat.bitsLeft(), 0u);

    Page page;
    EXPECT_EQ(page.bitsLeft(), 0u);
    page.writeInt32(0x7fffffff);
    page.writeInt64(0);
    page.seek(0, 0);
    EXPECT_EQ(page.bitsLeft(), 96u);
    EXPECT_EQ(page.readInt32(), 0x7fffffff);
    EXPECT_LT(page.bitsLeft(), 0x7fffffffu);
}
} // namespace flatfiler
