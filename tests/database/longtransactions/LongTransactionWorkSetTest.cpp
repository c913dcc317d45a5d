// The work set of a long transaction on the small drawing of the fixture, and
// the filing of the transaction's state.

#include "LongTransactionDrawingFixture.h"
#include "../CommonDataFixture.h"

namespace
{
using Impl = WzDbLongTransactionImpl;

// The transaction is set up as a check-out leaves it: a clone of each line
// in model space, each clone a member.
class LongTransactionWorkSetTest : public LongTransactionDrawingTest
{
protected:
    void SetUp() override
    {
        LongTransactionDrawingTest::SetUp();
        m_pTransaction = WzDbLongTransaction::createObject();
        m_pDb->addObject(m_pTransaction.get());
        Impl& r = impl();
        r.m_originBlock = m_block;
        r.m_destinationBlock = m_pDb->modelSpaceBlockId();
        for (const WzDbObjectId& source : m_sources)
        {
            WzDbObjectPtr p = source.openOrThrow(WzDb::kForRead);
            const auto* pLine = dynamic_cast<const WzDbLine*>(p.get());
            const WzDbObjectId clone = addLine(m_pDb->modelSpaceBlockId(), pLine->startPoint(), pLine->endPoint());
            m_clones.push_back(clone);
            r.m_idMap[source] = clone;
            r.m_workSet[clone] = Impl::kPrimary;
        }
    }
    void TearDown() override
    {
        m_pTransaction.release();
        LongTransactionDrawingTest::TearDown();
    }

    Impl& impl() { return LongTransactionDrawingTest::impl(m_pTransaction.get()); }
    std::uint8_t flagsOf(const WzDbObjectId& id) { return impl().m_workSet.at(id); }

    std::vector<WzDbObjectId> m_clones;
    WzSmartPtr<WzDbLongTransaction> m_pTransaction;
};

// Each refusal of addToWorkSet, in the order the tests run, leaves the work
// set as it was.
TEST_F(LongTransactionWorkSetTest, AddToWorkSetRefusesWhatCannotJoin)
{
    const WzDbObjectId otherBlock = addBlock(u"C");
    const WzDbObjectId foreignLine = addLine(otherBlock, WzGePoint3d(1, 2, 3), WzGePoint3d(-4, 5, 0.5));
    // Without undo an erased object goes for good; with undo it stays erased
    // in memory.
    const WzDbObjectId goneLine = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    goneLine.openOrThrow(WzDb::kForWrite)->erase();
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    const WzDbObjectId erasedLine = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    erasedLine.openOrThrow(WzDb::kForWrite)->erase();
    const WzDbObjectId secondReference = addReference(m_block);
    const WzDbDatabasePtr pOther = newDrawing();
    const WzDbObjectId otherDatabaseLine = [&] {
        const WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        WzDbObjectPtr pSpace = pOther->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        return dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
    }();
    impl().m_lockBlockReference = m_reference;

    struct Case
    {
        const char* what;
        WzDbObjectId id;
        WzResult expected;
    };
    const Case cases[] = {
        {"null", WzDbObjectId(), eNullObjectId},
        {"other database", otherDatabaseLine, eWrongDatabase},
        {"erased", erasedLine, eObjectWasErased},
        {"permanently erased", goneLine, eObjectWasPermanentlyErased},
        {"the lock reference", m_reference, eEntityReferencesItself},
        {"no entity", m_layerA, eNotAnEntityInEntitiesToMove},
        {"owned by another block", foreignLine, eInvalidOwnerObject},
        {"a reference of the origin block", secondReference, eEntityReferencesItself},
    };
    const auto before = impl().m_workSet;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_pTransaction->addToWorkSet(c.id), c.expected);
        EXPECT_EQ(impl().m_workSet, before);
    }

    // An empty work set refuses even a suitable entity.
    impl().m_workSet.clear();
    EXPECT_EQ(m_pTransaction->addToWorkSet(m_clones[0]), eNoActiveTransactions);
    EXPECT_TRUE(impl().m_workSet.empty());
}

// A later addition of the destination block, an origin entity taken in
// place, and a member taken in again.
TEST_F(LongTransactionWorkSetTest, AddToWorkSetGivesTheFlagsOfWhereTheEntityLives)
{
    const WzDbObjectId added = addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(7, -2, 1), WzGePoint3d(3, 3, 3));
    ASSERT_EQ(m_pTransaction->addToWorkSet(added), eOk);
    EXPECT_EQ(flagsOf(added), Impl::kPrimary | Impl::kAddedLater);
    // A line references nothing of model space: nothing else joined.
    EXPECT_EQ(impl().m_workSet.size(), 4u);

    // Still open after being added: new.
    {
        const WzSmartPtr<WzDbLine> pNew = WzDbLine::createObject();
        WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(pNew.get());
        ASSERT_TRUE(pNew->isNewlyCreated());
        ASSERT_EQ(m_pTransaction->addToWorkSet(id), eOk);
        EXPECT_EQ(flagsOf(id), Impl::kPrimary | Impl::kAddedLater | Impl::kWasNew);
    }

    ASSERT_EQ(m_pTransaction->addToWorkSet(m_sources[1]), eOk);
    EXPECT_EQ(flagsOf(m_sources[1]), Impl::kPrimary | Impl::kAddedLater | Impl::kInPlace);

    // Again, after being removed: only the removed flag goes.
    impl().m_workSet[m_clones[2]] = Impl::kPrimary | Impl::kRemoved | Impl::kSourceInvisible;
    ASSERT_EQ(m_pTransaction->addToWorkSet(m_clones[2]), eOk);
    EXPECT_EQ(flagsOf(m_clones[2]), Impl::kPrimary | Impl::kSourceInvisible);
}

// The lock reference moves to the first free edit layer, which is locked,
// and the sources go invisible; restoring brings both back.
TEST_F(LongTransactionWorkSetTest, LockReferenceMovesToTheNextFreeEditLayerAndBack)
{
    // The second source was invisible before the edit.
    impl().m_workSet[m_clones[1]] |= Impl::kSourceInvisible;
    impl().setLockBlockReference(m_reference);
    EXPECT_EQ(impl().m_previousLayer, m_layerA);
    const WzDbObjectId editLayer = layerNamed(u"A-RefEdit1");
    ASSERT_FALSE(editLayer.isNull());
    EXPECT_EQ(layerOf(m_reference), editLayer);
    {
        WzDbObjectPtr p = editLayer.openOrThrow(WzDb::kForRead);
        EXPECT_TRUE(dynamic_cast<const WzDbLayerTableRecord*>(p.get())->isLocked());
    }
    for (const WzDbObjectId& source : m_sources) EXPECT_EQ(visibilityOf(source), 1);

    impl().restoreOriginalsVisibility();
    EXPECT_EQ(visibilityOf(m_sources[0]), 0);
    EXPECT_EQ(visibilityOf(m_sources[1]), 1);
    EXPECT_EQ(visibilityOf(m_sources[2]), 0);

    impl().restoreLockBlockReference();
    EXPECT_EQ(layerOf(m_reference), m_layerA);
    EXPECT_TRUE(editLayer.isErased());
    EXPECT_FALSE(layerNamed(u"A-RefEdit0").isErased());

    // No reference: nothing moves, the previous layer is forgotten.
    impl().setLockBlockReference(WzDbObjectId());
    EXPECT_TRUE(impl().m_previousLayer.isNull());
}

// What check-in and abort erase, by flags; in-place entries are the user's
// own objects and stay.
TEST_F(LongTransactionWorkSetTest, EraseWorkSetByFlags)
{
    struct Case
    {
        std::uint8_t flags;
        bool erasedByCheckIn;
        bool erasedByAbort;
    };
    const Case cases[] = {
        {Impl::kPrimary, true, true},
        {0, true, true},
        {Impl::kPrimary | Impl::kRemoved, false, true},
        {Impl::kPrimary | Impl::kAddedLater, true, false},
        {Impl::kPrimary | Impl::kAddedLater | Impl::kWasNew, true, true},
        {Impl::kPrimary | Impl::kAddedLater | Impl::kRemoved | Impl::kWasNew, false, false},
        {Impl::kPrimary | Impl::kInPlace, false, false},
        {Impl::kPrimary | Impl::kAddedLater | Impl::kInPlace | Impl::kWasNew, false, false},
    };
    for (const bool forCheckIn : {true, false})
    {
        std::vector<WzDbObjectId> ids;
        impl().m_workSet.clear();
        for (const Case& c : cases)
        {
            ids.push_back(addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0)));
            impl().m_workSet[ids.back()] = c.flags;
        }
        impl().eraseWorkSet(forCheckIn);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            SCOPED_TRACE(std::to_string(i) + (forCheckIn ? " check-in" : " abort"));
            EXPECT_EQ(ids[i].isErased(), forCheckIn ? cases[i].erasedByCheckIn : cases[i].erasedByAbort);
        }
    }
}

TEST_F(LongTransactionWorkSetTest, NoLiveMemberOnceEveryMemberIsErasedOrRemoved)
{
    EXPECT_FALSE(impl().hasNoLiveMember());
    m_clones[0].openOrThrow(WzDb::kForWrite)->erase();
    impl().m_workSet[m_clones[1]] |= Impl::kRemoved;
    EXPECT_FALSE(impl().hasNoLiveMember());
    // A secondary entry is no member.
    impl().m_workSet[m_clones[2]] = 0;
    EXPECT_TRUE(impl().hasNoLiveMember());
}

// The transaction's state goes through undo and page records only (a file
// record holds the object's part alone), and a record whose counts are below
// 0 is refused.
TEST_F(LongTransactionWorkSetTest, StateFilesThroughUndoAndPageRecordsAndRefusesNegativeCounts)
{
    impl().m_type = 1;
    impl().m_savedCurrentLayer = m_layerA;
    const auto workSet = impl().m_workSet;
    const auto idMap = impl().m_idMap;
    const struct
    {
        const char* name;
        WzDbFiler::Kind kind;
        bool carried;
    } kinds[] = {{"undo", WzDbFiler::UndoFiler, true}, {"page", WzDbFiler::PageFiler, true},
                 {"copy", WzDbFiler::CopyFiler, false}};
    for (const auto& c : kinds)
    {
        SCOPED_TRACE(c.name);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(c.kind, 33, m_pDb.get());
        w.openWrite(bytes);
        m_pTransaction->writeDwgFields(&w);
        w.closeWrite();
        WzSmartPtr<WzDbLongTransaction> pRead = WzDbLongTransaction::createObject();
        common_data_test::KindDwgFiler r(c.kind, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        const Impl& read = LongTransactionDrawingTest::impl(pRead.get());
        EXPECT_EQ(read.m_workSet == workSet, c.carried);
        EXPECT_EQ(read.m_idMap == idMap, c.carried);
        EXPECT_EQ(read.m_originBlock == m_block, c.carried);
        EXPECT_EQ(read.m_type == 1, c.carried);
        EXPECT_EQ(read.m_savedCurrentLayer == m_layerA, c.carried);
    }
    for (int map = 0; map < 2; ++map)
    {
        SCOPED_TRACE(map == 0 ? "work set" : "id map");
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        m_pTransaction->WzDbObject::writeDwgFields(&w);
        w.writeInt32(map == 0 ? -1 : 0);
        for (int i = 0; i < 4; ++i) w.writeSoftPointerId(m_block);
        w.writeInt32(0);
        w.writeSoftPointerId(m_layerA);
        w.writeInt32(-1);
        w.closeWrite();
        WzSmartPtr<WzDbLongTransaction> pRead = WzDbLongTransaction::createObject();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(wztest::thrownCode([&] { pRead->readDwgFields(&r); }), eObjectImproperlyRead);
    }
}
} // namespace
