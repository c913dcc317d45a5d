// The box a block reference answers for its drawing holds what the
// reference drawn alone measures, whatever its placement: rotated, mirrored,
// stretched, tilted, far out, tiny, nested; a placement that is no usable
// transform, attributes, a clip (its own or a nested reference's), a block
// from another drawing, a block that inserts itself, an array insert, or
// content that answers none (a text, a linetype laying texts on the layer
// that layer-0 content takes or passed on to ByBlock content, ByBlock under
// a ByBlock reference at the top), and a ByBlock reference on a layer of its
// own under a ByLayer one give none.

#include "BlockRefFixture.h"

#include <cmath>
#include <limits>
#include <vector>

#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiFastExtCalc.h"

namespace blockref_test
{
namespace
{
constexpr double kRefBoxNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kRefBoxInf = std::numeric_limits<double>::infinity();

struct RefBoxCase
{
    const char* name;
    WzGePoint3d position;
    WzGeScale3d scale;
    double rotation;
    WzGeVector3d normal;
    // The block's base point; the block is itself a reference to a second
    // block placed by `inner` when nested.
    WzGePoint3d base = WzGePoint3d::kOrigin;
    bool nested = false;
    bool answers = true;
};

const WzGeVector3d kRefBoxZ(0.0, 0.0, 1.0);
const WzGeVector3d kRefBoxTilted = WzGeVector3d(0.31, -0.22, 0.92).normal();

std::vector<RefBoxCase> refBoxCases()
{
    const double s = 1e12;
    return {
        {"plain", {0, 0, 0}, {1, 1, 1}, 0.0, kRefBoxZ},
        {"rotated off its base point", {3.5, -2, 1}, {1, 1, 1}, 0.7, kRefBoxZ, {4, -1, 2}},
        {"mirrored", {-7, 5, 0}, {-1, 1, 1}, 2.9, kRefBoxZ},
        {"non-uniform", {1, 2, 3}, {3, 0.5, 2}, 0.2, kRefBoxZ, {1, 1, 0}},
        {"tilted normal", {1, 2, 3}, {1.5, 1.5, 1.5}, 1.1, kRefBoxTilted},
        {"mirrored in z, tilted", {1, 2, 3}, {2, 2, -2}, 4.0, kRefBoxTilted},
        {"far out", {s, -2 * s, 3 * s}, {1e9, 1e9, 1e9}, 1.3, kRefBoxTilted},
        {"far out, unit scale", {s, -2 * s, 0}, {1, 1, 1}, 0.4, kRefBoxZ},
        {"tiny scale", {3, 4, 0}, {1e-9, 1e-9, 1e-9}, 0.1, kRefBoxZ},
        {"huge scale", {1e30, 0, 0}, {1e40, 1e40, 1e40}, 0.3, kRefBoxZ},
        {"nested", {2, -3, 0}, {2, 2, 2}, 0.5, kRefBoxZ, {1, 0, 0}, true},
        {"nested, tilted and stretched", {2, -3, 5}, {1, 4, 0.5}, 2.5, kRefBoxTilted, {1, 0, 0}, true},
        {"zero scale", {0, 0, 0}, {0, 1, 1}, 0.0, kRefBoxZ, {0, 0, 0}, false, false},
        {"infinite scale", {0, 0, 0}, {kRefBoxInf, 1, 1}, 0.0, kRefBoxZ, {0, 0, 0}, false, false},
        {"nan position", {kRefBoxNan, 0, 0}, {1, 1, 1}, 0.0, kRefBoxZ, {0, 0, 0}, false, false},
        {"nan rotation", {0, 0, 0}, {1, 1, 1}, kRefBoxNan, kRefBoxZ, {0, 0, 0}, false, false},
        {"beyond what a box measures", {5e99, 0, 0}, {1e99, 1e99, 1e99}, 0.0, kRefBoxZ, {0, 0, 0}, false, false},
    };
}

bool refBoxHolds(const WzGeExtents3d& outer, const WzGeExtents3d& inner)
{
    const WzGePoint3d &a = outer.minPoint(), &b = outer.maxPoint();
    const WzGePoint3d &c = inner.minPoint(), &d = inner.maxPoint();
    return a.x <= c.x && a.y <= c.y && a.z <= c.z && d.x <= b.x && d.y <= b.y && d.z <= b.z;
}
} // namespace

class BlockReferenceDrawnBoxTest : public BlockRefTest
{
protected:
    // Clipped references need the filters' classes.
    static constexpr WzDbClass::Id kFilterClasses[] = {WzDbClass::AcDbFilter, WzDbClass::AcDbSpatialFilter};
    static void SetUpTestSuite()
    {
        BlockRefTest::SetUpTestSuite();
        for (const WzDbClass::Id id : kFilterClasses)
            if (!wzDbClassDesc(id))
            {
                wzDbRegisterClass(id);
                registered().push_back(id);
            }
    }
    static void TearDownTestSuite()
    {
        for (auto it = registered().rbegin(); it != registered().rend(); ++it) wzDbUnregisterClass(*it);
        registered().clear();
        BlockRefTest::TearDownTestSuite();
    }
    static std::vector<WzDbClass::Id>& registered()
    {
        static std::vector<WzDbClass::Id> ids;
        return ids;
    }

    void SetUp() override
    {
        BlockRefTest::SetUp();
        m_continuous = m_pDb->impl()->m_linetypeContinuousId;
    }

    // Appended with a linetype that lays nothing beside it (unless given).
    void add(const WzDbObjectId& block, WzDbEntity* pEntity, WzDbObjectId linetype = WzDbObjectId())
    {
        ASSERT_EQ(pEntity->setLinetype(linetype.isNull() ? m_continuous : linetype), eOk);
        appendTo(block, pEntity);
    }

    // A line, a tilted circle, an arc and a polyline with bulges.
    WzDbObjectId curvesBlock(const WzGePoint3d& base)
    {
        const WzDbObjectId block = newBlock(base);
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0.5, -2.0, 1.0));
        pLine->setEndPoint(WzGePoint3d(7.25, 3.0, -1.5));
        add(block, pLine.get());
        const WzDbCirclePtr pCircle = WzDbCircle::createObject();
        pCircle->setCenter(WzGePoint3d(-3.0, 4.0, 0.5));
        pCircle->setRadius(2.5);
        pCircle->setNormal(WzGeVector3d(0.2, 0.7, 0.3).normal());
        add(block, pCircle.get());
        const WzDbArcPtr pArc = WzDbArc::createObject();
        pArc->setCenter(WzGePoint3d(2.0, 6.0, 0.0));
        pArc->setRadius(3.0);
        pArc->setStartAngle(0.4);
        pArc->setEndAngle(3.9);
        add(block, pArc.get());
        const WzDbPolylinePtr pPline = WzDbPolyline::createObject();
        pPline->addVertexAt(0, WzGePoint2d(-4.0, -4.0), 0.8);
        pPline->addVertexAt(1, WzGePoint2d(1.0, -5.0), -1.2);
        pPline->addVertexAt(2, WzGePoint2d(3.0, -1.0), 0.0);
        add(block, pPline.get());
        return block;
    }

    WzDbBlockReferencePtr placed(const WzDbObjectId& block, const RefBoxCase& c)
    {
        WzDbBlockReferencePtr p = newReference(block);
        auto* pImpl = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_position = c.position;
        pImpl->m_scale[0] = c.scale.sx;
        pImpl->m_scale[1] = c.scale.sy;
        pImpl->m_scale[2] = c.scale.sz;
        pImpl->m_rotation = c.rotation;
        pImpl->m_normal = c.normal;
        EXPECT_EQ(p->setLinetype(m_continuous), eOk);
        return p;
    }

    // A block holding a reference, placed inside it, to the curves' block.
    WzDbObjectId nestingBlock(const WzGePoint3d& base)
    {
        const WzDbObjectId inner = curvesBlock(WzGePoint3d(-1.0, 2.0, 0.5));
        const WzDbObjectId outer = newBlock(base);
        const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
        pInner->setBlockTableRecord(inner);
        pInner->setPosition(WzGePoint3d(5.0, -1.0, 2.0));
        pInner->setRotation(1.9);
        pInner->setScaleFactors(WzGeScale3d(-2.0, 0.5, 3.0));
        add(outer, pInner.get());
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(-9.0, 0.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(-8.0, 1.0, 0.0));
        add(outer, pLine.get());
        return outer;
    }

    WzDbObjectId m_continuous;
};

TEST_F(BlockReferenceDrawnBoxTest, TheBoxHoldsWhatTheReferenceDrawnAloneMeasures)
{
    for (const RefBoxCase& c : refBoxCases())
    {
        SCOPED_TRACE(c.name);
        const WzDbObjectId block = c.nested ? nestingBlock(c.base) : curvesBlock(c.base);
        const WzDbBlockReferencePtr p = placed(block, c);
        WzGeExtents3d box;
        const WzGiDrawnBoxQuery query;
        const bool answers = p->drawnBox(box, query);
        EXPECT_EQ(answers, c.answers);
        if (!answers) continue;
        // Named as what its drawing charges: the block and what it passes on.
        EXPECT_EQ(query.chargedAs[0], block);
        WzStaticRxObject<WzGiFastExtCalc> calc;
        calc.drawDrawable(p.get());
        WzGeExtents3d drawn;
        calc.getExtents(drawn);
        ASSERT_TRUE(drawn.isValidExtents());
        EXPECT_TRUE(refBoxHolds(box, drawn)) << box.minPoint().x << " " << drawn.minPoint().x << " "
                                             << box.maxPoint().z << " " << drawn.maxPoint().z;
        // Not wildly larger either (beyond a margin relative to where it
        // lies): references must still be found inside.
        const double size = (drawn.maxPoint() - drawn.minPoint()).length();
        const double wide = (box.maxPoint() - box.minPoint()).length();
        const double far = std::max((drawn.minPoint() - WzGePoint3d::kOrigin).length(), (drawn.maxPoint() - WzGePoint3d::kOrigin).length());
        EXPECT_LE(wide, 2.0 * size + 1e-8 * far) << wide << " " << size;
    }
}

// What the reference passes on decides what its content draws, and what is
// drawn apart from the block or otherwise than its entities gives no box.
TEST_F(BlockReferenceDrawnBoxTest, WhatTheReferencePassesOnOrDrawsApartDecides)
{
    const RefBoxCase plain{"plain", {1, 2, 0}, {1, 1, 1}, 0.3, kRefBoxZ};
    WzGeExtents3d box;

    // Layer-0 content, ByLayer, under a reference on a layer whose linetype
    // lays texts: none; on a layer with a plain linetype: a box. Content on
    // a layer of its own keeps that layer's linetype.
    {
        const WzDbObjectPtr pObject = m_dashed.openOrThrow(WzDb::kForWrite);
        auto* pLinetype = checkedCast<WzDbLinetypeTableRecord>(pObject.get()).get();
        pLinetype->setDashCount(2);
        pLinetype->setDashLengthAt(0, 0.5);
        WzLinetypeDash text = pLinetype->dashAt(1);
        text.m_length = -0.25;
        text.m_flags = WzLinetypeDash::kText;
        text.m_text = WzString(u"GAS");
        pLinetype->setDashAt(1, text);
    }
    const WzDbObjectId layerZero = m_pDb->layerZeroId();
    const WzDbObjectId onZero = newBlock();
    {
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(3.0, 1.0, 0.0));
        ASSERT_EQ(pLine->setLayer(layerZero), eOk);
        add(onZero, pLine.get(), m_pDb->byLayerLinetypeId());
    }
    const auto setLayerLinetype = [](const WzDbObjectId& layer, const WzDbObjectId& linetype) {
        const WzDbObjectPtr pObject = layer.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbLayerTableRecord>(pObject.get())->setLinetypeObjectId(linetype);
    };
    setLayerLinetype(layerZero, m_continuous);
    WzDbBlockReferencePtr pRef = placed(onZero, plain);
    ASSERT_EQ(pRef->setLayer(m_layerA), eOk);
    setLayerLinetype(m_layerA, m_dashed);
    EXPECT_FALSE(pRef->drawnBox(box));
    setLayerLinetype(m_layerA, m_continuous);
    EXPECT_TRUE(pRef->drawnBox(box));
    // Nested: the inner reference on layer 0 passes on the outer one's layer.
    const WzDbObjectId outer = newBlock();
    {
        const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
        pInner->setBlockTableRecord(onZero);
        ASSERT_EQ(pInner->setLayer(layerZero), eOk);
        add(outer, pInner.get());
    }
    WzDbBlockReferencePtr pOuter = placed(outer, plain);
    ASSERT_EQ(pOuter->setLayer(m_layerA), eOk);
    EXPECT_TRUE(pOuter->drawnBox(box));
    setLayerLinetype(m_layerA, m_dashed);
    EXPECT_FALSE(pOuter->drawnBox(box));
    // The reference on layer 0 at the top: its content stays on layer 0.
    ASSERT_EQ(pOuter->setLayer(layerZero), eOk);
    EXPECT_TRUE(pOuter->drawnBox(box));

    // ByBlock content draws with the linetype the reference passes on: its
    // own, its layer's for ByLayer, an enclosing reference's for its own
    // ByBlock. A box where that lays nothing beside the curve, none where it
    // lays texts, and none under a ByBlock reference at the top.
    const WzDbObjectId byBlockLinetype = m_pDb->byBlockLinetypeId();
    const WzDbObjectId byBlock = newBlock();
    {
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(3.0, 1.0, 0.0));
        add(byBlock, pLine.get(), byBlockLinetype);
    }
    WzDbBlockReferencePtr pByBlockRef = placed(byBlock, plain);
    EXPECT_TRUE(pByBlockRef->drawnBox(box));
    ASSERT_EQ(pByBlockRef->setLinetype(m_dashed), eOk);
    EXPECT_FALSE(pByBlockRef->drawnBox(box));
    ASSERT_EQ(pByBlockRef->setLinetype(m_pDb->byLayerLinetypeId()), eOk);
    ASSERT_EQ(pByBlockRef->setLayer(m_layerA), eOk);
    EXPECT_FALSE(pByBlockRef->drawnBox(box));
    setLayerLinetype(m_layerA, m_continuous);
    EXPECT_TRUE(pByBlockRef->drawnBox(box));
    ASSERT_EQ(pByBlockRef->setLinetype(byBlockLinetype), eOk);
    EXPECT_FALSE(pByBlockRef->drawnBox(box));
    // Nested: a ByBlock reference passes on the enclosing one's linetype,
    // and one of its own linetype that one.
    const auto holding = [&](const WzDbObjectId& linetype) {
        const WzDbObjectId holder = newBlock();
        const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
        pInner->setBlockTableRecord(byBlock);
        add(holder, pInner.get(), linetype);
        return placed(holder, plain);
    };
    WzDbBlockReferencePtr pHolder = holding(byBlockLinetype);
    EXPECT_TRUE(pHolder->drawnBox(box));
    ASSERT_EQ(pHolder->setLinetype(m_dashed), eOk);
    EXPECT_FALSE(pHolder->drawnBox(box));
    pHolder = holding(m_dashed);
    EXPECT_FALSE(pHolder->drawnBox(box));
    pHolder = holding(m_continuous);
    ASSERT_EQ(pHolder->setLinetype(m_dashed), eOk);
    EXPECT_TRUE(pHolder->drawnBox(box));
    setLayerLinetype(m_layerA, m_dashed);
    // A ByBlock reference on a plain layer of its own under a ByLayer one on
    // a layer laying texts: its ByBlock content lays the outer layer's
    // texts, not its own layer's plain line. On layer 0 it takes the outer
    // layer, which decides the same.
    const WzDbObjectId plainLayer = addLayer(u"Plain");
    setLayerLinetype(plainLayer, m_continuous);
    const WzDbObjectId onPlain = newBlock();
    const WzDbBlockReferencePtr pOnPlain = WzDbBlockReference::createObject();
    pOnPlain->setBlockTableRecord(byBlock);
    ASSERT_EQ(pOnPlain->setLayer(plainLayer), eOk);
    add(onPlain, pOnPlain.get(), byBlockLinetype);
    pHolder = placed(onPlain, plain);
    ASSERT_EQ(pHolder->setLinetype(m_pDb->byLayerLinetypeId()), eOk);
    ASSERT_EQ(pHolder->setLayer(m_layerA), eOk);
    EXPECT_FALSE(pHolder->drawnBox(box));
    ASSERT_EQ(pOnPlain->setLayer(layerZero), eOk);
    EXPECT_FALSE(pHolder->drawnBox(box));
    setLayerLinetype(m_layerA, m_continuous);
    EXPECT_TRUE(pHolder->drawnBox(box));
    setLayerLinetype(m_layerA, m_dashed);

    // Attributes, a block that inserts itself, an empty block, a text.
    const WzDbObjectId curves = curvesBlock(WzGePoint3d::kOrigin);
    WzDbBlockReferencePtr pWithAttribute = placed(curves, plain);
    EXPECT_TRUE(pWithAttribute->drawnBox(box));
    {
        const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
        pAttribute->setTextString(WzString(u"tag"));
        pAttribute->setHeight(1.0);
        pWithAttribute->appendAttribute(pAttribute.get());
    }
    EXPECT_FALSE(pWithAttribute->drawnBox(box));
    const WzDbObjectId loop = curvesBlock(WzGePoint3d::kOrigin);
    {
        const WzDbBlockReferencePtr pSelf = WzDbBlockReference::createObject();
        pSelf->setBlockTableRecord(loop);
        add(loop, pSelf.get());
    }
    EXPECT_FALSE(placed(loop, plain)->drawnBox(box));
    EXPECT_FALSE(placed(newBlock(), plain)->drawnBox(box));
    const WzDbObjectId withText = curvesBlock(WzGePoint3d::kOrigin);
    {
        const WzDbTextPtr pText = WzDbText::createObject();
        pText->setTextString(WzString(u"text"));
        add(withText, pText.get());
    }
    EXPECT_FALSE(placed(withText, plain)->drawnBox(box));

    // A block heavy enough to be drawn as a speck where it is smaller than
    // a pixel: its references, nested ones counted once each, weigh 4096.
    const WzDbObjectId lines = newBlock();
    for (int i = 0; i < 63; ++i)
    {
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(double(i), 0.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(double(i), 1.0, 0.0));
        add(lines, pLine.get());
    }
    for (const int references : {62, 63})
    {
        SCOPED_TRACE(references);
        const WzDbObjectId heavy = newBlock();
        for (int i = 0; i < references; ++i)
        {
            const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
            pInner->setBlockTableRecord(lines);
            pInner->setPosition(WzGePoint3d(0.0, double(i), 0.0));
            add(heavy, pInner.get());
        }
        // 62 references of 63 lines weigh 62 * 64 = 3968 and 63 weigh 4032:
        // both light. One more makes 4032 and 4096: the second is heavy.
        EXPECT_TRUE(placed(heavy, plain)->drawnBox(box));
        const WzDbBlockReferencePtr pMore = WzDbBlockReference::createObject();
        pMore->setBlockTableRecord(lines);
        add(heavy, pMore.get());
        EXPECT_EQ(placed(heavy, plain)->drawnBox(box), references == 62);
    }

    // A clip may cut the whole block away before anything in it is charged,
    // so copies of one block charge differently: a clipped reference, and
    // one whose block nests a clipped reference, answer none. So does a
    // reference to a block drawn from another drawing.
    const auto clip = [](WzDbBlockReference* pClipped) {
        const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
        WzArray<WzGePoint2d> corners;
        corners.append(WzGePoint2d(-1.0, -1.0));
        corners.append(WzGePoint2d(1.0, 1.0));
        pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
        pClipped->ensureExtensionDictionary();
        const WzDbObjectPtr pExtension = pClipped->extensionDictionary().openOrThrow(WzDb::kForWrite);
        const WzDbDictionaryPtr pFilters = WzDbDictionary::createObject();
        checkedCast<WzDbDictionary>(pExtension.get())->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
        pFilters->setAt(WzString(u"SPATIAL"), pFilter.get());
    };
    WzDbBlockReferencePtr pClipped = placed(curves, plain);
    EXPECT_TRUE(pClipped->drawnBox(box));
    clip(pClipped.get());
    EXPECT_FALSE(pClipped->drawnBox(box));
    const WzDbObjectId nestsClipped = newBlock();
    {
        const WzDbBlockReferencePtr pInner = WzDbBlockReference::createObject();
        pInner->setBlockTableRecord(curves);
        add(nestsClipped, pInner.get());
        EXPECT_TRUE(placed(nestsClipped, plain)->drawnBox(box));
        clip(pInner.get());
    }
    EXPECT_FALSE(placed(nestsClipped, plain)->drawnBox(box));
    const WzDbObjectId external = curvesBlock(WzGePoint3d::kOrigin);
    EXPECT_TRUE(placed(external, plain)->drawnBox(box));
    {
        const WzDbObjectPtr pObject = external.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()))->m_flags |=
            WzDbBlockTableRecordImpl::kExternalReference;
    }
    EXPECT_FALSE(placed(external, plain)->drawnBox(box));

    // An array insert of the curves' block draws copies: none.
    const WzSmartPtr<WzDbMInsertBlock> pArray = resident(WzDbMInsertBlock::createObject());
    pArray->setBlockTableRecord(curves);
    ASSERT_EQ(pArray->setLinetype(m_continuous), eOk);
    EXPECT_FALSE(pArray->drawnBox(box));
}

// While a memo lives, each block's content box is worked out once for what
// the reference passes on; a change the memo's owner promised not to make
// goes unseen until it ends.
TEST_F(BlockReferenceDrawnBoxTest, AMemoKeepsEachBlocksBox)
{
    const RefBoxCase plain{"plain", {1, 2, 0}, {1, 1, 1}, 0.3, kRefBoxZ};
    const WzDbObjectId curves = curvesBlock(WzGePoint3d::kOrigin);
    const WzDbBlockReferencePtr p = placed(curves, plain);
    WzGeExtents3d first, again;
    const auto addText = [&] {
        const WzDbTextPtr pText = WzDbText::createObject();
        pText->setTextString(WzString(u"text"));
        add(curves, pText.get());
    };
    {
        const WzDbDrawnBoxMemo memo;
        ASSERT_TRUE(p->drawnBox(first));
        addText();
        ASSERT_TRUE(p->drawnBox(again));
        EXPECT_TRUE(first.minPoint() == again.minPoint() && first.maxPoint() == again.maxPoint());
    }
    EXPECT_FALSE(p->drawnBox(again));
}
// While a memo lives, what is remembered of a layer (whether it is shown,
// whether it is layer 0) is kept apart: one answer is never read as the other.
TEST_F(BlockReferenceDrawnBoxTest, AMemoKeepsALayersAnswersApart)
{
    const WzDbObjectId layerZero = m_pDb->layerZeroId();
    const WzDbLinePtr pOnA = WzDbLine::createObject();
    ASSERT_EQ(pOnA->setLayer(m_layerA), eOk);
    const WzDbLinePtr pOnZero = WzDbLine::createObject();
    ASSERT_EQ(pOnZero->setLayer(layerZero), eOk);
    WzGiDrawnBoxQuery inside;
    inside.inheritedLayerId = m_layerA;
    const WzDbDrawnBoxMemo memo;
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(wzDbLayerShown(pOnA.get(), inside)) << round;
        EXPECT_FALSE(wzDbIsLayerZero(m_layerA)) << round;
        EXPECT_TRUE(wzDbIsLayerZero(layerZero)) << round;
        EXPECT_TRUE(wzDbLayerShown(pOnZero.get(), WzGiDrawnBoxQuery())) << round;
    }
}

} // namespace blockref_test
