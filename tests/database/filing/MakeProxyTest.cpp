// Making a proxy of a live object: its own DWG data, text apart from 2007 on,
// its references with their kinds and an entity's stored graphics.

#include <gtest/gtest.h>

#include <cstring>

#include "database/ObjectModelFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/filing/WzDwgProxyFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "runtime/values/WzResBuf.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"

namespace make_proxy_test
{
struct Fields
{
    WzDbObjectId style, child;
    bool bFail = false;
    void write(WzDbDwgFiler* f) const
    {
        f->writeInt16(-7);
        f->writeString(u"Name \u00e9");
        f->writeHardPointerId(style);
        f->writeDouble(3.25);
        f->writeHardOwnershipId(child);
        if (bFail) throw WzError(eOutOfMemory);
    }
};

// Like every class, each writes the data of its base first.
class FiledObject : public WzDbObject
{
public:
    void writeDwgFields(WzDbDwgFiler* f) const override
    {
        WzDbObject::writeDwgFields(f);
        m_fields.write(f);
    }
    Fields m_fields;
};

class FiledEntity : public WzDbEntity
{
public:
    void writeDwgFields(WzDbDwgFiler* f) const override
    {
        WzDbEntity::writeDwgFields(f);
        m_fields.write(f);
    }
    Fields m_fields;
};

class MakeProxyTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        WzDbEntity::rxInit();
        WzDbProxyObject::rxInit();
        WzDbProxyEntity::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbProxyEntity::rxUninit();
        WzDbProxyObject::rxUninit();
        WzDbEntity::rxUninit();
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
    Fields fields() { return {m_pDb->getObjectId(true, WzDbHandle(0x40)), m_pDb->getObjectId(true, WzDbHandle(0x41))}; }

    // Reads the record back the way a proxy gives its data to the real class.
    void expectReadsBack(WzDbProxyData& data, const Fields& f)
    {
        WzDwgProxyFiler r(m_pDb.get(), &data);
        r.openForRead(data.m_data, &data.m_strings);
        r.references() = data.m_references;
        EXPECT_EQ(r.readInt16(), -7);
        EXPECT_EQ(r.readString(), WzString(u"Name \u00e9"));
        EXPECT_EQ(r.readHardPointerId(), f.style);
        EXPECT_EQ(r.readDouble(), 3.25);
        EXPECT_EQ(r.readHardOwnershipId(), f.child);
        EXPECT_EQ(thrownCode([&] { r.readBool(); }), eObjectImproperlyRead);
        EXPECT_EQ(thrownCode([&] { r.readSoftPointerId(); }), eInvalidIndex);
    }
};

TEST_F(MakeProxyTest, ObjectDataTextAndReferencesPerVersion)
{
    for (int version : {25, 27})
    {
        SCOPED_TRACE(version);
        WzSmartPtr<FiledObject> pObj(new FiledObject(), kWzAttach);
        pObj->m_fields = fields();
        WzDbProxyObjectPtr pProxy = makeProxyObject(pObj.get(), version, 3);
        ASSERT_TRUE(pProxy);
        EXPECT_TRUE(pProxy->isProxy());
        EXPECT_EQ(pProxy->dynamicClass(), WzDbProxyObject::desc());
        WzDbProxyData& data = pProxy->proxyData();
        EXPECT_EQ(data.m_pClass.get(), pObj->dynamicClass());
        EXPECT_EQ(data.m_fileVersion, version);
        EXPECT_EQ(data.m_maintenance, 3);
        // 2004 keeps 8-bit text in the data bits; 2007 keeps UTF-16 apart.
        EXPECT_EQ(data.m_strings.bitCount() != 0, version == 27);
        const auto refs = pProxy->getReferences();
        ASSERT_EQ(refs.length(), 2u);
        EXPECT_EQ(refs[0].m_type, WzDb::kHardPointerRef);
        EXPECT_EQ(refs[1].m_id, pObj->m_fields.child);
        EXPECT_EQ(refs[1].m_type, WzDb::kHardOwnershipRef);
        expectReadsBack(data, pObj->m_fields);
    }
}

TEST_F(MakeProxyTest, EntityKeepsItsGraphicsAndFailuresPassThrough)
{
    WzSmartPtr<FiledEntity> pEnt(new FiledEntity(), kWzAttach);
    pEnt->m_fields = fields();
    auto* pImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEnt.get()));
    std::uint8_t* p = pImpl->setGraphicsDataSize(12);
    for (int i = 0; i < 12; ++i) p[i] = std::uint8_t(i + 1);
    WzDbProxyEntityPtr pProxy = makeProxyEntity(pEnt.get(), 27, 0);
    ASSERT_TRUE(pProxy);
    EXPECT_EQ(pProxy->dynamicClass(), WzDbProxyEntity::desc());
    std::uint32_t n = 0;
    const std::uint8_t* q =
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pProxy.get()))->graphicsData(n);
    ASSERT_EQ(n, 12u);
    EXPECT_EQ(q[11], 12);
    expectReadsBack(pProxy->proxyData(), pEnt->m_fields);

    pEnt->m_fields.bFail = true;
    EXPECT_EQ(thrownCode([&] { makeProxyEntity(pEnt.get(), 27, 0); }), eOutOfMemory);
    EXPECT_EQ(thrownCode([&] { makeProxyObject(nullptr, 27, 0); }), eInvalidInput);
}
// An entity that draws one line and stores no graphics.
class DrawnEntity : public FiledEntity
{
public:
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d pair[2] = {{1, 2, 3}, {4, -5, 6}};
        pWd->geometry().polyline(2, pair, nullptr, -1);
        return true;
    }
};

TEST_F(MakeProxyTest, EntityWithoutGraphicsGetsItsDrawingRecorded)
{
    WzSmartPtr<DrawnEntity> pEnt(new DrawnEntity(), kWzAttach);
    pEnt->m_fields = fields();
    WzDbProxyEntityPtr pProxy = makeProxyEntity(pEnt.get(), 27, 0);
    ASSERT_TRUE(pProxy);
    std::uint32_t n = 0;
    const std::uint8_t* q = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pProxy.get()))->graphicsData(n);
    // The head (total size, record count), the entity's traits, then the
    // last record: 6, the count and the two points.
    ASSERT_GE(n, 8u + 60u);
    const auto u32 = [&](std::uint32_t at) {
        return std::uint32_t(q[at]) | std::uint32_t(q[at + 1]) << 8 | std::uint32_t(q[at + 2]) << 16 |
               std::uint32_t(q[at + 3]) << 24;
    };
    EXPECT_EQ(u32(0), n);
    std::uint32_t at = 8, records = 0, last = 0;
    while (at + 8 <= n && u32(at) >= 8)
    {
        last = at;
        at += u32(at);
        ++records;
    }
    EXPECT_EQ(at, n);
    EXPECT_EQ(u32(4), records);
    EXPECT_EQ(u32(last), 60u);
    EXPECT_EQ(u32(last + 4), 6u);
    EXPECT_EQ(u32(last + 8), 2u);
    double y = 0.0;
    std::memcpy(&y, q + last + 12 + 32, 8);
    EXPECT_EQ(y, -5.0);
    // An entity that draws nothing keeps the proxy without graphics.
    WzSmartPtr<FiledEntity> pBlank(new FiledEntity(), kWzAttach);
    pBlank->m_fields = fields();
    WzDbProxyEntityPtr pEmpty = makeProxyEntity(pBlank.get(), 27, 0);
    ASSERT_TRUE(pEmpty);
    static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEmpty.get()))->graphicsData(n);
    EXPECT_EQ(n, 0u);
}

TEST_F(MakeProxyTest, ProxyTakesTheCommonPropertiesAndTheXData)
{
    WzSmartPtr<FiledEntity> pEnt(new FiledEntity(), kWzAttach);
    pEnt->m_fields = fields();
    pEnt->setColorIndex(4);
    pEnt->setLinetypeScale(0.25);
    pEnt->setLineWeight(30);
    pEnt->setCastShadows(false);
    WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"APP_A"));
    head->setNextBuffer(WzResBuf::newInt16Buffer(1070, 42).get());
    pEnt->setXData(head.get());

    for (int version : {23, 27})
    {
        SCOPED_TRACE(version);
        WzDbProxyEntityPtr pProxy = makeProxyEntity(pEnt.get(), version, 0);
        ASSERT_TRUE(pProxy);
        EXPECT_EQ(pProxy->colorIndex(), 4);
        EXPECT_EQ(pProxy->linetypeScale(), 0.25);
        EXPECT_EQ(pProxy->lineWeight(), 30);
        EXPECT_FALSE(pProxy->castShadows());
        const WzResBufPtr back = pProxy->xData(WzString(u"app_a"));
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->next());
        EXPECT_EQ(back->next()->int16Value(), 42);
        // The data starts with the entity's own fields: the common part
        // (written by the base) is not kept.
        expectReadsBack(pProxy->proxyData(), pEnt->m_fields);
    }

    WzSmartPtr<FiledObject> pObj(new FiledObject(), kWzAttach);
    pObj->m_fields = fields();
    pObj->setXData(head.get());
    WzDbProxyObjectPtr pProxy = makeProxyObject(pObj.get(), 27, 0);
    ASSERT_TRUE(pProxy->xData(WzString(u"APP_A")));
    expectReadsBack(pProxy->proxyData(), pObj->m_fields);
}
} // namespace make_proxy_test
