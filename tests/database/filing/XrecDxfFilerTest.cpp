// The DXF filer over an xrecord's data: groups appended in write order,
// read back in the same order, push back, kinds and ids.

#include "database/ObjectModelFixture.h"

#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGePoint3d.h"
#include "support/WzTestSupport.h"

namespace xrec_dxf_filer_test
{
using wztest::thrownCode;

class XrecDxfFilerTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite is set up before the result buffers and the xrecord class, and the
        // tear-down runs backwards through the same steps.
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        wzDbRegisterClass(WzDbClass::AcDbXrecord);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbXrecord);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
};

TEST_F(XrecDxfFilerTest, GroupsComeBackInWriteOrder)
{
    const WzDbXrecordPtr pXrec = WzDbXrecord::createObject();
    const WzDbObjectId target = addClosed();
    {
        // The writing filer lives in its own block. What it wrote stays in the xrecord, where the
        // chain walk and a second filer find it.
        WzStaticRxObject<WzDbXrecDxfFiler> out(pXrec.get(), m_pDb.get());
        EXPECT_EQ(out.kind(), WzDbFiler::CopyFiler);
        int maintenance = 0;
        // The version is the return value and the maintenance number comes back through the
        // pointer.
        EXPECT_EQ(out.fileVersion(&maintenance), 33);
        EXPECT_EQ(maintenance, 4);
        out.writeString(1, WzString(u"name"));
        out.writeAngle(50, 1.5);
        out.writeInt16(70, -2);
        // The point takes one group: the codes listed below hold a single 10 and no separate codes
        // for y and z.
        out.writePoint3d(10, WzGePoint3d(1, 2, 0));
        out.writeObjectId(330, target);
        const std::uint8_t bytes[] = {1, 2, 3};
        out.writeBinaryChunk(310, bytes, 3);
        out.writeHandle(5, 0x1A2B);
        // A value of another kind is refused and nothing is appended.
        EXPECT_EQ(thrownCode([&] { out.writeInt16(1, 3); }), eInvalidResBuf);
    }
    std::vector<int> codes;
    // Seven codes for seven accepted writes; an eighth would mean that the refused integer under
    // text code 1 had left a group behind.
    for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next()) codes.push_back(p->typeCode());
    EXPECT_EQ(codes, (std::vector<int>{1, 50, 70, 10, 330, 310, 5}));

    WzStaticRxObject<WzDbXrecDxfFiler> in(pXrec.get(), m_pDb.get());
    EXPECT_EQ(in.nextGroupCode(), 1);
    EXPECT_EQ(in.readStringValue(), WzString(u"name"));
    EXPECT_EQ(in.nextGroupCode(), 50);
    EXPECT_EQ(in.readAngle(), 1.5);
    EXPECT_EQ(in.nextGroupCode(), 70);
    // Reading a short integer as text throws but does not use up the group, so the readInt16 that
    // follows still gets -2.
    EXPECT_EQ(thrownCode([&] { in.readStringValue(); }), eInvalidResBuf);
    EXPECT_EQ(in.readInt16(), -2);
    EXPECT_EQ(in.nextGroupCode(), 10);
    EXPECT_EQ(in.readPoint3d().z, 0.0);
    EXPECT_EQ(in.nextGroupCode(), 330);
    EXPECT_EQ(in.readObjectId(), target);
    EXPECT_EQ(in.nextGroupCode(), 310);
    EXPECT_EQ(in.readBinaryChunk().length(), 3u);
    EXPECT_EQ(in.nextGroupCode(), 5);
    // The handle is read twice from the same group, as a number and as hexadecimal text. Reading a
    // value does not advance; nextGroupCode does.
    EXPECT_EQ(in.readHandle(), 0x1A2Bu);
    EXPECT_EQ(in.readStringValue(), WzString(u"1A2B"));
    // At the end: a push back makes the last group come again.
    EXPECT_TRUE(in.isAtEndOfData());
    in.pushBackGroup();
    EXPECT_FALSE(in.isAtEndOfData());
    // One step back is the limit: a second push back without a fetch in between is refused.
    EXPECT_EQ(thrownCode([&] { in.pushBackGroup(); }), eNotApplicable);
    EXPECT_EQ(in.nextGroupCode(), 5);
    EXPECT_TRUE(in.isAtEndOfData());
    EXPECT_EQ(thrownCode([&] { in.nextGroupCode(); }), eInvalidIndex);
    // Subclass markers do not apply to xrecord data, so even the xrecord's own class name is
    // refused.
    EXPECT_EQ(thrownCode([&] { in.atSubclassData(WzString(u"AcDbXrecord")); }), eNotApplicable);
}

TEST_F(XrecDxfFilerTest, IdsWithoutDatabaseAndWritesWithoutWriteOpen)
{
    const WzDbObjectId target = addClosed();
    // The id is declared outside the block because the object is opened again through it after the
    // writing pointer has gone.
    WzDbObjectId xrecId;
    {
        const WzDbXrecordPtr pXrec = WzDbXrecord::createObject();
        xrecId = m_pDb->addObject(pXrec.get());
        WzStaticRxObject<WzDbXrecDxfFiler> out(pXrec.get(), m_pDb.get());
        out.writeObjectId(330, target);
        // An entity name holds an id, which the data cannot keep: refused.
        EXPECT_EQ(thrownCode([&] { out.writeObjectId(5006, target); }), eInvalidGroupCode);
    }
    const WzDbObjectPtr pRead = xrecId.openOrThrow(WzDb::kForRead);
    auto* pXrec = static_cast<WzDbXrecord*>(pRead.get());
    // Without a database the group codes can still be fetched; turning the stored reference into
    // an id is what fails.
    WzStaticRxObject<WzDbXrecDxfFiler> in(pXrec, nullptr);
    in.nextGroupCode();
    EXPECT_EQ(thrownCode([&] { in.readObjectId(); }), eNoDatabase);
    EXPECT_TRUE(in.isAtEndOfData());
    // Open for read only: writes are refused (62) and the data stays.
    WzStaticRxObject<WzDbXrecDxfFiler> out(pXrec, m_pDb.get());
    EXPECT_EQ(thrownCode([&] { out.writeInt16(70, 1); }), eNotOpenedForWrite);
    int count = 0;
    for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next()) ++count;
    // The one group is the 330 written first. Neither the refused entity name nor the write
    // through the read-only object added anything.
    EXPECT_EQ(count, 1);
}
} // namespace xrec_dxf_filer_test
