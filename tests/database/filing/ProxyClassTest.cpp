// The class records of a drawing's class list, with proxies for classes that
// are not registered.

#include <gtest/gtest.h>

#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzProxyClass.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace proxyclass_test
{
using wztest::thrownCode;

// Stand-ins for classes that later parts of the database register.
class PlainObject : public WzRxObject
{
public:
    void addReference() override { ++m_refs; }
    void releaseReference() override
    {
        if (--m_refs == 0) delete this;
    }
    int m_refs = 1;
};

class ProxyStandIn : public PlainObject, public WzDbProxyDataOwner
{
public:
    WzDbProxyData& proxyData() override { return m_data; }
    WzDbProxyData m_data;
    bool m_bEntity = false;
};

WzRxObjectPtr makePlain() { return WzRxObjectPtr(new PlainObject(), kWzAttach); }
WzRxObjectPtr makeProxyEntity()
{
    auto* p = new ProxyStandIn();
    p->m_bEntity = true;
    return WzRxObjectPtr(p, kWzAttach);
}
WzRxObjectPtr makeProxyObject() { return WzRxObjectPtr(new ProxyStandIn(), kWzAttach); }

class ProxyClassTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pClassDict = newCaseInsensitiveDictionary().detach();
        rxSetClassDictionaryPointer(s_pClassDict);
        WzDbObject::rxInit();
        WzProxyClass::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzProxyClass::rxUninit();
        WzDbObject::rxUninit();
        rxSetClassDictionaryPointer(nullptr);
        s_pClassDict->releaseReference();
    }
    void SetUp() override
    {
        m_pEntity = newRxClass(u"AcDbEntity", WzDbObject::desc());
        m_pProxyEntity = newRxClass(u"AcDbProxyEntity", m_pEntity, &makeProxyEntity);
        m_pProxyObject = newRxClass(u"AcDbProxyObject", WzDbObject::desc(), &makeProxyObject);
        const WzString app(u"ObjectDBX Classes"), line(u"LINE"), hatch(u"HATCH");
        m_pLine = newRxClass(u"AcDbLine", m_pEntity, &makePlain, 19, 0, 0, &line, &app, nullptr, 0x183);
        m_pHatch = newRxClass(u"AcDbHatch", m_pEntity, &makePlain, 20, 0, 0x8000, &hatch, &app, nullptr, 0x183);
    }
    void TearDown() override
    {
        deleteRxClass(m_pHatch);
        deleteRxClass(m_pLine);
        deleteRxClass(m_pProxyObject);
        deleteRxClass(m_pProxyEntity);
        deleteRxClass(m_pEntity);
    }

    static WzRxDictionary* s_pClassDict;
    WzRxClass* m_pEntity = nullptr;
    WzRxClass* m_pProxyEntity = nullptr;
    WzRxClass* m_pProxyObject = nullptr;
    WzRxClass* m_pLine = nullptr;
    WzRxClass* m_pHatch = nullptr;
};

WzRxDictionary* ProxyClassTest::s_pClassDict = nullptr;

TEST_F(ProxyClassTest, RecordOfARegisteredClassCreatesThatClass)
{
    WzProxyClassPtr pRecord = WzRxObjectImpl<WzProxyClass>::createObject();
    pRecord->setClassName(u"AcDbLine");
    pRecord->setItemClassId(0x1F2);
    WzRxObjectPtr p = pRecord->createObject();
    ASSERT_TRUE(p);
    EXPECT_FALSE(dynamic_cast<ProxyStandIn*>(p.get()));
}

TEST_F(ProxyClassTest, RecordOfAMissingClassCreatesAProxyThatKeepsIt)
{
    struct Case
    {
        int itemClassId;
        bool bEntity;
    } const cases[] = {{0x1F2, true}, {0x1F3, false}};
    for (const auto& c : cases)
    {
        WzProxyClassPtr pRecord = WzRxObjectImpl<WzProxyClass>::createObject();
        pRecord->setClassName(u"AcDbSomethingElse");
        pRecord->setItemClassId(c.itemClassId);
        EXPECT_EQ(pRecord->isDerivedFrom(WzDbObject::desc()), true);
        EXPECT_EQ(pRecord->isDerivedFrom(m_pEntity), c.bEntity);
        EXPECT_FALSE(pRecord->isDerivedFrom(m_pLine));
        WzRxObjectPtr p = pRecord->createObject();
        auto* pProxy = dynamic_cast<ProxyStandIn*>(p.get());
        ASSERT_TRUE(pProxy);
        EXPECT_EQ(pProxy->m_bEntity, c.bEntity);
        EXPECT_EQ(pProxy->m_data.m_pClass.get(), pRecord.get());
    }
    // A record entered in the class dictionary under its own name does not
    // create itself over and over.
    WzProxyClassPtr pSelf = WzRxObjectImpl<WzProxyClass>::createObject();
    pSelf->setClassName(u"AcDbLoop");
    s_pClassDict->putAt(u"AcDbLoop", pSelf.get());
    EXPECT_TRUE(dynamic_cast<ProxyStandIn*>(pSelf->createObject().get()));
    s_pClassDict->remove(u"AcDbLoop");
}

TEST_F(ProxyClassTest, RecordCopiedFromADescriptor)
{
    WzProxyClassPtr pRecord = WzRxObjectImpl<WzProxyClass>::createObject();
    pRecord->setInstanceCount(7);
    pRecord->setWasAProxy(false);
    pRecord->copyContentsFrom(m_pHatch);
    EXPECT_EQ(pRecord->className(), WzString(u"AcDbHatch"));
    EXPECT_EQ(pRecord->dxfClassName(), WzString(u"HATCH"));
    EXPECT_EQ(pRecord->applicationName(), WzString(u"ObjectDBX Classes"));
    EXPECT_EQ(pRecord->dwgVersion(), 20);
    EXPECT_EQ(pRecord->proxyFlags(), 0x8000u);
    EXPECT_TRUE(pRecord->isAnEntity());
    EXPECT_EQ(pRecord->instanceCount(), 7);
    EXPECT_FALSE(pRecord->wasAProxy());
    EXPECT_EQ(pRecord->customFlags(), 0u);
    EXPECT_EQ(pRecord->parentClass(), WzRxObject::desc());
    EXPECT_EQ(pRecord->dynamicClass(), WzProxyClass::desc());

    PlainObject* pNotAClass = new PlainObject();
    EXPECT_EQ(thrownCode([&] { pRecord->copyContentsFrom(pNotAClass); }), eObjectHasWrongType);
    pNotAClass->releaseReference();
    EXPECT_EQ(thrownCode([&] { pRecord->addProtocolExtension(m_pLine, nullptr); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { pRecord->protocolExtension(m_pLine); }), eNotApplicable);
    // The record's own descriptor creates empty records.
    EXPECT_TRUE(dynamic_cast<WzProxyClass*>(WzProxyClass::desc()->createObject().get()));
}
} // namespace proxyclass_test
