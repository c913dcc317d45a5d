// Explodes by drawing over real drawings: dimensions give their block's
// entities without definition points, proxies their graphics, and what an
// entity explodes into covers what the entity itself draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/fields/WzDbField.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/mtext/WzDbMText.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/RText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "tests/render/dbcontext/DbContextFixture.h"
#include "tests/support/WzTestSupport.h"

namespace
{
// The box of the pieces' own extents (pieces without extents add nothing).
// Multiline text, on request, is left out: its extents are its column's box,
// wider than what it draws.
WzGeExtents3d piecesBox(const WzArray<WzRxObjectPtr>& pieces, bool withMText = true)
{
    // If no piece reports extents, the box goes back just as it was constructed; callers recognise
    // that case with isValidExtents().
    WzGeExtents3d box;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        auto* p = dynamic_cast<WzDbEntity*>(pieces[i].get());
        // A piece that is no entity gives a null p, gets past this line because the second cast is
        // null too, and is dropped by the test of p below.
        if (!withMText && dynamic_cast<WzDbMText*>(p)) continue;
        WzGeExtents3d e;
        if (p && p->getGeomExtents(e) == eOk) box.addExtents(e);
    }
    return box;
}

// Equal boxes, within a part of their size.
void expectSameBox(const WzGeExtents3d& a, const WzGeExtents3d& b, const std::string& what)
{
    // The tolerance grows with the box but never falls below 1e-6: a diagonal of 5000 allows
    // 0.005, a diagonal of 0.2 still allows 0.000001. The z extent counts in the diagonal, yet
    // only x and y are compared.
    const double size = std::max(1.0, (b.maxPoint() - b.minPoint()).length());
    const double tol = 1e-6 * size;
    EXPECT_NEAR(a.minPoint().x, b.minPoint().x, tol) << what;
    EXPECT_NEAR(a.minPoint().y, b.minPoint().y, tol) << what;
    EXPECT_NEAR(a.maxPoint().x, b.maxPoint().x, tol) << what;
    EXPECT_NEAR(a.maxPoint().y, b.maxPoint().y, tol) << what;
}

// Box a inside box b, within a part of b's size (an empty a is inside).
void expectInside(const WzGeExtents3d& a, const WzGeExtents3d& b, const std::string& what)
{
    if (!a.isValidExtents()) return;
    const double tol = 1e-6 * std::max(1.0, (b.maxPoint() - b.minPoint()).length());
    EXPECT_GE(a.minPoint().x, b.minPoint().x - tol) << what;
    EXPECT_GE(a.minPoint().y, b.minPoint().y - tol) << what;
    EXPECT_LE(a.maxPoint().x, b.maxPoint().x + tol) << what;
    EXPECT_LE(a.maxPoint().y, b.maxPoint().y + tol) << what;
}

// Adds to the base fixture the walk over model space that the tests on real drawings share.
class ExplodeDrawingsTest : public DbContextEngineTest
{
protected:
    // Calls f with each model space entity opened for read. The pointer is held open only during
    // the call, so f must not keep it. A failed ASSERT here leaves just this function, and one
    // inside f leaves just that call: the walk then goes on with the next entity, and the test
    // itself continues after the walk.
    template <class F>
    static void forEachModelSpaceEntity(WzDbDatabase* pDb, F&& f)
    {
        const WzDbObjectPtr pMs = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        ASSERT_TRUE(pMs);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pMs.get())->newIterator(); !it->done();
             it->step())
        {
            const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
            // An object that could not be opened, or that is no entity, casts to null and is
            // passed over.
            if (auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get())) f(pEntity);
        }
    }
};

TEST_F(ExplodeDrawingsTest, DimensionsExplodeIntoTheirBlocksEntitiesWithoutDefinitionPoints)
{
    for (const char* path : {"drawings/example_2000.dwg", "drawings/example_2018.dxf"})
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr db = readDrawing(path);
        ASSERT_TRUE(db);
        int dimensions = 0;
        forEachModelSpaceEntity(db.get(), [&](WzDbEntity* pEntity) {
            auto* pDim = dynamic_cast<WzDbDimension*>(pEntity);
            // Returning leaves the lambda only, so an annotative dimension is skipped and the walk
            // continues.
            if (!pDim || pDim->isAnnotative()) return;
            // The block's own entities, points left out, in order.
            std::vector<WzRxClass*> expected;
            // This smart pointer has to live as long as pBlock, which is a plain pointer into the
            // same object.
            const WzDbObjectPtr pBlockObject = pDim->dimBlockId().open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
            if (!pBlock) return;
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            {
                const WzDbObjectPtr p = it->entity(WzDb::kForRead, false);
                // The class must match exactly: an entity of a class derived from the point would
                // stay in the expected list.
                if (!p || p->dynamicClass() == WzDbPoint::desc()) continue;
                expected.push_back(p->dynamicClass());
            }
            // Counted only once the block is open, so dimensions without a readable block do not
            // help the final check to pass.
            ++dimensions;
            WzArray<WzRxObjectPtr> pieces;
            const WzResult result = pDim->explode(pieces);
            // A block holding nothing but definition points leaves nothing to give, and explode
            // must then report failure instead of succeeding with an empty list.
            if (expected.empty())
            {
                EXPECT_EQ(result, eCanNotExplodeEntity);
                return;
            }
            ASSERT_EQ(result, eOk);
            // The lengths have to agree before the loop, which uses one index for both lists;
            // order matters as much as the classes do.
            ASSERT_EQ(pieces.length(), expected.size());
            for (std::uint32_t i = 0; i < pieces.length(); ++i)
            {
                EXPECT_NE(pieces[i]->dynamicClass(), WzDbPoint::desc());
                EXPECT_EQ(pieces[i]->dynamicClass(), expected[i]);
                auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get());
                ASSERT_TRUE(pPiece);
                // The pieces are new objects that belong to no database yet, hence the null id.
                EXPECT_TRUE(pPiece->objectId().isNull());
                // Block entities on layer 0 come out on the dimension's layer.
                if (pDim->layerId() != db->layerZeroId())
                {
                    // Asks only that layer 0 is gone, not which layer took its place. A dimension
                    // that lies on layer 0 itself is exempt, since its pieces may rightly be
                    // there.
                    EXPECT_NE(pPiece->layerId(), db->layerZeroId());
                }
            }
        });
        // Without this, a drawing whose dimensions were all skipped would pass with nothing
        // compared.
        EXPECT_GT(dimensions, 0);
    }
}

TEST_F(ExplodeDrawingsTest, ProxiesExplodeIntoTheirGraphics)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2013/gh109_1.dwg");
    ASSERT_TRUE(db);
    int proxies = 0, exploded = 0;
    forEachModelSpaceEntity(db.get(), [&](WzDbEntity* pEntity) {
        auto* pProxy = dynamic_cast<WzDbProxyEntity*>(pEntity);
        if (!pProxy) return;
        ++proxies;
        WzArray<WzRxObjectPtr> pieces;
        const WzResult result = pProxy->explode(pieces);
        WzGeExtents3d own;
        // Having extents serves as the sign that the proxy draws something; a proxy without them
        // must refuse to explode.
        const bool drawsSomething = pProxy->getGeomExtents(own) == eOk;
        if (!drawsSomething)
        {
            EXPECT_EQ(result, eCanNotExplodeEntity);
            return;
        }
        // The counter has already been raised, so the message numbers proxies from 1 in the order
        // of the walk.
        ASSERT_EQ(result, eOk) << "proxy " << proxies;
        ASSERT_GT(pieces.length(), 0u);
        ++exploded;
        // Chooses the comparison below: one multiline text among the pieces is enough to rule out
        // equal boxes.
        bool multiline = false;
        for (std::uint32_t i = 0; i < pieces.length(); ++i)
        {
            EXPECT_TRUE(dynamic_cast<WzDbEntity*>(pieces[i].get()));
            multiline = multiline || dynamic_cast<WzDbMText*>(pieces[i].get());
        }
        if (!multiline)
        {
            expectSameBox(piecesBox(pieces), own, "proxy extents");
            return;
        }
        // Text in a plain style comes out as multiline text, whose box is its
        // laid-out lines: the other pieces lie inside the proxy's extents,
        // and all of them together hold it.
        expectInside(piecesBox(pieces, false), own, "proxy extents without its texts");
        expectInside(own, piecesBox(pieces), "proxy extents in its pieces");
    });
    // Both figures belong to this one drawing. Of its 25 proxies at least 21 must explode, which
    // leaves room for four at most that draw nothing.
    EXPECT_EQ(proxies, 25);
    EXPECT_GT(exploded, 20);
}

TEST_F(ExplodeDrawingsTest, EveryEntityExplodesInsideItsExtentsOrFails)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(db);
    int exploded = 0, asGeometry = 0;
    forEachModelSpaceEntity(db.get(), [&](WzDbEntity* pEntity) {
        WzGeExtents3d own;
        // Without extents of its own an entity offers nothing to measure the pieces against, so
        // neither way of exploding is tried on it.
        if (pEntity->getGeomExtents(own) != eOk) return;
        const double size = std::max(1.0, (own.maxPoint() - own.minPoint()).length());
        // Shared by both ways of exploding; it measures against the extents taken before either of
        // them ran.
        const auto inside = [&](const WzArray<WzRxObjectPtr>& pieces) {
            const WzGeExtents3d box = piecesBox(pieces, false);
            // Also guards the trace text below: a valid box means at least one piece exists, so
            // pieces[0] can be read and length() - 1 does not wrap around.
            if (!box.isValidExtents()) return;
            const double tol = 1e-6 * size;
            SCOPED_TRACE(wztest::narrow(pEntity->dynamicClass()->className()) + " into " +
                         wztest::narrow(pieces[0]->dynamicClass()->className()) + " and " +
                         std::to_string(pieces.length() - 1) + " more");
            EXPECT_GE(box.minPoint().x, own.minPoint().x - tol);
            EXPECT_GE(box.minPoint().y, own.minPoint().y - tol);
            EXPECT_LE(box.maxPoint().x, own.maxPoint().x + tol);
            EXPECT_LE(box.maxPoint().y, own.maxPoint().y + tol);
        };
        WzArray<WzRxObjectPtr> pieces;
        WzResult result = eOk;
        // Explodes answer their failure; nothing is thrown.
        try
        {
            // An exception is turned into a test failure naming the class, and the walk goes on,
            // so one bad entity does not hide the others.
            result = pEntity->explode(pieces);
        }
        catch (...)
        {
            ADD_FAILURE() << "explode threw: " << wztest::narrow(pEntity->dynamicClass()->className());
            return;
        }
        // A failed explode must leave the list empty, so that a caller never receives some of the
        // pieces along with an error.
        if (result == eOk)
        {
            ++exploded;
            inside(pieces);
        }
        else
            EXPECT_EQ(pieces.length(), 0u);
        // A separate list, because the first still holds the pieces of the plain explode. This
        // part runs even when that one failed: the two ways are judged independently.
        WzArray<WzRxObjectPtr> geometry;
        WzResult geometryResult = eOk;
        try
        {
            geometryResult = pEntity->explodeGeometry(geometry);
        }
        catch (...)
        {
            ADD_FAILURE() << "explode as geometry threw: " << wztest::narrow(pEntity->dynamicClass()->className());
            return;
        }
        if (geometryResult == eOk)
        {
            ++asGeometry;
            inside(geometry);
        }
        else
        {
            // Stricter than for the plain explode, where any failure code will do: here only this
            // one is accepted.
            EXPECT_EQ(geometryResult, eCanNotExplodeEntity);
            EXPECT_EQ(geometry.length(), 0u);
        }
    });
    EXPECT_GT(exploded, 0);
    // Integer division: with 9 entities exploded the bound is 4, so at least 5 must explode as
    // geometry.
    EXPECT_GT(asGeometry, exploded / 2);
}

TEST_F(ExplodeDrawingsTest, SelfInsertingBlockExplodesOnce)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // Block "SELF" holds a line and a reference to itself, moved by (10, 0).
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"SELF"));
    WzDbObjectId blockId;
    {
        // The record joins the table before it has any contents, because the inner reference needs
        // the block's id. The braces release the table, opened for write, as soon as the id is
        // known.
        const WzDbObjectPtr pTable = db->blockTableId().openOrThrow(WzDb::kForWrite);
        blockId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(0, 0, 0));
    pLine->setEndPoint(WzGePoint3d(1, 2, 0));
    pBlock->appendEntity(pLine.get());
    const WzSmartPtr<WzDbBlockReference> pInner = WzDbBlockReference::createObject();
    ASSERT_EQ(pInner->setBlockTableRecord(blockId), eOk);
    pInner->setPosition(WzGePoint3d(10, 0, 0));
    // Appended after the line; the checks below rely on that order, with the line as pieces[0] and
    // the reference as pieces[1].
    pBlock->appendEntity(pInner.get());
    // The reference exploded, at (5, 5): the line moved there and the inner
    // reference as a moved copy of itself, not drawn again.
    const WzSmartPtr<WzDbBlockReference> pOuter = WzDbBlockReference::createObject();
    ASSERT_EQ(pOuter->setBlockTableRecord(blockId), eOk);
    pOuter->setPosition(WzGePoint3d(5, 5, 0));
    // Both ways must give the same two pieces. The same reference is exploded twice, so the first
    // pass must also leave it unchanged.
    for (const bool geometry : {false, true})
    {
        SCOPED_TRACE(geometry);
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(geometry ? pOuter->explodeGeometry(pieces) : pOuter->explode(pieces), eOk);
        // Exactly two: opening up the inner reference as well would bring further lines and
        // references, without end for a block that contains itself.
        ASSERT_EQ(pieces.length(), 2u);
        auto* pMovedLine = dynamic_cast<WzDbLine*>(pieces[0].get());
        ASSERT_TRUE(pMovedLine);
        EXPECT_NEAR(pMovedLine->startPoint().distanceTo(WzGePoint3d(5, 5, 0)), 0.0, 1e-12);
        // The end point (1, 2) moved by the outer position (5, 5) gives (6, 7).
        EXPECT_NEAR(pMovedLine->endPoint().distanceTo(WzGePoint3d(6, 7, 0)), 0.0, 1e-12);
        auto* pMovedInner = dynamic_cast<WzDbBlockReference*>(pieces[1].get());
        ASSERT_TRUE(pMovedInner);
        // The inner position (10, 0) moved by (5, 5) gives (15, 5).
        EXPECT_NEAR(pMovedInner->position().distanceTo(WzGePoint3d(15, 5, 0)), 0.0, 1e-12);
        EXPECT_EQ(pMovedInner->blockTableRecord(), blockId);
    }
}

TEST_F(ExplodeDrawingsTest, PolyfaceMeshExplodedAsGeometryKeepsItsFaces)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    // Five vertices, a quad and a triangle sharing an edge.
    const WzGePoint3d v[5] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0.5}, {0, 1, 0}, {1, 3, 1}};
    const WzSmartPtr<WzDbPolyFaceMesh> pMesh = WzDbPolyFaceMesh::createObject();
    // The order of appending gives the vertices the numbers that the faces refer to.
    for (const WzGePoint3d& p : v)
    {
        const WzSmartPtr<WzDbPolyFaceMeshVertex> pVertex = WzDbPolyFaceMeshVertex::createObject();
        pVertex->setPosition(p);
        pMesh->appendVertex(pVertex.get());
    }
    // Vertex numbers count from 1, so 5 means v[4]. The faces share the edge between vertices 3
    // and 4, that is (2, 1, 0.5) and (0, 1, 0).
    const std::vector<std::vector<std::int16_t>> faces = {{1, 2, 3, 4}, {4, 3, 5}};
    for (const auto& f : faces)
    {
        const WzSmartPtr<WzDbFaceRecord> pFace = WzDbFaceRecord::createObject();
        // The triangle fills three corners only; its fourth keeps the value the record was created
        // with.
        for (std::size_t i = 0; i < f.size(); ++i) pFace->setVertexAt(std::uint16_t(i), f[i]);
        pMesh->appendFaceRecord(pFace.get());
    }
    EXPECT_EQ(pMesh->numVertices(), 5);
    EXPECT_EQ(pMesh->numFaces(), 2);
    // The faces in direct are the reference. Exploding as geometry yields one mesh instead, which
    // is exploded in turn, and its faces must match the reference one by one.
    WzArray<WzRxObjectPtr> direct, pieces;
    ASSERT_EQ(pMesh->explode(direct), eOk);
    ASSERT_EQ(pMesh->explodeGeometry(pieces), eOk);
    ASSERT_EQ(pieces.length(), 1u);
    auto* pOut = dynamic_cast<WzDbPolyFaceMesh*>(pieces[0].get());
    ASSERT_TRUE(pOut);
    WzArray<WzRxObjectPtr> again;
    ASSERT_EQ(pOut->explode(again), eOk);
    ASSERT_EQ(again.length(), direct.length());
    for (std::uint32_t i = 0; i < direct.length(); ++i)
    {
        auto* a = dynamic_cast<WzDbFace*>(direct[i].get());
        auto* b = dynamic_cast<WzDbFace*>(again[i].get());
        ASSERT_TRUE(a && b);
        // All four corners are read even for the triangle, so both sides must also agree on what
        // they give for the corner that was not set.
        for (std::uint16_t k = 0; k < 4; ++k)
        {
            WzGePoint3d pa, pb;
            a->getVertexAt(k, pa);
            b->getVertexAt(k, pb);
            EXPECT_NEAR(pa.distanceTo(pb), 0.0, 1e-12);
        }
    }
}
// The leader drawing's multileader explodes into its text and its lines
// (leader line with arrowhead, landing).
TEST_F(ExplodeDrawingsTest, MultileaderExplodesIntoItsTextAndLines)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2013/Leader.dwg");
    ASSERT_TRUE(db);
    // The handle picks out the multileader of this very drawing; another drawing would need its
    // own.
    const WzDbObjectPtr pObject = db->getObjectId(false, WzDbHandle(0x732)).open(WzDb::kForRead);
    auto* pLeader = dynamic_cast<WzDbEntity*>(pObject.get());
    ASSERT_TRUE(pLeader);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(pLeader->explode(pieces), eOk);
    int texts = 0, others = 0;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        if (const auto* pText = dynamic_cast<WzDbMText*>(pieces[i].get()))
        {
            ++texts;
            EXPECT_EQ(pText->text(), WzString(u"LEADER"));
        }
        else if (dynamic_cast<WzDbEntity*>(pieces[i].get()))
            ++others;
    }
    EXPECT_EQ(texts, 1);
    // A lower bound only, since the arrowhead and the lines may come out as more than two pieces.
    EXPECT_GE(others, 2);
}

// The text's field goes with the exploded text as a field of its own, child
// fields and all; the multileader keeps its field.
TEST_F(ExplodeDrawingsTest, MultileaderExplodesItsTextWithACopyOfItsFieldAndChildren)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2013/Leader.dwg");
    ASSERT_TRUE(db);
    // Opened for write, unlike in the test before, because a field is attached to the leader.
    const WzDbObjectPtr pObject = db->getObjectId(false, WzDbHandle(0x732)).open(WzDb::kForWrite);
    auto* pLeader = dynamic_cast<WzDbMLeader*>(pObject.get());
    ASSERT_TRUE(pLeader);
    const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
    pLeader->setField(WzString(u"TEXT"), pField.get());
    // The code refers to a child field by index 0, the child attached just below.
    pField->setFieldCode(WzString(u"%<\\_FldIdx 0>%"), WzDbField::kTextField);
    const WzSmartPtr<WzDbField> pChild = WzDbField::createObject();
    pField->setField(WzString(), pChild.get());
    pChild->setFieldCode(WzString(u"LEADER"), WzDbField::kTextField);
    ASSERT_EQ(pField->childCount(), 1u);

    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(pLeader->explode(pieces), eOk);
    int texts = 0;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        auto* pText = dynamic_cast<WzDbMText*>(pieces[i].get());
        if (!pText) continue;
        ++texts;
        const WzDbObjectPtr pCopy = pText->getField(WzString(u"TEXT"), WzDb::kForRead);
        auto* pCopyField = dynamic_cast<WzDbField*>(pCopy.get());
        ASSERT_TRUE(pCopyField);
        // The parent is compared by object address and the child by id: neither may be the
        // multileader's own.
        EXPECT_NE(pCopyField, pField.get());
        ASSERT_EQ(pCopyField->childCount(), 1u);
        const WzDbObjectPtr pCopyChild = pCopyField->getChild(0, WzDb::kForRead);
        ASSERT_TRUE(pCopyChild);
        EXPECT_NE(pCopyChild->objectId(), pChild->objectId());
    }
    EXPECT_EQ(texts, 1);
    // Exploding must not move the field over to the text: the leader still names the same field,
    // and that field still has its child.
    EXPECT_EQ(pLeader->getFieldId(WzString(u"TEXT")), pField->objectId());
    EXPECT_EQ(pField->childCount(), 1u);

    // Exploded into model space, the text owns its copy, child and all.
    {
        // The braces let go of model space, opened for write, before the walk below opens it for
        // read.
        const WzDbObjectPtr pMs = db->modelSpaceBlockId().open(WzDb::kForWrite);
        ASSERT_EQ(pLeader->explodeToBlock(checkedCast<WzDbBlockTableRecord>(pMs.get()).get()), eOk);
    }
    int owned = 0;
    forEachModelSpaceEntity(db.get(), [&](WzDbEntity* pEntity) {
        auto* pText = dynamic_cast<WzDbMText*>(pEntity);
        if (!pText || !pText->hasFields()) return;
        const WzDbObjectId copyId = pText->getFieldId(WzString(u"TEXT"));
        // Passes over texts whose field is missing or is the leader's own, so only a text with a
        // separate field is counted.
        if (copyId.isNull() || copyId == pField->objectId()) return;
        const WzDbObjectPtr pCopy = copyId.open(WzDb::kForRead);
        auto* pCopyField = dynamic_cast<WzDbField*>(pCopy.get());
        ASSERT_TRUE(pCopyField);
        EXPECT_FALSE(pCopyField->ownerId().isNull());
        EXPECT_EQ(pCopyField->childCount(), 1u);
        ++owned;
    });
    EXPECT_EQ(owned, 1);
}

// Saving for R13, which has no multileader, puts what the multileader draws
// into its block in its place.
TEST_F(ExplodeDrawingsTest, MultileaderSavedForR13BecomesWhatItDraws)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2013/Leader.dwg");
    ASSERT_TRUE(db);
    const WzDbObjectId id = db->getObjectId(false, WzDbHandle(0x732));
    // Walks model space anew on each call, so the same predicate can be counted before and after
    // the change.
    const auto countIn = [&](auto isKind) {
        int n = 0;
        forEachModelSpaceEntity(db.get(), [&](WzDbEntity* pEntity) { n += isKind(pEntity) ? 1 : 0; });
        return n;
    };
    // Multileaders are left out of both counts, so the leader's own removal does not hide one of
    // the pieces that replace it.
    const auto isPiece = [](WzDbEntity* p) { return dynamic_cast<WzDbMLeader*>(p) == nullptr; };
    const int piecesBefore = countIn(isPiece);
    {
        // Opened in a scope of its own, so that the object is released before the erased state and
        // the new contents are examined.
        WzDbObjectPtr pObject;
        ASSERT_EQ(id.openObject(pObject, WzDb::kForWrite, false), eOk);
        auto* pImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        ASSERT_TRUE(pImpl);
        pImpl->decomposeForSave(pObject.get(), 0, dwgCode(WzDwgVersion::AC1012));
    }
    EXPECT_TRUE(id.isErased());
    // The text, the leader line and its arrowhead at least.
    EXPECT_GE(countIn(isPiece), piecesBefore + 3);
}

// Saving for R14, which has no reactive text, puts what the text draws into
// its block in its place.
TEST_F(ExplodeDrawingsTest, ReactiveTextSavedForR14BecomesWhatItDraws)
{
    const WzDbDatabasePtr db = readDrawing("drawings/2013/Leader.dwg");
    ASSERT_TRUE(db);
    WzDbObjectId id;
    {
        const RTextPtr p = RText::createObject();
        p->setFlags(RText::kDieselSource);
        // A DIESEL expression that adds 1 and 2; the flag set above marks the source as one to be
        // evaluated rather than a path to a file.
        p->setSource(WzString(u"$(+,1,2)"));
        id = db->addObject(p.get(), db->modelSpaceBlockId());
    }
    int before = 0, after = 0;
    // This count includes the reactive text itself, which has already been added to model space.
    forEachModelSpaceEntity(db.get(), [&](WzDbEntity*) { ++before; });
    {
        WzDbObjectPtr pObject;
        ASSERT_EQ(id.openObject(pObject, WzDb::kForWrite, false), eOk);
        auto* pImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        ASSERT_TRUE(pImpl);
        pImpl->decomposeForSave(pObject.get(), 0, dwgCode(WzDwgVersion::AC1014));
    }
    EXPECT_TRUE(id.isErased());
    forEachModelSpaceEntity(db.get(), [&](WzDbEntity*) { ++after; });
    // Since the text was part of the first count and is now erased, keeping the number up takes at
    // least one entity in its place: from 10, nine others and one piece.
    EXPECT_GE(after, before);
}
} // namespace
