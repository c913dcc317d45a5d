// Check-out from the model space of an external drawing bound into its host:
// the binding is released while the edit runs and taken again by check-in
// and abort, and the edited content arrives in the external drawing under
// the sources' ids; a drawing attached to nothing checks in the same way.

#include "LongTransactionDrawingFixture.h"

#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/longtransactions/WzApLongTransactionReactor.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbPager.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/sysvars/WzDbXrefUndoRecords.h"
#include "database/xrefs/WzDbXrefBinder.h"
#include "support/WzTestPageController.h"

namespace
{
using Impl = WzDbLongTransactionImpl;

// Fails the check-in at its end, once the other drawing's part is done.
class FailingCheckInDone : public WzApLongTransactionReactor
{
public:
    void checkInDone(WzDbLongTransaction*) override
    {
        if (m_bFails) throw WzError(eInvalidOwnerObject);
    }
    bool m_bFails = true;
};

class LongTransactionXrefTest : public LongTransactionDrawingTest
{
protected:
    void SetUp() override
    {
        LongTransactionDrawingTest::SetUp();
        m_pManager = newLongTransactionManager();
        m_pXref = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        m_pXref->createDefaultObjects(0);
        {
            const WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
            p->setName(WzString(u"WALL"));
            WzDbObjectPtr pTable = m_pXref->layerTableId().openOrThrow(WzDb::kForWrite);
            m_wall = dynamic_cast<WzDbSymbolTable*>(pTable.get())->add(p.get());
        }
        for (int i = 0; i < 2; ++i)
        {
            m_lines.append(addLine(m_pXref->modelSpaceBlockId(), WzGePoint3d(0.7 * i, -2.3, 0.1),
                                   WzGePoint3d(4.1, 0.9 * i, -0.3)));
            WzDbObjectPtr p = m_lines.last().openOrThrow(WzDb::kForWrite);
            ASSERT_EQ(dynamic_cast<WzDbEntity*>(p.get())->setLayer(m_wall), eOk);
        }
        m_xrefBlock = addBlock(u"X");
        {
            WzDbObjectPtr p = m_xrefBlock.openOrThrow(WzDb::kForWrite);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(p.get());
            pBlock->setPathName(WzString(u"x.dxf"));
            pBlock->setXrefDatabase(m_pXref.get());
        }
        ASSERT_EQ(wzBindXrefRecords(m_xrefBlock), eOk);
        ASSERT_EQ(m_pXref->xrefBlockId(), m_xrefBlock);
    }
    void TearDown() override
    {
        m_pManager.release();
        LongTransactionDrawingTest::TearDown();
    }
    // Bound, the external layer's id opens the host's dependent record.
    WzDbDatabase* databaseTheWallOpensIn() const
    {
        WzDbObjectPtr p = m_wall.openOrThrow(WzDb::kForRead);
        return p->database();
    }
    WzResult checkOut(WzDbIdMappingImpl& errors)
    {
        return m_pManager->checkOutEntities(m_transaction, m_lines, m_pDb->modelSpaceBlockId(), errors,
                                            WzDbObjectId());
    }
    WzDbObjectIdArray clones()
    {
        WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForRead);
        const auto& r = *static_cast<const Impl*>(WzDbObjectImpl::getImpl(p.get()));
        WzDbObjectIdArray result;
        for (const WzDbObjectId& line : m_lines)
        {
            const auto it = r.m_idMap.find(line);
            result.append(it == r.m_idMap.end() ? WzDbObjectId() : it->second);
        }
        return result;
    }
    static WzGePoint3d endOf(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        return dynamic_cast<const WzDbLine*>(p.get())->endPoint();
    }

    WzSmartPtr<WzApLongTransactionManager> m_pManager;
    WzDbDatabasePtr m_pXref;
    WzDbObjectId m_wall, m_xrefBlock, m_transaction;
    WzDbObjectIdArray m_lines;
};

TEST_F(LongTransactionXrefTest, CheckOutReleasesTheBindingAndEndingTheEditBindsAgain)
{
    struct Case
    {
        const char* name;
        bool checkIn;
    };
    for (const Case& c : {Case{"check-in", true}, Case{"abort", false}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(databaseTheWallOpensIn(), m_pDb);
        const WzGePoint3d before = endOf(m_lines[0]);
        const WzDbObjectId currentLayer = m_pDb->getCLAYER();

        WzDbIdMappingImpl errors;
        ASSERT_EQ(checkOut(errors), eOk);
        EXPECT_EQ(errors.size(), 0u);
        {
            WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForRead);
            const auto& r = *static_cast<const Impl*>(WzDbObjectImpl::getImpl(p.get()));
            EXPECT_EQ(r.m_type, 1);
            EXPECT_EQ(r.m_savedCurrentLayer, currentLayer);
        }
        EXPECT_EQ(m_pDb->longTransactionId(), m_transaction);
        // Released: the external drawing's entities read its own layer.
        EXPECT_EQ(databaseTheWallOpensIn(), m_pXref.get());
        const WzDbObjectIdArray copies = clones();
        for (const WzDbObjectId& copy : copies)
        {
            ASSERT_TRUE(copy.isValid());
            EXPECT_EQ(copy.database(), m_pDb);
            EXPECT_EQ(copy.openOrThrow(WzDb::kForRead)->ownerId(), m_pDb->modelSpaceBlockId());
        }
        const WzGePoint3d edited(-5.3, 7.1, 0.25);
        {
            WzDbObjectPtr p = copies[0].openOrThrow(WzDb::kForWrite);
            dynamic_cast<WzDbLine*>(p.get())->setEndPoint(edited);
        }

        // A layer made during the edit, current and holding a member: the
        // check-in takes it into the reference, so the host's current layer
        // becomes the one of before the edit.
        const WzDbObjectId madeLayer = addLayer(c.checkIn ? u"MADE-IN" : u"MADE-ABORT");
        {
            WzDbObjectPtr p = copies[0].openOrThrow(WzDb::kForWrite);
            ASSERT_EQ(dynamic_cast<WzDbEntity*>(p.get())->setLayer(madeLayer), eOk);
        }
        m_pDb->setCLAYER(madeLayer);
        if (c.checkIn)
            ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
        else
            ASSERT_EQ(m_pManager->abortCheckOut(m_transaction, false), eOk);
        EXPECT_TRUE(m_pDb->longTransactionId().isNull());
        EXPECT_EQ(databaseTheWallOpensIn(), m_pDb);
        EXPECT_EQ(m_pXref->xrefBlockId(), m_xrefBlock);
        // An abort brings nothing back: the made layer stays the host's.
        EXPECT_EQ(m_pDb->getCLAYER(), c.checkIn ? currentLayer : madeLayer);
        if (!c.checkIn) m_pDb->setCLAYER(currentLayer);
        for (std::size_t i = 0; i < m_lines.size(); ++i)
        {
            SCOPED_TRACE(i);
            // The sources keep their ids and their owner.
            ASSERT_FALSE(m_lines[i].isErased());
            EXPECT_EQ(m_lines[i].openOrThrow(WzDb::kForRead)->ownerId(), m_pXref->modelSpaceBlockId());
            EXPECT_TRUE(copies[i].isErased());
        }
        EXPECT_TRUE(endOf(m_lines[0]).isEqualTo(c.checkIn ? edited : before));
    }
}

// Undoing the host's check-in takes the external drawing's own step back with
// it (the sources' old content under their ids), and redo brings it again.
TEST_F(LongTransactionXrefTest, UndoOfTheCheckInTakesTheExternalDrawingsStepAlong)
{
    const WzGePoint3d before = endOf(m_lines[1]);
    WzDbIdMappingImpl errors;
    m_pDb->startUndoRecord();
    ASSERT_EQ(checkOut(errors), eOk);
    const WzGePoint3d edited(3.3, -0.01, 9.5);
    {
        WzDbObjectPtr p = clones()[1].openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbLine*>(p.get())->setEndPoint(edited);
    }
    m_pDb->startUndoRecord();
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    ASSERT_TRUE(endOf(m_lines[1]).isEqualTo(edited));

    m_pDb->undo();
    EXPECT_EQ(m_pDb->longTransactionId(), m_transaction);
    EXPECT_TRUE(endOf(m_lines[1]).isEqualTo(before));
    // The edit is open again: the binding stays released.
    EXPECT_EQ(databaseTheWallOpensIn(), m_pXref.get());
    m_pDb->redo();
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());
    EXPECT_TRUE(endOf(m_lines[1]).isEqualTo(edited));
    EXPECT_EQ(databaseTheWallOpensIn(), m_pDb);

    // Both steps undone: no edit, the reference bound as before it.
    m_pDb->undo();
    m_pDb->undo();
    EXPECT_TRUE(m_pDb->longTransactionId().isNull());
    EXPECT_TRUE(m_transaction.isErased());
    EXPECT_TRUE(endOf(m_lines[1]).isEqualTo(before));
    EXPECT_EQ(databaseTheWallOpensIn(), m_pDb);
}

// The host's current layer noted at check-out belongs to the transaction's
// held state: after an undone check-in and a page-out, checking in again
// still gives it back.
TEST_F(LongTransactionXrefTest, TheNotedCurrentLayerOutlivesUndoAndPaging)
{
    m_pDb->setCLAYER(m_layerA);
    WzDbIdMappingImpl errors;
    m_pDb->startUndoRecord();
    ASSERT_EQ(checkOut(errors), eOk);
    const WzDbObjectId madeLayer = addLayer(u"MADE");
    {
        WzDbObjectPtr p = clones()[0].openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(dynamic_cast<WzDbEntity*>(p.get())->setLayer(madeLayer), eOk);
    }
    m_pDb->setCLAYER(madeLayer);
    m_pDb->startUndoRecord();
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    ASSERT_EQ(m_pDb->getCLAYER(), m_layerA);

    m_pDb->undo();
    ASSERT_EQ(m_pDb->longTransactionId(), m_transaction);
    ASSERT_EQ(m_pDb->getCLAYER(), madeLayer);
    const WzSmartPtr<wztest::TestPageController> pPages = WzRxObjectImpl<wztest::TestPageController>::createObject();
    pPages->m_pDb = m_pDb.get();
    const auto pPager = WzDbPager::create(pPages.get());
    ASSERT_TRUE(pPager);
    pPager->pageOut(m_transaction);
    ASSERT_EQ(m_transaction.stub()->realObject(), nullptr);

    m_pDb->startUndoRecord();
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    EXPECT_EQ(m_pDb->getCLAYER(), m_layerA);
}

// A drawing attached to nothing (type 2) goes out and back through the same
// clones, without a binding to release.
TEST_F(LongTransactionXrefTest, AnUnattachedDrawingChecksInUnderTheSourcesIds)
{
    WzDbDatabasePtr pOther(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    pOther->createDefaultObjects(0);
    const WzDbObjectId line = addLine(pOther->modelSpaceBlockId(), WzGePoint3d(2, 2, 2), WzGePoint3d(-1, 0.5, 8));
    WzDbIdMappingImpl errors;
    WzDbObjectIdArray ids;
    ids.append(line);
    ASSERT_EQ(m_pManager->checkOutEntities(m_transaction, ids, m_pDb->modelSpaceBlockId(), errors, WzDbObjectId()),
              eOk);
    WzDbObjectId copy;
    {
        WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForRead);
        const auto& r = *static_cast<const Impl*>(WzDbObjectImpl::getImpl(p.get()));
        EXPECT_EQ(r.m_type, 2);
        copy = r.m_idMap.at(line);
    }
    const WzGePoint3d edited(0.125, -6, 1);
    {
        WzDbObjectPtr p = copy.openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbLine*>(p.get())->setEndPoint(edited);
    }
    ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
    EXPECT_TRUE(copy.isErased());
    ASSERT_FALSE(line.isErased());
    EXPECT_EQ(line.openOrThrow(WzDb::kForRead)->ownerId(), pOther->modelSpaceBlockId());
    EXPECT_TRUE(endOf(line).isEqualTo(edited));
    // The attached drawing was not touched.
    EXPECT_EQ(databaseTheWallOpensIn(), m_pDb);
}

// A check-in that fails after the other drawing's part has ended takes that
// part back too: the edit stays open with its sources as before, and the
// next check-in brings the edit and the line added during it once.
TEST_F(LongTransactionXrefTest, AFailedCheckInTakesBackTheOtherDrawingsPart)
{
    WzDbDatabasePtr pOther(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
    pOther->createDefaultObjects(0);
    const WzDbObjectId loose = addLine(pOther->modelSpaceBlockId(), WzGePoint3d(2, 2, 2), WzGePoint3d(-1, 0.5, 8));
    WzStaticRxObject<FailingCheckInDone> failing;
    m_pManager->addReactor(&failing);
    for (WzDbDatabase* pSource : {m_pXref.get(), pOther.get()})
    {
        SCOPED_TRACE(pSource == m_pXref.get() ? "bound external drawing" : "drawing attached to nothing");
        const WzDbObjectId line = pSource == m_pXref.get() ? m_lines[0] : loose;
        const auto entities = [&] {
            WzDbObjectPtr p = pSource->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
            std::size_t n = 0;
            for (auto it = dynamic_cast<const WzDbBlockTableRecord*>(p.get())->newIterator(); !it->done(); it->step()) ++n;
            return n;
        };
        const std::size_t before = entities();
        const WzGePoint3d end = endOf(line);
        WzDbIdMappingImpl errors;
        WzDbObjectIdArray ids;
        ids.append(line);
        ASSERT_EQ(m_pManager->checkOutEntities(m_transaction, ids, m_pDb->modelSpaceBlockId(), errors, WzDbObjectId()),
                  eOk);
        WzDbObjectId copy;
        {
            WzDbObjectPtr p = m_transaction.openOrThrow(WzDb::kForRead);
            copy = static_cast<const Impl*>(WzDbObjectImpl::getImpl(p.get()))->m_idMap.at(line);
        }
        const WzGePoint3d edited(0.125, -6, 1);
        {
            WzDbObjectPtr p = copy.openOrThrow(WzDb::kForWrite);
            dynamic_cast<WzDbLine*>(p.get())->setEndPoint(edited);
        }
        addLine(m_pDb->modelSpaceBlockId(), WzGePoint3d(9, 8, 7), WzGePoint3d(1, 1, 1));

        failing.m_bFails = true;
        EXPECT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eInvalidOwnerObject);
        EXPECT_EQ(m_pDb->longTransactionId(), m_transaction);
        EXPECT_EQ(entities(), before);
        EXPECT_TRUE(endOf(line).isEqualTo(end));
        EXPECT_FALSE(copy.isErased());

        failing.m_bFails = false;
        ASSERT_EQ(m_pManager->checkInWorkSet(m_transaction, errors, false), eOk);
        EXPECT_EQ(entities(), before + 1);
        EXPECT_TRUE(endOf(line).isEqualTo(edited));
        EXPECT_TRUE(copy.isErased());
    }
    EXPECT_EQ(databaseTheWallOpensIn(), m_pDb);
    m_pManager->removeReactor(&failing);
}

} // namespace
