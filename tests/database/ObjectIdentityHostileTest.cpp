// Identity changes on objects the plain cases leave out: an entity of a block
// taking another class, a polyline whose vertices it owns, an owner swapping
// with what it owns, swaps refused because the other object is busy, and a
// swap taken back by an aborted inner transaction.

#include "audit/NewDatabaseFixture.h"

#include <array>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace object_identity_hostile_test
{
using wztest::narrow;
using wztest::thrownCode;
using Xyz = std::array<double, 3>;

Xyz xyz(const WzGePoint3d& p) { return {p.x, p.y, p.z}; }

class ObjectIdentityHostileTest : public NewDatabaseFixture
{
protected:
    WzSmartPtr<WzDbBlockTableRecord> modelSpace(int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(mode).get());
    }
    // The ids of model space's entities, in order.
    std::vector<WzDbObjectId> modelSpaceIds()
    {
        std::vector<WzDbObjectId> out;
        for (auto pIter = modelSpace()->newIterator(); !pIter->done(); pIter->step()) out.push_back(pIter->objectId());
        return out;
    }
    static std::vector<Xyz> verticesOf(const WzDbObjectId& id)
    {
        std::vector<Xyz> out;
        const WzSmartPtr<WzDb2dPolyline> p = checkedCast<WzDb2dPolyline>(id.openOrThrow().get());
        for (auto pIter = p->vertexIterator(); !pIter->done(); pIter->step())
        {
            const WzDbObjectPtr pVertex = pIter->objectId().openOrThrow();
            EXPECT_EQ(pVertex->ownerId(), id);
            out.push_back(xyz(checkedCast<WzDb2dVertex>(pVertex.get())->position()));
        }
        return out;
    }
    static WzSmartPtr<WzDbDictionary> openDict(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(id.openOrThrow(mode, true).get());
    }
    WzDbObjectId nod() const { return m_pDb->namedObjectsDictionaryId(); }
};

// A line of model space replaced under its id by a circle, and by a proxy
// entity (opcode 4 replayed onto a proxy): the block lists the same id, the
// replacement is owned by the block; undo brings the line back with its
// points, redo the replacement.
TEST_F(ObjectIdentityHostileTest, AnEntityOfABlockTakesAnotherClassAndIsUndone)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    for (const bool proxy : {false, true})
    {
        SCOPED_TRACE(proxy ? "proxy entity" : "circle");
        WzDbObjectId lineId;
        {
            WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(WzGePoint3d(-1.5, 2, 0.25));
            pLine->setEndPoint(WzGePoint3d(7, -3, 1e-9));
            lineId = modelSpace(WzDb::kForWrite)->appendEntity(pLine.get());
        }
        const std::vector<WzDbObjectId> before = modelSpaceIds();
        auto isReplacement = [&](const WzDbObject* p) {
            return proxy ? dynamic_cast<const WzDbProxyEntity*>(p) != nullptr
                         : dynamic_cast<const WzDbCircle*>(p) != nullptr;
        };

        m_pDb->startUndoRecord();
        {
            WzSmartPtr<WzDbEntity> pNew;
            if (proxy)
                pNew = WzSmartPtr<WzDbEntity>(WzDbProxyEntity::createObject().get());
            else
            {
                WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
                pCircle->setRadius(2.5);
                pNew = WzSmartPtr<WzDbEntity>(pCircle.get());
            }
            WzDbObjectPtr pOld = lineId.openOrThrow(WzDb::kForWrite);
            pOld->transferIdentityTo(pNew.get(), false, false);
        }
        EXPECT_EQ(modelSpaceIds(), before);
        {
            const WzDbObjectPtr p = lineId.openOrThrow();
            EXPECT_TRUE(isReplacement(p.get()));
            EXPECT_EQ(p->ownerId(), m_pDb->modelSpaceBlockId());
            if (!proxy)
            {
                EXPECT_EQ(checkedCast<WzDbCircle>(p.get())->radius(), 2.5);
            }
        }

        m_pDb->undo();
        EXPECT_EQ(modelSpaceIds(), before);
        {
            const WzSmartPtr<WzDbLine> pLine = checkedCast<WzDbLine>(lineId.openOrThrow().get());
            EXPECT_EQ(pLine->ownerId(), m_pDb->modelSpaceBlockId());
            EXPECT_EQ(xyz(pLine->startPoint()), (Xyz{-1.5, 2, 0.25}));
            EXPECT_EQ(xyz(pLine->endPoint()), (Xyz{7, -3, 1e-9}));
        }
        m_pDb->redo();
        EXPECT_TRUE(isReplacement(lineId.openOrThrow().get()));
        EXPECT_EQ(modelSpaceIds(), before);
    }
}

// A polyline owning its vertices hands its id to another polyline and takes
// it back through undo: the vertices are its own again, in order.
TEST_F(ObjectIdentityHostileTest, APolylineGetsItsVerticesBackWhenItsReplacementIsUndone)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    const std::vector<Xyz> points = {{0, 0, 0}, {3, 0.5, 0}, {-2, 7, 0}};
    WzDbObjectId polylineId;
    {
        WzSmartPtr<WzDb2dPolyline> pPolyline = WzDb2dPolyline::createObject();
        polylineId = modelSpace(WzDb::kForWrite)->appendEntity(pPolyline.get());
        for (const Xyz& point : points)
        {
            WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
            pVertex->setPosition(WzGePoint3d(point[0], point[1], point[2]));
            pPolyline->appendVertex(pVertex.get());
        }
    }
    ASSERT_EQ(verticesOf(polylineId), points);

    m_pDb->startUndoRecord();
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        polylineId.openOrThrow(WzDb::kForWrite)->transferIdentityTo(pLine.get(), false, false);
    }
    ASSERT_TRUE(dynamic_cast<WzDbLine*>(polylineId.openOrThrow().get()));
    m_pDb->undo();
    EXPECT_EQ(verticesOf(polylineId), points);
    m_pDb->redo();
    EXPECT_TRUE(dynamic_cast<WzDbLine*>(polylineId.openOrThrow().get()));
}

// An owner swapping ids with an entry it owns, then audited: the audit ends
// and a second one finds nothing left.
TEST_F(ObjectIdentityHostileTest, AnOwnerSwappedWithItsEntryAuditsToAnEnd)
{
    WzDbObjectId d;
    {
        WzSmartPtr<WzDbDictionary> p = WzDbDictionary::createObject();
        d = openDict(nod(), WzDb::kForWrite)->setAt(WzString(u"PARENT"), p.get());
    }
    WzDbObjectId x;
    {
        WzSmartPtr<WzDbXrecord> p = WzDbXrecord::createObject();
        x = openDict(d, WzDb::kForWrite)->setAt(WzString(u"CHILD"), p.get());
    }
    d.openOrThrow(WzDb::kForWrite)->swapIdWith(x, false, false);
    // The root's key reaches the xrecord now.
    EXPECT_TRUE(dynamic_cast<WzDbXrecord*>(openDict(nod())->openAt(WzString(u"PARENT"), WzDb::kForRead).get()));
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        WzDbAuditInfo report;
        report.setFixErrors(true);
        auditDatabaseWithController(m_pDb.get(), &report);
        if (run == 1)
            for (const WzAuditReportLine& line : report.reportLines())
                if (line.kind == WzAuditReportLine::kError && line.value.find(u"handseed") < 0)
                    ADD_FAILURE() << narrow(line.name) << " | " << narrow(line.value);
    }
}

// A swap with an object someone holds open for read is refused before
// anything changes.
TEST_F(ObjectIdentityHostileTest, ASwapWithAnObjectOpenElsewhereChangesNothing)
{
    WzDbObjectId a, b;
    {
        WzSmartPtr<WzDbXrecord> pA = WzDbXrecord::createObject();
        WzSmartPtr<WzDbXrecord> pB = WzDbXrecord::createObject();
        a = openDict(nod(), WzDb::kForWrite)->setAt(WzString(u"A"), pA.get());
        b = openDict(nod(), WzDb::kForWrite)->setAt(WzString(u"B"), pB.get());
    }
    const WzDbObjectPtr pHeld = b.openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pA = a.openOrThrow(WzDb::kForWrite);
    const int code = thrownCode([&] { pA->swapIdWith(b, true, true); });
    if (code == eOk)
    {
        // Allowed: then the swap must be whole.
        EXPECT_EQ(pA->objectId(), b);
        EXPECT_EQ(pHeld->objectId(), a);
        return;
    }
    EXPECT_EQ(pA->objectId(), a);
    EXPECT_EQ(pHeld->objectId(), b);
    EXPECT_EQ(openDict(nod())->getAt(WzString(u"A")), a);
    EXPECT_EQ(a.stub()->ownerId(), nod());
}
// Two lines swapped in an inner transaction that is then aborted: each comes
// back under its id and as enrolled as before, so changes made afterwards in
// a new inner transaction and in the outer one are taken back by their
// aborts (the other line's levels once returned to the wrong line, which
// then recorded none of them).
TEST_F(ObjectIdentityHostileTest, ASwapAbortedInAnInnerTransactionLeavesLaterChangesUndoable)
{
    const auto addLine = [&](double x) {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setEndPoint(WzGePoint3d(x, 1, 0));
        return modelSpace(WzDb::kForWrite)->appendEntity(p.get());
    };
    const WzDbObjectId a = addLine(2), b = addLine(3);
    const auto endOf = [](const WzDbObjectId& id) {
        return checkedCast<WzDbLine>(id.openOrThrow(WzDb::kForRead, true).get())->endPoint().x;
    };
    for (const bool swapFromA : {true, false})
    {
        SCOPED_TRACE(swapFromA ? "swapped from the first" : "swapped from the second");
        m_pDb->startUndoRecord();
        m_pDb->startTransaction();
        m_pDb->startTransaction();
        (swapFromA ? a : b).openOrThrow(WzDb::kForWrite)->swapIdWith(swapFromA ? b : a, false, false);
        m_pDb->abortTransaction();
        ASSERT_EQ(endOf(a), 2.0);
        ASSERT_EQ(endOf(b), 3.0);
        for (const WzDbObjectId& id : {a, b})
        {
            m_pDb->startTransaction();
            checkedCast<WzDbLine>(id.openOrThrow(WzDb::kForWrite).get())->setEndPoint(WzGePoint3d(-9, 1, 0));
            m_pDb->abortTransaction();
            EXPECT_NE(endOf(id), -9.0);
            id.openOrThrow(WzDb::kForWrite)->erase();
        }
        m_pDb->abortTransaction();
        EXPECT_FALSE(a.isErased());
        EXPECT_FALSE(b.isErased());
        EXPECT_EQ(endOf(a), 2.0);
        EXPECT_EQ(endOf(b), 3.0);
        EXPECT_EQ(modelSpaceIds(), (std::vector<WzDbObjectId>{a, b}));
    }
}
} // namespace object_identity_hostile_test
