// The built-in class map (numbers to classes and back) and the class records
// of a drawing's class list, with proxies for classes that are not registered.

#include <gtest/gtest.h>

#include "database/fileio/WzDbDwgClassMap.h"
#include "database/fileio/WzDbProxyData.h"
#include "database/fileio/WzProxyClass.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/WzError.h"
#include "runtime/WzRxDictionary.h"
#include "runtime/WzString.h"

namespace dwgclassmap
{
// Checks the map between class numbers and class descriptors, and the WzProxyClass records that
// create either a registered class or a proxy. The suite installs a class dictionary first, then
// each test makes the entity and proxy classes and fills entries 19, 78 and 82. The map's entries
// outlast a test, so each test must leave those three registered for TearDown to empty. Expected
// errors go through codeOf, which returns the code of a thrown WzError, or 0 if nothing was
// thrown.
WzResult codeOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return 0;
}

// Stand-ins for classes that later parts of the database register.
class PlainObject : public WzRxObject
{
public:
    void addReference() override { ++m_refs; }
    void releaseReference() override
    {
        if (--m_refs == 0) delete this;
    }
    // Starts at one, the creator's own reference. The factories pass that reference on with
    // kWzAttach, and an object held by a raw pointer needs one releaseReference() to be deleted.
    int m_refs = 1;
};

// Stands for both proxy classes. The second base gives access to the proxy data in which a record
// leaves itself, and m_bEntity tells which of the two factories made the object.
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

class DwgClassMapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // detach() hands the reference to the raw static pointer, which TearDownTestSuite gives
        // back. The dictionary is installed before the rxInit calls so that the classes find it in
        // place.
        s_pClassDict = newCaseInsensitiveDictionary().detach();
        rxSetClassDictionaryPointer(s_pClassDict);
        WzDbObject::rxInit();
        WzProxyClass::rxInit();
    }
    // Undoes the setup in reverse: the classes go first, then the global pointer is cleared, and
    // only then is the dictionary released.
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
        // The caller gives the number, the parent and the factory; the class names, versions and
        // flags come from the map's entry.
        m_pLine = WzDbDwgClassMap::registerBuiltInClass(19, m_pEntity, &makePlain);
        m_pHatch = WzDbDwgClassMap::registerBuiltInClass(78, m_pEntity, &makePlain);
        m_pLayout = WzDbDwgClassMap::registerBuiltInClass(82, WzDbObject::desc(), &makePlain);
    }
    void TearDown() override
    {
        // The entries come first because 19 and 78 have m_pEntity as their parent. The proxy
        // entity class derives from it too, so m_pEntity is deleted last.
        for (int n : {19, 78, 82}) WzDbDwgClassMap::unregisterBuiltInClass(n);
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
    WzRxClass* m_pLayout = nullptr;
};

WzRxDictionary* DwgClassMapTest::s_pClassDict = nullptr;

TEST_F(DwgClassMapTest, NumbersAndClassesMapBothWays)
{
    EXPECT_EQ(WzDbDwgClassMap::numberForClass(m_pLine), 19);
    EXPECT_EQ(WzDbDwgClassMap::numberForClass(m_pLayout), 82);
    EXPECT_EQ(WzDbDwgClassMap::classForNumber(19), m_pLine);
    // 498 and 499 are 0x1F2 and 0x1F3, the item class ids that the records in the tests below
    // carry.
    EXPECT_EQ(WzDbDwgClassMap::numberForClass(m_pProxyEntity), 498);
    EXPECT_EQ(WzDbDwgClassMap::numberForClass(m_pProxyObject), 499);
    EXPECT_EQ(WzDbDwgClassMap::numberForClass(m_pEntity), 0);
    // A record is a class descriptor as well, but it is not an entry of the map, so its number is
    // 0.
    WzProxyClassPtr pRecord = WzRxObjectImpl<WzProxyClass>::createObject();
    EXPECT_EQ(WzDbDwgClassMap::numberForClass(pRecord.get()), 0);
    EXPECT_FALSE(WzDbDwgClassMap::isBuiltInClass(pRecord.get()));
    // Entry 9 belongs to the map although it is empty: it has no name, creates nothing and refuses
    // registration.
    EXPECT_TRUE(WzDbDwgClassMap::isBuiltInClass(WzDbDwgClassMap::classForNumber(9)));

    const WzRxClass* pLayout = WzDbDwgClassMap::classForNumber(82);
    EXPECT_EQ(pLayout->className(), WzString(u"AcDbLayout"));
    EXPECT_EQ(pLayout->dxfClassName(), WzString(u"LAYOUT"));
    EXPECT_EQ(pLayout->applicationName(), WzString(u"ObjectDBX Classes"));
    int maint = 0;
    // One call gives both values: the version is returned and the maintenance number is written
    // through the pointer.
    EXPECT_EQ(pLayout->dwgVersion(&maint), 22);
    EXPECT_EQ(maint, 42);
    EXPECT_EQ(pLayout->customFlags(), 0x103u);
    EXPECT_EQ(m_pHatch->proxyFlags(), 0x8000u);
    EXPECT_EQ(m_pLine->customFlags(), 0x183u);

    // 83 follows the last entry used here, 82, and 500 follows the proxy numbers; -1 lies below
    // the range.
    for (int n : {83, -1, 500}) EXPECT_EQ(codeOf([&] { WzDbDwgClassMap::classForNumber(n); }), eInvalidInput) << n;
    // An empty entry creates nothing.
    EXPECT_TRUE(WzDbDwgClassMap::classForNumber(9)->className().isEmpty());
    EXPECT_FALSE(WzDbDwgClassMap::classForNumber(9)->createObject());
}

TEST_F(DwgClassMapTest, RegistrationFillsTheEntryInPlace)
{
    // The class dictionary knows the entry under the format's name.
    EXPECT_TRUE(createObjectOfClass(u"AcDbLine"));
    EXPECT_EQ(s_pClassDict->getAt(u"AcDbLine").get(), m_pLine);
    EXPECT_TRUE(m_pLine->isDerivedFrom(m_pEntity));
    // An entry already filled refuses a second registration, an empty one refuses any, and
    // unregistering an entry that is not filled is an error too.
    EXPECT_EQ(codeOf([&] { WzDbDwgClassMap::registerBuiltInClass(19, m_pEntity, nullptr); }), eExtendedError);
    EXPECT_EQ(codeOf([&] { WzDbDwgClassMap::registerBuiltInClass(9, m_pEntity, nullptr); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { WzDbDwgClassMap::unregisterBuiltInClass(9); }), eNotInitializedYet);

    WzDbDwgClassMap::unregisterBuiltInClass(19);
    EXPECT_FALSE(s_pClassDict->getAt(u"AcDbLine"));
    // Unregistering empties the entry but does not move it, so pointers to the descriptor stay
    // usable and a new registration returns the same address.
    EXPECT_EQ(WzDbDwgClassMap::classForNumber(19), m_pLine);
    EXPECT_TRUE(m_pLine->className().isEmpty());
    // Also needed for TearDown, whose unregisterBuiltInClass(19) would otherwise throw
    // eNotInitializedYet.
    EXPECT_EQ(WzDbDwgClassMap::registerBuiltInClass(19, m_pEntity, &makePlain), m_pLine);
}

TEST_F(DwgClassMapTest, RecordOfARegisteredClassCreatesThatClass)
{
    WzProxyClassPtr pRecord = WzRxObjectImpl<WzProxyClass>::createObject();
    pRecord->setClassName(u"AcDbLine");
    pRecord->setItemClassId(0x1F2);
    WzRxObjectPtr p = pRecord->createObject();
    ASSERT_TRUE(p);
    // The class name is looked up first, so the item class id 0x1F2 does not lead to a proxy here.
    EXPECT_FALSE(dynamic_cast<ProxyStandIn*>(p.get()));
}

TEST_F(DwgClassMapTest, RecordOfAMissingClassCreatesAProxyThatKeepsIt)
{
    struct Case
    {
        int itemClassId;
        // The item class id alone decides this: 0x1F2 gives an entity proxy and 0x1F3 an object
        // proxy.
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
        // The proxy refers to the record itself, not to a copy of it.
        EXPECT_EQ(pProxy->m_data.m_pClass.get(), pRecord.get());
    }
    // A record entered in the class dictionary under its own name does not
    // create itself over and over.
    WzProxyClassPtr pSelf = WzRxObjectImpl<WzProxyClass>::createObject();
    pSelf->setClassName(u"AcDbLoop");
    // Looking up the name now finds the record again. It has to notice that and make a proxy, or
    // createObject() would call itself without end.
    s_pClassDict->putAt(u"AcDbLoop", pSelf.get());
    EXPECT_TRUE(dynamic_cast<ProxyStandIn*>(pSelf->createObject().get()));
    // The suite shares the dictionary, so the entry must not stay for later tests.
    s_pClassDict->remove(u"AcDbLoop");
}

TEST_F(DwgClassMapTest, RecordCopiedFromADescriptor)
{
    WzProxyClassPtr pRecord = WzRxObjectImpl<WzProxyClass>::createObject();
    // Both values are set before the copy to show that copying a descriptor leaves them alone.
    pRecord->setInstanceCount(7);
    pRecord->setWasAProxy(false);
    pRecord->copyContentsFrom(m_pHatch);
    EXPECT_EQ(pRecord->className(), WzString(u"AcDbHatch"));
    EXPECT_EQ(pRecord->dxfClassName(), WzString(u"HATCH"));
    EXPECT_EQ(pRecord->applicationName(), WzString(u"ObjectDBX Classes"));
    EXPECT_EQ(pRecord->dwgVersion(), 20);
    EXPECT_EQ(pRecord->proxyFlags(), 0x8000u);
    // Being an entity follows from the parent of the copied class, while parentClass() of the
    // record stays WzRxObject.
    EXPECT_TRUE(pRecord->isAnEntity());
    EXPECT_EQ(pRecord->instanceCount(), 7);
    EXPECT_FALSE(pRecord->wasAProxy());
    // The custom flags are not copied: the record has 0 after the copy.
    EXPECT_EQ(pRecord->customFlags(), 0u);
    EXPECT_EQ(pRecord->parentClass(), WzRxObject::desc());
    EXPECT_EQ(pRecord->dynamicClass(), WzProxyClass::desc());

    PlainObject* pNotAClass = new PlainObject();
    EXPECT_EQ(codeOf([&] { pRecord->copyContentsFrom(pNotAClass); }), eObjectHasWrongType);
    // No smart pointer owns this object, so its single reference is given back by hand.
    pNotAClass->releaseReference();
    EXPECT_EQ(codeOf([&] { pRecord->addProtocolExtension(m_pLine, nullptr); }), eNotApplicable);
    EXPECT_EQ(codeOf([&] { pRecord->protocolExtension(m_pLine); }), eNotApplicable);
    // The record's own descriptor creates empty records.
    EXPECT_TRUE(dynamic_cast<WzProxyClass*>(WzProxyClass::desc()->createObject().get()));
}
} // namespace dwgclassmap
