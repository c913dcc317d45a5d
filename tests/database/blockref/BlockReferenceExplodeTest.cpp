// Block references exploded into a block (clones placed by the block
// transform: in place, copied, in pieces or behind a reference to an "*E"
// block), into their owner's space, by geometry (attributes as texts by
// ATTMODE) and measured by exploding (a block that inserts itself ends).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BlockRefDrawingFixture.h"
#include "database/blockref/WzDbOleFrame.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/values/WzResBuf.h"

namespace blockref_explode_test
{
using blockref_drawing_test::BlockRefDrawingTest;
using blockref_drawing_test::near;

// Explodes a reference as drawing would: a transformed copy of each entity
// of its block (what the drawing collectors make of it).
class CopyingCollector : public WzGiDrawObjectForExplode
{
public:
    // Opens the block behind the reference and copies each of its entities through the reference's
    // blockTransform. A drawable that is no block reference is refused. An entity whose
    // getTransformedCopy does not return eOk is skipped without stopping the loop, so the result
    // can hold fewer entries than the block.
    WzResult explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities) override
    {
        auto* pReference = dynamic_cast<WzDbBlockReference*>(pDrawable);
        if (!pReference) return eCanNotExplodeEntity;
        const WzGeMatrix3d xform = pReference->blockTransform();
        WzDbObjectPtr pBlockObject = pReference->blockTableRecord().openOrThrow();
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
            WzSmartPtr<WzDbEntity> pCopy;
            if (checkedCast<WzDbEntity>(pObject.get())->getTransformedCopy(xform, pCopy) == eOk)
                entities.append(WzRxObjectPtr(pCopy.get()));
        }
        // An empty result counts as a refusal: a block without entities, or one whose entities all
        // declined to be copied, gives eCanNotExplodeEntity instead of an empty success.
        return entities.isEmpty() ? eCanNotExplodeEntity : eOk;
    }
    // Has the signature setFactory expects and ignores its arguments, so whatever kind of explode
    // is asked for gets a fresh CopyingCollector owned by the caller.
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind, WzRxObject*, double)
    {
        return std::unique_ptr<WzGiDrawObjectForExplode>(new CopyingCollector());
    }
};

// Runs the tests with CopyingCollector installed as the explode factory. That factory is reached
// through static functions and so outlives a single test, which is why SetUp saves the previous
// one and TearDown puts it back.
class BlockReferenceExplodeTest : public BlockRefDrawingTest
{
protected:
    void SetUp() override
    {
        BlockRefDrawingTest::SetUp();
        // Must be read before setFactory replaces it, otherwise TearDown would reinstall the
        // collector and leave it in place for later tests.
        m_savedFactory = WzGiDrawObjectForExplode::factory();
        WzGiDrawObjectForExplode::setFactory(&CopyingCollector::make);
    }
    void TearDown() override
    {
        // Restored before the base fixture is taken down, the reverse of the order in SetUp.
        WzGiDrawObjectForExplode::setFactory(m_savedFactory);
        BlockRefDrawingTest::TearDown();
    }
    // The block is held open for writing only by the local pointer, which is let go on return, so
    // a test can open the same block again right after adding to it.
    WzDbObjectId append(const WzDbObjectId& blockId, WzDbEntity* pEntity)
    {
        WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbBlockTableRecord>(pObject.get())->appendEntity(pEntity);
    }
    WzDbObjectId addLine(const WzDbObjectId& blockId, const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return append(blockId, p.get());
    }
    // An entity that takes no transform, no copy and no explode.
    WzDbObjectId addStubborn(const WzDbObjectId& blockId)
    {
        // Created through the class descriptor and held as a plain entity, since append needs
        // nothing more specific.
        const WzSmartPtr<WzDbEntity> p = checkedCast<WzDbEntity>(WzDbOleFrame::desc()->createObject().get());
        return append(blockId, p.get());
    }
    // The returned pointer is what holds the block open. Used as a temporary in an explodeToBlock
    // call, it lasts until that statement ends, so the write access is over before entitiesOf
    // reads the same block.
    WzSmartPtr<WzDbBlockTableRecord> openBlock(const WzDbObjectId& id, WzDb::OpenMode mode = WzDb::kForRead)
    {
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(mode).get());
    }
    // Lists the ids in the order the block's iterator gives them, so comparing two such lists
    // checks the order as well as the content.
    std::vector<WzDbObjectId> entitiesOf(const WzDbObjectId& blockId)
    {
        std::vector<WzDbObjectId> out;
        const auto pBlock = openBlock(blockId);
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) out.push_back(it->objectId());
        return out;
    }
    // The block the clones go into. Its base point is the origin, unlike some of the source
    // blocks, whose base points are part of what is tested.
    WzDbObjectId addTarget(const char16_t* name) { return addBlock(name, WzGePoint3d::kOrigin, false); }

    WzGiDrawObjectForExplode::Factory m_savedFactory = nullptr;
};

// A refusal has to leave no trace: the id list and the target block are both still empty after the
// failed call.
TEST_F(BlockReferenceExplodeTest, ABlockThatMayNotBeExplodedGivesNothing)
{
    const WzDbObjectId block = addBlock(u"N", WzGePoint3d::kOrigin, false);
    addLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    openBlock(block, WzDb::kForWrite)->setExplodable(false);
    const WzDbBlockReferencePtr p = newReference(block);
    const WzDbObjectId target = addTarget(u"T");
    WzDbObjectIdArray ids;
    EXPECT_EQ(p->explodeToBlock(openBlock(target, WzDb::kForWrite).get(), &ids), eCanNotExplodeEntity);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_TRUE(entitiesOf(target).empty());
    // CopyingCollector does not look at the explodable flag and could copy the line, so this
    // refusal has to come from the reference itself.
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(p->explode(pieces), eCanNotExplodeEntity);
    // A null target is thrown, not returned. The block is still marked as not explodable here, so
    // the target is checked before that flag.
    EXPECT_EQ(wztest::thrownCode([&] { p->explodeToBlock(nullptr); }), eNullObjectPointer);
    // An array insert never explodes to a block.
    const WzDbMInsertBlockPtr pArray = WzDbMInsertBlock::createObject();
    EXPECT_EQ(pArray->explodeToBlock(openBlock(target, WzDb::kForWrite).get()), eCanNotExplodeEntity);
}

TEST_F(BlockReferenceExplodeTest, AtTheIdentityTheClonesStayAsTheyAreInOrder)
{
    const WzDbObjectId block = addBlock(u"I", WzGePoint3d(3.0, 4.0, 0.0), false);
    const WzDbObjectId a = addLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 3));
    const WzDbObjectId b = addLine(block, WzGePoint3d(5, 5, 5), WzGePoint3d(6, 5, 5));
    // At its base point, scale 1, no rotation: the identity.
    const WzDbBlockReferencePtr p = newReference(block);
    // The transform takes the base point off and adds the position: (1, 2, 3) - (3, 4, 0) + (3, 4,
    // 0) is (1, 2, 3) again. A base point away from the origin makes the test fail if either step
    // is left out.
    p->setPosition(WzGePoint3d(3.0, 4.0, 0.0));
    const WzDbObjectId target = addTarget(u"T");
    WzDbObjectIdArray ids;
    ASSERT_EQ(p->explodeToBlock(openBlock(target, WzDb::kForWrite).get(), &ids), eOk);
    ASSERT_EQ(ids.length(), 2u);
    // The reported ids are exactly the target's content in the same order, so nothing is added
    // without being reported.
    EXPECT_EQ(entitiesOf(target), (std::vector<WzDbObjectId>{ids[0], ids[1]}));
    // New ids show that clones were made and the block's own lines were not moved over.
    EXPECT_NE(ids[0], a);
    EXPECT_NE(ids[1], b);
    const auto pFirst = checkedCast<WzDbLine>(ids[0].openOrThrow().get());
    EXPECT_TRUE(near(pFirst->endPoint(), WzGePoint3d(1, 2, 3)));
    EXPECT_EQ(pFirst->ownerId(), target);
    // The block keeps its own entities.
    EXPECT_EQ(entitiesOf(block), (std::vector<WzDbObjectId>{a, b}));
}

// Covers two outcomes of one explode: the line can take an unequal stretch as it is, while the
// circle would become an ellipse and so needs another form.
TEST_F(BlockReferenceExplodeTest, EachEntityIsPlacedTheWayItTakesTheTransform)
{
    // A line and a circle under a stretch (2, 1, 1) turned and moved.
    const WzDbObjectId block = addBlock(u"S", WzGePoint3d(1.0, 0.0, 0.0), false);
    addLine(block, WzGePoint3d(1, 0, 0), WzGePoint3d(2, 1, 0));
    const WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
    pCircle->setCenter(WzGePoint3d(3, 0, 0));
    pCircle->setRadius(1.0);
    append(block, pCircle.get());
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(10.0, 5.0, 0.0));
    p->setScaleFactors(WzGeScale3d(2.0, 1.0, 1.0));
    p->setRotation(0.5);
    // The clones are compared with the reference's own matrix here. That the matrix itself is
    // right is checked against placedByHand in a later test.
    const WzGeMatrix3d x = p->blockTransform();
    const WzDbObjectId target = addTarget(u"T");
    WzDbObjectIdArray ids;
    ASSERT_EQ(p->explodeToBlock(openBlock(target, WzDb::kForWrite).get(), &ids), eOk);
    // Only a lower bound, because the circle may turn into one entity or several. The line comes
    // first in the block and is therefore always ids[0].
    ASSERT_GE(ids.length(), 2u);
    // The line is moved in place: its end points are the block's points mapped.
    const auto pLine = checkedCast<WzDbLine>(ids[0].openOrThrow().get());
    // The start point is the block's base point and so lands on the position (10, 5, 0). The end
    // point is (1, 1, 0) from the base, stretched to (2, 1, 0), turned by 0.5 to about (1.276,
    // 1.836, 0), and lands near (11.276, 6.836, 0).
    EXPECT_TRUE(near(pLine->startPoint(), x.multiplyPoint(WzGePoint3d(1, 0, 0))));
    EXPECT_TRUE(near(pLine->endPoint(), x.multiplyPoint(WzGePoint3d(2, 1, 0))));
    // The circle cannot stay a circle: pieces that took the stretch, or a
    // reference carrying it to an "*E" block that holds the circle.
    for (std::uint32_t i = 1; i < ids.length(); ++i)
    {
        const WzDbObjectPtr pPiece = ids[i].openOrThrow();
        EXPECT_FALSE(hasProtocol<WzDbCircle>(pPiece.get()));
        if (const auto pRef = tryCast<WzDbBlockReference>(pPiece.get()))
        {
            const WzGeMatrix3d m = pRef->blockTransform();
            // Both points lie on the circle, one above its centre (3, 0, 0) and one to the right.
            // Mapping the same coordinates through both matrices is right only because the shared
            // block keeps the circle where the source block had it.
            for (const WzGePoint3d& q : {WzGePoint3d(3, 1, 0), WzGePoint3d(4, 0, 0)})
                EXPECT_TRUE(near(m.multiplyPoint(q), x.multiplyPoint(q)));
            const auto pShared = openBlock(pRef->blockTableRecord());
            const WzString name = pShared->getName();
            // A name shorter than two characters gives '?', which fails the comparison without
            // reading past the end. Only the second character is compared, so a number after the
            // "E" does not matter.
            EXPECT_EQ(name.getLength() >= 2 ? name.chars()[1] : u'?', u'E');
            EXPECT_EQ(entitiesOf(pRef->blockTableRecord()).size(), 1u);
        }
    }
}

// The placement worked out on its own: the arbitrary-axis plane of the
// normal, the factors about the base point, the turn in the plane, the point.
WzGePoint3d placedByHand(const WzGeVector3d& normal, const WzGePoint3d& at, double scale, double rotation,
                         const WzGePoint3d& base, const WzGePoint3d& b)
{
    // The normal must not be zero. It has to be made unit length first, because the 1/64 limit
    // below applies to the components of the unit vector.
    const WzGeVector3d n = normal / normal.length();
    // A normal this close to the Z axis, up or down, is crossed with world Y, any other with world
    // Z. For (0.01, 0.005, 1) both components stay below 0.015625, so Y is used; (0.3, -0.7, 0.5)
    // has a unit x of about 0.33 and uses Z.
    const bool nearZ = std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0;
    WzGeVector3d ax = (nearZ ? WzGeVector3d(0, 1, 0) : WzGeVector3d(0, 0, 1)).crossProduct(n);
    // The cross product of two unit vectors that are not perpendicular is shorter than 1, so
    // without this division the plane's axes would shrink the result.
    ax /= ax.length();
    WzGeVector3d ay = n.crossProduct(ax);
    ay /= ay.length();
    // The base point comes off before scaling, so it is the one point the factor leaves alone. For
    // b = (4, -1, 2), base (1, 2, 3) and scale 2 this is (3, -3, -1) * 2 = (6, -6, -2).
    const WzGeVector3d q = (b - base) * scale;
    const double c = std::cos(rotation), s = std::sin(rotation);
    // The turn mixes only the two axes in the plane, and the height goes along the normal. The
    // base point itself gives q = 0 and lands exactly on `at`.
    return at + ax * (q.x * c - q.y * s) + ay * (q.x * s + q.y * c) + n * q.z;
}

// Exploded into a block, a line and a nested reference land where the
// placement worked out by hand puts them, for normals on both sides of the
// arbitrary-axis switch and a mirroring factor.
TEST_F(BlockReferenceExplodeTest, ExplodedEntitiesLandWhereTheClosedFormPutsThem)
{
    const WzDbObjectId inner = addBlock(u"In", WzGePoint3d::kOrigin, false);
    addLine(inner, WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0));
    const WzGePoint3d base(1, 2, 3);
    const WzDbObjectId outer = addBlock(u"Out", base, false);
    const WzGePoint3d a(0, 0, 0), b(4, -1, 2);
    addLine(outer, a, b);
    {
        // The nested reference gets its own position and rotation, so the test also shows that the
        // two placements are combined in the right order.
        const WzDbBlockReferencePtr pNested = WzDbBlockReference::createObject();
        pNested->setBlockTableRecord(inner);
        pNested->setPosition(WzGePoint3d(1, 1, 1));
        pNested->setRotation(0.3);
        append(outer, pNested.get());
    }
    // Where the nested reference puts its line's points, in the outer block.
    const WzGePoint3d innerEnd(1.0 + 2.0 * std::cos(0.3), 1.0 + 2.0 * std::sin(0.3), 1.0);
    // Numbers the target blocks T0 to T5, one for each of the three normals with two factors, so
    // no case finds clones of an earlier one. The single digit is enough for ten cases.
    int n = 0;
    // The first and third normals take the world Z branch of placedByHand and the second the world
    // Y branch; the third also points downwards.
    for (const WzGeVector3d& normal : {WzGeVector3d(0.3, -0.7, 0.5), WzGeVector3d(0.01, 0.005, 1.0),
                                       WzGeVector3d(-0.2, 0.1, -0.9)})
        for (const double scale : {2.0, -1.5})
        {
            SCOPED_TRACE(std::to_string(normal.x) + " " + std::to_string(scale));
            const WzDbBlockReferencePtr p = newReference(outer);
            p->setNormal(normal);
            const WzGePoint3d at(5, -6, 7);
            p->setPosition(at);
            p->setScaleFactors(WzGeScale3d(scale, scale, scale));
            p->setRotation(1.1);
            const auto byHand = [&](const WzGePoint3d& q) { return placedByHand(normal, at, scale, 1.1, base, q); };
            // Checks the matrix apart from the explode, so a failure here points at blockTransform
            // and one further down at how the clones are placed.
            EXPECT_TRUE(near(p->blockTransform().multiplyPoint(b), byHand(b)));
            const WzDbObjectId target = addTarget((u"T" + std::u16string(1, char16_t(u'0' + n++))).c_str());
            WzDbObjectIdArray ids;
            ASSERT_EQ(p->explodeToBlock(openBlock(target, WzDb::kForWrite).get(), &ids), eOk);
            // The factors are equal in size even when negative, so both entities take the
            // transform directly and no extra reference appears.
            ASSERT_EQ(ids.length(), 2u);
            const auto pLine = checkedCast<WzDbLine>(ids[0].openOrThrow().get());
            EXPECT_TRUE(near(pLine->startPoint(), byHand(a)));
            EXPECT_TRUE(near(pLine->endPoint(), byHand(b)));
            const auto pNested = checkedCast<WzDbBlockReference>(ids[1].openOrThrow().get());
            EXPECT_TRUE(near(pNested->position(), byHand(WzGePoint3d(1, 1, 1))));
            // The exploded reference has to carry both placements at once: its matrix takes the
            // inner line's end (2, 0, 0) straight to where the outer placement puts innerEnd.
            const WzGeMatrix3d m = pNested->blockTransform();
            EXPECT_TRUE(near(m.multiplyPoint(WzGePoint3d(2, 0, 0)), byHand(innerEnd)));
            EXPECT_TRUE(near(m.multiplyPoint(WzGePoint3d(0, 0, 0)), byHand(WzGePoint3d(1, 1, 1))));
        }
}

TEST_F(BlockReferenceExplodeTest, WhenNothingTakesTheTransformTheEBlockAndItsReferenceAreStillMade)
{
    const WzDbObjectId block = addBlock(u"E", WzGePoint3d::kOrigin, false);
    // Two such entities, so the test can tell one shared block from a separate block for each.
    addStubborn(block);
    addStubborn(block);
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(7.0, -2.0, 1.0));
    p->setRotation(1.2);
    p->setScaleFactors(WzGeScale3d(3.0, 3.0, 3.0));
    const WzGeMatrix3d x = p->blockTransform();
    const WzDbObjectId target = addTarget(u"T");
    WzDbObjectIdArray ids;
    ASSERT_EQ(p->explodeToBlock(openBlock(target, WzDb::kForWrite).get(), &ids), eOk);
    // One reference in the target, to a block holding both entities.
    ASSERT_EQ(entitiesOf(target).size(), 1u);
    const auto pRef = checkedCast<WzDbBlockReference>(entitiesOf(target)[0].openOrThrow().get());
    EXPECT_EQ(entitiesOf(pRef->blockTableRecord()).size(), 2u);
    // The new block belongs to the drawing's block table like any other block, not to the target
    // or to the reference.
    EXPECT_TRUE(openBlock(pRef->blockTableRecord())->ownerId() == m_pDb->blockTableId());
    // The new reference must place its content as the exploded one did: (1, 0, 0) is scaled to (3,
    // 0, 0), turned by 1.2 and moved to about (8.087, 0.796, 1).
    for (const WzGePoint3d& q : {WzGePoint3d(1, 0, 0), WzGePoint3d(0, 2, -1)})
        EXPECT_TRUE(near(pRef->blockTransform().multiplyPoint(q), x.multiplyPoint(q)));
}

TEST_F(BlockReferenceExplodeTest, MirroringMovesANestedReferenceAndCopiesAText)
{
    const WzDbObjectId inner = addBlock(u"Inner", WzGePoint3d::kOrigin, false);
    addLine(inner, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzDbObjectId outer = addBlock(u"Outer", WzGePoint3d::kOrigin, false);
    WzDbObjectId nestedId;
    {
        const WzDbBlockReferencePtr pNested = WzDbBlockReference::createObject();
        pNested->setBlockTableRecord(inner);
        pNested->setPosition(WzGePoint3d(2, 1, 0));
        nestedId = append(outer, pNested.get());
    }
    const WzDbTextPtr pText = WzDbText::createObject();
    pText->setTextString(WzString(u"t"));
    pText->setPosition(WzGePoint3d(4, 0, 0));
    append(outer, pText.get());
    const WzDbBlockReferencePtr p = newReference(outer);
    // With the base point and the position at the origin this only flips the sign of x, so (2, 1,
    // 0) becomes (-2, 1, 0) and (4, 0, 0) becomes (-4, 0, 0).
    p->setScaleFactors(WzGeScale3d(-1.0, 1.0, 1.0));
    const WzDbObjectId target = addTarget(u"T");
    WzDbObjectIdArray ids;
    ASSERT_EQ(p->explodeToBlock(openBlock(target, WzDb::kForWrite).get(), &ids), eOk);
    ASSERT_EQ(ids.length(), 2u);
    const auto pMoved = checkedCast<WzDbBlockReference>(ids[0].openOrThrow().get());
    EXPECT_TRUE(near(pMoved->position(), WzGePoint3d(-2, 1, 0)));
    // The mirroring has to survive in the nested reference's own factors; a correct position alone
    // would not show that its content is mirrored too.
    EXPECT_LT(pMoved->scaleFactors().sx, 0.0);
    const auto pCopied = checkedCast<WzDbText>(ids[1].openOrThrow().get());
    // A mirrored text may be anchored by its position or by its alignment point, so either one at
    // the mirrored place is accepted.
    EXPECT_TRUE(near(pCopied->position(), WzGePoint3d(-4, 0, 0), 1e-6) ||
                near(pCopied->alignmentPoint(), WzGePoint3d(-4, 0, 0), 1e-6));
    EXPECT_NE(ids[0], nestedId);
}

TEST_F(BlockReferenceExplodeTest, IntoTheOwnersSpaceOnlyUniformlyScaled)
{
    const WzDbObjectId block = addBlock(u"O", WzGePoint3d::kOrigin, false);
    addLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzDbBlockReferencePtr p = newReference(block);
    // Counted beforehand because the space is not empty; the checks below look only at the
    // difference.
    const std::size_t before = entitiesOf(m_pDb->modelSpaceBlockId()).size();
    p->setScaleFactors(WzGeScale3d(1.0, 2.0, 1.0));
    // The factors 1, 2, 1 differ in size, and the call is refused before anything reaches the
    // model space.
    EXPECT_EQ(p->explodeToOwnerSpace(), eNotApplicable);
    EXPECT_EQ(entitiesOf(m_pDb->modelSpaceBlockId()).size(), before);
    // Uniform means equal in size: a mirroring -2 beside 2 and 2 is accepted.
    p->setScaleFactors(WzGeScale3d(-2.0, 2.0, 2.0));
    p->setPosition(WzGePoint3d(1.0, 1.0, 0.0));
    ASSERT_EQ(p->explodeToOwnerSpace(), eOk);
    const std::vector<WzDbObjectId> after = entitiesOf(m_pDb->modelSpaceBlockId());
    // Exactly one more entity: the line is added and the exploded reference stays where it was.
    ASSERT_EQ(after.size(), before + 1);
    const auto pLine = checkedCast<WzDbLine>(after.back().openOrThrow().get());
    // (1, 0, 0) times -2 is (-2, 0, 0), and adding the position (1, 1, 0) gives (-1, 1, 0).
    EXPECT_TRUE(near(pLine->endPoint(), WzGePoint3d(-1.0, 1.0, 0.0)));
    // Not in a database.
    EXPECT_EQ(WzDbBlockReference::createObject()->explodeToOwnerSpace(), eObjectNotInDatabase);
}

TEST_F(BlockReferenceExplodeTest, GeometryExplodeTurnsAttributesIntoTextsByAttmode)
{
    const WzDbObjectId block = addBlock(u"G", WzGePoint3d::kOrigin, false);
    addLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzDbBlockReferencePtr p = newReference(block);
    // The visible attribute is appended first and the invisible one second, and the checks on the
    // last two pieces rely on that order.
    for (const bool invisible : {false, true})
    {
        const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
        pAttribute->setTextString(WzString(invisible ? u"hidden" : u"shown"));
        pAttribute->setInvisible(invisible);
        p->appendAttribute(pAttribute.get());
    }
    struct Case
    {
        std::int16_t mode;
        bool shownVisible;
        bool hiddenVisible;
    };
    // Mode 0 hides both texts, mode 1 follows each attribute's own invisible flag and mode 2 shows
    // both.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}})
    {
        SCOPED_TRACE("ATTMODE " + std::to_string(c.mode));
        // The setting takes effect when the reference is exploded, so the same reference serves
        // all three modes without being rebuilt.
        m_pDb->setATTMODE(c.mode);
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(p->explodeGeometry(pieces), eOk);
        // Whatever the drawing gave, the attributes come last, in order.
        ASSERT_GE(pieces.length(), 2u);
        const auto pShown = checkedCast<WzDbText>(pieces[pieces.length() - 2].get());
        const auto pHidden = checkedCast<WzDbText>(pieces[pieces.length() - 1].get());
        // The piece must have become a plain text that no longer answers as an attribute.
        EXPECT_FALSE(hasProtocol<WzDbAttribute>(pShown.get()));
        EXPECT_TRUE(pShown->textString() == WzString(u"shown"));
        EXPECT_TRUE(pHidden->textString() == WzString(u"hidden"));
        // A visibility of 0 means the entity is shown, hence the comparison with 0 before matching
        // the expected flag.
        EXPECT_EQ(pShown->visibility() == 0, c.shownVisible);
        EXPECT_EQ(pHidden->visibility() == 0, c.hiddenVisible);
    }
}

TEST_F(BlockReferenceExplodeTest, ExtentsByExplodingEndInABlockThatInsertsItself)
{
    const WzDbObjectId block = addBlock(u"Self", WzGePoint3d::kOrigin, false);
    addLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(2, 1, 0));
    {
        const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
        pInner->setBlockTableRecord(block);
        // Placed far away so that one level of recursion too many would show: the inner line's end
        // (102, 101, 0) would be scaled by 3, moved by 1 and stretch the extents to (307, 304).
        pInner->setPosition(WzGePoint3d(100, 100, 0));
        append(block, pInner.get());
    }
    const WzDbBlockReferencePtr p = newReference(block);
    p->setPosition(WzGePoint3d(1, 1, 0));
    p->setScaleFactors(WzGeScale3d(3.0, 3.0, 3.0));
    WzGeExtents3d extents;
    // Applied on top of the reference's own placement. It moves only z, which nothing else here
    // changes, so the 5 in the results can come from this matrix alone.
    const WzGeMatrix3d shift = WzGeMatrix3d::translation(WzGeVector3d(0, 0, 5));
    ASSERT_EQ(p->explodedGeomExtents(extents, shift), eOk);
    // The line alone (the inner reference meets its busy block): (1,1)-(7,4), z 5.
    EXPECT_TRUE(near(extents.minPoint(), WzGePoint3d(1, 1, 5)));
    EXPECT_TRUE(near(extents.maxPoint(), WzGePoint3d(7, 4, 5)));
    // Without a block: 35.
    WzGeExtents3d none;
    EXPECT_EQ(WzDbBlockReference::createObject()->explodedGeomExtents(none, shift), eInvalidExtents);
}
} // namespace blockref_explode_test

namespace blockref_explode_test
{
TEST_F(BlockReferenceExplodeTest, SubentityPathsGoToTheNestedEntity)
{
    const WzDbObjectId block = addBlock(u"P", WzGePoint3d::kOrigin, false);
    const WzDbObjectId line = addLine(block, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzDbBlockReferencePtr p = newReference(block);
    const WzDbBlockReferencePtr pOther = newReference(block);
    WzDbSubentityPathArray paths;
    const WzGeMatrix3d view;
    // The calls from here on go through the checks on the id stack: none at all, an empty one, a
    // null id, and another reference. Each has its own status, except that a missing stack and a
    // foreign reference share eInvalidInput.
    EXPECT_EQ(p->getSubentPathsAtGsMarker(2, 1, WzGePoint3d::kOrigin, view, paths, nullptr), eInvalidInput);
    WzDbObjectIdArray stack;
    EXPECT_EQ(p->getSubentPathsAtGsMarker(2, 1, WzGePoint3d::kOrigin, view, paths, &stack), eInvalidIndex);
    stack.append(WzDbObjectId());
    EXPECT_EQ(p->getSubentPathsAtGsMarker(2, 1, WzGePoint3d::kOrigin, view, paths, &stack), eNullObjectId);
    stack[0] = pOther->objectId();
    EXPECT_EQ(p->getSubentPathsAtGsMarker(2, 1, WzGePoint3d::kOrigin, view, paths, &stack), eInvalidInput);
    // A line answers as a line does (the entity base: 4).
    stack[0] = line;
    // The expected value is obtained by asking the line itself with the same arguments, so the
    // test checks that the call is handed on and does not depend on what a line answers.
    EXPECT_EQ(p->getSubentPathsAtGsMarker(2, 1, WzGePoint3d::kOrigin, view, paths, &stack),
              checkedCast<WzDbLine>(line.openOrThrow().get())
                  ->getSubentPathsAtGsMarker(2, 1, WzGePoint3d::kOrigin, view, paths, &stack));

    struct Case
    {
        const char* name;
        WzDbObjectId last;
        std::int32_t kind;
        std::int64_t index;
        WzResult expected;
        std::size_t markers;
    };
    // The last id of the path decides. Only the reference itself with kind 0 is accepted; a
    // nonzero index then comes back as the marker, while index 0 succeeds with no marker.
    for (const Case& c : {Case{"itself, kind 0, index 7", p->objectId(), 0, 7, eOk, 1},
                          Case{"itself, kind 0, index 0", p->objectId(), 0, 0, eOk, 0},
                          Case{"itself, an edge", p->objectId(), 2, 7, eIllegalEntityType, 0},
                          Case{"another reference", pOther->objectId(), 0, 7, eIllegalEntityType, 0},
                          Case{"a null id", WzDbObjectId(), 0, 7, eNullObjectId, 0}})
    {
        SCOPED_TRACE(c.name);
        WzArray<std::int64_t> markers;
        WzDbObjectIdArray ids;
        // The path always starts with the reference being asked, so in the first three cases its
        // id appears twice.
        ids.append(p->objectId());
        ids.append(c.last);
        EXPECT_EQ(p->getGsMarkersAtSubentPath(WzDbSubentityPath(ids, WzDbSubentityId(c.kind, c.index)), markers),
                  c.expected);
        // An assertion that stops the test, because markers[0] is read next and must exist.
        ASSERT_EQ(markers.length(), c.markers);
        if (c.markers)
        {
            EXPECT_EQ(markers[0], 7);
        }
    }
    WzArray<std::int64_t> markers;
    // A path without ids is invalid input, unlike a path that ends in a null id, which gives
    // eNullObjectId above.
    EXPECT_EQ(p->getGsMarkersAtSubentPath(WzDbSubentityPath(), markers), eInvalidInput);
}
} // namespace blockref_explode_test
