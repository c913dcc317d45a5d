// The hatches of real drawings read alike from DWG, ASCII DXF and binary
// DXF, field by field, and hold what their property lists and DXF groups
// say; the drawings without a twin read every hatch completely.

#include "../DwgObjectMap.h"
#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "database/registry/WzDbDatabaseImpl.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/hatch/WzDbHatch.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace hatch_twins_test
{
// Compare objects of two drawings through this, not through their ids: each read gives its own
// database with its own ids, while the handle is the number the twins share. A null id gives 0, so
// its handle reference is not read.
std::uint64_t handleOf(const WzDbObjectId& id) { return id.isNull() ? 0 : id.handleRef().value(); }

// Every hatch of a drawing (model space, paper space and blocks) by handle.
std::map<std::uint64_t, WzDbObjectPtr> hatchesOf(WzDbDatabase* pDb)
{
    // The map is ordered by handle, so callers visit hatches in ascending handle order and
    // failures come out in the same order on each run.
    std::map<std::uint64_t, WzDbObjectPtr> out;
    // The seed is an exclusive upper bound: with a seed of 0x300 the last handle probed is 0x2FF.
    // Handle 0 is left out because it stands for no object.
    const std::uint64_t seed = std::uint64_t(pDb->handleSeed());
    // The second limit bounds the walk when a drawing has a very large seed. Handles from 2000000
    // up are not probed, so a new test drawing must keep its hatches below that.
    for (std::uint64_t h = 1; h < seed && h < 2000000; ++h)
    {
        // Handles are sparse, so a null id here is an ordinary gap and not an error.
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
        if (id.isNull()) continue;
        WzDbObjectPtr p;
        // An object that does not open is skipped without a failure. A lost hatch therefore shows
        // up only in the callers, as a wrong count or a handle found in one form and not in the
        // other.
        if (id.openObject(p, WzDb::kForRead, false) != eOk) continue;
        // The map stores the smart pointer itself, so the hatch stays referenced for as long as
        // the caller keeps the map. Records taken from it with recordOf must not outlive it.
        if (dynamic_cast<WzDbHatch*>(p.get())) out[h] = p;
    }
    return out;
}

// The cast is unchecked, so the caller must already know that p holds a hatch, either because it
// came from hatchesOf or because a dynamic_cast was asserted. The result is borrowed from p and is
// not to be deleted.
const WzDbHatchImpl* recordOf(const WzDbObjectPtr& p)
{
    return static_cast<const WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p.get()));
}

// Numbers of a DXF file carry 16 digits; angles pass through degrees.
void expectNear(double ours, double want, const std::string& where)
{
    // The tolerance is relative above 1 and absolute below it: a wanted 5000 allows 5e-6, while a
    // wanted 0.001 still allows 1e-9. The floor keeps a wanted 0 from demanding an exact match.
    EXPECT_NEAR(ours, want, 1e-9 * std::max(1.0, std::fabs(want))) << where;
}

// A failed ASSERT leaves only this helper, so the caller goes on to the next edge. The type is
// asserted first because the switch picks the fields of both edges by the type of a alone.
void expectSameEdge(const WzDbHatchEdge& a, const WzDbHatchEdge& b, const std::string& where)
{
    ASSERT_EQ(a.m_type, b.m_type) << where;
    expectNear(a.m_start.x, b.m_start.x, where + " start x");
    expectNear(a.m_start.y, b.m_start.y, where + " start y");
    switch (a.m_type)
    {
    case WzDbHatchEdge::kLine:
        expectNear(a.m_end.x, b.m_end.x, where + " end x");
        expectNear(a.m_end.y, b.m_end.y, where + " end y");
        break;
    // An elliptical arc checks its major axis and then falls into the circular case, since both
    // kinds share radius, angles and direction. Moving the cases apart would drop those checks for
    // ellipses.
    case WzDbHatchEdge::kEllipticalArc:
        expectNear(a.m_majorAxis.x, b.m_majorAxis.x, where + " axis x");
        expectNear(a.m_majorAxis.y, b.m_majorAxis.y, where + " axis y");
        [[fallthrough]];
    case WzDbHatchEdge::kCircularArc:
        expectNear(a.m_radius, b.m_radius, where + " radius");
        expectNear(a.m_startAngle, b.m_startAngle, where + " start angle");
        expectNear(a.m_endAngle, b.m_endAngle, where + " end angle");
        EXPECT_EQ(a.m_ccw, b.m_ccw) << where;
        break;
    // Edges that are neither lines nor arcs are compared as splines. Knot and control point counts
    // are asserted before the loops, because the loops take their length from a and index b with
    // it.
    default:
        EXPECT_EQ(a.m_degree, b.m_degree) << where;
        EXPECT_EQ(a.m_rational, b.m_rational) << where;
        EXPECT_EQ(a.m_periodic, b.m_periodic) << where;
        ASSERT_EQ(a.m_knots.length(), b.m_knots.length()) << where;
        for (std::uint32_t i = 0; i < a.m_knots.length(); ++i) expectNear(a.m_knots[i], b.m_knots[i], where + " knot");
        ASSERT_EQ(a.m_controlPoints.length(), b.m_controlPoints.length()) << where;
        for (std::uint32_t i = 0; i < a.m_controlPoints.length(); ++i)
        {
            expectNear(a.m_controlPoints[i].x, b.m_controlPoints[i].x, where + " control x");
            expectNear(a.m_controlPoints[i].y, b.m_controlPoints[i].y, where + " control y");
        }
        // Weights and fit points are compared by count, not by value.
        EXPECT_EQ(a.m_weights.length(), b.m_weights.length()) << where;
        EXPECT_EQ(a.m_fitPoints.length(), b.m_fitPoints.length()) << where;
        break;
    }
}

// Two readings of one hatch hold the same fields.
void expectSameHatch(const WzDbHatchImpl& a, const WzDbHatchImpl& b, const std::string& where)
{
    // Plain fields use EXPECT so that one run reports all that differ. Lengths further down use
    // ASSERT, because the loops after them index both hatches with the length of a.
    EXPECT_EQ(wztest::narrow(a.m_patternName), wztest::narrow(b.m_patternName)) << where;
    EXPECT_EQ(a.m_solidFill, b.m_solidFill) << where;
    EXPECT_EQ(a.m_associative, b.m_associative) << where;
    EXPECT_EQ(a.m_hatchStyle, b.m_hatchStyle) << where;
    EXPECT_EQ(a.m_patternType, b.m_patternType) << where;
    EXPECT_EQ(a.m_patternDouble, b.m_patternDouble) << where;
    EXPECT_EQ(a.m_gradientFill, b.m_gradientFill) << where;
    expectNear(a.m_patternAngle, b.m_patternAngle, where + " angle");
    expectNear(a.m_patternScale, b.m_patternScale, where + " scale");
    expectNear(a.m_elevation, b.m_elevation, where + " elevation");
    expectNear(a.m_normal.z, b.m_normal.z, where + " normal");
    // DXF files carry the gradient block of solid fills only.
    if (a.m_solidFill != 0 && !a.m_gradientColors.isEmpty())
    {
        EXPECT_EQ(wztest::narrow(a.m_gradientName), wztest::narrow(b.m_gradientName)) << where;
        EXPECT_EQ(a.m_gradientColors.length(), b.m_gradientColors.length()) << where;
        EXPECT_EQ(a.m_gradientOneColorMode, b.m_gradientOneColorMode) << where;
        expectNear(a.m_gradientTint, b.m_gradientTint, where + " tint");
    }
    ASSERT_EQ(a.m_seedPoints.length(), b.m_seedPoints.length()) << where;
    for (std::uint32_t i = 0; i < a.m_seedPoints.length(); ++i)
    {
        expectNear(a.m_seedPoints[i].x, b.m_seedPoints[i].x, where + " seed x");
        expectNear(a.m_seedPoints[i].y, b.m_seedPoints[i].y, where + " seed y");
    }
    ASSERT_EQ(a.m_patternLines.size(), b.m_patternLines.size()) << where;
    for (std::size_t i = 0; i < a.m_patternLines.size(); ++i)
    {
        const WzHatchPatternLine &p = a.m_patternLines[i], &q = b.m_patternLines[i];
        expectNear(p.angle, q.angle, where + " line angle");
        expectNear(p.basePoint.x, q.basePoint.x, where + " line base");
        expectNear(p.offset.y, q.offset.y, where + " line offset");
        ASSERT_EQ(p.dashes.length(), q.dashes.length()) << where;
        for (std::uint32_t k = 0; k < p.dashes.length(); ++k) expectNear(p.dashes[k], q.dashes[k], where + " dash");
    }
    ASSERT_EQ(a.m_loops.size(), b.m_loops.size()) << where;
    for (std::size_t i = 0; i < a.m_loops.size(); ++i)
    {
        const WzDbHatchLoop &p = a.m_loops[i], &q = b.m_loops[i];
        const std::string at = where + " loop " + std::to_string(i);
        EXPECT_EQ(p.m_loopType, q.m_loopType) << at;
        EXPECT_EQ(p.m_hasBulges, q.m_hasBulges) << at;
        ASSERT_EQ(p.m_vertices.length(), q.m_vertices.length()) << at;
        for (std::uint32_t k = 0; k < p.m_vertices.length(); ++k)
        {
            expectNear(p.m_vertices[k].x, q.m_vertices[k].x, at + " vertex x");
            expectNear(p.m_vertices[k].y, q.m_vertices[k].y, at + " vertex y");
        }
        ASSERT_EQ(p.m_edges.size(), q.m_edges.size()) << at;
        for (std::size_t k = 0; k < p.m_edges.size(); ++k)
            expectSameEdge(p.m_edges[k], q.m_edges[k], at + " edge " + std::to_string(k));
        // Source objects are compared in their stored order, so the same set of handles in another
        // order counts as a difference.
        ASSERT_EQ(p.m_sourceIds.length(), q.m_sourceIds.length()) << at;
        for (std::uint32_t k = 0; k < p.m_sourceIds.length(); ++k)
            EXPECT_EQ(handleOf(p.m_sourceIds[k]), handleOf(q.m_sourceIds[k])) << at;
    }
}

class HatchTwinsTest : public DwgLoadFixture
{
protected:
    std::string drawing(const std::string& name) const { return testdata() + "/drawings/" + name; }

    // The hatches the drawing's loader counted as read short.
    static std::uint32_t shortHatches(WzDbDatabase* pDb)
    {
        const WzDwgLoadCounts& counts = pDb->impl()->m_loadCounts;
        // A class without short reads may have no entry at all, which means 0. The lookup uses
        // find because the counts are const here, and operator[] would need to insert.
        const auto it = counts.m_incompleteByClass.find("HATCH");
        return it == counts.m_incompleteByClass.end() ? 0 : it->second;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(HatchTwinsTest);

TEST_F(HatchTwinsTest, HatchesOfDwgAndDxfFormsEqualFieldByField)
{
    struct Case
    {
        const char* name;
        // A 0 means the number is not pinned: the test then asks only that the DWG has at least
        // one hatch. It does not mean a drawing without hatches.
        std::size_t hatches;
    };
    const Case cases[] = {
        {"example_r14", 0}, {"example_2000", 0}, {"example_2004", 0}, {"example_2007", 0}, {"example_2010", 0},
        {"example_2013", 0}, {"example_2018", 0}, {"2000/TS1", 2},     {"2013/gh109_1", 0},
    };
    // Counts the pairs really compared, so that skipped handles cannot let the test pass with
    // little or no work done.
    int compared = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string base = drawing(c.name);
        WzDbDatabasePtr pDwg = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDwg);
        EXPECT_EQ(shortHatches(pDwg.get()), 0u);
        const auto fromDwg = hatchesOf(pDwg.get());
        // An empty map would make the comparison loop below run zero times and pass, so it is
        // refused here.
        ASSERT_FALSE(fromDwg.empty());
        if (c.hatches != 0)
        {
            EXPECT_EQ(fromDwg.size(), c.hatches);
        }
        // The ASCII form is required, and a failed read of it ends the test. The binary form joins
        // only where its file exists.
        std::vector<std::string> forms = {".dxf"};
        if (std::filesystem::exists(base + ".dxfb")) forms.push_back(".dxfb");
        for (const std::string& form : forms)
        {
            WzDbDatabasePtr pDxf = sharedRead(base + form);
            ASSERT_TRUE(pDxf) << form;
            EXPECT_EQ(shortHatches(pDxf.get()), 0u) << form;
            const auto fromDxf = hatchesOf(pDxf.get());
            for (const auto& [handle, pHatch] : fromDwg)
            {
                const auto it = fromDxf.find(handle);
                // The binary twin of 2018 was saved from a smaller drawing.
                if (it == fromDxf.end() && form == ".dxfb") continue;
                // Guards the use of it->second below. Being in the test body, a failure here ends
                // the whole test, so later drawings are not compared in that run.
                ASSERT_NE(it, fromDxf.end()) << form << " handle " << std::hex << handle;
                std::ostringstream where;
                where << c.name << form << " handle " << std::hex << handle;
                // The DWG reading must stay the first argument, since the gradient check is
                // decided by it.
                expectSameHatch(*recordOf(pHatch), *recordOf(it->second), where.str());
                ++compared;
            }
        }
    }
    // The nine ASCII twins alone guarantee 10 pairs when they pass: at least one for each of eight
    // drawings and two for TS1. Reaching 12 takes further hatches or binary twins.
    EXPECT_GE(compared, 12);
}

// Hatch 24F of the example drawing in every release: pattern ANGLE,
// associative, one loop of six lines made from object 8E, two pattern lines.
TEST_F(HatchTwinsTest, ExampleHatchHoldsItsKnownFields)
{
    for (const char* name : {"example_r14", "example_2000", "example_2004", "example_2007", "example_2010",
                             "example_2013", "example_2018"})
    {
        for (const char* form : {".dwg", ".dxf"})
        {
            const std::string where = std::string(name) + form;
            WzDbDatabasePtr pDb = sharedRead(drawing(name) + form);
            ASSERT_TRUE(pDb) << where;
            WzDbObjectPtr p = pDb->getObjectId(false, WzDbHandle(0x24F)).open(WzDb::kForRead);
            // This makes the unchecked casts on the next two lines valid. A null object fails it
            // too, because dynamic_cast of null gives null.
            ASSERT_TRUE(dynamic_cast<WzDbHatch*>(p.get())) << where;
            const auto* pHatch = static_cast<WzDbHatch*>(p.get());
            const WzDbHatchImpl* r = recordOf(p);
            EXPECT_EQ(wztest::narrow(pHatch->patternName()), "ANGLE") << where;
            EXPECT_TRUE(pHatch->associative()) << where;
            EXPECT_FALSE(pHatch->isSolidFill()) << where;
            ASSERT_EQ(pHatch->numLoops(), 1u) << where;
            const WzDbHatchLoop& loop = r->m_loops[0];
            EXPECT_FALSE(loop.isPolyline()) << where;
            // The count must be asserted before the closing check, which indexes edges 0 to 5. Its
            // modulus wraps the last step: for i = 5 the end of edge 5 is compared with the start
            // of edge 0.
            ASSERT_EQ(loop.m_edges.size(), 6u) << where;
            for (const WzDbHatchEdge& e : loop.m_edges) EXPECT_EQ(e.m_type, WzDbHatchEdge::kLine) << where;
            // The six lines close: each starts where the one before ends.
            for (std::size_t i = 0; i < 6; ++i)
                EXPECT_TRUE(loop.m_edges[i].m_end.isEqualTo(loop.m_edges[(i + 1) % 6].m_start)) << where << " " << i;
            // Asserted rather than expected, because the next line reads element 0.
            ASSERT_EQ(loop.m_sourceIds.length(), 1u) << where;
            EXPECT_EQ(handleOf(loop.m_sourceIds[0]), 0x8Eu) << where;
            EXPECT_EQ(pHatch->numPatternDefinitions(), 2u) << where;
            EXPECT_EQ(pHatch->numSeedPoints(), 1u) << where;
        }
    }
}

// The R12 and R13 examples keep hatch 24F as a reference to block "*X17"
// whose extended data describes it: after the read it is a hatch equal to
// the R14 example's, and the block no longer lists it; with
// "RestoreHatchFromBlkRef" off it stays a reference.
TEST_F(HatchTwinsTest, OlderExamplesGiveTheirHatchBackFromTheReference)
{
    WzDbDatabasePtr pWant = read(drawing("example_r14.dxf"));
    ASSERT_TRUE(pWant);
    const WzDbObjectPtr pWanted = pWant->getObjectId(false, WzDbHandle(0x24F)).open(WzDb::kForRead);
    ASSERT_TRUE(dynamic_cast<WzDbHatch*>(pWanted.get()));
    for (const char* path : {"example_r12.dxf", "example_r13.dwg", "example_r13.dxf"})
    {
        WzDbDatabasePtr pDb = read(drawing(path));
        ASSERT_TRUE(pDb) << path;
        // The id is kept for the search through the blocks below. Ids can be compared directly
        // there, as both sides come from this one database.
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x24F));
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        ASSERT_TRUE(dynamic_cast<WzDbHatch*>(p.get())) << path;
        // A restored hatch must belong to model space itself, not to the block that the reference
        // pointed to.
        EXPECT_EQ(p->ownerId(), pDb->modelSpaceBlockId()) << path;
        expectSameHatch(*recordOf(p), *recordOf(pWanted), path);
        // The description in the extended data has served its purpose after the restore, so none
        // may remain under this application name.
        EXPECT_FALSE(p->xData(WzString(u"ACAD"))) << path;
        // No block lists the hatch as one of its references.
        WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForRead);
        const auto* pBlocks = dynamic_cast<WzDbSymbolTable*>(pTable.get());
        ASSERT_TRUE(pBlocks);
        // The search covers the whole block table rather than one named block, so a stale entry is
        // found wherever it was left.
        for (WzDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pBlock = it->getRecordId().open(WzDb::kForRead);
            const auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pBlock.get());
            if (!pRecord) continue;
            const WzDbObjectIdArray refs = pRecord->blockReferenceIds();
            for (std::uint32_t i = 0; i < refs.length(); ++i) EXPECT_NE(refs[i], id) << path;
        }
    }
    // The setting acts while a drawing is loaded, so it has to be off before the read.
    m_services.setRestoreHatchFromBlkRef(false);
    WzDbDatabasePtr pOff = read(drawing("example_r13.dwg"));
    // Put back before the first assertion: a failed ASSERT returns from the test, and the setting
    // would otherwise stay off.
    m_services.setRestoreHatchFromBlkRef(true);
    ASSERT_TRUE(pOff);
    const WzDbObjectPtr pKept = pOff->getObjectId(false, WzDbHandle(0x24F)).open(WzDb::kForRead);
    EXPECT_TRUE(dynamic_cast<WzDbBlockReference*>(pKept.get()));
}

// TS1 against its property list: hatches 250 and 24E are associative ANSI31
// of pattern type 1, scale 1 and angle 0, each one loop of four edges.
TEST_F(HatchTwinsTest, Ts1HatchesHoldTheirPropertyListValues)
{
    for (const char* path : {"2000/TS1.dwg", "2000/TS1.dxf", "2018/TS1.dxf"})
    {
        WzDbDatabasePtr pDb = sharedRead(drawing(path));
        ASSERT_TRUE(pDb) << path;
        for (std::uint64_t handle : {0x250u, 0x24Eu})
        {
            // The handle appears in decimal in failure messages: 0x250 prints as 592 and 0x24E as
            // 590.
            const std::string where = std::string(path) + " " + std::to_string(handle);
            WzDbObjectPtr p = pDb->getObjectId(false, WzDbHandle(handle)).open(WzDb::kForRead);
            ASSERT_TRUE(dynamic_cast<WzDbHatch*>(p.get())) << where;
            const auto* pHatch = static_cast<WzDbHatch*>(p.get());
            EXPECT_EQ(wztest::narrow(pHatch->patternName()), "ANSI31") << where;
            EXPECT_EQ(pHatch->patternType(), WzDbHatch::kPreDefined) << where;
            // Exact comparison works here, unlike in the twin test, because 1 and 0 have exact
            // binary values and an angle of 0 stays 0 when converted from degrees.
            EXPECT_EQ(pHatch->patternScale(), 1.0) << where;
            EXPECT_EQ(pHatch->patternAngle(), 0.0) << where;
            EXPECT_EQ(pHatch->hatchStyle(), WzDbHatch::kNormal) << where;
            EXPECT_EQ(pHatch->elevation(), 0.0) << where;
            ASSERT_EQ(pHatch->numLoops(), 1u) << where;
            EXPECT_EQ(recordOf(p)->m_loops[0].m_edges.size(), 4u) << where;
            EXPECT_FALSE(pHatch->isGradient()) << where;
        }
    }
}

// Hatch 5DE of gh109_1: outer style, one closed polyline loop of nine
// vertices made from five objects.
TEST_F(HatchTwinsTest, PolylineLoopOfGh109HoldsNineVertices)
{
    for (const char* form : {".dwg", ".dxf"})
    {
        WzDbDatabasePtr pDb = sharedRead(drawing("2013/gh109_1") + form);
        ASSERT_TRUE(pDb) << form;
        WzDbObjectPtr p = pDb->getObjectId(false, WzDbHandle(0x5DE)).open(WzDb::kForRead);
        ASSERT_TRUE(dynamic_cast<WzDbHatch*>(p.get())) << form;
        const WzDbHatchImpl* r = recordOf(p);
        EXPECT_EQ(r->m_hatchStyle, WzDbHatchImpl::kOuter) << form;
        // Asserted because the reference taken on the next line would be invalid for an empty
        // list.
        ASSERT_EQ(r->m_loops.size(), 1u) << form;
        const WzDbHatchLoop& loop = r->m_loops[0];
        EXPECT_TRUE(loop.isPolyline()) << form;
        EXPECT_EQ(loop.m_vertices.length(), 9u) << form;
        // Source objects and vertices are counted separately: five objects yield nine vertices, so
        // neither number can be derived from the other.
        EXPECT_EQ(loop.m_sourceIds.length(), 5u) << form;
    }
}

// Drawings without a twin: every hatch is read completely, and each keeps
// at least one loop with geometry.
TEST_F(HatchTwinsTest, DrawingsWithoutTwinReadEveryHatch)
{
    struct Case
    {
        const char* path;
        // An exact number for each drawing; 0 has no special meaning here, unlike in the twin
        // test.
        std::size_t hatches;
    };
    for (const Case& c : {Case{"2004/HatchG.dwg", 2}, Case{"2013/gh44-error.dwg", 17}, Case{"2018/Dynblocks.dwg", 4}})
    {
        WzDbDatabasePtr pDb = sharedRead(drawing(c.path));
        ASSERT_TRUE(pDb) << c.path;
        EXPECT_EQ(shortHatches(pDb.get()), 0u) << c.path;
        const auto hatches = hatchesOf(pDb.get());
        // Complements the check for short reads: hatchesOf silently passes over objects that do
        // not open, and only the total reveals them.
        EXPECT_EQ(hatches.size(), c.hatches) << c.path;
        for (const auto& [handle, p] : hatches)
        {
            const WzDbHatchImpl* r = recordOf(p);
            // Needed beside the next line, whose loop would pass for a hatch with no loops.
            EXPECT_FALSE(r->m_loops.empty()) << c.path << " " << handle;
            for (const WzDbHatchLoop& loop : r->m_loops) EXPECT_TRUE(loop.carriesGeometry()) << c.path << " " << handle;
            // A gradient is a predefined solid fill after the read.
            if (r->m_gradientFill != 0)
            {
                EXPECT_EQ(r->m_solidFill, 1) << c.path;
                EXPECT_EQ(r->m_patternType, WzDbHatchImpl::kPreDefined) << c.path;
            }
        }
    }
}
} // namespace hatch_twins_test
