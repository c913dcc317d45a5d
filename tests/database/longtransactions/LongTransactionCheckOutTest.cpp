// Check-out, abort and check-in of block B's entities into model space through the
// long transaction manager, on the small drawing of the fixture.

#include "LongTransactionDrawingFixture.h"

#include <algorithm>

#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/longtransactions/WzApLongTransactionReactor.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGroup.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "database/objects/WzDbSortentsTable.h"

namespace
{
using Impl = WzDbLongTransactionImpl;

// Counts the manager's notifications and, when a flag is set, refuses a check-out by veto or a
// check-in by exception. The flags stay set until a test clears them; the counters run over the
// whole test, so they add up across several check-outs.
class ScriptedReactor : public WzApLongTransactionReactor
{
public:
    void checkOutStarting(WzDbLongTransaction*, const WzDbObjectIdArray&) override
    {
        ++m_started;
        // The veto is given after the counting, so a refused check-out still raises m_started. The
        // manager answers eVetoed, and checkOutAborted is called on this reactor too.
        if (m_bVetoes) veto();
    }
    void checkOutDone(WzDbLongTransaction*) override { ++m_done; }
    void checkOutAborted(WzDbLongTransaction*) override { ++m_aborted; }
    void checkInStarting(WzDbLongTransaction*) override
    {
        // The exception leaves the callback and reaches the manager, which turns it into a return
        // code: checkInWorkSet answers eInvalidOwnerObject instead of throwing.
        if (m_bFailsCheckIn) throw WzError(eInvalidOwnerObject);
    }

    bool m_bVetoes = false;
    bool m_bFailsCheckIn = false;
    int m_started = 0, m_done = 0, m_aborted = 0;
};

// The framework builds a new fixture object per test, so flags, counters and m_transaction start
// afresh. Check-outs go from m_block into model space; m_transaction receives the id of the edit
// and is handed on to the abort or check-in.
class LongTransactionCheckOutTest : public LongTransactionDrawingTest
{
protected:
    void SetUp() override
    {
        LongTransactionDrawingTest::SetUp();
        m_pManager = newLongTransactionManager();
        m_pManager->addReactor(&m_reactor);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, so the reactor would go before
        // the manager that was given its address. It is therefore taken off the manager here, and
        // the manager is let go before the base class takes down the drawing.
        m_pManager->removeReactor(&m_reactor);
        m_pManager.release();
        LongTransactionDrawingTest::TearDown();
    }
    // The id of the new transaction comes back in m_transaction. With lock, the fixture's block
    // reference goes along and is moved to the edit layer; without it, a null id is passed in its
    // place.
    WzResult checkOut(const WzDbObjectIdArray& ids, WzDbIdMappingImpl& errors, bool lock = true)
    {
        return m_pManager->checkOutEntities(m_transaction, ids, m_pDb->modelSpaceBlockId(), errors,
                                            lock ? m_reference : WzDbObjectId());
    }
    // The returned pointer has to hold the object by itself, as p ends with the function. Callers
    // that store it do so in a block of their own, so that the object is let go before the manager
    // works on the transaction again.
    WzSmartPtr<WzDbLongTransaction> transaction()
    {
        WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForRead);
        return WzSmartPtr<WzDbLongTransaction>(dynamic_cast<WzDbLongTransaction*>(p.get()));
    }
    static std::size_t entriesOf(const WzDbIdMappingImpl& mapping) { return mapping.size(); }

    WzSmartPtr<WzApLongTransactionManager> m_pManager;
    WzStaticRxObject<ScriptedReactor> m_reactor;
    WzDbObjectId m_transaction;
};

TEST_F(LongTransactionCheckOutTest, RefusalsLeaveTheDrawingWithoutTransaction)
{
    // Lies in model space while the sources lie in m_block, so a list with both has two owners.
    const WzDbObjectId stray = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(1, 2, 0), WzGePoint3d(-3, 0.5, 1));
    {
        SCOPED_TRACE("two owners");
        WzDbIdMappingImpl errors;
        WzDbObjectIdArray ids;
        ids.append(m_sources[0]);
        ids.append(stray);
        EXPECT_EQ(checkOut(ids, errors), eInvalidOwnerObject);
        // The refusal is about the list as a whole, so no single id is reported; the proxy case
        // below does name the entity that was refused.
        EXPECT_EQ(entriesOf(errors), 0u);
    }
    {
        SCOPED_TRACE("a proxy");
        WzDbIdMappingImpl errors;
        WzDbObjectIdArray ids;
        ids.append(m_sources[0]);
        ids.append(m_proxy);
        EXPECT_EQ(checkOut(ids, errors), eEntityExcludedFromLongTransaction);
        ASSERT_EQ(entriesOf(errors), 1u);
        WzDbIdPair pair;
        // The lookup goes by m_key and fills in the rest of the pair. The refused entity is the
        // key and its value is null; the ordinary line beside it is not listed, hence the single
        // entry.
        pair.m_key = m_proxy;
        ASSERT_TRUE(errors.lookup(pair));
        EXPECT_TRUE(pair.m_value.isNull());
    }
    {
        SCOPED_TRACE("empty list");
        WzDbIdMappingImpl errors;
        EXPECT_EQ(checkOut(WzDbObjectIdArray(), errors), eInvalidInput);
    }
    {
        SCOPED_TRACE("vetoed");
        m_reactor.m_bVetoes = true;
        WzDbIdMappingImpl errors;
        WzDbObjectIdArray ids;
        ids.append(m_sources[0]);
        EXPECT_EQ(checkOut(ids, errors), eVetoed);
        // One start for four attempts: the refusals for two owners, a proxy and an empty list come
        // before the reactor is told, so the count belongs to the veto alone.
        EXPECT_EQ(m_reactor.m_started, 1);
        EXPECT_EQ(m_reactor.m_aborted, 1);
        // The veto does not outlast the refused check-out, so the reactor does not carry it into a
        // next one.
        EXPECT_FALSE(m_reactor.isVetoed());
        // A veto leaves nothing half open: no live transaction object behind the id, no current
        // edit in the database and no database transaction still active.
        EXPECT_TRUE(m_transaction.isErased());
        EXPECT_TRUE(m_pDb->longTransactionId().isNull());
        EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    }
    // Nothing was cloned by any refusal, and the sources stay visible.
    for (const WzDbObjectId& source : m_sources) EXPECT_EQ(visibilityOf(source), 0);
}

// A and B cloned, C taken in place; the lock reference on a new edit layer.
// Abort then takes everything back: the clones go, the sources show, the
// reference returns to layer A and model space's draw order entry is back.
TEST_F(LongTransactionCheckOutTest, CheckOutClonesBeforeTheNullAndAbortRestores)
{
    // Model space has a draw order of its own, which the edit parks.
    WzDbObjectId ownOrder;
    {
        WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        ownOrder = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->sortentsTable(true)->objectId();
    }
    // Looks up a key in model space's extension dictionary, where the draw order table is filed.
    // The dictionary is opened anew on each call, so the answer follows check-out and abort; a key
    // that is not there gives a null id.
    auto orderEntry = [&](const char16_t* key) {
        WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        WzDbObjectPtr pDict = pSpace->extensionDictionary().openOrThrow(WzDb::kForRead);
        return dynamic_cast<const WzDbDictionary*>(pDict.get())->getAt(WzString(key));
    };
    const WzDbObjectId before = m_sources[2];
    WzDbObjectIdArray ids;
    ids.append(m_sources[0]);
    ids.append(m_sources[1]);
    // The null id divides the list: entities before it are cloned into model space, those after it
    // join the edit in place. Here sources 0 and 1 get clones and source 2 does not.
    ids.append(WzDbObjectId());
    ids.append(m_sources[2]);
    WzDbIdMappingImpl errors;
    ASSERT_EQ(checkOut(ids, errors), eOk);
    EXPECT_EQ(m_reactor.m_started, 1);
    EXPECT_EQ(m_reactor.m_done, 1);
    EXPECT_EQ(m_pDb->longTransactionId(), m_transaction);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    // The same object is now filed under another key. It is neither copied nor erased, so its id
    // can be compared again after the abort.
    EXPECT_EQ(orderEntry(u"ACAD_REFEDIT"), ownOrder);

    std::vector<WzDbObjectId> clones;
    {
        const auto pTransaction = transaction();
        Impl& r = impl(pTransaction.get());
        // An in-place member is listed under its own id, since it has no clone and no entry in
        // m_idMap. The two flags together tell it from a clone, which carries kPrimary alone.
        EXPECT_EQ(r.m_workSet.at(m_sources[2]), Impl::kPrimary | Impl::kInPlace);
        for (int i = 0; i < 2; ++i)
        {
            // m_idMap leads from source to clone. The count is asserted first because at() throws
            // for a missing key.
            ASSERT_EQ(r.m_idMap.count(m_sources[i]), 1u);
            const WzDbObjectId clone = r.m_idMap.at(m_sources[i]);
            EXPECT_EQ(r.m_workSet.at(clone), Impl::kPrimary);
            WzDbObjectPtr p = clone.openOrThrow(WzDb::kForRead);
            EXPECT_EQ(p->ownerId(), m_pDb->modelSpaceBlockId());
            clones.push_back(clone);
        }
        EXPECT_EQ(r.m_idMap.count(m_sources[2]), 0u);
        EXPECT_EQ(r.m_originBlock, m_block);
        EXPECT_EQ(r.m_type, 0);
    }
    // The edit layer is named after layer A, on which the locked reference lay, with a suffix. Its
    // id is kept because the abort erases the layer and the check for that goes through the id.
    const WzDbObjectId editLayer = layerNamed(u"A-RefEdit1");
    ASSERT_FALSE(editLayer.isNull());
    EXPECT_EQ(layerOf(m_reference), editLayer);
    // Visibility 1 is hidden and 0 is shown. If a cloned source stayed visible, it and its clone
    // would be drawn on top of each other.
    EXPECT_EQ(visibilityOf(m_sources[0]), 1);
    EXPECT_EQ(visibilityOf(m_sources[1]), 1);
    // Kept in place: it stays as it is.
    EXPECT_EQ(visibilityOf(m_sources[2]), 0);

    // An entity appended to model space during the edit joins the work set.
    const WzDbObjectId added = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(5, 1, 0), WzGePoint3d(6, -2, 0.5));
    {
        const auto pTransaction = transaction();
        // kWasNew is masked out in the comparison, so the test holds whether or not it is set.
        // kAddedLater is what tells this line from the clones made by the check-out.
        const std::uint8_t flags = impl(pTransaction.get()).m_workSet.at(added);
        EXPECT_EQ(flags & ~Impl::kWasNew, Impl::kPrimary | Impl::kAddedLater);
    }

    // The second argument says whether the clones are kept; with false they are erased.
    EXPECT_EQ(m_pManager->abortCheckOut(m_transaction, false), eOk);
    EXPECT_EQ(m_reactor.m_aborted, 1);
    EXPECT_TRUE(m_transaction.isErased());
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());
    for (const WzDbObjectId& clone : clones) EXPECT_TRUE(clone.isErased());
    for (const WzDbObjectId& source : m_sources)
    {
        // The originals were hidden, not erased, so the abort just has to show them again. Source
        // 2 was visible throughout.
        EXPECT_FALSE(source.isErased());
        EXPECT_EQ(visibilityOf(source), 0);
    }
    EXPECT_EQ(m_sources[2], before);
    EXPECT_EQ(layerOf(m_reference), m_layerA);
    EXPECT_TRUE(editLayer.isErased());
    // The table is back under its usual key with its old id, and the key used during the edit is
    // free again.
    EXPECT_EQ(orderEntry(u"ACAD_SORTENTS"), ownOrder);
    EXPECT_TRUE(orderEntry(u"ACAD_REFEDIT").isNull());

    // With the transaction over, appending joins nothing.
    addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
}
// The edit comes back with the sources' identities: a moved member's source
// keeps its id (and the group that names it) and takes the new geometry, an
// erased member's source goes, an added entity arrives in the block, and
// the clones, the edit layer and the transaction are gone.
TEST_F(LongTransactionCheckOutTest, CheckInKeepsIdsAndOutsideReferences)
{
    // The group is a reference from outside the edit that names source 0 by id. It still holds
    // after the check-in because the edited content goes into the existing source object and not
    // into a new one.
    WzDbObjectId group;
    {
        const WzSmartPtr<WzDbGroup> p = WzDbGroup::createObject();
        WzDbObjectPtr pDict = m_pDb->groupDictionaryId(true).openOrThrow(WzDb::kForWrite);
        group = dynamic_cast<WzDbDictionary*>(pDict.get())->setAt(WzString(u"G"), p.get());
        p->appendMember(m_sources[0]);
    }
    WzDbObjectIdArray ids;
    for (const WzDbObjectId& source : m_sources) ids.append(source);
    WzDbIdMappingImpl errors;
    ASSERT_EQ(checkOut(ids, errors), eOk);
    std::vector<WzDbObjectId> clones;
    {
        const auto pTransaction = transaction();
        // Without a null in the list all three sources are cloned, so at() finds each one and
        // clones[i] belongs to m_sources[i]. The checks below rely on this match of indices.
        for (const WzDbObjectId& source : m_sources) clones.push_back(impl(pTransaction.get()).m_idMap.at(source));
    }
    // A rotation about a skew axis with a shift, so that start and end point move by different
    // amounts. A check-in that merely shifted the source would not pass.
    const WzGeMatrix3d xform = WzGeMatrix3d::translation(WzGeVector3d(1.25, -0.5, 2.0)) *
                               WzGeMatrix3d::rotation(0.41, WzGeVector3d(0.1, 0.7, -0.2).normal(), WzGePoint3d(3, 1, 0));
    WzGePoint3d movedStart, movedEnd;
    {
        WzDbObjectPtr p = clones[0].openOrThrow(WzDb::kForWrite);
        auto* pLine = dynamic_cast<WzDbLine*>(p.get());
        ASSERT_EQ(pLine->transformBy(xform), eOk);
        // Read from the clone now, as the check-in erases it and the values are needed afterwards
        // to compare the source.
        movedStart = pLine->startPoint();
        movedEnd = pLine->endPoint();
    }
    // The temporary pointer ends with the statement, so the clone is not held open when the
    // check-in begins.
    clones[1].openOrThrow(WzDb::kForWrite)->erase();
    // This line has no source to go back to, so the check-in puts a new object into the block and
    // erases this one.
    const WzDbObjectId added = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(9, 8, 7), WzGePoint3d(-1, 0.5, 2));

    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());
    EXPECT_TRUE(m_transaction.isErased());
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);

    // The moved member's source: same id, same owner, new geometry, visible.
    {
        WzDbObjectPtr p = m_sources[0].openOrThrow(WzDb::kForRead);
        const auto* pLine = dynamic_cast<const WzDbLine*>(p.get());
        ASSERT_TRUE(pLine);
        EXPECT_EQ(p->ownerId(), m_block);
        EXPECT_LT(pLine->startPoint().distanceTo(movedStart), 1e-9);
        EXPECT_LT(pLine->endPoint().distanceTo(movedEnd), 1e-9);
        EXPECT_EQ(pLine->visibility(), 0);
    }
    {
        WzDbObjectPtr p = group.openOrThrow(WzDb::kForRead);
        EXPECT_TRUE(dynamic_cast<const WzDbGroup*>(p.get())->hasMember(m_sources[0]));
    }
    // Erasing a clone counts as erasing its source: the check-in carries the deletion over, while
    // the untouched source 2 simply becomes visible again.
    EXPECT_TRUE(m_sources[1].isErased());
    EXPECT_FALSE(m_sources[2].isErased());
    EXPECT_EQ(visibilityOf(m_sources[2]), 0);
    for (const WzDbObjectId& clone : clones) EXPECT_TRUE(clone.isErased());
    EXPECT_TRUE(added.isErased());

    // The block holds the two sources left and the added line's copy, and
    // nothing else of the edit.
    std::vector<WzDbObjectId> lines;
    {
        // The cast lets just lines through, so other entities in the block do not disturb the
        // count. Expected are source 0, source 2 and the copy of the added line; the erased source
        // 1 is not returned.
        WzDbObjectPtr pBlock = m_block.openOrThrow(WzDb::kForRead);
        for (auto it = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get())->newIterator(); !it->done(); it->step())
            if (dynamic_cast<const WzDbLine*>(it->objectId().openOrThrow(WzDb::kForRead).get()))
                lines.push_back(it->objectId());
    }
    ASSERT_EQ(lines.size(), 3u);
    // Relies on the iterator returning the entity that came into the block last after the two
    // sources.
    const WzDbObjectId arrived = lines[2];
    EXPECT_NE(arrived, added);
    {
        WzDbObjectPtr p = arrived.openOrThrow(WzDb::kForRead);
        EXPECT_LT(dynamic_cast<const WzDbLine*>(p.get())->startPoint().distanceTo(WzGePoint3d(9, 8, 7)), 1e-12);
    }
    EXPECT_EQ(layerOf(m_reference), m_layerA);
    EXPECT_TRUE(layerNamed(u"A-RefEdit1").isErased());
}
// A check-out recorded as an undo step is taken back whole by undo (no
// transaction object, no clones, the sources shown, the reference on its
// layer) and comes back by redo; the same for a check-in.
TEST_F(LongTransactionCheckOutTest, UndoAndRedoMoveCheckOutAndCheckInAlong)
{
    // Recording has to be on and an undo filer present before the first record is started;
    // otherwise the undo calls below would have nothing to take back.
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    WzDbObjectIdArray ids;
    for (const WzDbObjectId& source : m_sources) ids.append(source);
    WzDbIdMappingImpl errors;

    // Begins the step that one undo() takes back. All that the check-out writes, from the clones
    // to the layer of the reference, falls into it.
    m_pDb->startUndoRecord();
    ASSERT_EQ(checkOut(ids, errors), eOk);
    std::vector<WzDbObjectId> clones;
    {
        const auto pTransaction = transaction();
        for (const WzDbObjectId& source : m_sources) clones.push_back(impl(pTransaction.get()).m_idMap.at(source));
    }
    // Fetched while the layer exists; the same id then serves to see it erased by the undo and in
    // use again after the redo.
    const WzDbObjectId editLayer = layerNamed(u"A-RefEdit1");
    m_pDb->undo();
    EXPECT_TRUE(m_transaction.isErased());
    for (const WzDbObjectId& clone : clones) EXPECT_TRUE(clone.isErased());
    for (const WzDbObjectId& source : m_sources) EXPECT_EQ(visibilityOf(source), 0);
    EXPECT_EQ(layerOf(m_reference), m_layerA);
    EXPECT_TRUE(editLayer.isErased());
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());

    m_pDb->redo();
    // Asserted and not just expected, as the checks below open the transaction. Redo revives the
    // objects under their old ids, so m_transaction and clones stay valid without being read
    // again.
    ASSERT_FALSE(m_transaction.isErased());
    for (const WzDbObjectId& clone : clones) EXPECT_FALSE(clone.isErased());
    for (const WzDbObjectId& source : m_sources) EXPECT_EQ(visibilityOf(source), 1);
    EXPECT_EQ(layerOf(m_reference), editLayer);
    EXPECT_EQ(transaction()->numMappedIds(), 3u);

    // The check-in of a moved member, undone: the source has its old
    // geometry again, the clones are back in model space.
    WzGePoint3d oldStart;
    {
        WzDbObjectPtr p = m_sources[0].openOrThrow(WzDb::kForRead);
        oldStart = dynamic_cast<const WzDbLine*>(p.get())->startPoint();
    }
    // The change to the clone and the check-in share one record, so a single undo reverts both.
    m_pDb->startUndoRecord();
    {
        WzDbObjectPtr p = clones[0].openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbLine*>(p.get())->setStartPoint(WzGePoint3d(-7.5, 3.25, 1));
    }
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    // Opens the line afresh on each call, so the value follows the check-in, the undo and the
    // redo.
    auto startOf = [](const WzDbObjectId& id) {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        return dynamic_cast<const WzDbLine*>(p.get())->startPoint();
    };
    EXPECT_LT(startOf(m_sources[0]).distanceTo(WzGePoint3d(-7.5, 3.25, 1)), 1e-12);
    m_pDb->undo();
    EXPECT_LT(startOf(m_sources[0]).distanceTo(oldStart), 1e-12);
    EXPECT_FALSE(m_transaction.isErased());
    for (const WzDbObjectId& clone : clones) EXPECT_FALSE(clone.isErased());
    EXPECT_EQ(m_sources[0].openOrThrow(WzDb::kForRead)->ownerId(), m_block);
    m_pDb->redo();
    EXPECT_LT(startOf(m_sources[0]).distanceTo(WzGePoint3d(-7.5, 3.25, 1)), 1e-12);
    EXPECT_TRUE(m_transaction.isErased());
    for (const WzDbObjectId& clone : clones) EXPECT_TRUE(clone.isErased());
}
// The registry's manager follows undo and redo: a check-in undone opens the
// edit again, so a line appended then joins it and arrives in the block by
// the next check-in; redone, the edit is closed and takes in nothing.
TEST_F(LongTransactionCheckOutTest, UndoneCheckInTakesInAdditionsAgain)
{
    // All calls of this test go through this one manager and not through m_pManager, so the state
    // it restores on undo is the state the next check-in works on.
    const WzSmartPtr<WzApLongTransactionManager> pManager = longTransactionManager();
    ASSERT_TRUE(pManager);
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    WzDbObjectIdArray ids;
    for (const WzDbObjectId& source : m_sources) ids.append(source);
    WzDbIdMappingImpl errors;
    m_pDb->startUndoRecord();
    ASSERT_EQ(pManager->checkOutEntities(m_transaction, ids, m_pDb->modelSpaceBlockId(), errors, WzDbObjectId()),
              eOk);
    // A second record, so that the undo below reverts the check-in alone and leaves the check-out
    // standing. In one record the undo would take back the whole edit.
    m_pDb->startUndoRecord();
    ASSERT_EQ(pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    auto linesInBlock = [&]() {
        std::size_t count = 0;
        WzDbObjectPtr pBlock = m_block.openOrThrow(WzDb::kForRead);
        for (auto it = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get())->newIterator(); !it->done(); it->step())
            if (dynamic_cast<const WzDbLine*>(it->objectId().openOrThrow(WzDb::kForRead).get())) ++count;
        return count;
    };
    // Taken after the first check-in, with the sources back in the block and nothing added. Both
    // later counts are measured against it.
    const std::size_t before = linesInBlock();

    m_pDb->undo();
    ASSERT_EQ(m_pDb->longTransactionId(), m_transaction);
    // The new line and the second check-in form one record: the later undo takes back both, and
    // the redo brings both in again.
    m_pDb->startUndoRecord();
    const WzDbObjectId added = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(-4, 1.5, 0), WzGePoint3d(0.01, 0, 2));
    {
        const auto pTransaction = transaction();
        // With find() and an assertion a missing member is an ordinary test failure, where at()
        // would throw.
        const auto entry = impl(pTransaction.get()).m_workSet.find(added);
        ASSERT_NE(entry, impl(pTransaction.get()).m_workSet.end());
        EXPECT_EQ(entry->second & ~Impl::kWasNew, Impl::kPrimary | Impl::kAddedLater);
    }
    ASSERT_EQ(pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    // The sources are updated in place and count as before, so the one added line makes before +
    // 1.
    EXPECT_EQ(linesInBlock(), before + 1);

    // Undone and redone again: closed, an appended line stays out.
    m_pDb->undo();
    ASSERT_EQ(m_pDb->longTransactionId(), m_transaction);
    m_pDb->redo();
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());
    // Appended with the edit closed. The count stays at before + 1, where the one is the line
    // brought in by the redone check-in and not this one.
    const WzDbObjectId later = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(1, 1, 1), WzGePoint3d(2, 3, 5));
    EXPECT_FALSE(later.isErased());
    EXPECT_EQ(linesInBlock(), before + 1);
}
// A line added during the edit that refers to two clones arrives in the
// block referring to their sources, which hold the edited content.
TEST_F(LongTransactionCheckOutTest, AddedEntitysReferencesToReturnedObjectsAreTranslatedToTheSources)
{
    WzDbObjectIdArray ids;
    for (const WzDbObjectId& source : m_sources) ids.append(source);
    WzDbIdMappingImpl errors;
    ASSERT_EQ(checkOut(ids, errors, false), eOk);
    std::vector<WzDbObjectId> clones;
    {
        const auto pTransaction = transaction();
        for (const WzDbObjectId& source : m_sources) clones.push_back(impl(pTransaction.get()).m_idMap.at(source));
    }
    const WzDbObjectId added = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(0.5, -9, 0), WzGePoint3d(1e-3, 2, 0));
    {
        WzDbObjectPtr p = added.openOrThrow(WzDb::kForWrite);
        // Attached in the order 2, 0, unlike that of the sources, so the checks below show that
        // each id is translated by its own pair and that the order is kept. Left untranslated, the
        // ids would name clones that the check-in erases.
        p->addPersistentReactor(clones[2]);
        p->addPersistentReactor(clones[0]);
    }
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);

    WzDbObjectId arrived;
    {
        WzDbObjectPtr pBlock = m_block.openOrThrow(WzDb::kForRead);
        // The copy has an id of its own that the test does not know, so it is found by exclusion:
        // a line in the block that is none of the sources.
        for (auto it = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get())->newIterator(); !it->done(); it->step())
            if (dynamic_cast<const WzDbLine*>(it->objectId().openOrThrow(WzDb::kForRead).get()) &&
                std::find(m_sources.begin(), m_sources.end(), it->objectId()) == m_sources.end())
                arrived = it->objectId();
    }
    ASSERT_TRUE(arrived.isValid());
    const WzDbObjectIdArray reactors = arrived.openOrThrow(WzDb::kForRead)->persistentReactors();
    // Asserted because the next two lines index the array. Exactly two also means that the
    // translation adds no entries.
    ASSERT_EQ(reactors.size(), 2u);
    EXPECT_EQ(reactors[0], m_sources[2]);
    EXPECT_EQ(reactors[1], m_sources[0]);
    for (const WzDbObjectId& source : m_sources)
    {
        EXPECT_FALSE(source.isErased());
        EXPECT_EQ(source.openOrThrow(WzDb::kForRead)->ownerId(), m_block);
    }
}
// Check-ins of edits that leave no member, that remove one, and that keep
// the clones.
TEST_F(LongTransactionCheckOutTest, CheckInOfErasedRemovedAndKeptMembers)
{
    // Each case sets one flag: members erased during the edit, a member taken out of the work set,
    // or clones left in model space by the check-in.
    struct Case
    {
        const char* what;
        bool eraseAll;
        bool removeFirst;
        bool keep;
    };
    for (const Case& c : {Case{"every member erased", true, false, false},
                          Case{"first member removed", false, true, false}, Case{"clones kept", false, false, true}})
    {
        SCOPED_TRACE(c.what);
        std::vector<WzDbObjectId> sources;
        // Each round brings its own lines, as the first round erases its sources and the second
        // erases one of them.
        for (int i = 0; i < 3; ++i)
            sources.push_back(addLine(m_block, WzGePoint3d(i, 1.5, 0), WzGePoint3d(-0.25, 2 * i, 0.75)));
        WzDbObjectIdArray ids;
        for (const WzDbObjectId& source : sources) ids.append(source);
        WzDbIdMappingImpl errors;
        ASSERT_EQ(checkOut(ids, errors, false), eOk);
        std::vector<WzDbObjectId> clones;
        {
            // Opened for write because the removed flag is set in it. The flag goes into the work
            // set entry of the clone, not of the source, since the clone is the member of the
            // edit.
            WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForWrite);
            Impl& r = impl(dynamic_cast<WzDbLongTransaction*>(p.get()));
            for (const WzDbObjectId& source : sources) clones.push_back(r.m_idMap.at(source));
            if (c.removeFirst) r.m_workSet[clones[0]] |= Impl::kRemoved;
        }
        if (c.eraseAll)
            for (const WzDbObjectId& clone : clones) clone.openOrThrow(WzDb::kForWrite)->erase();
        // With keep the clones stay in model space after the edit is closed; the sources are shown
        // again all the same.
        ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, c.keep), eOk);
        EXPECT_TRUE(m_pDb->longTransactionId().isNull());
        for (std::size_t i = 0; i < sources.size(); ++i)
        {
            SCOPED_TRACE(i);
            // With the first member removed, at i = 0 the source is erased and its clone stays,
            // while at i = 1 the source stays and its clone goes. With every member erased both
            // go; with the clones kept both stay.
            const bool gone = c.eraseAll || (c.removeFirst && i == 0);
            EXPECT_EQ(sources[i].isErased(), gone);
            if (!gone)
            {
                EXPECT_EQ(visibilityOf(sources[i]), 0);
            }
            // A removed member is no longer the edit's: it stays.
            EXPECT_EQ(clones[i].isErased(), c.eraseAll || !(c.keep || (c.removeFirst && i == 0)));
        }
    }
}
// A check-in that fails answers the failure's code and leaves the edit
// open as it was: the members, the lock reference, and additions still
// joining the work set.
TEST_F(LongTransactionCheckOutTest, FailedCheckInLeavesTheEditOpen)
{
    WzDbObjectIdArray ids;
    for (const WzDbObjectId& source : m_sources) ids.append(source);
    WzDbIdMappingImpl errors;
    ASSERT_EQ(checkOut(ids, errors), eOk);
    // Makes checkInStarting throw, so the check-in fails from within the manager's own call.
    m_reactor.m_bFailsCheckIn = true;
    EXPECT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eInvalidOwnerObject);
    // The database transaction of the failed attempt is over, whereas the long transaction remains
    // the current edit. The two are counted and closed separately.
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    EXPECT_EQ(m_pDb->longTransactionId(), m_transaction);
    EXPECT_FALSE(m_transaction.isErased());
    // Still hidden, as the edit is open and the clones go on representing the sources.
    for (const WzDbObjectId& source : m_sources) EXPECT_EQ(visibilityOf(source), 1);
    const WzDbObjectId added = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(2, 2, 2), WzGePoint3d(-1, 4, 0));
    EXPECT_TRUE(transaction()->isInWorkSet(added, false));

    m_reactor.m_bFailsCheckIn = false;
    // The same transaction is checked in again, with the line added in between; nothing has to be
    // checked out anew after the failure.
    EXPECT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());
    for (const WzDbObjectId& source : m_sources) EXPECT_EQ(visibilityOf(source), 0);
}
// The clones take the sources' relative draw order, and the order given to
// them during the edit comes back to the sources with the check-in.
TEST_F(LongTransactionCheckOutTest, DrawOrderGoesOutWithTheClonesAndComesBackWithTheCheckIn)
{
    // Gives the indices in among of the ids met while walking the block's draw order, skipping all
    // other entities. If the order is reference, clone 1, clone 2, clone 0, the answer for the
    // clones is {1, 2, 0}. Sources and clones can thus be compared by the same numbers.
    auto orderOf = [](const WzDbObjectId& block, const std::vector<WzDbObjectId>& among) {
        WzDbObjectPtr p = block.openOrThrow(WzDb::kForWrite);
        WzDbObjectIdArray all;
        dynamic_cast<WzDbBlockTableRecord*>(p.get())->sortentsTable(true)->drawOrderOfBlock(all);
        std::vector<int> out;
        for (const WzDbObjectId& id : all)
            for (std::size_t i = 0; i < among.size(); ++i)
                if (id == among[i]) out.push_back(int(i));
        return out;
    };
    auto reorder = [](const WzDbObjectId& block, const std::vector<WzDbObjectId>& ids) {
        WzDbObjectPtr p = block.openOrThrow(WzDb::kForWrite);
        WzDbObjectIdArray order;
        for (const WzDbObjectId& id : ids) order.append(id);
        dynamic_cast<WzDbBlockTableRecord*>(p.get())->sortentsTable(true)->reorderWithinSlots(order);
    };
    // Differs from the order 0, 1, 2 in which the sources are listed, so a check-out that cloned
    // them without regard to the draw order would be noticed.
    reorder(m_block, {m_sources[2], m_sources[0], m_sources[1]});
    ASSERT_EQ(orderOf(m_block, m_sources), (std::vector<int>{2, 0, 1}));

    WzDbObjectIdArray ids;
    for (const WzDbObjectId& source : m_sources) ids.append(source);
    WzDbIdMappingImpl errors;
    ASSERT_EQ(checkOut(ids, errors), eOk);
    std::vector<WzDbObjectId> clones;
    {
        const auto pTransaction = transaction();
        for (const WzDbObjectId& source : m_sources) clones.push_back(impl(pTransaction.get()).m_idMap.at(source));
    }
    // Since clones[i] belongs to m_sources[i], the same list of indices means the same relative
    // order, whatever else lies in model space.
    EXPECT_EQ(orderOf(m_pDb->modelSpaceBlockId(), clones), (std::vector<int>{2, 0, 1}));

    // A third order, unlike both the list order and the one that went out, so finding {1, 2, 0} in
    // the block afterwards points to this step.
    reorder(m_pDb->modelSpaceBlockId(), {clones[1], clones[2], clones[0]});
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    EXPECT_EQ(orderOf(m_block, m_sources), (std::vector<int>{1, 2, 0}));
}
// The destination's draw-order table stands aside during the edit while
// clones arrive and the edit's own table is walked: at check-in and at abort
// it reads its order again, so kept clones are drawn.
TEST_F(LongTransactionCheckOutTest, TheDrawOrderSetAsideIsReadAgainWhenTheEditEnds)
{
    const WzDbObjectId space = m_pDb->modelSpaceBlockId();
    // Reads through the block's sorted iterator instead of asking the table, so it shows what the
    // block takes as its order at that moment.
    auto sortedWalk = [](const WzDbObjectId& block) {
        WzDbObjectPtr p = block.openOrThrow(WzDb::kForRead);
        std::vector<WzDbObjectId> out;
        for (WzDbObjectIteratorPtr it = dynamic_cast<WzDbBlockTableRecord*>(p.get())->newSortedEntityIterator();
             !it->done(); it->step())
            out.push_back(it->objectId());
        return out;
    };
    auto giveTable = [](const WzDbObjectId& block, const std::vector<WzDbObjectId>& order) {
        WzDbObjectPtr p = block.openOrThrow(WzDb::kForWrite);
        WzDbObjectIdArray ids;
        for (const WzDbObjectId& id : order) ids.append(id);
        dynamic_cast<WzDbBlockTableRecord*>(p.get())->sortentsTable(true)->reorderWithinSlots(ids);
    };
    giveTable(m_block, {m_sources[1], m_sources[0], m_sources[2]});
    giveTable(space, {m_reference});
    // Model space holds just the reference at the start, which makes it possible to state the
    // whole walk in the checks below.
    ASSERT_EQ(sortedWalk(space), std::vector<WzDbObjectId>{m_reference});

    // Grows from round to round because both rounds keep their clones: one entity at first, 1 + 3
    // = 4 after the check-in, 4 + 3 = 7 after the abort.
    std::vector<WzDbObjectId> expected{m_reference};
    // The exact walk during the edit is compared in the first round; in the second, model space
    // also holds the three clones kept by the first.
    for (const bool checkIn : {true, false})
    {
        SCOPED_TRACE(checkIn ? "check-in keeping the clones" : "abort keeping the clones");
        WzDbObjectIdArray ids;
        for (const WzDbObjectId& source : m_sources) ids.append(source);
        WzDbIdMappingImpl errors;
        ASSERT_EQ(checkOut(ids, errors, false), eOk);
        std::vector<WzDbObjectId> clones;
        {
            const auto pTransaction = transaction();
            for (const WzDbObjectId& source : m_sources) clones.push_back(impl(pTransaction.get()).m_idMap.at(source));
        }
        // The edit's table, in the sources' order.
        if (checkIn)
            EXPECT_EQ(sortedWalk(space), (std::vector<WzDbObjectId>{m_reference, clones[1], clones[0], clones[2]}));

        // Both calls keep the clones when given true, and after either one the table that was set
        // aside has to be in use again.
        ASSERT_EQ(checkIn ? m_pManager->checkInWorkSet(m_transaction, errors, true)
                          : m_pManager->abortCheckOut(m_transaction, true),
                  eOk);
        // Both lists are sorted by id, so the comparison is about which entities are reached and
        // how often, not about their order.
        std::vector<WzDbObjectId> walked = sortedWalk(space);
        std::sort(walked.begin(), walked.end());
        expected.insert(expected.end(), clones.begin(), clones.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(walked, expected);
    }
}
// A checked-out reference to an overlay marks the overlay as not to be
// resolved during the edit; undo takes the mark back.
TEST_F(LongTransactionCheckOutTest, CheckOutOfAnOverlayReferenceMarksTheOverlay)
{
    // The registry's manager: undo takes its reactor off the database.
    const WzSmartPtr<WzApLongTransactionManager> pManager = longTransactionManager();
    ASSERT_TRUE(pManager);
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    // Given to the xref blocks of both rounds as their database, so it is created outside the loop
    // and lives through both.
    WzDbDatabasePtr pAttached(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    pAttached->createDefaultObjects(0);
    // The attached case is the counterpart: the same set-up and check-out, but the mark must stay
    // off, which ties the mark to the overlay setting.
    struct Case
    {
        const char16_t* name;
        bool overlay;
    };
    for (const Case& c : {Case{u"OVER", true}, Case{u"ATTACH", false}})
    {
        SCOPED_TRACE(c.overlay);
        const WzDbObjectId xref = addBlock(c.name);
        {
            WzDbObjectPtr p = xref.openOrThrow(WzDb::kForWrite);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(p.get());
            pBlock->setPathName(WzString(u"o.dwg"));
            pBlock->setOverlaid(c.overlay);
            pBlock->setXrefDatabase(pAttached.get());
        }
        // Opens the block record anew on each call and reads the lowest bit of its state, so the
        // answer follows check-out and undo.
        auto resolveSuppressed = [&] {
            WzDbObjectPtr p = xref.openOrThrow(WzDb::kForRead);
            return (dynamic_cast<const WzDbBlockTableRecord*>(p.get())->blockState() & 0x1) != 0;
        };
        WzDbObjectId reference;
        {
            const WzSmartPtr<WzDbBlockReference> p = WzDbBlockReference::createObject();
            p->setBlockTableRecord(xref);
            // Appended to m_block, the owner of source 0, because a check-out refuses a list with
            // two owners.
            reference = append(m_block, p.get());
        }
        ASSERT_FALSE(resolveSuppressed());
        WzDbObjectIdArray ids;
        ids.append(reference);
        ids.append(m_sources[0]);
        WzDbIdMappingImpl errors;
        // Started after the block and its reference are set up, so the undo below takes back the
        // check-out and leaves the set-up; xref can still be opened afterwards.
        m_pDb->startUndoRecord();
        ASSERT_EQ(pManager->checkOutEntities(m_transaction, ids, m_pDb->modelSpaceBlockId(), errors, WzDbObjectId()),
                  eOk);
        EXPECT_EQ(resolveSuppressed(), c.overlay);
        m_pDb->undo();
        EXPECT_TRUE(m_transaction.isErased());
        EXPECT_FALSE(resolveSuppressed());
        // Begins a record for the set-up of the next round, apart from the check-out just undone.
        m_pDb->startUndoRecord();
    }
}
// The check-in's own mapping: a key's later pair replaces the earlier, pairs
// come in key order, one database on both sides, no xref block.
TEST_F(LongTransactionCheckOutTest, CombinedIdMappingKeepsOnePairPerKeyInKeyOrder)
{
    WzApLongTransactionManagerImpl::CombinedIdMapping mapping(m_pDb.get(), WzDbIdMapping::kDcCopy,
                                                              WzDbIdMapping::kDrcMangleName);
    EXPECT_EQ(mapping.sourceDatabase(), m_pDb.get());
    EXPECT_EQ(mapping.destinationDatabase(), m_pDb.get());
    EXPECT_TRUE(mapping.xrefBlockId().isNull());
    EXPECT_EQ(mapping.duplicateRecordMode(), WzDbIdMapping::kDrcMangleName);
    WzDbIdPair pair;
    // Key 2 is assigned twice, so four calls leave three pairs. It alone gets m_dimension and the
    // cloned flag, by which the lookup below recognises it.
    for (int i : {2, 0, 1, 2})
    {
        pair.m_key = m_sources[std::size_t(i)];
        pair.m_value = i == 2 ? m_dimension : m_proxy;
        pair.m_bCloned = i == 2;
        mapping.assign(pair);
    }
    ASSERT_EQ(mapping.pairs().size(), 3u);
    WzDbObjectId previous;
    // In the first turn previous is null and there is nothing to compare. Strictly smaller rules
    // out a repeated key as well as a wrong order.
    for (const auto& entry : mapping.pairs())
    {
        EXPECT_TRUE(previous.isNull() || previous < entry.first);
        previous = entry.first;
    }
    WzDbIdPair found;
    // Just the key is set here; the lookup has to supply both the value and the cloned flag.
    found.m_key = m_sources[2];
    ASSERT_TRUE(mapping.lookup(found));
    EXPECT_EQ(found.m_value, m_dimension);
    EXPECT_TRUE(found.m_bCloned);
    // The answer tells whether there was a pair to remove: true the first time, false the second,
    // when the key is gone and the lookup fails too.
    EXPECT_TRUE(mapping.removeKey(m_sources[2]));
    EXPECT_FALSE(mapping.removeKey(m_sources[2]));
    EXPECT_FALSE(mapping.lookup(found));
}
} // namespace
