// Rebuilding a dimension for one annotation scale: the scale's DIMSCALE and
// fit variables, its own points and text place read instead of the
// dimension's, written back to the scale's data (and to the dimension only
// for the default data), and the block the scale names.

#include "DimRebuildFixture.h"
#include "../RecordingDraw.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/annotation/WzDbScale.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace annotative_rebuild_test
{
// A viewport pass that keeps the blocks drawn into it.
class BlockRecordingGeometry : public draw_test::RecordingViewportGeometry
{
public:
    void draw(WzGiDrawable* pDrawable) override
    {
        if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pDrawable))
            blocks.push_back(pBlock->objectId());
    }
    std::vector<WzDbObjectId> blocks;
};
using BlockRecordingDraw = draw_test::ViewportDrawOf<draw_test::RecordingTraits, BlockRecordingGeometry,
                                                      draw_test::TestViewport>;

class AnnotativeRebuildTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    template <class T>
    WzSmartPtr<T> added(const WzSmartPtr<T>& p)
    {
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }
    WzSmartPtr<WzDbRotatedDimension> rotated(const WzGePoint3d& line)
    {
        const auto p = WzDbRotatedDimension::createObject();
        p->setExtLine1Origin(WzGePoint3d(0, 0, 0));
        p->setExtLine2Origin(WzGePoint3d(3, 4, 0));
        p->setDimLinePoint(line);
        return added(p);
    }
    void setScale(WzDbObjectContextData* pData, const char16_t* name)
    {
        const WzDbObjectContextPtr pScale = annotationScaleCollection(m_pDb.get())->getContext(WzString(name));
        ASSERT_TRUE(pScale);
        pData->setContext(pScale.get());
    }
    // New scale data place their text by the user's location (0, 0) unless
    // told to use the default place, as the dimensions here do.
    static void rebuildFor(WzDbDimension* pDim, WzDbDimensionObjectContextData* pData)
    {
        pData->setUseDefaultTextLocation(true);
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim);
        ASSERT_TRUE(pe);
        pe->rebuildDimBlock(pDim, pData);
    }
    // The entities of the block the scale's data name.
    static std::vector<WzDbObjectPtr> scaleBlockEntities(const WzDbDimensionObjectContextData* pData)
    {
        std::vector<WzDbObjectPtr> out;
        if (pData->dimensionBlockId().isNull()) return out;
        const WzDbObjectPtr pObject = pData->dimensionBlockId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        if (!pBlock) return out;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            out.push_back(it->objectId().open(WzDb::kForRead));
        return out;
    }
    static const WzDbLine* firstLine(const std::vector<WzDbObjectPtr>& entities)
    {
        for (const WzDbObjectPtr& p : entities)
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get())) return pLine;
        return nullptr;
    }
    // Every entity of a block as its class letter and its coordinates, so
    // that two blocks compare entity by entity.
    static std::vector<std::pair<char, std::vector<double>>> shapes(const std::vector<WzDbObjectPtr>& entities)
    {
        std::vector<std::pair<char, std::vector<double>>> out;
        const auto xyz = [](std::vector<double>& v, const WzGePoint3d& p) { v.insert(v.end(), {p.x, p.y, p.z}); };
        for (const WzDbObjectPtr& p : entities)
        {
            std::vector<double> v;
            char kind = '?';
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
            {
                kind = 'L';
                xyz(v, pLine->startPoint());
                xyz(v, pLine->endPoint());
            }
            else if (const auto* pArc = dynamic_cast<const WzDbArc*>(p.get()))
            {
                kind = 'A';
                xyz(v, pArc->center());
                v.insert(v.end(), {pArc->radius(), pArc->startAngle(), pArc->endAngle()});
            }
            else if (const auto* pSolid = dynamic_cast<const WzDbSolid*>(p.get()))
            {
                kind = 'S';
                for (int i = 0; i < 3; ++i) xyz(v, pSolid->getPointAt(i));
            }
            else if (const auto* pText = dynamic_cast<const WzDbMText*>(p.get()))
            {
                kind = 'T';
                xyz(v, pText->location());
            }
            else if (const auto* pPoint = dynamic_cast<const WzDbPoint*>(p.get()))
            {
                kind = 'P';
                xyz(v, pPoint->position());
            }
            out.emplace_back(kind, v);
        }
        return out;
    }
    static void expectSameShapes(const std::vector<WzDbObjectPtr>& a, const std::vector<WzDbObjectPtr>& b)
    {
        const auto sa = shapes(a), sb = shapes(b);
        ASSERT_EQ(sa.size(), sb.size());
        for (std::size_t i = 0; i < sa.size(); ++i)
        {
            ASSERT_EQ(sa[i].first, sb[i].first) << i;
            ASSERT_EQ(sa[i].second.size(), sb[i].second.size()) << i;
            for (std::size_t k = 0; k < sa[i].second.size(); ++k)
                EXPECT_NEAR(sa[i].second[k], sb[i].second[k], 1e-9) << "entity " << i << " value " << k;
        }
    }
};

TEST_F(AnnotativeRebuildTest, AScaleBuildsWithItsDimscaleAndItsOwnDimensionLine)
{
    // Extension line 1 runs from (0, 0) up past the dimension line by DIMEXE
    // (0.18) times DIMSCALE; with fixed extension lines it starts DIMFXL
    // below the dimension line, DIMFXL divided by the scale for a scale's
    // rebuild.
    const auto pDim = rotated({0, 6, 0});
    pDim->setDimfxlon(true);
    pDim->setDimfxl(0.5);
    pDim->setDimscale(3.0);
    const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
    setScale(pData.get(), u"1:4");
    pData->setDimLinePoint({0, 10, 0});
    rebuildFor(pDim.get(), pData.get());
    const std::vector<WzDbObjectPtr> scaled = scaleBlockEntities(pData.get());
    const WzDbLine* pExt = firstLine(scaled);
    ASSERT_TRUE(pExt);
    EXPECT_NEAR(pExt->startPoint().y, 10.0 - 0.5 / 0.25, 1e-9);
    EXPECT_NEAR(pExt->endPoint().y, 10.0 + 0.18 * 4.0, 1e-9);
    // The scale names the block it was built into, not the dimension's own
    // (the default scale's); its text place is the one the rebuild
    // computed, centred over the dimension line.
    EXPECT_FALSE(pData->dimensionBlockId().isNull());
    EXPECT_NE(pData->dimensionBlockId(), pDim->dimBlockId());
    EXPECT_NEAR(pData->textLocation().x, 1.5, 1e-9);
    // Not the default data: the scale's point moves to extension line 2,
    // the dimension's own point stays.
    EXPECT_TRUE(pData->dimLinePoint().isEqualTo({3, 10, 0}));
    EXPECT_TRUE(pDim->dimLinePoint().isEqualTo({0, 6, 0}));

    // Without a scale: the dimension's DIMSCALE and its own line.
    rebuild(pDim.get());
    const std::vector<WzDbObjectPtr> own = blockEntities(pDim.get());
    pExt = firstLine(own);
    ASSERT_TRUE(pExt);
    EXPECT_NEAR(pExt->startPoint().y, 6.0 - 0.5 * 3.0, 1e-9);
    EXPECT_NEAR(pExt->endPoint().y, 6.0 + 0.18 * 3.0, 1e-9);
}

TEST_F(AnnotativeRebuildTest, DataWithoutAReadableScaleKeepsTheStylesDimscale)
{
    const auto pDim = rotated({0, 6, 0});
    pDim->setDimscale(2.0);
    const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
    pData->setDimLinePoint({0, 8, 0});
    rebuildFor(pDim.get(), pData.get());
    const std::vector<WzDbObjectPtr> entities = scaleBlockEntities(pData.get());
    const WzDbLine* pExt = firstLine(entities);
    ASSERT_TRUE(pExt);
    EXPECT_NEAR(pExt->endPoint().y, 8.0 + 0.18 * 2.0, 1e-9);
    EXPECT_TRUE(std::isfinite(pExt->startPoint().y));
}

TEST_F(AnnotativeRebuildTest, TheDefaultDataWritesItsPointsToTheDimensionToo)
{
    const auto pDim = rotated({0, 6, 0});
    const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
    setScale(pData.get(), u"1:1");
    pData->setIsDefault(true);
    pData->setDimLinePoint({0, 9, 0});
    rebuildFor(pDim.get(), pData.get());
    // The point the rebuild leaves on extension line 2 goes to both.
    EXPECT_TRUE(pData->dimLinePoint().isEqualTo({3, 9, 0}));
    EXPECT_TRUE(pDim->dimLinePoint().isEqualTo({3, 9, 0}));
    EXPECT_NEAR(pDim->textPosition().x, pData->textLocation().x, 1e-9);
    EXPECT_NEAR(pDim->textPosition().y, pData->textLocation().y, 1e-9);
}

// A dimension outside a database builds into the scale's pending block,
// made once and used again.
TEST_F(AnnotativeRebuildTest, ADimensionOutsideADatabaseBuildsIntoTheScalesPendingBlock)
{
    const auto pDim = WzDbRotatedDimension::createObject();
    pDim->setExtLine1Origin(WzGePoint3d(0, 0, 0));
    pDim->setExtLine2Origin(WzGePoint3d(3, 4, 0));
    pDim->setDimLinePoint(WzGePoint3d(0, 6, 0));
    const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
    pData->setDimLinePoint({0, 6, 0});
    rebuildFor(pDim.get(), pData.get());
    const WzDbObjectPtr pFirst = pData->dimensionBlock();
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pFirst.get());
    ASSERT_TRUE(pBlock);
    std::size_t count = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ++count;
    EXPECT_GT(count, 0u);
    rebuildFor(pDim.get(), pData.get());
    EXPECT_EQ(pData->dimensionBlock().get(), pFirst.get());
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(AnnotativeRebuildTest, TheScalesFitVariablesOverrideTheDimensions)
{
    // A 0.3-long dimension whose text does not fit: DIMTIX of the scale's
    // data forces the text between the extension lines, as the dimension's
    // own DIMTIX does.
    const auto make = [&] {
        const auto p = WzDbRotatedDimension::createObject();
        p->setExtLine1Origin(WzGePoint3d(0, 0, 0));
        p->setExtLine2Origin(WzGePoint3d(0.3, 0, 0));
        p->setDimLinePoint(WzGePoint3d(0, 2, 0));
        return added(p);
    };
    const auto pForced = make(), pOwn = make();
    pOwn->setDimtix(true);
    const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
    pData->setDimLinePoint({0, 2, 0});
    pData->setDimtix(true);
    pData->setOverride(0x8, true);
    rebuildFor(pForced.get(), pData.get());
    rebuild(pOwn.get());
    expectSameShapes(scaleBlockEntities(pData.get()), blockEntities(pOwn.get()));
}

// Each kind reads its points from the scale's data: rebuilding with data
// holding P gives the block a dimension whose own point is P gets, and the
// dimension keeps its own point.
TEST_F(AnnotativeRebuildTest, EachKindReadsItsPointsFromTheScalesData)
{
    struct Case
    {
        const char* name;
        std::function<WzSmartPtr<WzDbDimension>(bool moved)> make;
        std::function<WzDbDimensionObjectContextDataPtr()> data;
        std::function<bool(const WzDbDimension*)> keptOwn;
    };
    const WzGePoint3d chord(2, 1, 0), movedChord(-1, 2, 0);
    const std::vector<Case> cases = {
        {"radial chord point",
         [&](bool moved) {
             const auto p = WzDbRadialDimension::createObject();
             p->setCenter({0, 0, 0});
             p->setChordPoint(moved ? movedChord : chord);
             return WzSmartPtr<WzDbDimension>(added(p));
         },
         [&] {
             const auto p = WzDbRadialDimensionObjectContextData::createObject();
             p->setChordPoint(movedChord);
             return WzDbDimensionObjectContextDataPtr(p);
         },
         [&](const WzDbDimension* p) { return static_cast<const WzDbRadialDimension*>(p)->chordPoint().isEqualTo(chord); }},
        {"diametric chord points",
         [&](bool moved) {
             const auto p = WzDbDiametricDimension::createObject();
             p->setChordPoint(moved ? movedChord : chord);
             p->setFarChordPoint(moved ? WzGePoint3d(1, -2, 0) : WzGePoint3d(-2, -1, 0));
             return WzSmartPtr<WzDbDimension>(added(p));
         },
         [&] {
             const auto p = WzDbDiametricDimensionObjectContextData::createObject();
             p->setChordPoint(movedChord);
             p->setFarChordPoint({1, -2, 0});
             return WzDbDimensionObjectContextDataPtr(p);
         },
         [&](const WzDbDimension* p) { return static_cast<const WzDbDiametricDimension*>(p)->chordPoint().isEqualTo(chord); }},
        {"three-point angular arc point",
         [&](bool moved) {
             const auto p = WzDb3PointAngularDimension::createObject();
             p->setAngleVertex({0, 0, 0});
             p->setExtLine1Origin({4, 0, 0});
             p->setExtLine2Origin({0, 4, 0});
             p->setArcPoint(moved ? WzGePoint3d(5, 5, 0) : WzGePoint3d(2, 2, 0));
             return WzSmartPtr<WzDbDimension>(added(p));
         },
         [&] {
             const auto p = WzDbAngularDimensionObjectContextData::createObject();
             p->setArcPoint({5, 5, 0});
             return WzDbDimensionObjectContextDataPtr(p);
         },
         [&](const WzDbDimension* p) {
             return static_cast<const WzDb3PointAngularDimension*>(p)->arcPoint().isEqualTo(WzGePoint3d(2, 2, 0));
         }},
        {"ordinate origin and leader end",
         [&](bool moved) {
             const auto p = WzDbOrdinateDimension::createObject();
             p->setOrigin(moved ? WzGePoint3d(1, 1, 0) : WzGePoint3d(0, 0, 0));
             p->setFeaturePoint({5, 2, 0});
             p->setLeaderEndPoint(moved ? WzGePoint3d(6, 7, 0) : WzGePoint3d(5, 6, 0));
             p->useXAxis();
             return WzSmartPtr<WzDbDimension>(added(p));
         },
         [&] {
             const auto p = WzDbOrdinateDimensionObjectContextData::createObject();
             p->setDefiningPoint({1, 1, 0});
             p->setLeaderEndPoint({6, 7, 0});
             return WzDbDimensionObjectContextDataPtr(p);
         },
         [&](const WzDbDimension* p) {
             const auto* q = static_cast<const WzDbOrdinateDimension*>(p);
             return q->origin().isEqualTo(WzGePoint3d(0, 0, 0)) && q->leaderEndPoint().isEqualTo(WzGePoint3d(5, 6, 0));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzSmartPtr<WzDbDimension> pScaled = c.make(false), pMoved = c.make(true);
        const WzDbDimensionObjectContextDataPtr pData = c.data();
        rebuildFor(pScaled.get(), pData.get());
        rebuild(pMoved.get());
        expectSameShapes(scaleBlockEntities(pData.get()), blockEntities(pMoved.get()));
        EXPECT_TRUE(c.keptOwn(pScaled.get()));
        EXPECT_TRUE(m_recording.codes.empty());
    }
}
// The dimension's own block belongs to the default scale. A scale added
// later has no block yet: rebuilt after the default, in collection order,
// it gets a block of its own, and the default's block keeps the default's
// geometry.
TEST_F(AnnotativeRebuildTest, AScaleWithoutABlockLeavesTheDimensionsBlockToTheDefault)
{
    const auto pDim = rotated({0, 6, 0});
    rebuild(pDim.get());
    const WzDbObjectId own = pDim->dimBlockId();
    ASSERT_FALSE(own.isNull());
    const auto pDefault = WzDbAlignedDimensionObjectContextData::createObject();
    setScale(pDefault.get(), u"1:1");
    pDefault->setIsDefault(true);
    pDefault->setDimLinePoint({0, 6, 0});
    pDefault->setDimensionBlockId(own);
    const auto pQuarter = WzDbAlignedDimensionObjectContextData::createObject();
    setScale(pQuarter.get(), u"1:4");
    pQuarter->setDimLinePoint({0, 10, 0});
    rebuildFor(pDim.get(), pDefault.get());
    rebuildFor(pDim.get(), pQuarter.get());
    EXPECT_EQ(pDefault->dimensionBlockId(), own);
    EXPECT_EQ(pDim->dimBlockId(), own);
    ASSERT_FALSE(pQuarter->dimensionBlockId().isNull());
    EXPECT_NE(pQuarter->dimensionBlockId(), own);
    // Extension line 1 passes the dimension line by DIMEXE times DIMSCALE.
    const std::vector<WzDbObjectPtr> atDefault = blockEntities(pDim.get());
    const WzDbLine* pExt = firstLine(atDefault);
    ASSERT_TRUE(pExt);
    EXPECT_NEAR(pExt->endPoint().y, 6.0 + 0.18, 1e-9);
    const std::vector<WzDbObjectPtr> atQuarter = scaleBlockEntities(pQuarter.get());
    pExt = firstLine(atQuarter);
    ASSERT_TRUE(pExt);
    EXPECT_NEAR(pExt->endPoint().y, 10.0 + 0.18 * 4.0, 1e-9);
    // Rebuilt again, each scale keeps its block.
    rebuildFor(pDim.get(), pQuarter.get());
    rebuildFor(pDim.get(), pDefault.get());
    EXPECT_EQ(pDim->dimBlockId(), own);
    const std::vector<WzDbObjectPtr> again = blockEntities(pDim.get());
    pExt = firstLine(again);
    ASSERT_TRUE(pExt);
    EXPECT_NEAR(pExt->endPoint().y, 6.0 + 0.18, 1e-9);
    EXPECT_TRUE(m_recording.codes.empty());
}

// A scale's block id naming a layout (damaged scale data) is never built
// into: the layout keeps its entities and the scale gets a block of its own.
TEST_F(AnnotativeRebuildTest, AScaleWhoseBlockIsALayoutBuildsANewBlock)
{
    const auto pDim = rotated({0, 6, 0});
    rebuild(pDim.get());
    const WzDbObjectId layout = m_pDb->modelSpaceBlockId();
    {
        const WzDbObjectPtr pLayout = layout.openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(1, 0, 0));
        checkedCast<WzDbBlockTableRecord>(pLayout.get())->appendEntity(pLine.get());
    }
    const auto countIn = [](const WzDbObjectId& block) {
        const WzDbObjectPtr pObject = block.openOrThrow(WzDb::kForRead);
        int n = 0;
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pObject.get())->newIterator(); !it->done();
             it->step())
            ++n;
        return n;
    };
    const int before = countIn(layout);
    ASSERT_GT(before, 0);
    for (const bool isDefault : {true, false})
    {
        SCOPED_TRACE(isDefault ? "default scale" : "other scale");
        const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
        setScale(pData.get(), isDefault ? u"1:1" : u"1:4");
        pData->setIsDefault(isDefault);
        pData->setDimLinePoint({0, 6, 0});
        pData->setDimensionBlockId(layout);
        rebuildFor(pDim.get(), pData.get());
        EXPECT_EQ(countIn(layout), before);
        EXPECT_NE(pData->dimensionBlockId(), layout);
    }
}

// Scale data read from a file may hold numbers that are no numbers and fit
// values out of range: the rebuild still ends with a finite block or a
// report, and data of a scale that is not the default never reach the
// dimension's own points.
TEST_F(AnnotativeRebuildTest, HostileScaleDataEndFiniteOrReportedAndLeaveTheDimension)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct
    {
        const char* name;
        std::function<void(WzDbAlignedDimensionObjectContextData*)> spoil;
    } cases[] = {
        {"text location NaN, placed by the user",
         [&](WzDbAlignedDimensionObjectContextData* p) {
             p->setUseDefaultTextLocation(false);
             p->setTextLocation({nan, 1});
         }},
        {"text location 1e300, placed by the user",
         [&](WzDbAlignedDimensionObjectContextData* p) {
             p->setUseDefaultTextLocation(false);
             p->setTextLocation({1e300, -1e300});
         }},
        {"text rotation NaN", [&](WzDbAlignedDimensionObjectContextData* p) { p->setTextRotation(nan); }},
        {"text rotation infinite", [&](WzDbAlignedDimensionObjectContextData* p) { p->setTextRotation(inf); }},
        {"dimension line point infinite", [&](WzDbAlignedDimensionObjectContextData* p) { p->setDimLinePoint({0, inf, 0}); }},
        {"DIMATFIT 99",
         [&](WzDbAlignedDimensionObjectContextData* p) {
             p->setDimatfit(99);
             p->setOverride(0x4, true);
         }},
        {"DIMTMOVE -7",
         [&](WzDbAlignedDimensionObjectContextData* p) {
             p->setDimtmove(-7);
             p->setOverride(0x10, true);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_recording.codes.clear();
        const auto pDim = rotated({0, 6, 0});
        const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
        setScale(pData.get(), u"1:4");
        pData->setUseDefaultTextLocation(true);
        pData->setDimLinePoint({0, 10, 0});
        c.spoil(pData.get());
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim.get());
        ASSERT_TRUE(pe);
        EXPECT_NO_THROW(pe->rebuildDimBlock(pDim.get(), pData.get()));
        const std::vector<WzDbObjectPtr> entities = scaleBlockEntities(pData.get());
        EXPECT_TRUE(!m_recording.codes.empty() || !entities.empty());
        for (const auto& [kind, values] : shapes(entities))
            for (const double v : values) EXPECT_TRUE(std::isfinite(v)) << kind;
        EXPECT_TRUE(pDim->dimLinePoint().isEqualTo({0, 6, 0}));
        const WzGePoint3d at = pDim->textPosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    }
}
// Drawn at each annotation scale in turn, an annotative dimension shows
// that scale's own block; a scale added without a block gets one from the
// first draw that needs it, which rebuilds every scale: the dimension's
// block is the default scale's again, its own once more, and every block is
// stored with the scale's data.
TEST_F(AnnotativeRebuildTest, EachScaleDrawsItsOwnBlockAndAScaleWithoutOneGetsItOnDraw)
{
    const auto pDim = rotated({0, 6, 0});
    rebuild(pDim.get());
    const WzDbObjectId own = pDim->dimBlockId();
    ASSERT_FALSE(own.isNull());
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(m_pDb.get());
    ASSERT_EQ(pScales->setCurrentContext(pScales->getContext(WzString(u"1:1")).get()), eOk);
    const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
    ASSERT_EQ(pAnnotative->setAnnotative(pDim.get(), true), eOk);
    const WzDbObjectContextPtr pQuarterScale = pScales->getContext(WzString(u"1:4"));
    ASSERT_EQ(queryObjectContextInterface(pDim.get())->addContext(pDim.get(), pQuarterScale.get()), eOk);
    ASSERT_TRUE(pDim->isAnnotative());
    const WzDbContextDataList* pList =
        wzContextDataSet(pDim.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_EQ(pList->size(), 2u);
    const auto pQuarter = checkedCast<WzDbDimensionObjectContextData>(pList->entry(1).m_pData.get());
    ASSERT_TRUE(pQuarter->dimensionBlockId().isNull());
    const auto pDefaultData = checkedCast<WzDbDimensionObjectContextData>(pList->entry(0).m_pData.get());
    EXPECT_TRUE(pDefaultData->isDefault());
    EXPECT_EQ(pDefaultData->dimensionBlockId(), own);

    const auto drawnAt = [&](const char16_t* name) {
        EXPECT_EQ(pScales->setCurrentContext(pScales->getContext(WzString(name)).get()), eOk);
        BlockRecordingDraw vd;
        vd.ctx.pDb = m_pDb.get();
        pDim->subViewportDraw(&vd);
        return vd.geometry_.blocks;
    };
    // Extension line 1 passes the dimension line by DIMEXE times DIMSCALE.
    const auto extensionEnd = [](const WzDbObjectId& block) {
        const WzDbObjectPtr pObject = block.open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        if (!pBlock) return -1.0;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pEntity = it->objectId().open(WzDb::kForRead);
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity.get())) return pLine->endPoint().y;
        }
        return -1.0;
    };

    const std::vector<WzDbObjectId> atQuarter = drawnAt(u"1:4");
    ASSERT_EQ(atQuarter.size(), 1u);
    EXPECT_NE(atQuarter[0], own);
    EXPECT_EQ(pQuarter->dimensionBlockId(), atQuarter[0]);
    EXPECT_NEAR(extensionEnd(atQuarter[0]), 6.0 + 0.18 * 4.0, 1e-9);
    // The default scale's data shared the dimension's block; it now has one
    // of its own, which is the dimension's.
    const WzDbObjectId atDefault = pDefaultData->dimensionBlockId();
    // (dimBlockId answers the current scale's block: the field is the
    // dimension's own.)
    EXPECT_EQ(static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim.get()))->m_dimBlockId, atDefault);
    EXPECT_EQ(pDim->dimBlockId(), atQuarter[0]);
    EXPECT_NE(atDefault, atQuarter[0]);
    EXPECT_TRUE(pDim->isSingleUseBlock());
    // The scale that was current before the rebuild is current again.
    EXPECT_EQ(pScales->currentContext(nullptr).get(), pQuarterScale.get());
    // The blocks are stored with the scales' data, not only in the copies.
    for (const auto& [index, block] : {std::pair<std::size_t, WzDbObjectId>{0, atDefault}, {1, atQuarter[0]}})
    {
        ASSERT_FALSE(pList->entry(index).m_dataId.isNull());
        const WzDbObjectPtr pStored = pList->entry(index).m_dataId.open(WzDb::kForRead);
        const auto* pStoredData = dynamic_cast<const WzDbDimensionObjectContextData*>(pStored.get());
        ASSERT_TRUE(pStoredData);
        EXPECT_EQ(pStoredData->dimensionBlockId(), block);
    }

    const std::vector<WzDbObjectId> atOne = drawnAt(u"1:1");
    ASSERT_EQ(atOne.size(), 1u);
    EXPECT_EQ(atOne[0], atDefault);
    EXPECT_NEAR(extensionEnd(atDefault), 6.0 + 0.18, 1e-9);
    // A block that exists is drawn as it is.
    EXPECT_EQ(drawnAt(u"1:4"), atQuarter);
    EXPECT_TRUE(m_recording.codes.empty());
}
// Closed after a change, an annotative dimension rebuilds every scale's
// block, a scale that had none included.
TEST_F(AnnotativeRebuildTest, ClosingAChangedAnnotativeDimensionRebuildsEachScale)
{
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(m_pDb.get());
    ASSERT_EQ(pScales->setCurrentContext(pScales->getContext(WzString(u"1:1")).get()), eOk);
    WzDbObjectId id;
    {
        const auto pDim = rotated({0, 6, 0});
        id = pDim->objectId();
        const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
        ASSERT_EQ(pAnnotative->setAnnotative(pDim.get(), true), eOk);
        const WzDbObjectContextPtr pQuarter = pScales->getContext(WzString(u"1:4"));
        ASSERT_EQ(queryObjectContextInterface(pDim.get())->addContext(pDim.get(), pQuarter.get()), eOk);
    }
    const auto scaleBlocks = [&] {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        const WzDbContextDataList* pList =
            wzContextDataSet(p.get())->findCollection(WzString(kWzAnnotationScalesCollection));
        std::vector<WzDbObjectId> out;
        for (std::size_t i = 0; pList && i < pList->size(); ++i)
            out.push_back(checkedCast<WzDbDimensionObjectContextData>(pList->entry(i).m_pData.get())->dimensionBlockId());
        return out;
    };
    const std::vector<WzDbObjectId> closed = scaleBlocks();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_FALSE(closed[1].isNull());
    EXPECT_NE(closed[0], closed[1]);
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(checkedCast<WzDbDimension>(p.get())->dimBlockId(), closed[0]);
    }
    const auto extensionEnd = [&](const WzDbObjectId& block) {
        const auto pData = WzDbAlignedDimensionObjectContextData::createObject();
        pData->setDimensionBlockId(block);
        const std::vector<WzDbObjectPtr> entities = scaleBlockEntities(pData.get());
        const WzDbLine* pLine = firstLine(entities);
        return pLine ? pLine->endPoint().y : -1.0;
    };
    EXPECT_NEAR(extensionEnd(closed[1]), 6.0 + 0.18 * 4.0, 1e-9);
    EXPECT_NEAR(extensionEnd(closed[0]), 6.0 + 0.18, 1e-9);
    EXPECT_TRUE(m_recording.codes.empty());
}
// A file may put data of another kind among a dimension's scales: drawing it
// without a block ends, with a warning, instead of throwing out of the draw.
TEST_F(AnnotativeRebuildTest, ScaleDataOfAnotherKindEndTheDrawWithAWarning)
{
    WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(m_pDb.get());
    ASSERT_EQ(pScales->setCurrentContext(pScales->getContext(WzString(u"1:1")).get()), eOk);
    const auto pDim = rotated({0, 6, 0});
    const auto* pAnnotative = static_cast<const WzDbAnnotativeObjectPE*>(wzAnnotativeEntityPE());
    ASSERT_EQ(pAnnotative->setAnnotative(pDim.get(), true), eOk);
    const auto pForeign = WzDbTextObjectContextData::createObject();
    pForeign->setContext(pScales->getContext(WzString(u"1:4")).get());
    wzContextDataSet(pDim.get())->findCollection(WzString(kWzAnnotationScalesCollection))->add(pForeign.get());
    BlockRecordingDraw vd;
    vd.ctx.pDb = m_pDb.get();
    EXPECT_NO_THROW(pDim->subViewportDraw(&vd));
    // The default scale was rebuilt before the foreign entry stopped the loop.
    EXPECT_EQ(vd.geometry_.blocks.size(), 1u);
    EXPECT_EQ(m_recording.codes.size(), 1u);
}
} // namespace annotative_rebuild_test
