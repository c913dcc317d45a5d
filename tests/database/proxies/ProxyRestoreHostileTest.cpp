// Hostile stored proxies: damaged bits restored into registered classes
// (entity and objects, every version that restores), bit counts past the
// bytes through both writers, and restoring a proxy twice or unplaced.

#include "../SysVarsFixture.h"

#include <cstdint>

#include "database/curves/WzDbLine.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/filing/WzProxyClass.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "runtime/values/WzResBuf.h"

namespace proxy_restore_hostile_test
{
class ProxyRestoreHostileTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
    }
    // Overwrites the stored bits with a fixed pseudo-random pattern.
    static void scramble(WzDbProxyData& data, std::uint32_t seed)
    {
        std::uint32_t s = seed * 2654435761u + 1u;
        for (std::uint32_t i = 0; i < data.m_data.bytes().length(); ++i)
        {
            s = s * 1103515245u + 12345u;
            data.m_data.bytes()[i] = std::uint8_t(s >> 16);
        }
    }
};

TEST_F(ProxyRestoreHostileTest, DamagedBitsFailCleanlyOrRestore)
{
    for (int version : {21, 24, 25, 27, 32, 33})
        for (std::uint32_t seed = 0; seed < 12; ++seed)
            for (int kind = 0; kind < 3; ++kind)
            {
                SCOPED_TRACE(version * 1000 + int(seed) * 10 + kind);
                WzDbObjectPtr pProxy;
                if (kind == 0)
                {
                    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
                    pLine->setEndPoint(WzGePoint3d(1, 2, 3));
                    pProxy = WzDbObjectPtr(makeProxyEntity(pLine.get(), version, 0).get());
                }
                else if (kind == 1)
                {
                    WzSmartPtr<WzDbDictionaryVar> pVar = WzDbDictionaryVar::createObject();
                    pVar->setValue(WzString(u"abc"));
                    pProxy = WzDbObjectPtr(makeProxyObject(pVar.get(), version, 0).get());
                }
                else
                {
                    WzDbMlineStylePtr pStyle = WzDbMlineStyle::createObject();
                    pStyle->setName(WzString(u"S"));
                    pProxy = WzDbObjectPtr(makeProxyObject(pStyle.get(), version, 0).get());
                }
                WzDbProxyData& data = dynamic_cast<WzDbProxyDataOwner*>(pProxy.get())->proxyData();
                scramble(data, seed);
                // Half the cases also claim far more bits than the bytes hold.
                if (seed % 2) data.m_data.setBitCount(data.m_data.bytes().length() * 8 + 1000003);
                const WzDbObjectId id = m_pDb->addObject(pProxy.get());
                const WzResult result = restoreProxiedClass(pProxy.get(), nullptr);
                EXPECT_TRUE(result == eOk || result == eObjectToBeDeleted) << result;
                pProxy = nullptr;
                // Whatever took the id opens, and is the proxy or the class.
                WzDbObjectPtr pBack;
                ASSERT_EQ(id.openObject(pBack, WzDb::kForRead, false), eOk);
                if (kind == 0)
                {
                    EXPECT_TRUE(tryCast<WzDbProxyEntity>(pBack.get()) || tryCast<WzDbLine>(pBack.get()));
                }
                else if (kind == 1)
                {
                    EXPECT_TRUE(tryCast<WzDbProxyObject>(pBack.get()) || tryCast<WzDbDictionaryVar>(pBack.get()));
                }
                else
                    EXPECT_TRUE(tryCast<WzDbProxyObject>(pBack.get()) || tryCast<WzDbMlineStyle>(pBack.get()));
                if (auto pLine = tryCast<WzDbLine>(pBack.get()))
                {
                    // A restored line from damaged bits still answers its points.
                    (void)pLine->startPoint();
                }
            }
}

TEST_F(ProxyRestoreHostileTest, RestoringTwiceOrUnplacedChangesNothing)
{
    WzSmartPtr<WzDbDictionaryVar> pVar = WzDbDictionaryVar::createObject();
    pVar->setValue(WzString(u"twice"));
    // Not in a drawing: there is no id to hand over, the proxy stays.
    WzDbProxyObjectPtr pLoose = makeProxyObject(pVar.get(), 27, 0);
    const WzResult loose = restoreProxiedClass(pLoose.get(), nullptr);
    EXPECT_TRUE(loose == eOk || loose == eObjectToBeDeleted);
    EXPECT_FALSE(pLoose->isDatabaseResident());

    WzDbProxyObjectPtr pProxy = makeProxyObject(pVar.get(), 27, 0);
    const WzDbObjectId id = m_pDb->addObject(pProxy.get());
    ASSERT_EQ(restoreProxiedClass(pProxy.get(), nullptr), eOk);
    ASSERT_FALSE(pProxy->isDatabaseResident());
    // The proxy, now outside the drawing, is asked again.
    const WzResult again = restoreProxiedClass(pProxy.get(), nullptr);
    EXPECT_TRUE(again == eOk || again == eObjectToBeDeleted);
    pProxy = nullptr;
    const WzSmartPtr<WzDbDictionaryVar> pBack = tryCast<WzDbDictionaryVar>(id.openOrThrow(WzDb::kForRead).get());
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->value(), WzString(u"twice"));
}

TEST_F(ProxyRestoreHostileTest, BitCountsPastTheBytesWriteOnlyTheBytes)
{
    // A count claiming a million bits over 3 bytes: the DXF writer must not
    // read past the array, and what it writes reads back.
    for (int version : {21, 25, 27, 32})
        for (bool entity : {false, true})
        {
            SCOPED_TRACE(version * 10 + int(entity));
            WzDbObjectPtr pProxy = entity ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                          : WzDbObjectPtr(WzDbProxyObject::createObject().get());
            WzDbProxyData& data = dynamic_cast<WzDbProxyDataOwner*>(pProxy.get())->proxyData();
            WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
            pClass->setClassName(WzString(u"CountedThing"));
            m_pDb->drawingClasses().putAt(WzString(u"CountedThing"), pClass.get());
            data.m_pClass = WzRxClassPtr(pClass.get());
            data.m_fileVersion = version;
            for (std::uint8_t b : {0x11, 0x22, 0x33}) data.m_data.bytes().append(b);
            data.m_data.setBitCount(1000000);
            if (version >= 27)
            {
                data.m_strings.bytes().append(0x44);
                data.m_strings.setBitCount(999999);
            }
            WzDxfGroupFiler out;
            out.setDatabase(m_pDb.get());
            out.setFileVersion(version);
            pProxy->writeDxfFields(&out);
            out.rewind();
            WzDbObjectPtr pBack = entity ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                         : WzDbObjectPtr(WzDbProxyObject::createObject().get());
            ASSERT_EQ(pBack->readDxfFields(&out), eOk);
            const WzDbProxyData& back = dynamic_cast<WzDbProxyDataOwner*>(pBack.get())->proxyData();
            EXPECT_LE(back.m_data.bitCount(), std::uint64_t(back.m_data.bytes().length()) * 8);
            EXPECT_LE(back.m_strings.bitCount(), std::uint64_t(back.m_strings.bytes().length()) * 8);
        }
}

TEST_F(ProxyRestoreHostileTest, DamagedDxfGroupDataEndsWritingAndRestoring)
{
    // A record kept as DXF groups of a registered class, its stored bits
    // then damaged: writing replays a finite list or stops with a read
    // error, and restoring either works or leaves the proxy.
    WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
    pClass->setClassName(WzString(u"AcDbDictionaryVar"));
    for (std::uint32_t seed = 0; seed < 40; ++seed)
    {
        SCOPED_TRACE(seed);
        WzDxfGroupFiler in;
        in.setDatabase(m_pDb.get());
        in.setFileVersion(27);
        for (const WzResBufPtr& g : {WzResBuf::newStringBuffer(100, WzString(u"DictionaryVariables")),
                                     WzResBuf::newStringBuffer(1, WzString(u"abc"))})
            in.append(g);
        WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
        p->proxyData().m_pClass = WzRxClassPtr(pClass.get());
        ASSERT_EQ(p->readDxfFields(&in), eOk);
        ASSERT_TRUE(p->proxyData().m_bDxfData);
        p->proxyData().m_fileVersion = 27;
        if (seed > 0) scramble(p->proxyData(), seed);
        const WzDbObjectId id = m_pDb->addObject(p.get());
        WzDxfGroupFiler out;
        out.setDatabase(m_pDb.get());
        out.setFileVersion(27);
        try
        {
            p->writeDxfFields(&out);
        }
        catch (const WzError& e)
        {
            EXPECT_GT(seed, 0u);
            EXPECT_TRUE(e.code() == eObjectImproperlyRead || e.code() == eInvalidIndex) << e.code();
        }
        EXPECT_LT(out.groups().length(), 100000u);
        WzResult result = eOk;
        try
        {
            result = restoreProxiedClass(p.get(), nullptr);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "restore threw " << e.code();
        }
        EXPECT_TRUE(result == eOk || result == eObjectToBeDeleted) << result;
        p = nullptr;
        WzDbObjectPtr pBack;
        ASSERT_EQ(id.openObject(pBack, WzDb::kForRead, false), eOk);
        const auto pVar = tryCast<WzDbDictionaryVar>(pBack.get());
        EXPECT_TRUE(pVar || tryCast<WzDbProxyObject>(pBack.get()));
        if (seed == 0)
        {
            ASSERT_TRUE(pVar);
            EXPECT_EQ(pVar->value(), WzString(u"abc"));
        }
    }
}

} // namespace proxy_restore_hostile_test
