// Owned entity lists: paged insertion and removal against a plain model,
// ownership rules and their errors, held objects before residence, the link
// walk of older files (broken, cyclic, recovered), DWG filing by filer kind
// and version, the walk by next id and the audit of the ids.

#include "database/CommonDataFixture.h"

#include <random>

#include "database/curves/WzEntityContainer.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace entity_container_test
{
using common_data_test::KindDwgFiler;

// An owner with a list of small pages, so that page edges are reached.
class ListOwnerImpl : public WzDbObjectImpl, public WzEntityContainer
{
public:
    explicit ListOwnerImpl(std::uint32_t pageSize) : WzEntityContainer(pageSize) {}
    // The list is a base of its owner's implementation, so the owner is this very object; the cast
    // is needed because the function is const but hands out a writable pointer.
    WzDbObjectImpl* ownerImpl() const override { return const_cast<ListOwnerImpl*>(this); }
};

class ListOwner : public WzDbObject
{
public:
    // With three ids to a page, seven entities already need at least three pages, so page edges
    // occur in short lists.
    explicit ListOwner(std::uint32_t pageSize = 3) : WzDbObject(new ListOwnerImpl(pageSize)) {}
    ListOwnerImpl* list() const { return static_cast<ListOwnerImpl*>(m_pImpl); }
};

class WarningServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub* pId) override { m_warnings.push_back({code, pId}); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<std::pair<WzResult, WzDbStub*>> m_warnings;
};

// With m_pAudit null a filer reads as in a plain load; with an audit set, the link walk repairs
// and reports to it. LinkWalks switches between the two by this pointer alone.
class AuditingController : public WzDbFilerController
{
public:
    WzDbAuditInfo* m_pAudit = nullptr;
    WzDbAuditInfo* auditInfo() const override { return m_pAudit; }
};

class EntityContainerTest : public common_data_test::CommonDataTest
{
protected:
    void SetUp() override
    {
        CommonDataTest::SetUp();
        m_pDb->setAppServices(&m_services);
        // kWzAttach takes over the reference that new gives, so none is left over when m_pOwner is
        // released.
        m_pOwner = WzSmartPtr<ListOwner>(new ListOwner(), kWzAttach);
        m_ownerId = m_pDb->addObject(m_pOwner.get());
    }
    void TearDown() override
    {
        m_pOwner.release();
        // m_services is a member of this fixture, so the database must drop its pointer before the
        // member is destroyed.
        m_pDb->setAppServices(nullptr);
    }
    // A resident entity of the owner's database, without owner, closed.
    WzDbObjectId freeEntity()
    {
        WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
        return m_pDb->addObject(p.get());
    }
    WzDbEntityPtr openEntity(const WzDbObjectId& id, int mode = WzDb::kForWrite)
    {
        return checkedCast<WzDbEntity>(id.openOrThrow(mode, true).get());
    }
    // ids() first resolves pending links and also returns erased entities, unlike indexOf and
    // nextSubentityId, which go by live ones only.
    std::vector<WzDbObjectId> listed(WzEntityContainer* pList)
    {
        std::vector<WzDbObjectId> out;
        const WzDbObjectIdArray ids = pList->ids();
        for (std::uint32_t i = 0; i < ids.length(); ++i) out.push_back(ids[i]);
        return out;
    }
    // Entities chained as an older file chains them: each gets {previous, next}.
    std::vector<WzDbObjectId> chain(int n)
    {
        std::vector<WzDbObjectId> ids;
        for (int i = 0; i < n; ++i) ids.push_back(freeEntity());
        // A second loop, because an entity's next link needs an id that exists only once the later
        // entity is created. chain(3) gives {null, 1}, {0, 2}, {1, null}.
        for (int i = 0; i < n; ++i)
            implOf(openEntity(ids[i]).get())->setEntityLinks(i ? ids[i - 1] : WzDbObjectId(),
                                                             i + 1 < n ? ids[i + 1] : WzDbObjectId());
        return ids;
    }
    // Replaces both links, so a caller that changes only the next one passes the old previous link
    // again; the backward walk relies on it.
    void setNext(const WzDbObjectId& id, const WzDbObjectId& previous, const WzDbObjectId& next)
    {
        implOf(openEntity(id).get())->setEntityLinks(previous, next);
    }

    WzStaticRxObject<WarningServices> m_services;
    WzSmartPtr<ListOwner> m_pOwner;
    WzDbObjectId m_ownerId;
};

TEST_F(EntityContainerTest, InsertionsAndRemovalsFollowAPlainModelAcrossPages)
{
    ListOwnerImpl* pList = m_pOwner->list();
    std::vector<WzDbObjectId> model;
    // The output of mt19937 for a given seed is fixed by the standard, so a failing step comes
    // back on each run.
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step)
    {
        // 0 and 1 append, 2 inserts, 3 removes; an empty model turns 2 and 3 into an append. About
        // three of four steps add and one removes, so the list ends near 400 * (0.75 - 0.25) = 200
        // entities.
        const int what = int(random() % 4);
        if (what == 3 && !model.empty())
        {
            const std::size_t at = random() % model.size();
            pList->removeId(model[at]);
            model.erase(model.begin() + std::ptrdiff_t(at));
        }
        else if (what == 2 && !model.empty())
        {
            // Inserted after a chosen entity, or at the front.
            const std::size_t at = random() % (model.size() + 1);
            const WzDbObjectId id = freeEntity();
            // at runs from 0 to the size: 0 passes null and inserts at the front, 3 inserts after
            // model[2], so the new id becomes model[3].
            WzDbEntityPtr pAfter = at ? openEntity(model[at - 1], WzDb::kForRead) : WzDbEntityPtr();
            EXPECT_EQ(pList->insertSubentityAfter(pAfter.get(), openEntity(id).get()), id);
            model.insert(model.begin() + std::ptrdiff_t(at), id);
        }
        else
        {
            const WzDbObjectId id = freeEntity();
            EXPECT_EQ(pList->appendSubentity(openEntity(id).get()), id);
            model.push_back(id);
        }
        ASSERT_EQ(listed(pList), model) << step;
        ASSERT_EQ(std::size_t(pList->length()), model.size());
        // Pages stay within their size and none is empty.
        std::int32_t pages = 0;
        for (auto* p = pList->firstPage(); p; p = p->m_pNext, ++pages)
        {
            ASSERT_GT(p->m_nCount, 0u);
            ASSERT_LE(p->m_nCount, pList->pageSize());
        }
        ASSERT_EQ(pages, pList->pageCount());
    }
    // Every entity appended or inserted is owned by the owner.
    for (const WzDbObjectId& id : model) EXPECT_EQ(openEntity(id, WzDb::kForRead)->ownerId(), m_ownerId);
}

TEST_F(EntityContainerTest, IndexesCountLiveIdsOnly)
{
    ListOwnerImpl* pList = m_pOwner->list();
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 7; ++i)
    {
        ids.push_back(freeEntity());
        pList->appendSubentity(openEntity(ids.back()).get());
    }
    // Erasing leaves the id in the list: the length is still 7 further down, and only the live
    // positions shift.
    openEntity(ids[1])->erase(true);
    EXPECT_EQ(pList->indexOf(ids[0]), 0);
    EXPECT_EQ(pList->indexOf(ids[2]), 1);  // the erased one does not count
    // Slot 6 less the one erased id before it.
    EXPECT_EQ(pList->indexOf(ids[6]), 5);
    EXPECT_EQ(pList->indexOf(freeEntity()), -1);
    EXPECT_EQ(pList->firstSubentityId(), ids[0]);

    // Remove and put back at the same live position (the undo replay's use).
    pList->removeId(ids[4]);
    // Without ids[4] the live ids are 0, 2, 3, 5, 6, so live position 3 is that of ids[5] and the
    // id returns to its old slot before it.
    pList->insertAtIndex(3, ids[4]);
    EXPECT_EQ(listed(pList), ids);
    // The same id already there: nothing.
    pList->insertAtIndex(3, ids[4]);
    EXPECT_EQ(pList->length(), 7);
    // Past the count: appended.
    const WzDbObjectId extra = freeEntity();
    pList->insertAtIndex(100, extra);
    EXPECT_EQ(listed(pList).back(), extra);
    EXPECT_EQ(thrownCode([&] { pList->removeId(freeEntity()); }), eInvalidIndex);
}

TEST_F(EntityContainerTest, InsertionErrors)
{
    ListOwnerImpl* pList = m_pOwner->list();
    EXPECT_EQ(thrownCode([&] { pList->appendSubentity(nullptr); }), eNullObjectPointer);
    // Owned by another object while the database is not reading a file.
    WzDbEntityPtr pOwned = newEntity(m_otherOwner);
    EXPECT_EQ(thrownCode([&] { pList->appendSubentity(pOwned.get()); }), eAlreadyInDatabase);
    EXPECT_EQ(pList->length(), 0);

    // A non-resident owner: objects are held; a resident entity is refused.
    WzSmartPtr<ListOwner> pLoose(new ListOwner(), kWzAttach);
    ListOwnerImpl* pLooseList = pLoose->list();
    WzDbEntityPtr pResident = openEntity(freeEntity());
    EXPECT_EQ(thrownCode([&] { pLooseList->appendSubentity(pResident.get()); }), eOwnerNotInDatabase);
    WzDbEntityPtr a(new WzDbEntity(), kWzAttach), b(new WzDbEntity(), kWzAttach), c(new WzDbEntity(), kWzAttach);
    // A held object has no id yet, so null is returned; this is no failure.
    EXPECT_TRUE(pLooseList->appendSubentity(a.get()).isNull());
    EXPECT_TRUE(pLooseList->appendSubentity(c.get()).isNull());
    // Placed between a and c, which were appended first, so the order checked after residence is
    // not simply that of the calls.
    pLooseList->insertSubentityAfter(a.get(), b.get());
    EXPECT_FALSE(pLooseList->holdsIds());
    // One reference is ours and one the list's, which keeps a held object alive.
    EXPECT_EQ(a->referenceCount(), 2u);

    // Residence turns each held object into an id owned by the owner, in order.
    const WzDbObjectId looseId = m_pDb->addObject(pLoose.get());
    // Called after addObject, since the entities can be owned only once the owner has an id.
    pLooseList->attachToDatabase();
    EXPECT_TRUE(pLooseList->holdsIds());
    const std::vector<WzDbObjectId> got = listed(pLooseList);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], a->objectId());
    EXPECT_EQ(got[1], b->objectId());
    EXPECT_EQ(got[2], c->objectId());
    EXPECT_EQ(a->ownerId(), looseId);
    EXPECT_EQ(a->referenceCount(), 2u);  // ours and the stub's
    pLoose.release();

    // A list of another database's ids cannot be attached.
    WzDbDatabasePtr pOther = WzDbDatabase::createObject();
    WzSmartPtr<ListOwner> pForeign(new ListOwner(), kWzAttach);
    pOther->addObject(pForeign.get());
    // The raw append takes an id of m_pDb into a list whose owner lives in pOther; the refusal
    // comes only from attachToDatabase.
    pForeign->list()->append(WzEntityContainer::slotOf(freeEntity()));
    EXPECT_EQ(thrownCode([&] { pForeign->list()->attachToDatabase(); }), eIllegalReplacement);
    pForeign->list()->clearList();
}

TEST_F(EntityContainerTest, ReloadingReownsAnEntityOwnedElsewhere)
{
    WzDbEntityPtr pOwned = newEntity(m_otherOwner);
    // The flag is what separates this from InsertionErrors, where the same call throws
    // eAlreadyInDatabase; while a file is read the entity changes owner instead.
    m_pDb->impl()->m_bReadingFile = true;
    EXPECT_EQ(m_pOwner->list()->appendSubentity(pOwned.get()), pOwned->objectId());
    m_pDb->impl()->m_bReadingFile = false;
    EXPECT_EQ(pOwned->ownerId(), m_ownerId);
}

TEST_F(EntityContainerTest, LinkWalks)
{
    struct Case
    {
        const char* what;
        int breakAt;      // entity whose next link is cut (-1 none)
        int loopTo;       // the last entity links back to this one (-1 none)
        bool recover;
    };
    const Case cases[] = {
        {"whole chain", -1, -1, false},
        {"broken, plain", 2, -1, false},
        {"cyclic, plain", -1, 1, false},
        {"broken, recovered", 2, -1, true},
        {"cyclic, recovered", -1, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_services.m_warnings.clear();
        std::vector<WzDbObjectId> ids = chain(6);
        // The previous links stay whole, so the other half can still be reached from the last
        // entity. breakAt must be at least 1, as the id before it is read.
        if (c.breakAt >= 0) setNext(ids[std::size_t(c.breakAt)], ids[std::size_t(c.breakAt) - 1], WzDbObjectId());
        // ids[5] points back to ids[1] instead of ending: a walk without memory of the ids seen
        // would never stop.
        if (c.loopTo >= 0) setNext(ids[5], ids[4], ids[std::size_t(c.loopTo)]);
        WzSmartPtr<ListOwner> pOwner(new ListOwner(4), kWzAttach);
        m_pDb->addObject(pOwner.get());
        ListOwnerImpl* pList = pOwner->list();
        // The list gets only the first and the last id; the links in between are followed when the
        // pending links are resolved.
        pList->setPendingLinks(ids[0], ids[5]);
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        WzStaticRxObject<AuditingController> controller;
        controller.m_pAudit = c.recover ? &audit : nullptr;
        KindDwgFiler filer(WzDbFiler::FileFiler, 23, m_pDb.get());
        filer.m_pController = &controller;
        pList->resolvePendingLinks(&filer);
        EXPECT_FALSE(pList->hasPendingLinks());
        const std::vector<WzDbObjectId> got = listed(pList);
        if (c.breakAt < 0 && c.loopTo < 0)
        {
            EXPECT_EQ(got, ids);
            EXPECT_TRUE(m_services.m_warnings.empty());
        }
        else if (!c.recover)
        {
            // The forward part only, never an id twice; one warning naming the owner.
            const std::size_t forward = c.breakAt >= 0 ? std::size_t(c.breakAt) + 1 : 6;
            // Cut at entity 2, the walk gets 0, 1, 2, which is 3 ids. In the cycle all 6 are
            // listed before entity 1 turns up again.
            EXPECT_EQ(got, std::vector<WzDbObjectId>(ids.begin(), ids.begin() + std::ptrdiff_t(forward)));
            ASSERT_EQ(m_services.m_warnings.size(), 1u);
            EXPECT_EQ(m_services.m_warnings[0].first, eInvalidInput);
            EXPECT_EQ(m_services.m_warnings[0].second, pOwner->objectId().stub());
        }
        else
        {
            // The backward walk supplies the rest in file order; one report.
            EXPECT_EQ(got, ids);
            // One error for the whole chain, even where three entities (5, 4, 3) had to be brought
            // back from the end.
            EXPECT_EQ(audit.errorCount(), 1);
            ASSERT_EQ(audit.reportLines().size(), 1u);
            EXPECT_TRUE(audit.reportLines()[0].defaultValue == u"Repaired");
            EXPECT_TRUE(m_services.m_warnings.empty());
        }
        // Marks are left on no stub.
        for (const WzDbObjectId& id : ids) EXPECT_FALSE(id.stub()->isSet(0x4));
        pOwner.release();
    }
}

TEST_F(EntityContainerTest, AnEmptyOlderListAndANonEntityInTheChain)
{
    ListOwnerImpl* pList = m_pOwner->list();
    pList->setPendingLinks(WzDbObjectId(), WzDbObjectId());
    // Asking for the ids resolves the pending links; null first and last ids simply mean an empty
    // list, without a warning.
    EXPECT_TRUE(pList->ids().isEmpty());
    EXPECT_TRUE(m_services.m_warnings.empty());

    std::vector<WzDbObjectId> ids = chain(2);
    const WzDbObjectId notEntity = addClosed();
    setNext(ids[1], ids[0], notEntity);
    pList->setPendingLinks(ids[0], notEntity);
    EXPECT_EQ(thrownCode([&] { pList->ids(); }), eNotThatKindOfClass);
    // The pending links are dropped although the walk threw, so the next access does not run into
    // the same error again.
    EXPECT_FALSE(pList->hasPendingLinks());
}

TEST_F(EntityContainerTest, DwgFilingByKindAndVersion)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        bool persistentUndo;
        // 3 means the live ids, 4 the erased one too, and 1 that the kind read nothing and the id
        // put in beforehand remains.
        std::size_t expectRead;   // ids the reading list ends with
    };
    // 4 entities, the second erased.
    const Case cases[] = {
        {WzDbFiler::FileFiler, 23, false, 3},  {WzDbFiler::FileFiler, 24, false, 3},
        {WzDbFiler::FileFiler, 33, false, 3},  {WzDbFiler::CopyFiler, 23, false, 1},
        {WzDbFiler::UndoFiler, 33, false, 1},  {WzDbFiler::UndoFiler, 33, true, 4},
        {WzDbFiler::IdTranslationFiler, 33, false, 4}, {WzDbFiler::PageFiler, 33, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " version " << c.version);
        // Undo filing depends on this mode: off, nothing is read back; on, all four ids are.
        m_services.setPersistentUndoMode(c.persistentUndo);
        WzSmartPtr<ListOwner> pWriter(new ListOwner(), kWzAttach), pReader(new ListOwner(), kWzAttach);
        m_pDb->addObject(pWriter.get());
        m_pDb->addObject(pReader.get());
        std::vector<WzDbObjectId> ids;
        for (int i = 0; i < 4; ++i)
        {
            ids.push_back(freeEntity());
            pWriter->list()->appendSubentity(openEntity(ids.back()).get());
        }
        openEntity(ids[1])->erase(true);
        // The reader holds one id beforehand: kinds that read nothing keep it.
        const WzDbObjectId before = freeEntity();
        pReader->list()->appendSubentity(openEntity(before).get());

        WzUInt8Array bytes;
        KindDwgFiler w(c.kind, c.version, m_pDb.get());
        w.openWrite(bytes);
        pWriter->list()->writeDwgIds(&w);
        w.closeWrite();
        KindDwgFiler r(c.kind, c.version, m_pDb.get());
        r.openRead(bytes);
        pReader->list()->readDwgIds(&r);
        const std::vector<WzDbObjectId> got = listed(pReader->list());
        EXPECT_EQ(got.size(), c.expectRead);
        if (c.kind == WzDbFiler::FileFiler && c.version <= 23)
        {
            // Links written for the live entities only, each pointing at its live neighbours.
            EXPECT_EQ(got, (std::vector<WzDbObjectId>{ids[0], ids[2], ids[3]}));
            // Listing has walked the links, and the walk clears them from the entities.
            EXPECT_TRUE(implOf(openEntity(ids[2], WzDb::kForRead).get())->hasNoEntityLinks());
        }
        else if (c.expectRead == 3)
        {
            EXPECT_EQ(got, (std::vector<WzDbObjectId>{ids[0], ids[2], ids[3]}));
        }
        else if (c.expectRead == 4)
        {
            EXPECT_EQ(got, ids);
        }
        else
        {
            EXPECT_EQ(got, std::vector<WzDbObjectId>{before});
        }
        pReader->list()->clearList();
        pWriter.release();
        pReader.release();
    }
    m_services.setPersistentUndoMode(false);
}

TEST_F(EntityContainerTest, HostileCountsEndInAReadError)
{
    WzSmartPtr<ListOwner> pReader(new ListOwner(), kWzAttach);
    m_pDb->addObject(pReader.get());
    // Both counts are followed by a single id: 0x7FFFFFFF asks for 2147483647 ids, and -3 would
    // turn into a huge number if taken as unsigned.
    for (const std::int32_t count : {0x7FFFFFFF, -3})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::PageFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        // Writes by hand what readDwgIds expects from a page filer: a 32 bit count, then the ids.
        w.writeInt32(count);
        w.writeHardOwnershipId(freeEntity());
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::PageFiler, 33, m_pDb.get());
        r.openRead(bytes);
        // A count the data cannot hold is a read error, not a reservation.
        EXPECT_EQ(thrownCode([&] { pReader->list()->readDwgIds(&r); }), eObjectImproperlyRead) << count;
    }
    pReader->list()->clearList();
    pReader.release();
}

TEST_F(EntityContainerTest, NextIdWalksLiveEntitiesThenEnds)
{
    ListOwnerImpl* pList = m_pOwner->list();
    std::vector<WzDbObjectId> ids;
    for (int i = 0; i < 5; ++i)
    {
        ids.push_back(freeEntity());
        pList->appendSubentity(openEntity(ids.back()).get());
    }
    // One erased at the start and one inside, so both the first step and a later one must skip.
    openEntity(ids[0])->erase(true);
    openEntity(ids[3])->erase(true);
    std::vector<WzDbObjectId> walked;
    // A null id asks for the first live entity, and null comes back after the last.
    for (WzDbObjectId id = pList->nextSubentityId(WzDbObjectId()); !id.isNull(); id = pList->nextSubentityId(id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<WzDbObjectId>{ids[1], ids[2], ids[4]}));
    // Asked about another id than the last one returned: it seeks.
    EXPECT_EQ(pList->nextSubentityId(ids[1]), ids[2]);
}

TEST_F(EntityContainerTest, AuditReportsRepeatsAndNullsThemWhenFixing)
{
    ListOwnerImpl* pList = m_pOwner->list();
    const WzDbObjectId a = freeEntity(), b = freeEntity();
    pList->appendSubentity(openEntity(a).get());
    pList->appendSubentity(openEntity(b).get());
    // The raw append lets repeats in. The list becomes a, b, a, a, with two entries beyond the
    // first of each.
    pList->append(WzEntityContainer::slotOf(a));
    pList->append(WzEntityContainer::slotOf(a));
    // Reporting comes first: if it altered the list, the fixing pass would no longer find the same
    // 2 errors.
    for (const bool fix : {false, true})
    {
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        pList->auditIds(&audit, m_pOwner.get());
        EXPECT_EQ(audit.errorCount(), 2);
        EXPECT_EQ(audit.fixCount(), fix ? 2 : 0);
        ASSERT_EQ(audit.reportLines().size(), 2u);
        EXPECT_TRUE(audit.reportLines()[0].value == WzString(u"Multiple entries of reference ") + WzDbObjectId::handleText(a));
    }
    // Repeats are nulled in place, not removed, so the list keeps 4 slots and the others their
    // positions.
    EXPECT_EQ(listed(pList), (std::vector<WzDbObjectId>{a, b, WzDbObjectId(), WzDbObjectId()}));
    // The audit has to leave this bit clear on the stub, just as the link walk does.
    EXPECT_FALSE(a.stub()->isSet(0x4));
}
} // namespace entity_container_test
