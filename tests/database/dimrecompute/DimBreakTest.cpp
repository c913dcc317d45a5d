// Gaps cut into the lines and arcs of an annotation: crossings of lines,
// circles, polylines, texts and nested references against closed forms (a
// gap of exactly the break size centred on the crossing, merged gaps, lines
// that vanish), manual breaks by line index, arcs across 0 degrees, far from
// the origin, crossing dimensions without a block, and references that open
// nothing.

#include "DimRebuildFixture.h"

#include "../curves/CurveFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/dimrecompute/recomputors/WzRotatedDimRecomputor.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace dim_break_test
{
constexpr double kPi = 3.14159265358979323846;

using dim_rebuild_test::RecordingServices;

// Most tests drive WzDimBreakBuilder in a fixed order: construct it with the break size, hand over
// the entities with setInput, cut with breakEntities, then read outputEntities and firstProblem.
// The objects that cross must live in m_pDb, because break references name them by object id,
// while the lines and arcs to be cut are handed over directly and need no database.
class DimBreakTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // The result belongs to no database yet. Pass it to inModel or appendTo if a reference has to
    // find it by id.
    static WzSmartPtr<WzDbLine> line(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const auto p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return p;
    }
    WzDbObjectId inModel(WzDbEntity* p) { return m_pDb->addObject(p, m_pDb->modelSpaceBlockId()); }
    // A vertical line from y -1 to y 1, so it crosses the x axis at exactly x and stays clear of
    // anything at y 5.
    WzDbObjectId crossingLine(double x) { return inModel(line({x, -1, 0}, {x, 1, 0}).get()); }
    // Returns the id of an empty block added to the block table; the name has to be new within a
    // test.
    WzDbObjectId newBlock(const char16_t* name)
    {
        const auto pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        const WzDbObjectPtr pTable = m_pDb->blockTableId().open(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    void appendTo(const WzDbObjectId& block, WzDbEntity* p)
    {
        // The block stays open for writing only until this call returns, so several appends to one
        // block do not meet an open one.
        const WzDbObjectPtr pBlock = block.open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(p);
    }
    // Builds the insertion without adding it anywhere, so the caller can place it in model space
    // or inside another block, even the block it refers to.
    WzSmartPtr<WzDbBlockReference> reference(const WzDbObjectId& block, const WzGePoint3d& at)
    {
        const auto p = WzDbBlockReference::createObject();
        p->setBlockTableRecord(block);
        p->setPosition(at);
        return p;
    }

    // Makes one reference per id, with a path of that single id and the other members left at
    // their defaults, which gives a crossing reference. Null ids are passed on as they are, so a
    // test can ask for a reference that opens nothing.
    static WzDimBreakData crossings(const std::vector<WzDbObjectId>& ids)
    {
        WzDimBreakData data;
        for (const WzDbObjectId& id : ids)
        {
            WzDimBreakPointRef ref;
            ref.subentPath = {id};
            data.refs.push_back(ref);
        }
        return data;
    }
    // The broken list of one line of the x axis from 0 to length.
    static WzDimEntityList breakLine(double length, const WzDimBreakData& data, double breakSize = 1.0,
                                     int lineIndex = 3, double offset = 0.0)
    {
        WzDimBreakBuilder builder(breakSize);
        // The index list runs parallel to the entity list. A manual break cuts this line only if
        // it names the same lineIndex, 3 unless the caller says otherwise; crossings do not need
        // it.
        builder.setInput({line({offset, 0, 0}, {offset + length, 0, 0})}, WzGeMatrix3d::kIdentity, {lineIndex});
        builder.breakEntities(data);
        return builder.outputEntities;
    }
    // The end points of the lines among the entities.
    static std::vector<std::pair<WzGePoint3d, WzGePoint3d>> spansOfLines(const std::vector<WzDbObjectPtr>& entities)
    {
        std::vector<std::pair<WzGePoint3d, WzGePoint3d>> out;
        for (const WzDbObjectPtr& p : entities)
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
                out.emplace_back(pLine->startPoint(), pLine->endPoint());
        return out;
    }
    // The x ranges of the pieces.
    static std::vector<std::pair<double, double>> spans(const WzDimEntityList& pieces)
    {
        // Entities other than lines are left out, so the number of ranges can be smaller than the
        // number of pieces.
        std::vector<std::pair<double, double>> out;
        for (const auto& p : pieces)
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
                out.emplace_back(pLine->startPoint().x, pLine->endPoint().x);
        return out;
    }
    // Compares start with start and end with end, in list order. The pieces must therefore follow
    // one another along the line and keep its direction.
    static void expectSpans(const WzDimEntityList& pieces, const std::vector<std::pair<double, double>>& expected,
                            double tol = 1e-9)
    {
        const auto got = spans(pieces);
        // Stops before the loop can index past the shorter list. An ASSERT in a helper leaves only
        // the helper, so the calling test goes on after it.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].first, expected[i].first, tol) << i;
            EXPECT_NEAR(got[i].second, expected[i].second, tol) << i;
        }
    }

};

TEST_F(DimBreakTest, LineCrossingsCutGapsOfTheBreakSize)
{
    const struct
    {
        const char* name;
        double length;
        std::vector<double> crossings;
        std::vector<std::pair<double, double>> pieces;
    } cases[] = {
        {"middle", 10.0, {5.0}, {{0.0, 4.5}, {5.5, 10.0}}},
        {"near the start", 10.0, {0.3}, {{0.8, 10.0}}},
        {"near the end", 10.0, {9.9}, {{0.0, 9.4}}},
        {"both ends within half a gap", 0.8, {0.4}, {}},
        {"close crossings merge", 10.0, {5.0, 5.6}, {{0.0, 4.5}, {6.1, 10.0}}},
        {"order of references free", 10.0, {7.0, 2.0}, {{0.0, 1.5}, {2.5, 6.5}, {7.5, 10.0}}},
        {"a crossing beyond the line", 10.0, {20.0}, {{0.0, 10.0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lines made for earlier cases are still in model space. They do not cut here, because
        // only objects named in the break data count.
        std::vector<WzDbObjectId> ids;
        for (double x : c.crossings) ids.push_back(crossingLine(x));
        expectSpans(breakLine(c.length, crossings(ids)), c.pieces);
    }
}

TEST_F(DimBreakTest, OtherEntitiesPassUnchangedAndUncrossedLinesStayThemselves)
{
    const auto pPoint = WzDbPoint::createObject();
    pPoint->setPosition({5, 0, 0});
    const auto pCrossed = line({0, 0, 0}, {10, 0, 0});
    const auto pAside = line({0, 5, 0}, {10, 5, 0});
    WzDimBreakBuilder builder(1.0);
    // No line indexes are handed over, since they matter only for manual breaks.
    builder.setInput({pPoint, pCrossed, pAside}, WzGeMatrix3d::kIdentity);
    builder.breakEntities(crossings({crossingLine(5.0)}));
    // The point, the two pieces of the crossed line and the line at y 5, in input order: the
    // pieces stand where their line stood.
    ASSERT_EQ(builder.outputEntities.size(), 4u);
    EXPECT_EQ(builder.outputEntities[0].get(), pPoint.get());
    // Pieces are new objects, while an entity without a gap is handed on as the same object.
    // Pointer comparison tells the two apart.
    EXPECT_NE(builder.outputEntities[1].get(), pCrossed.get());
    EXPECT_EQ(builder.outputEntities[3].get(), pAside.get());
    // The input line itself is not changed.
    EXPECT_DOUBLE_EQ(pCrossed->endPoint().x, 10.0);
    EXPECT_EQ(builder.firstProblem, eOk);
}

TEST_F(DimBreakTest, ACircleCrossingTwiceGivesTwoGapsAndPolylinesCountTheirSegments)
{
    const auto pCircle = WzDbCircle::createObject();
    pCircle->setCenter({5, 0, 0});
    pCircle->setRadius(2.0);
    // The circle meets the x axis at 3 and 7, which gives the gaps 2.5 to 3.5 and 6.5 to 7.5.
    expectSpans(breakLine(10.0, crossings({inModel(pCircle.get())})), {{0.0, 2.5}, {3.5, 6.5}, {7.5, 10.0}});

    // A square from x 4 to 6 across the line: open it meets the line once
    // (its right side), closed twice.
    for (bool closed : {false, true})
    {
        SCOPED_TRACE(closed ? "closed" : "open");
        const auto pPolyline = WzDbPolyline::createObject();
        const WzGePoint2d corners[] = {{4, -1}, {6, -1}, {6, 1}, {4, 1}};
        for (std::uint32_t i = 0; i < 4; ++i) pPolyline->addVertexAt(i, corners[i]);
        // Closing adds the segment from the last vertex (4, 1) back to (4, -1), and this is the
        // one that crosses at x 4.
        pPolyline->setClosed(closed);
        const auto pieces = breakLine(10.0, crossings({inModel(pPolyline.get())}));
        if (closed)
            expectSpans(pieces, {{0.0, 3.5}, {4.5, 5.5}, {6.5, 10.0}});
        else
            expectSpans(pieces, {{0.0, 5.5}, {6.5, 10.0}});
    }
}

// A manual break removes what lies between the feet of its two points on the line, whatever their
// distance from it and their order. The points (4, 1) and (2, 3) have their feet at 4 and 2, so 2
// to 4 goes. The break size of 1 plays no part, as the removed piece is 2 long.
TEST_F(DimBreakTest, ManualBreaksCutTheLineOfTheirIndexBetweenTheirFeet)
{
    const struct
    {
        const char* name;
        int type, index;
        WzGePoint3d p1, p2;
        std::vector<std::pair<double, double>> pieces;
    } cases[] = {
        {"feet inside", 2, 3, {2, 1, 0}, {4, -1, 0}, {{0.0, 2.0}, {4.0, 10.0}}},
        {"feet inside reversed", 2, 3, {4, 1, 0}, {2, 3, 0}, {{0.0, 2.0}, {4.0, 10.0}}},
        {"second foot beyond the end", 2, 3, {8, 1, 0}, {12, 0, 0}, {{0.0, 8.0}}},
        {"first foot before the start", 2, 3, {-3, 0, 0}, {1, 0, 0}, {{1.0, 10.0}}},
        {"both feet beyond opposite ends", 2, 3, {-1, 0, 0}, {11, 0, 0}, {{0.0, 10.0}}},
        {"another line's index", 2, 0, {2, 0, 0}, {4, 0, 0}, {{0.0, 10.0}}},
        {"type 1 ignored", 1, 3, {2, 0, 0}, {4, 0, 0}, {{0.0, 10.0}}},
        {"not a number", 2, 3, {std::numeric_limits<double>::quiet_NaN(), 0, 0}, {4, 0, 0}, {{0.0, 10.0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew in each case, so exactly one reference is at work.
        WzDimBreakData data;
        WzDimBreakPointRef ref;
        ref.pointType = c.type;
        ref.lineIndex = c.index;
        ref.breakPoint = c.p1;
        ref.breakPoint2 = c.p2;
        data.refs.push_back(ref);
        expectSpans(breakLine(10.0, data), c.pieces);
    }
}

TEST_F(DimBreakTest, ArcsLoseTheAngleOfHalfAGapEitherSideOfACrossing)
{
    const double r = 5.0, half = 0.5;
    // The angle whose chord is half a gap long, from cos(delta) = 1 - half^2 / (2 r^2). With half
    // 0.5 and r 5 the cosine is 0.995 and delta about 0.10004. The straight distance from the
    // crossing to each end of the gap is thus 0.5, and the arc cut away is slightly longer.
    const double delta = std::acos(1.0 - half * half / (2.0 * r * r));
    const struct
    {
        const char* name;
        double a0, a1;
        WzGePoint3d from, to;
        std::vector<std::pair<double, double>> pieces;
    } cases[] = {
        {"across 45 degrees", 0.0, kPi / 2, {0, 0, 0}, {10, 10, 0}, {{0.0, kPi / 4 - delta}, {kPi / 4 + delta, kPi / 2}}},
        // Crossing at 0 degrees on an arc from 315 to 45: the parameter 2 pi.
        {"across 0 degrees", 7 * kPi / 4, kPi / 4, {0, 0, 0}, {10, 0, 0}, {{7 * kPi / 4, 2 * kPi - delta}, {delta, kPi / 4}}},
        {"near the start", 0.0, kPi / 2, {0, 0, 0}, {10, 0.1, 0}, {{std::atan(0.01) + delta, kPi / 2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto pArc = WzDbArc::createObject();
        pArc->setCenter({0, 0, 0});
        pArc->setRadius(r);
        pArc->setStartAngle(c.a0);
        pArc->setEndAngle(c.a1);
        WzDimBreakBuilder builder(2 * half);
        // Checks the builder's own angle first, so a wrong angle can be told from a crossing found
        // in the wrong place.
        EXPECT_NEAR(builder.chordAngle(r), delta, 1e-15);
        builder.setInput({pArc}, WzGeMatrix3d::kIdentity);
        builder.breakEntities(crossings({inModel(line(c.from, c.to).get())}));
        ASSERT_EQ(builder.outputEntities.size(), c.pieces.size());
        // Angles are compared as stored, not modulo a full turn. On the arc across 0 degrees the
        // first piece must end at 2 pi - delta and the second start at delta, not at 2 pi + delta.
        // In the last case the crossing lies at about 0.01, so its gap begins before the arc does
        // and one piece remains, from about 0.11.
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
        {
            const auto* pPiece = dynamic_cast<const WzDbArc*>(builder.outputEntities[i].get());
            ASSERT_TRUE(pPiece);
            EXPECT_NEAR(pPiece->startAngle(), c.pieces[i].first, 1e-9) << i;
            EXPECT_NEAR(pPiece->endAngle(), c.pieces[i].second, 1e-9) << i;
        }
    }
}

// Only the direction of each point from the centre (1, 1) counts. The points lie 10 and 0.5 away
// from it on an arc of radius 2, and the one at 120 degrees is given before the one at 60. The gap
// must still run from 60 to 120 degrees.
TEST_F(DimBreakTest, AManualBreakOnAnArcRunsBetweenTheRaysThroughItsPoints)
{
    const auto pArc = WzDbArc::createObject();
    pArc->setCenter({1, 1, 0});
    pArc->setRadius(2.0);
    pArc->setStartAngle(0.0);
    pArc->setEndAngle(kPi);
    WzDimBreakData data;
    WzDimBreakPointRef ref;
    ref.pointType = 2;
    ref.lineIndex = 3;
    ref.breakPoint = {1 + 10 * std::cos(2 * kPi / 3), 1 + 10 * std::sin(2 * kPi / 3), 0};
    ref.breakPoint2 = {1 + 0.5 * std::cos(kPi / 3), 1 + 0.5 * std::sin(kPi / 3), 0};
    data.refs.push_back(ref);
    WzDimBreakBuilder builder(1.0);
    builder.setInput({pArc}, WzGeMatrix3d::kIdentity, {3});
    builder.breakEntities(data);
    // Two pieces are needed before the elements are read by index; they cover the angles below 60
    // and above 120 degrees.
    ASSERT_EQ(builder.outputEntities.size(), 2u);
    const auto* pFirst = dynamic_cast<const WzDbArc*>(builder.outputEntities[0].get());
    const auto* pSecond = dynamic_cast<const WzDbArc*>(builder.outputEntities[1].get());
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_NEAR(pFirst->endAngle(), kPi / 3, 1e-9);
    EXPECT_NEAR(pSecond->startAngle(), 2 * kPi / 3, 1e-9);
}

TEST_F(DimBreakTest, FarFromTheOriginTheGapKeepsItsSize)
{
    // Near 2e6 neighbouring doubles are about 2.3e-10 apart, so a few rounding steps already pass
    // the usual 1e-9. The comparison below therefore allows 1e-6, still tiny against the gap of 1.
    const double x0 = 2.0e6;
    const WzDbObjectId crossing = crossingLine(x0 + 5.0);
    expectSpans(breakLine(10.0, crossings({crossing}), 1.0, 3, x0), {{x0, x0 + 4.5}, {x0 + 5.5, x0 + 10.0}}, 1e-6);
}

TEST_F(DimBreakTest, NestedReferencesCrossWithTheirCombinedTransformAndSelfInsertionEnds)
{
    // Inner holds a vertical line at x 0; outer places inner at x 2; the
    // model places outer at x 3: the crossing lies at x 5.
    const WzDbObjectId inner = newBlock(u"INNER"), outer = newBlock(u"OUTER");
    // The offsets add up on the way down: 0 in the inner block, plus 2, plus 3, gives the crossing
    // at x 5.
    appendTo(inner, line({0, -1, 0}, {0, 1, 0}).get());
    appendTo(outer, reference(inner, {2, 0, 0}).get());
    // Outer also inserts itself: the path ends it.
    appendTo(outer, reference(outer, {1, 0, 0}).get());
    // Placed only after both blocks are filled. The break data names just this reference, and the
    // builder has to find the line two levels below it.
    const WzDbObjectId placed = inModel(reference(outer, {3, 0, 0}).get());
    WzDimBreakBuilder builder(1.0);
    builder.setInput({line({0, 0, 0}, {10, 0, 0})}, WzGeMatrix3d::kIdentity);
    builder.breakEntities(crossings({placed}));
    // If the self-insertion, offset by 1, were followed even once, the line would appear again at
    // x 6 and cut a second gap.
    expectSpans(builder.outputEntities, {{0.0, 4.5}, {5.5, 10.0}});
}

TEST_F(DimBreakTest, ReferencesThatOpenNothingAddNoGapAndAreNoted)
{
    const WzDbObjectId gone = crossingLine(5.0);
    // The id outlives the erased line. If the line still counted, it would cut 4.5 to 5.5.
    gone.open(WzDb::kForWrite)->erase(true);
    const WzDbObjectId layer = m_pDb->layerZeroId();
    // A good reference placed after the bad one: its gap from 1.5 to 2.5 shows that a reference
    // which opens nothing does not end the work on the rest.
    const WzDbObjectId live = crossingLine(2.0);
    // Three ways to fail: an erased entity, an object that is a layer and has no geometry to
    // cross, and a null id.
    for (const WzDbObjectId& bad : {gone, layer, WzDbObjectId()})
    {
        WzDimBreakBuilder builder(1.0);
        builder.setInput({line({0, 0, 0}, {10, 0, 0})}, WzGeMatrix3d::kIdentity);
        builder.breakEntities(crossings({bad, live}));
        expectSpans(builder.outputEntities, {{0.0, 1.5}, {2.5, 10.0}});
        // The output looks like that of a clean run, so firstProblem is the only sign of the bad
        // reference.
        EXPECT_NE(builder.firstProblem, eOk);
    }
}

TEST_F(DimBreakTest, ACrossingDimensionWithoutABlockIsBuiltOnceAndNotWhileItIsBeingRebuilt)
{
    // A rotated dimension whose extension lines run up at x 4 and x 6.
    const auto pDim = WzDbRotatedDimension::createObject();
    pDim->setExtLine1Origin({4, 2, 0});
    pDim->setExtLine2Origin({6, 2, 0});
    // The dimension line at y -3 is parallel to the x axis and does not meet it. Only the two
    // extension lines, between y 2 and y -3, cross y 0.
    pDim->setDimLinePoint({5, -3, 0});
    pDim->setRotation(0.0);
    const WzDbObjectId id = inModel(pDim.get());
    pDim->setDimensionStyle(m_pDb->firstDimStyleId());
    {
        // Already being rebuilt: no rebuild, no gap.
        WzDimBreakRebuildScope scope(id);
        expectSpans(breakLine(10.0, crossings({id})), {{0.0, 10.0}});
        // The dimension must still be without a block here, or the next step would not show the
        // block being built on demand.
        EXPECT_TRUE(pDim->dimBlockId().isNull());
    }
    const auto pieces = breakLine(10.0, crossings({id}));
    // Nothing in this test calls rebuild, so the block can only come from the builder needing the
    // dimension's lines.
    EXPECT_FALSE(pDim->dimBlockId().isNull());
    // Both extension lines cross y 0.
    const auto got = spans(pieces);
    // Crossings at 4 and 6 leave three pieces with the gaps 3.5 to 4.5 and 5.5 to 6.5. The count
    // is asserted because the elements are read by index.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0].second, 3.5, 1e-9);
    EXPECT_NEAR(got[1].first, 4.5, 1e-9);
    EXPECT_NEAR(got[1].second, 5.5, 1e-9);
    EXPECT_NEAR(got[2].first, 6.5, 1e-9);
}

TEST_F(DimBreakTest, AManualBreakOfTheRebuildCutsOnlyTheLineOfItsIndex)
{
    // Extension lines at x 0 and x 10 from y 0 up to the dimension line at y 5.
    const auto pDim = WzDbRotatedDimension::createObject();
    pDim->setExtLine1Origin({0, 0, 0});
    pDim->setExtLine2Origin({10, 0, 0});
    pDim->setDimLinePoint({5, 5, 0});
    inModel(pDim.get());
    pDim->setDimensionStyle(m_pDb->firstDimStyleId());
    // A style record of its own, outside the database, filled from the dimension by
    // getDimstyleData. The steps below read this record, so the shared style stays out of the
    // test.
    const auto pStyle = checkedCast<WzDbDimStyleTableRecord>(
        wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject().get());
    getDimstyleData(pDim.get(), pStyle.get());
    WzRotatedDimRecomputor recomputor;
    // Set before the block is built, since the build is what fills breakIndexes.
    recomputor.splitForBreaks = true;
    // The recomputor carries its state from call to call, so parameters, preprocessing,
    // measurement and build keep this order.
    recomputor.getDimParams(pDim.get(), nullptr);
    recomputor.preprocess(pStyle.get());
    recomputor.computeMeasurement(pStyle.get());
    WzDimEntityList entities;
    recomputor.buildDimBlock(entities, pStyle.get());
    // One number per entity, in the same order as entities, with -1 for those that no manual break
    // can name. Entries are matched by pointer, so this has to happen before the breaking replaces
    // entities in the list.
    std::vector<int> indexes(entities.size(), -1);
    for (std::size_t i = 0; i < entities.size(); ++i)
        for (const auto& [pIndexed, index] : recomputor.breakIndexes)
            if (pIndexed == entities[i].get()) indexes[i] = index;
    // Each extension line must own its index alone; if two entities shared 0, one manual break
    // would cut both.
    ASSERT_EQ(std::count(indexes.begin(), indexes.end(), 0), 1);
    ASSERT_EQ(std::count(indexes.begin(), indexes.end(), 1), 1);
    const std::size_t lines = std::count_if(entities.begin(), entities.end(),
                                            [](const auto& p) { return dynamic_cast<const WzDbLine*>(p.get()); });
    // A manual break from y 2 to y 3 on the first extension line.
    WzDimBreakData data;
    WzDimBreakPointRef ref;
    ref.pointType = 2;
    ref.lineIndex = 0;
    // The points lie on either side of the line at x 0, at heights 2 and 3, so their feet are (0,
    // 2) and (0, 3).
    ref.breakPoint = {1, 2, 0};
    ref.breakPoint2 = {-1, 3, 0};
    data.refs.push_back(ref);
    // The list is changed in place: entities goes in whole and comes out with the cut line
    // replaced by its pieces.
    EXPECT_EQ(wzBreakDimBlockEntities(pDim.get(), 1.0, data, entities, indexes), eOk);
    std::size_t linesAfter = 0, atX0 = 0;
    for (const auto& p : entities)
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
        {
            ++linesAfter;
            // Both ends at x 0 pick out the pieces of the first extension line, as the other one
            // stands at x 10.
            if (std::fabs(pLine->startPoint().x) < 1e-12 && std::fabs(pLine->endPoint().x) < 1e-12)
            {
                ++atX0;
                // Sorted, because the check should not depend on which way a piece runs.
                const double lo = std::min(pLine->startPoint().y, pLine->endPoint().y);
                const double hi = std::max(pLine->startPoint().y, pLine->endPoint().y);
                EXPECT_TRUE(hi <= 2.0 + 1e-9 || lo >= 3.0 - 1e-9) << lo << " " << hi;
            }
        }
    // One line became two and no other line changed in number, so the break did not reach the
    // dimension line or the second extension line.
    EXPECT_EQ(linesAfter, lines + 1);
    EXPECT_EQ(atX0, 2u);
}

TEST_F(DimBreakTest, ADimensionWithBreakDataReadFromAFileGetsItsGapsWhenRebuilt)
{
    // A line across the dimension line at x 3, one at x 7 that an ignored
    // reference names, and a static break from y 2 to y 3 on the first
    // extension line.
    const WzDbObjectId crossing = inModel(line({3, -1, 0}, {3, 10, 0}).get());
    const WzDbObjectId ignored = inModel(line({7, -1, 0}, {7, 10, 0}).get());
    // Holds the data to be written and is attached to no dimension. What the rebuild uses is
    // pRead, filled from the written form, so anything lost on the way shows as a missing gap.
    const auto source = WzDbBreakData::createObject();
    {
        WzArray<WzDbBreakPointRefPtr> refs;
        // Type 0 is the crossing that must cut, type 1 the one to be ignored, and type 2 the
        // static break, which names no object and so keeps an empty path.
        for (const auto& [type, id] : {std::pair{0, crossing}, std::pair{1, ignored}, std::pair{2, WzDbObjectId()}})
        {
            const auto pRef = WzDbBreakPointRef::createObject();
            pRef->setBreakType(std::int16_t(type));
            WzDbRefPath path;
            if (!id.isNull()) path.ids.append(id);
            pRef->setRefPath(path);
            if (type == 2)
            {
                // Piece 0 is the first extension line; the two points below give it the feet y 2
                // and y 3.
                pRef->setPieceIndex(0);
                pRef->setPoint1({0.5, 2, 0});
                pRef->setPoint2({-0.5, 3, 0});
            }
            refs.append(pRef);
        }
        source->setBreakPointRefs(refs);
    }
    const WzDbObjectPtr pStyleObject = m_pDb->firstDimStyleId().open(WzDb::kForRead);
    // The expected gap is taken from the dimension's own style, so the test holds for whatever
    // size that style sets.
    const double gap = checkedCast<WzDbDimStyleTableRecord>(pStyleObject.get())->getDimbreak();
    // A size of zero would leave no gap at x 3 to look for.
    ASSERT_GT(gap, 0.0);
    struct Form
    {
        const char* name;
        int version; // 0: DXF
    };
    for (const Form form : {Form{"2013 DWG", 27}, Form{"2018 DWG", 33}, Form{"2018 DXF", 0}})
    {
        SCOPED_TRACE(form.name);
        const auto pDim = WzDbRotatedDimension::createObject();
        pDim->setExtLine1Origin({0, 0, 0});
        pDim->setExtLine2Origin({10, 0, 0});
        pDim->setDimLinePoint({5, 5, 0});
        const WzDbObjectId dimId = inModel(pDim.get());
        pDim->setDimensionStyle(m_pDb->firstDimStyleId());
        // Set before writing, since each form works on a dimension of its own.
        source->setDimensionId(dimId);
        rebuild(pDim.get());
        // Counted before any break data is attached, as the base for the number of lines the
        // breaks add.
        const std::size_t plainLines = spansOfLines(blockEntities(pDim.get())).size();

        pDim->ensureExtensionDictionary();
        const WzDbObjectPtr pDictObject = pDim->extensionDictionary().open(WzDb::kForWrite);
        const auto pRead = WzDbBreakData::createObject();
        // The rebuild finds the data under this key of the dimension's extension dictionary. The
        // object goes in while still empty and is filled afterwards, when it already belongs to
        // the database.
        checkedCast<WzDbDictionary>(pDictObject.get())->setAt(WzString(u"ACAD_BREAKDATA"), pRead.get());
        if (form.version > 0)
        {
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, form.version, m_pDb.get());
            w.openWrite(bytes);
            source->writeDwgFields(&w);
            // The writer is closed before the reader opens the same bytes, so the reader sees the
            // finished stream.
            w.closeWrite();
            common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, form.version, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        }
        else
        {
            const std::string text = curve_test::CurveTest::writtenDxfText(source.get(), 33, false, m_pDb.get());
            ASSERT_EQ(curve_test::CurveTest::readDxfText(pRead.get(), text, 33, m_pDb.get()), eOk);
        }
        // Checked before the rebuild, so a reference lost in writing or reading is not mistaken
        // for a fault in the cutting.
        ASSERT_EQ(pRead->breakPointRefs().length(), 3u);
        rebuild(pDim.get());
        const auto lines = spansOfLines(blockEntities(pDim.get()));
        // One more line on the dimension line and one on the extension line.
        EXPECT_EQ(lines.size(), plainLines + 2);
        bool gapAt3 = false, gapAt7 = false, staticGap = false;
        for (const auto& [a, b] : lines)
        {
            // Keeps the pieces of the dimension line, which lies at y 5.
            if (std::fabs(a.y - 5) < 1e-9 && std::fabs(b.y - 5) < 1e-9)
            {
                const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
                // A piece that ends exactly half a gap before x 3, or starts half a gap after it,
                // proves the cut and its size.
                if (std::fabs(hi - (3 - gap / 2)) < 1e-9 || std::fabs(lo - (3 + gap / 2)) < 1e-9) gapAt3 = true;
                // Deliberately wide: any piece end within a whole gap of x 7 counts as a cut
                // there, and there must be none.
                if (std::fabs(hi - 7) < gap || std::fabs(lo - 7) < gap) gapAt7 = true;
                // No single piece may run across the whole gap at x 3. This catches an uncut line
                // left in the block beside the cut pieces.
                EXPECT_FALSE(lo < 3 - gap / 2 + 1e-6 && hi > 3 + gap / 2 - 1e-6) << lo << " " << hi;
            }
            if (std::fabs(a.x) < 1e-12 && std::fabs(b.x) < 1e-12)
            {
                const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
                EXPECT_TRUE(hi <= 2.0 + 1e-9 || lo >= 3.0 - 1e-9) << lo << " " << hi;
                // The pieces above and below the break could pass the check before this even if
                // the lower one stopped short. Here one must end exactly at y 2.
                if (std::fabs(hi - 2.0) < 1e-9) staticGap = true;
            }
        }
        EXPECT_TRUE(gapAt3);
        EXPECT_FALSE(gapAt7);
        EXPECT_TRUE(staticGap);
    }
}
} // namespace dim_break_test

namespace dim_break_test
{
// Two dimensions without blocks, each with break data naming the other, and
// a self-inserting block crossing both: drawing the first rebuilds the
// second at most once inside its own rebuild, and both end with their
// blocks and gaps where the other's lines cross.
TEST_F(DimBreakTest, MutuallyCrossingDimensionsWithoutBlocksEnd)
{
    // Makes a dimension that is in model space and has its style, but has no block yet. The break
    // data can thus be attached before anything is drawn.
    const auto make = [&](const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& line, double rotation) {
        const auto p = WzDbRotatedDimension::createObject();
        p->setExtLine1Origin(a);
        p->setExtLine2Origin(b);
        p->setDimLinePoint(line);
        p->setRotation(rotation);
        inModel(p.get());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    };
    // A horizontal one along y 5 from x 0 to 10, a vertical one along x 5
    // from y 0 to 10: each dimension line crosses the other's.
    const auto pA = make({0, 0, 0}, {10, 0, 0}, {5, 5, 0}, 0.0);
    const auto pB = make({0, 0, 0}, {0, 10, 0}, {5, 5, 0}, kPi / 2);
    const WzDbObjectId loop = newBlock(u"LOOP");
    // The line at x 2 crosses the horizontal dimension line of pA, and also the extension lines of
    // pB, which run along y 0 and y 10 from x 0 towards x 5.
    appendTo(loop, line({2, -20, 0}, {2, 20, 0}).get());
    // Inserted into itself without any offset, so following it would repeat the same line without
    // end.
    appendTo(loop, reference(loop, {0, 0, 0}).get());
    const WzDbObjectId placed = inModel(reference(loop, {0, 0, 0}).get());
    // Gives a dimension break data with two crossing references, one to the other dimension and
    // one to the placed loop block.
    const auto attach = [&](WzDbRotatedDimension* pDim, const WzDbObjectId& other) {
        pDim->ensureExtensionDictionary();
        const WzDbObjectPtr pDict = pDim->extensionDictionary().open(WzDb::kForWrite);
        const auto pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        for (const WzDbObjectId& id : {other, placed})
        {
            const auto pRef = WzDbBreakPointRef::createObject();
            WzDbRefPath path;
            path.ids.append(id);
            pRef->setRefPath(path);
            refs.append(pRef);
        }
        pData->setBreakPointRefs(refs);
        pData->setDimensionId(pDim->objectId());
        checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"ACAD_BREAKDATA"), pData.get());
    };
    // Both ids exist by now, which is why the data is attached after both dimensions were made and
    // not inside make.
    attach(pA.get(), pB->objectId());
    attach(pB.get(), pA->objectId());
    ASSERT_TRUE(pA->dimBlockId().isNull());
    ASSERT_TRUE(pB->dimBlockId().isNull());
    // Drawing pA needs the lines of pB, which has no block, so pB is built inside this call. The
    // data of pB names pA in turn, and this must stop there, because pA is already being rebuilt.
    rebuild(pA.get());
    EXPECT_FALSE(pA->dimBlockId().isNull());
    // Only pA was rebuilt by the test, so this block was made on the way.
    EXPECT_FALSE(pB->dimBlockId().isNull());
    // A's dimension line at y 5 is cut where B's line (x 5) and the loop's
    // line (x 2) cross it.
    std::size_t onLine = 0;
    for (const auto& [s, e] : spansOfLines(blockEntities(pA.get())))
        if (std::fabs(s.y - 5.0) < 1e-9 && std::fabs(e.y - 5.0) < 1e-9)
        {
            ++onLine;
            // No piece may have x 2 or x 5 strictly between its ends; a piece that only touches
            // one of them would pass.
            for (const double x : {2.0, 5.0})
                EXPECT_FALSE(std::min(s.x, e.x) < x && std::max(s.x, e.x) > x) << s.x << " " << e.x;
        }
    // The text in the middle, near x 5, already divides the line in two, and the cut at x 2 adds
    // the third piece. More pieces are allowed, so the check does not hang on how the text gap and
    // the cut at x 5 overlap.
    EXPECT_GE(onLine, 3u);
    // The other direction: pA has a block this time, so the second rebuild works from existing
    // lines.
    rebuild(pB.get());
    EXPECT_FALSE(pB->dimBlockId().isNull());
}
} // namespace dim_break_test

namespace dim_break_test
{
// A spline across the line cuts a gap of the break size centred on the
// crossing; one whose box lies clear of the line is not even sampled.
TEST_F(DimBreakTest, SplinesCutWhereTheyCrossAndFarOnesAreNotSampled)
{
    // Puts a spline through the fit points into model space and returns its id, with zero vectors
    // for the end tangents and a fit tolerance of 0.
    const auto spline = [&](const std::vector<WzGePoint3d>& fit) {
        WzArray<WzGePoint3d> points;
        for (const WzGePoint3d& p : fit) points.append(p);
        const auto p = WzDbSpline::createObject();
        p->setFitData(points, 3, 0.0, WzGeVector3d(), WzGeVector3d());
        return inModel(p.get());
    };
    // Through (5, 0) along y = 2 (x - 5).
    const WzDbObjectId across = spline({{4, -2, 0}, {5, 0, 0}, {6, 2, 0}});
    const WzDbObjectId far = spline({{4, 5, 0}, {5, 6, 0}, {6, 8, 0}});
    WzDimBreakBuilder crossing(1.0);
    crossing.setInput({line({0, 0, 0}, {10, 0, 0})}, WzGeMatrix3d::kIdentity);
    crossing.breakEntities(crossings({across}));
    // Allows 1e-6 where the straight lines use 1e-9, since the crossing with a spline is found by
    // sampling.
    expectSpans(crossing.outputEntities, {{0.0, 4.5}, {5.5, 10.0}}, 1e-6);
    // Shows that the counter rises when a spline is really tested; without this the zero below
    // would prove nothing.
    EXPECT_GT(crossing.crossingTests, 0u);
    // A new builder, so the tests counted for the first spline do not enter the count for the far
    // one.
    WzDimBreakBuilder clear(1.0);
    clear.setInput({line({0, 0, 0}, {10, 0, 0})}, WzGeMatrix3d::kIdentity);
    clear.breakEntities(crossings({far}));
    expectSpans(clear.outputEntities, {{0.0, 10.0}});
    // The far spline stays at y 5 or above while the line lies at y 0, so comparing boxes is
    // enough to drop it. An unchanged line alone would not show this, as a sampled spline that
    // misses gives the same output.
    EXPECT_EQ(clear.crossingTests, 0u);
    EXPECT_EQ(clear.firstProblem, eOk);
}
} // namespace dim_break_test
