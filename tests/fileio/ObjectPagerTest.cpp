// The object pager: objects written out through a host page controller come
// back on their id when it is next opened, with their data, transient
// reactors and graphics node.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "support/WzTestPageController.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbPager.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbDictionary.h"
#include "gi/gsinterface/WzGsNode.h"

namespace pager_test
{
class PagedObject : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(PagedObject)
    static WzRxObjectPtr create() { return WzRxObjectPtr(WzSmartPtr<PagedObject>(new PagedObject(), kWzAttach)); }

    void writeDwgFields(WzDbDwgFiler* f) const override
    {
        f->writeInt32(m_value);
        f->writeString(m_name);
    }
    WzResult readDwgFields(WzDbDwgFiler* f) override
    {
        m_value = f->readInt32();
        m_name = f->readString();
        return eOk;
    }
    // Its value and name are all these tests look at.
    const WzRxClass* filedStateClass() const override { return desc(); }
    int m_value = 0;
    WzString m_name;
};
WZ_RX_DEFINE_MEMBERS_CONS(PagedObject, WzDbObject, &PagedObject::create)

class Reactor : public WzDbObjectReactor
{
};

using wztest::TestPageController;

class ObjectPagerTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        PagedObject::rxInit();
        WzDbDictionary::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDictionary::rxUninit();
        PagedObject::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_pController = WzRxObjectImpl<TestPageController>::createObject();
        m_pController->m_pDb = m_pDb.get();
    }
    WzDbObjectId addPaged(int value)
    {
        WzSmartPtr<PagedObject> p(new PagedObject(), kWzAttach);
        p->m_value = value;
        p->m_name = u"Item \u00e9";
        const WzDbObjectId id = m_pDb->addObject(p.get());
        p.release();
        return id;
    }
    WzSmartPtr<TestPageController> m_pController;
};

TEST_F(ObjectPagerTest, NoPagerWithoutControllerOrPaging)
{
    EXPECT_EQ(WzDbPager::create(nullptr), nullptr);
    m_pController->m_options = WzDbPageController::kUnload;
    EXPECT_EQ(WzDbPager::create(m_pController.get()), nullptr);
}

TEST_F(ObjectPagerTest, PagedObjectComesBackOnOpen)
{
    auto pPager = WzDbPager::create(m_pController.get());
    ASSERT_TRUE(pPager);
    const WzDbObjectId a = addPaged(11), b = addPaged(22);
    Reactor* pReactor = new WzRxObjectImpl<Reactor>();
    WzSmartPtr<WzDbObjectReactor> keepReactor(pReactor, kWzAttach);
    {
        WzDbObjectPtr p;
        ASSERT_EQ(a.openObject(p, WzDb::kForRead), 0);
        p->addReactor(pReactor);
        // Open objects stay.
        pPager->touch(a);
        EXPECT_EQ(pPager->pageOne(a), eInvalidOpenState);
        p.release();
    }
    pPager->touch(b);
    pPager->touch(a);
    pPager->pageAll();
    EXPECT_FALSE(pPager->isQueued(a));
    EXPECT_EQ(a.stub()->realObject(), nullptr);
    EXPECT_EQ(m_pController->m_pages.size(), 2u);

    WzDbObjectPtr p;
    ASSERT_EQ(a.openObject(p, WzDb::kForRead), 0);
    auto* pBack = static_cast<PagedObject*>(p.get());
    EXPECT_EQ(pBack->m_value, 11);
    EXPECT_EQ(pBack->m_name, WzString(u"Item \u00e9"));
    EXPECT_EQ(pBack->objectId(), a);
    ASSERT_EQ(pBack->reactors().length(), 1u);
    EXPECT_EQ(pBack->reactors()[0].get(), pReactor);
    EXPECT_EQ(a.stub()->realObject(), pBack);
    p.release();
    p.release();
    ASSERT_EQ(b.openObject(p, WzDb::kForRead), 0);
    EXPECT_EQ(static_cast<PagedObject*>(p.get())->m_value, 22);
    p.release();
}

// What the graphics system caches for a paged-out object waits with its id
// and is back in the object on page-in: a node is neither told that its
// drawable went nor forgotten, and a cache of another kind is kept alike.
class PagerNode : public WzGsNode
{
public:
    void drawableDestroyed() override { ++told; }
    int told = 0;
};
class PagerCache : public WzGsCache
{
public:
    void drawableDestroyed() override { ++told; }
    int told = 0;
};

TEST_F(ObjectPagerTest, GraphicsCacheWaitsForPageIn)
{
    auto pPager = WzDbPager::create(m_pController.get());
    ASSERT_TRUE(pPager);
    WzStaticRxObject<PagerNode> node;
    WzStaticRxObject<PagerCache> cache;
    const std::pair<WzGsCache*, const int*> rows[] = {{&node, &node.told}, {&cache, &cache.told}};
    for (const auto& [pCache, pTold] : rows)
    {
        const WzDbObjectId id = addPaged(5);
        id.openOrThrow(WzDb::kForRead)->setGsNode(pCache);
        pPager->pageOut(id);
        ASSERT_EQ(id.stub()->realObject(), nullptr);
        EXPECT_EQ(*pTold, 0);
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(p->gsNode(), pCache);
        EXPECT_EQ(static_cast<PagedObject*>(p.get())->m_value, 5);
        p->setGsNode(nullptr);
    }
}

TEST_F(ObjectPagerTest, RefusalsAndLostPages)
{
    auto pPager = WzDbPager::create(m_pController.get());
    const WzDbObjectId a = addPaged(1), b = addPaged(2);
    m_pController->m_refused = a;
    m_pController->m_refusal = ePagingIsStoped;
    pPager->touch(a);
    pPager->touch(b);
    pPager->pageAll();
    // The walk stops at the refusal: neither object left.
    EXPECT_NE(a.stub()->realObject(), nullptr);
    EXPECT_NE(b.stub()->realObject(), nullptr);

    // A store that keeps nothing leaves the object in memory.
    m_pController->m_bStore = false;
    EXPECT_EQ(pPager->pageOne(b), 0);
    EXPECT_NE(b.stub()->realObject(), nullptr);

    // A page the store lost fails the open with 5, and the id stays paged.
    m_pController->m_bStore = true;
    pPager->pageOut(b);
    m_pController->m_pages.clear();
    WzDbObjectPtr p;
    EXPECT_EQ(thrownCode([&] { b.openObject(p, WzDb::kForRead); }), eInvalidInput);
    EXPECT_EQ(b.stub()->realObject(), nullptr);

    // Ids paged out by a pager that is gone fail instead of reaching it.
    pPager->pageOut(a);
    pPager.reset();
    EXPECT_EQ(thrownCode([&] { a.openObject(p, WzDb::kForRead); }), eNotApplicable);
}

// An object whose class keeps data its filing leaves out (the test object's
// value) is never paged, and what it holds is still there when it is next
// opened.
TEST_F(ObjectPagerTest, ObjectsNotFiledWholeStayInMemory)
{
    auto pPager = WzDbPager::create(m_pController.get());
    ASSERT_TRUE(pPager);
    const WzDbObjectId watcher = addPaged(7);
    WzDbObjectId unfiledId;
    {
        TestObjectPtr pUnfiled(new TestObject(), kWzAttach);
        unfiledId = m_pDb->addObject(pUnfiled.get());
        pUnfiled->setValue(5);
        pUnfiled->addPersistentReactor(watcher);
    }
    ASSERT_FALSE(unfiledId.isNull());
    WzDbObject* pResident = unfiledId.stub()->realObject();
    ASSERT_NE(pResident, nullptr);
    EXPECT_FALSE(pResident->filesWholeState());

    pPager->touch(unfiledId);
    EXPECT_EQ(pPager->pageOne(unfiledId), eNotImplementedYet);
    EXPECT_FALSE(pPager->isQueued(unfiledId));
    pPager->touch(unfiledId);
    pPager->touch(watcher);
    pPager->pageAll();
    pPager->pageOut(unfiledId);
    // The object filed whole went; the test object stayed, untouched.
    EXPECT_EQ(watcher.stub()->realObject(), nullptr);
    EXPECT_EQ(unfiledId.stub()->realObject(), pResident);
    EXPECT_EQ(m_pController->m_pages.size(), 1u);

    WzDbObjectPtr p;
    ASSERT_EQ(unfiledId.openObject(p, WzDb::kForRead), 0);
    EXPECT_EQ(p.get(), pResident);
    EXPECT_EQ(static_cast<TestObject*>(p.get())->value(), 5);
    EXPECT_TRUE(p->hasPersistentReactor(watcher));
    p.release();
}

// A dictionary files its whole state with the object base's common data and
// extended data: it pages out and comes back with its flag, its reactor and
// its extended data.
TEST_F(ObjectPagerTest, DictionariesPageOutAndBackWhole)
{
    auto pPager = WzDbPager::create(m_pController.get());
    ASSERT_TRUE(pPager);
    const WzDbObjectId watcher = addPaged(7);
    WzDbObjectId dictId;
    {
        WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
        dictId = m_pDb->addObject(pDict.get());
        pDict->setTreatElementsAsHard(true);
        pDict->addPersistentReactor(watcher);
    }
    ASSERT_TRUE(dictId.openOrThrow(WzDb::kForRead)->filesWholeState());
    pPager->pageOut(dictId);
    ASSERT_EQ(dictId.stub()->realObject(), nullptr);
    WzDbObjectPtr p;
    ASSERT_EQ(dictId.openObject(p, WzDb::kForRead), 0);
    EXPECT_TRUE(static_cast<WzDbDictionary*>(p.get())->isTreatElementsAsHard());
    EXPECT_TRUE(p->hasPersistentReactor(watcher));
    p.release();
}

// Whole filing is a property of the chain of classes: a class that files its
// own data still is not whole while a class above it files less, and a class
// below a whole one that adds data of its own is not whole either.
class WholeObject : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WholeObject)
    const WzRxClass* filedStateClass() const override { return desc(); }
};
WZ_RX_DEFINE_MEMBERS(WholeObject, WzDbObject)

class ExtendedWholeObject : public WholeObject
{
    WZ_RX_DECLARE_MEMBERS(ExtendedWholeObject)
    int m_unfiled = 0;
};
WZ_RX_DEFINE_MEMBERS(ExtendedWholeObject, WholeObject)

TEST_F(ObjectPagerTest, WholeFilingFollowsTheClassChain)
{
    WholeObject::rxInit();
    ExtendedWholeObject::rxInit();
    WzDbColor::rxInit();
    {
        // The object base files whole, and so do classes that file all of
        // their own data below it.
        const WzSmartPtr<WzDbColor> pColor = WzDbColor::createObject();
        EXPECT_TRUE(pColor->filesWholeState());
        EXPECT_TRUE(WzDbDictionary::createObject()->filesWholeState());
        const TestObjectPtr pUnfiled(new TestObject(), kWzAttach);
        EXPECT_FALSE(pUnfiled->filesWholeState());
        const WzSmartPtr<WholeObject> pWhole(new WholeObject(), kWzAttach);
        EXPECT_TRUE(pWhole->filesWholeState());
        const WzSmartPtr<ExtendedWholeObject> pExtended(new ExtendedWholeObject(), kWzAttach);
        EXPECT_FALSE(pExtended->filesWholeState());
    }
    WzDbColor::rxUninit();
    ExtendedWholeObject::rxUninit();
    WholeObject::rxUninit();
}
} // namespace pager_test
