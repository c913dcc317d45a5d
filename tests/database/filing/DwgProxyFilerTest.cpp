// The proxy data filer: references kept aside in order, text in the data bits
// for 2004 and in the string data from 2007 on, and the object's own part cut
// at the bit where its common part ended.

#include <functional>

#include <gtest/gtest.h>

#include "database/filing/WzDwgProxyFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace dwgproxyfiler
{
using wztest::thrownCode;

WzDbObjectId fakeId(int& slot) { return WzDbObjectId(reinterpret_cast<WzDbStub*>(&slot)); }

// An object's DWG write: a common part (owner, one reactor) and its own part.
struct FakeObject
{
    WzDbObjectId owner, reactor, style, child;
    void writeCommon(WzDbDwgFiler& f) const
    {
        f.writeSoftPointerId(owner);
        f.writeInt32(1);
        f.writeSoftPointerId(reactor);
    }
    void writeAll(WzDbDwgFiler& f) const
    {
        writeCommon(f);
        f.writeString(u"Name \u00e9");
        f.writeDouble(3.25);
        f.writeHardPointerId(style);
        f.writeHardOwnershipId(child);
        f.writeInt16(-7);
    }
};

class DwgProxyFilerTest : public ::testing::TestWithParam<int>
{
};

TEST_P(DwgProxyFilerTest, OwnPartStartsWhereTheCommonPartEnded)
{
    const int version = GetParam();
    int a = 0, b = 0, c = 0, d = 0;
    const FakeObject obj{fakeId(a), fakeId(b), fakeId(c), fakeId(d)};
    WzDbProxyData record;
    record.m_fileVersion = version;
    WzDwgProxyFiler filer(nullptr, &record);
    EXPECT_EQ(filer.kind(), WzDbFiler::FileFiler);
    EXPECT_EQ(filer.fileVersion(), version);
    EXPECT_EQ(filer.dynamicClass(), WzDwgStream::desc());

    // The common part alone gives the cut position and reference count.
    WzBitBuffer data;
    filer.openForWrite(data, nullptr);
    obj.writeCommon(filer);
    const std::uint64_t cut = filer.bitPosition();
    const std::uint32_t nCommonRefs = filer.references().length();
    filer.closeWrite();

    // Then everything, with the string data from 2007 on.
    data.clear();
    const bool bStrings = version > 25;
    filer.openForWrite(data, bStrings ? &record.m_strings : nullptr);
    filer.seek(0, 0);
    obj.writeAll(filer);
    const std::uint64_t s = filer.stringBitCount();
    WzArray<WzDbProxyReference> refs = filer.references();
    filer.closeWrite();
    record.m_strings.setBitCount(s);
    EXPECT_EQ(bStrings, s > 0);
    EXPECT_EQ(data.bytes().length(), (data.bitCount() + 7) / 8);

    filer.openForRead(data, nullptr);
    filer.seek(std::int64_t(cut), 0);
    filer.readRemainingBits(record.m_data);
    filer.closeWrite();
    for (std::uint32_t i = nCommonRefs; i < refs.length(); ++i) record.m_references.append(refs[i]);
    ASSERT_EQ(record.m_references.length(), 2u);
    EXPECT_EQ(record.m_references[0].m_type, WzDb::kHardPointerRef);
    EXPECT_EQ(record.m_references[1].m_type, WzDb::kHardOwnershipRef);

    // Writing the common part and then the kept bits reproduces the record, and
    // the object's own fields read back from it.
    WzBitBuffer again;
    filer.openForWrite(again, nullptr);
    obj.writeCommon(filer);
    filer.writeBits(record.m_data);
    for (const auto& r : record.m_references) filer.references().append(r);
    WzArray<WzDbProxyReference> allRefs = filer.references();
    filer.closeWrite();
    EXPECT_EQ(again.bitCount(), data.bitCount());
    EXPECT_TRUE(again.bytes() == data.bytes());

    filer.openForRead(again, bStrings ? &record.m_strings : nullptr);
    filer.references() = allRefs;
    EXPECT_EQ(filer.readSoftPointerId().stub(), obj.owner.stub());
    EXPECT_EQ(filer.readInt32(), 1);
    EXPECT_EQ(filer.readSoftPointerId().stub(), obj.reactor.stub());
    EXPECT_EQ(filer.readString(), WzString(u"Name \u00e9"));
    EXPECT_EQ(filer.readDouble(), 3.25);
    EXPECT_EQ(filer.readHardPointerId().stub(), obj.style.stub());
    EXPECT_EQ(filer.readHardOwnershipId().stub(), obj.child.stub());
    EXPECT_EQ(filer.readInt16(), -7);
    EXPECT_EQ(thrownCode([&] { filer.readSoftPointerId(); }), eInvalidIndex);
}

INSTANTIATE_TEST_SUITE_P(Versions, DwgProxyFilerTest, ::testing::Values(25, 27));
} // namespace dwgproxyfiler
