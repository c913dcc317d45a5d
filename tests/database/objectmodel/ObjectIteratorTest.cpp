// Iterators of entity containers: the paged id list, the paged object list
// and the chain of entity links of older drawings.

#include <gtest/gtest.h>

#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObjectIteratorImpl.h"
#include "database/objectmodel/WzLinkedArray.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace iterator_test
{
// An entry of the id list is a plain integer, here the address of the id's stub. The stub and not
// the object is listed, so an erased object keeps its entry.
std::uintptr_t slotOf(const WzDbObjectId& id)
{
    return reinterpret_cast<std::uintptr_t>(id.stub());
}

// m_ids and m_list hold the same five ids in the same order, so a full forward walk must equal
// m_ids. Every test gets a new list and new objects, while the runtime classes are registered once
// per suite.
class ObjectIteratorTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // The runtime goes up before the model and the classes registered on it; TearDownTestSuite
        // takes everything down in the reverse order.
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        WzDbEntity::rxInit();
        WzDbObjectIterator::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbObjectIterator::rxUninit();
        WzDbEntity::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    // Five resident objects listed in pages of two: [0 1] [2 3] [4].
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        for (int i = 0; i < 5; ++i)
        {
            m_ids.push_back(addClosed());
            m_list.append(slotOf(m_ids.back()));
        }
    }
    // Drops the fixture's hold on the database before m_list and m_ids are destroyed; neither is
    // read after this point.
    void TearDown() override { m_pDb = nullptr; }

    // Gathers the ids from start() until done(). The cap of 100 turns a walk that never ends into
    // a failed comparison instead of a hanging test.
    static std::vector<WzDbObjectId> walk(WzDbObjectIterator* pIter, bool forward, bool skip = true)
    {
        std::vector<WzDbObjectId> seen;
        for (pIter->start(forward, skip); !pIter->done() && seen.size() < 100; pIter->step(forward, skip))
            seen.push_back(pIter->objectId());
        return seen;
    }
    // The object is closed again when p goes out of scope, so the walks that follow meet a closed,
    // erased object. Its entry stays in m_list.
    void eraseAt(int i)
    {
        WzDbObjectPtr p = m_ids[i].openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), eOk);
    }

    // With two entries to a page, five ids cross two page borders and leave the last page half
    // full.
    WzLinkedArray m_list{2};
    std::vector<WzDbObjectId> m_ids;
    // Static because the suite set-up hands its address to rxInitialize(), and it has to live
    // until rxUninitialize().
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
WzStaticRxObject<RxSystemServicesImpl> ObjectIteratorTest::s_services;

TEST_F(ObjectIteratorTest, WalksTheIdListAcrossPagesBothWays)
{
    const WzDbObjectIteratorPtr pIter = WzDbObjectIteratorImpl::createObject(&m_list);
    EXPECT_EQ(walk(pIter, true), m_ids);
    const std::vector<WzDbObjectId> reversed(m_ids.rbegin(), m_ids.rend());
    EXPECT_EQ(walk(pIter, false), reversed);

    // Stepping back from the first entry ends the walk; a done iterator stays.
    pIter->start(true, false);
    // From entry 0 there is nothing before, so this step ends the walk instead of wrapping round
    // to entry 4.
    pIter->step(false, false);
    EXPECT_TRUE(pIter->done());
    EXPECT_TRUE(pIter->objectId().isNull());
    pIter->step(true, false);
    EXPECT_TRUE(pIter->done());

    // The current object opens in the asked mode.
    pIter->start(true, false);
    // The new start() has brought the finished iterator back into use; one step from entry 0 gives
    // entry 1, the id checked below.
    pIter->step(true, false);
    const WzDbObjectPtr pObject = pIter->entity(WzDb::kForWrite);
    ASSERT_TRUE(pObject);
    EXPECT_TRUE(pObject->isWriteEnabled());
    EXPECT_EQ(pObject->objectId(), m_ids[1]);
}

TEST_F(ObjectIteratorTest, EmptyListAndEmptyLastPage)
{
    WzLinkedArray empty(4);
    const WzDbObjectIteratorPtr pEmpty = WzDbObjectIteratorImpl::createObject(&empty);
    // A backward start looks for a last entry that does not exist here, so both directions are
    // tried.
    for (const bool forward : {true, false})
    {
        pEmpty->start(forward, true);
        EXPECT_TRUE(pEmpty->done());
        EXPECT_TRUE(pEmpty->objectId().isNull());
        EXPECT_FALSE(pEmpty->entity());
    }
    EXPECT_FALSE(pEmpty->seekId(m_ids[0]));

    // Starting backward over an empty last page lands on the last entry of
    // the page before it.
    m_list.appendPage();
    // The pages are now [0 1] [2 3] [4] [], and the backward start has to pass the empty one to
    // reach entry 4.
    const WzDbObjectIteratorPtr pIter = WzDbObjectIteratorImpl::createObject(&m_list);
    pIter->start(false, false);
    EXPECT_EQ(pIter->objectId(), m_ids[4]);
    // A null list is refused when the iterator is made, not at its first use.
    EXPECT_EQ(wztest::thrownCode([] { WzDbObjectIteratorImpl::createObject(nullptr); }), eNullObjectPointer);
}

TEST_F(ObjectIteratorTest, ErasedEntriesAreSkippedOnlyWhenAsked)
{
    // Leaves 1 and 4 alive. The whole middle page [2 3] is erased, so one skipping step has to
    // cross it from the first page to the last.
    eraseAt(0);
    eraseAt(2);
    eraseAt(3);
    const WzDbObjectIteratorPtr pIter = WzDbObjectIteratorImpl::createObject(&m_list);
    EXPECT_EQ(walk(pIter, true), (std::vector<WzDbObjectId>{m_ids[1], m_ids[4]}));
    EXPECT_EQ(walk(pIter, false), (std::vector<WzDbObjectId>{m_ids[4], m_ids[1]}));
    EXPECT_EQ(walk(pIter, true, false).size(), 5u);

    eraseAt(1);
    eraseAt(4);
    // With all five erased, a skipping start runs off the list and is done at once, in either
    // direction.
    pIter->start(true, true);
    EXPECT_TRUE(pIter->done());
    pIter->start(false, true);
    EXPECT_TRUE(pIter->done());
}

TEST_F(ObjectIteratorTest, SeekAndClone)
{
    const WzDbObjectIteratorPtr pIter = WzDbObjectIteratorImpl::createObject(&m_list);
    EXPECT_TRUE(pIter->seekId(m_ids[3]));
    EXPECT_EQ(pIter->objectId(), m_ids[3]);

    // detach() gives up the reference of the returned pointer and kWzAttach takes it over without
    // adding one, so the copy has a single owner.
    const WzSmartPtr<WzDbObjectIterator> pCopy(static_cast<WzDbObjectIterator*>(pIter->cloneObject().detach()),
                                               kWzAttach);
    EXPECT_EQ(pCopy->objectId(), m_ids[3]);
    // The copy starts at the position of its source and then moves alone: it goes from entry 3 to
    // 4 while pIter stays at 3.
    pCopy->step();
    EXPECT_EQ(pCopy->objectId(), m_ids[4]);
    EXPECT_EQ(pIter->objectId(), m_ids[3]);

    // Not found: the iterator is at its end.
    const WzDbObjectId stranger = addClosed();
    EXPECT_FALSE(pIter->seekId(stranger));
    EXPECT_TRUE(pIter->done());
    {
        const WzDbObjectPtr p = m_ids[2].openOrThrow();
        // The iterator was done after the failed seek, so this search cannot go on from the
        // current position; it has to begin anew.
        EXPECT_TRUE(pIter->seekObject(p.get()));
        EXPECT_EQ(pIter->objectId(), m_ids[2]);
    }
    // An existing iterator does not take over the contents of another; cloneObject() is the way to
    // get a copy.
    EXPECT_EQ(wztest::thrownCode([&] { pIter->copyContentsFrom(pCopy.get()); }), eNotApplicable);
    // The runtime class is that of the interface, although the object was made by
    // WzDbObjectIteratorImpl.
    EXPECT_EQ(pIter->dynamicClass(), WzDbObjectIterator::desc());
    EXPECT_TRUE(hasProtocol<WzDbObjectIterator>(pIter.get()));

    // Only the last page may be empty.
    WzLinkedArray broken(1);
    broken.append(slotOf(m_ids[0]));
    broken.appendPage();
    broken.appendPage();
    const WzDbObjectIteratorPtr pBroken = WzDbObjectIteratorImpl::createObject(&broken);
    // The pages are [0] [] []. Id 1 is not listed, so the search goes past entry 0 and meets an
    // empty page that is not the last, which throws instead of ending the walk.
    EXPECT_EQ(wztest::thrownCode([&] { pBroken->seekId(m_ids[1]); }), eInvalidIndex);
}

TEST_F(ObjectIteratorTest, ObjectListHoldsObjectsWithoutIds)
{
    std::vector<TestObjectPtr> objects;
    WzLinkedArray list(2);
    for (int i = 0; i < 3; ++i)
    {
        objects.emplace_back(new TestObject(), kWzAttach);
        // Here an entry is the address of the object itself. It is stored as a number and adds no
        // reference, so the vector must keep the objects alive as long as the list is used.
        list.append(reinterpret_cast<std::uintptr_t>(objects.back().get()));
    }
    const WzDbObjectIteratorPtr pIter = WzDbNonDBROObjectIteratorImpl::createObject(&list);
    std::vector<WzDbObject*> seen;
    for (pIter->start(false, true); !pIter->done(); pIter->step(false, true))
    {
        const WzDbObjectPtr p = pIter->entity(WzDb::kForWrite);
        seen.push_back(p.get());
        // One reference is the vector's and one is p's; neither the list nor the iterator holds
        // any.
        EXPECT_EQ(p->referenceCount(), 2u);
    }
    EXPECT_EQ(seen, (std::vector<WzDbObject*>{objects[2].get(), objects[1].get(), objects[0].get()}));

    pIter->start(true, true);
    EXPECT_EQ(wztest::thrownCode([&] { pIter->objectId(); }), eNotApplicable);
    EXPECT_TRUE(pIter->seekObject(objects[1].get()));
    // pCopyObject owns the copy and must outlive the plain pointer taken from it below.
    const WzRxObjectPtr pCopyObject = pIter->cloneObject();
    auto* pCopy = static_cast<WzDbObjectIterator*>(pCopyObject.get());
    EXPECT_EQ(pCopy->entity().get(), objects[1].get());
    // The copy is of the object-list kind too.
    EXPECT_EQ(wztest::thrownCode([&] { pCopy->objectId(); }), eNotApplicable);
    // Searching for an id just fails and leaves the iterator done, whereas asking for the current
    // id throws.
    EXPECT_FALSE(pIter->seekId(m_ids[0]));
    EXPECT_TRUE(pIter->done());
}

// --- chained entities ---------------------------------------------------------------

class ChainedIteratorTest : public ObjectIteratorTest
{
protected:
    // Four entities chained 0 <-> 1 <-> 2 <-> 3.
    void SetUp() override
    {
        ObjectIteratorTest::SetUp();
        for (int i = 0; i < 4; ++i)
        {
            WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
            m_chain.push_back(m_pDb->addObject(p.get()));
        }
        for (int i = 0; i < 4; ++i)
            link(i, i > 0 ? m_chain[i - 1] : WzDbObjectId(), i < 3 ? m_chain[i + 1] : WzDbObjectId());
    }
    // Replaces both links of entity i with a new pair: first is the previous id, second the next,
    // and a null id ends the chain on that side. The ids are not checked, so tests can build loops
    // and dead ends. The open also accepts an erased entity.
    void link(int i, const WzDbObjectId& previous, const WzDbObjectId& next)
    {
        WzDbObjectPtr p = m_chain[i].openOrThrow(WzDb::kForWrite, true);
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()))
            ->shareEntityLinks(std::make_shared<std::pair<WzDbObjectId, WzDbObjectId>>(previous, next));
    }
    // Leaves a transaction running, which the calling test must end with abortTransaction().
    void eraseLink(int i)
    {
        WzDbObjectPtr p = m_chain[i].openOrThrow(WzDb::kForWrite);
        // Kept in memory (a transaction holds it) so that its links can be followed.
        m_pDb->startTransaction();
        ASSERT_EQ(p->erase(), eOk);
    }
    std::vector<WzDbObjectId> m_chain;
};

TEST_F(ChainedIteratorTest, FollowsLinksBothWays)
{
    // The iterator is given only the two ends; the ids between them come from the links.
    const WzDbObjectIteratorPtr pIter = WzDbAc15ListObjectIteratorImpl::createObject(m_chain.front(), m_chain.back());
    EXPECT_EQ(walk(pIter, true), m_chain);
    EXPECT_EQ(walk(pIter, false), (std::vector<WzDbObjectId>{m_chain[3], m_chain[2], m_chain[1], m_chain[0]}));
    EXPECT_TRUE(pIter->seekId(m_chain[2]));
    EXPECT_EQ(pIter->objectId(), m_chain[2]);
    EXPECT_FALSE(pIter->seekId(m_ids[0]));
    EXPECT_TRUE(pIter->done());
}

TEST_F(ChainedIteratorTest, ErasedEntitiesAndBrokenChains)
{
    eraseLink(3);
    const WzDbObjectIteratorPtr pIter = WzDbAc15ListObjectIteratorImpl::createObject(m_chain.front(), m_chain.back());
    // Without skipping, a backward start is at the last id even when erased.
    pIter->start(false, false);
    EXPECT_EQ(pIter->objectId(), m_chain[3]);
    // Entity 3 is erased, so the skipping start follows its previous link to 2.
    pIter->start(false, true);
    EXPECT_EQ(pIter->objectId(), m_chain[2]);
    EXPECT_EQ(walk(pIter, true).size(), 3u);

    // A link to an object that is no entity.
    link(1, m_chain[0], m_ids[0]);
    // The chain is now 0, 1, m_ids[0]. Landing on the foreign object succeeds, as that needs only
    // its id; the next step fails because it has to read links from it.
    pIter->start(true, false);
    pIter->step(true, false);
    pIter->step(true, false);
    EXPECT_EQ(pIter->objectId(), m_ids[0]);
    EXPECT_EQ(wztest::thrownCode([&] { pIter->step(true, false); }), eNotThatKindOfClass);

    // A link to an id with no object: the step names the id it could not open.
    const WzDbObjectId goneId = m_pDb->getObjectId(true, WzDbHandle(0x999));
    link(0, WzDbObjectId(), goneId);
    pIter->start(true, false);
    pIter->step(true, false);
    ASSERT_EQ(pIter->objectId(), goneId);
    try
    {
        pIter->step(true, false);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError_WithId& e)
    {
        EXPECT_EQ(e.objectId(), goneId);
    }
    m_pDb->abortTransaction();
}

TEST_F(ChainedIteratorTest, ALoopInTheLinksEnds)
{
    // 2 links back to 1; erased entities are walked over while skipping.
    link(2, m_chain[1], m_chain[1]);
    eraseLink(1);
    {
        // Joins the transaction that eraseLink() has started; a second eraseLink() would start
        // another.
        WzDbObjectPtr p = m_chain[2].openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), eOk);
    }
    // The links run 1, 2, 1 and never reach the given last id 3. Both entities are erased, so a
    // skipping start finds nowhere to stop and must notice the loop itself; the seek below must
    // end as well.
    const WzDbObjectIteratorPtr pIter = WzDbAc15ListObjectIteratorImpl::createObject(m_chain[1], m_chain[3]);
    pIter->start(true, true);
    EXPECT_TRUE(pIter->done());
    EXPECT_FALSE(pIter->seekId(m_chain[3]));
    m_pDb->abortTransaction();
}
} // namespace iterator_test
