// The multileader's leader breaks: gaps of the style's break size where the
// objects of its break data cross a leader segment or a landing, against
// closed forms; what stays unchanged (no break data, no style, uncrossed
// segments, a line of one vertex); a landing shared by two lines; the close
// step of a multileader that crosses a line, with its break data read
// through DWG and DXF; and the multileaders of the test drawings, which hold
// no break data.

#include "DimRebuildFixture.h"

#include "../curves/CurveFixture.h"

#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/dimrecompute/WzMLeaderBreakRecompute.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace mleader_break_test
{
// The tests build and read the multileader through its implementation object, with no setter in
// between. The cast is unchecked and right only for a WzDbMLeader, which the parameter type
// ensures.
WzDbMLeaderImpl* impl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

bool near(const WzGePoint3d& a, const WzGePoint3d& b) { return a.distanceTo(b) <= 1e-9; }

// Asks the object for the recompute protocol at each call and keeps nothing, so the answer follows
// the module's loading and unloading. Null when the protocol is not there.
WzDbMLeaderRecomputer* recomputer(const WzDbMLeader* p)
{
    const WzRxClass* pProtocol = wzDbClassDesc(WzDbClass::WzDbMLeaderRecomputePE);
    if (!pProtocol) return nullptr;
    const WzRxObjectPtr pExt(p->queryProtocol(pProtocol), kWzAttach);
    return dynamic_cast<WzDbMLeaderRecomputer*>(pExt.get());
}

class MLeaderBreakRecomputeTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    // Adding to model space gives the object an id, which the break data needs to name it.
    WzDbObjectId inModel(WzDbEntity* p) { return m_pDb->addObject(p, m_pDb->modelSpaceBlockId()); }
    WzDbObjectId lineFrom(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const auto p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return inModel(p.get());
    }
    // A vertical line across the x axis at x.
    WzDbObjectId crossingAt(double x) { return lineFrom({x, -1, 0}, {x, 1, 0}); }

    // A style with break size 1 (the gap left at each crossing).
    WzDbObjectId styleWithBreakSize(double size = 1.0)
    {
        const auto pStyle = WzDbMLeaderStyle::createObject();
        pStyle->setBreakSize(size);
        return m_pDb->addObject(pStyle.get());
    }

    // A multileader without content: one root at (10,0,0) with a landing of
    // 2 along +x, one leader line through (0,0,0) and (5,0,0) to the root.
    WzSmartPtr<WzDbMLeader> leader(const WzDbObjectId& style)
    {
        WzSmartPtr<WzDbMLeader> p = WzDbMLeader::createObject();
        // In the database before its fields are filled, and still open when returned: the close
        // step waits until the caller lets the pointer go, so a test can call recompute by hand
        // before it.
        inModel(p.get());
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_styleId = style;
        m->m_contentType = 0;
        m->m_doglegLength = 2.0;
        WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
        r.m_contentType = 0;
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        // The connection point doubles as the last vertex of each line, so it is not stored in
        // them: two stored vertices and the root make segment 0 from x 0 to 5 and segment 1 from 5
        // to 10.
        root.m_connectionPoint = WzGePoint3d(10.0, 0.0, 0.0);
        root.m_doglegDirection = WzGeVector3d::kXAxis;
        root.m_landingDistance = 2.0;
        WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
        line.m_rootIndex = root.m_index;
        line.m_vertices.append(WzGePoint3d(0.0, 0.0, 0.0));
        line.m_vertices.append(WzGePoint3d(5.0, 0.0, 0.0));
        return p;
    }
    // The reference points into the multileader's own data, so a check after recompute sees what
    // it wrote.
    static WzMLeaderRoot& rootOf(const WzDbMLeader* p) { return impl(p)->m_defaultContext.m_leaderRoots[0]; }
    static WzMLeaderLine& lineOf(const WzDbMLeader* p, std::uint32_t i = 0) { return rootOf(p).m_leaderLines[i]; }

    // Break data naming the crossing objects, in the annotation's extension
    // dictionary.
    WzSmartPtr<WzDbBreakData> attachBreakData(WzDbObject* pAnnotation, const std::vector<WzDbObjectId>& crossing)
    {
        // Returned still open, so a caller can pass no crossings and fill the data in afterwards.
        const auto pData = WzDbBreakData::createObject();
        WzArray<WzDbBreakPointRefPtr> refs;
        for (const WzDbObjectId& id : crossing)
        {
            const auto pRef = WzDbBreakPointRef::createObject();
            // A path of one id: the crossing object lies straight in model space, not inside a
            // block reference.
            WzDbRefPath path;
            path.ids.append(id);
            pRef->setRefPath(path);
            refs.append(pRef);
        }
        pData->setBreakPointRefs(refs);
        // The dictionary must exist before it can be opened below.
        pAnnotation->ensureExtensionDictionary();
        const WzDbObjectPtr pDict = pAnnotation->extensionDictionary().open(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(u"ACAD_BREAKDATA"), pData.get());
        pData->setDimensionId(pAnnotation->objectId());
        return pData;
    }
};

// The same multileader is asked before, between and after, so the protocol is looked up at the
// time of the call and not fixed in the object at creation. The last load also leaves the module
// as TearDown expects it.
TEST_F(MLeaderBreakRecomputeTest, TheModuleGivesTheMultileaderItsRecompute)
{
    const auto p = leader(styleWithBreakSize());
    ASSERT_TRUE(recomputer(p.get()));
    wzUnloadRecomputeDimBlockModule();
    EXPECT_FALSE(recomputer(p.get()));
    ASSERT_TRUE(wzLoadRecomputeDimBlockModule());
    EXPECT_TRUE(recomputer(p.get()));
}

TEST_F(MLeaderBreakRecomputeTest, WithoutBreakDataOrStyleNothingChanges)
{
    const auto p = leader(styleWithBreakSize());
    // A gap from 6 to 7 on segment 1 that no crossing explains. A recompute that ran would replace
    // it, so its survival shows that each refused call left the line alone.
    WzMLeaderLineBreak kept;
    kept.m_segmentIndex = 1;
    kept.m_startPoints.append(WzGePoint3d(6.0, 0.0, 0.0));
    kept.m_endPoints.append(WzGePoint3d(7.0, 0.0, 0.0));
    lineOf(p.get()).m_breaks.append(kept);
    EXPECT_EQ(recomputer(p.get())->recompute(p.get()), eNotApplicable);
    EXPECT_EQ(recomputer(p.get())->recompute(nullptr), eNotApplicable);
    // An extension dictionary without break data.
    p->ensureExtensionDictionary();
    EXPECT_EQ(recomputer(p.get())->recompute(p.get()), eNotApplicable);
    // With this crossing a run would write a gap from 2 to 3 on segment 0; the missing style is
    // now the only thing in its way.
    attachBreakData(p.get(), {crossingAt(2.5)});
    // No style: no break size.
    impl(p.get())->m_styleId = WzDbObjectId();
    EXPECT_EQ(recomputer(p.get())->recompute(p.get()), eNotApplicable);
    ASSERT_EQ(lineOf(p.get()).m_breaks.length(), 1u);
    EXPECT_EQ(lineOf(p.get()).m_breaks[0].m_segmentIndex, 1u);
}

TEST_F(MLeaderBreakRecomputeTest, CrossedSegmentsGetGapsOfTheBreakSize)
{
    // Segments: 0 from (0,0) to (5,0), 1 from (5,0) to the root (10,0); the
    // landing from (10,0) to (12,0).
    const struct
    {
        const char* name;
        // A gap is the break size 1 centred on the crossing and cut off at the ends of its
        // segment: 2.5 gives 2 to 3; 9.8 would give 9.3 to 10.3 but stops at 10 and does not run
        // on into the landing, whose arrays stay empty. At 0.2 it would start at -0.3, before the
        // first vertex: the segment then gets a record with empty arrays, which is not the same as
        // no record.
        std::vector<double> crossings;
        // Per segment with a record: index, gap starts and ends (x).
        std::vector<std::tuple<std::uint32_t, std::vector<double>, std::vector<double>>> records;
        std::vector<double> landingStarts, landingEnds;
    } cases[] = {
        {"none", {}, {}, {}, {}},
        {"middle of segment 0", {2.5}, {{0, {2.0}, {3.0}}}, {}, {}},
        {"near the end of segment 1", {9.8}, {{1, {9.3}, {10.0}}}, {}, {}},
        // A gap from the segment's first vertex is not recorded.
        {"near the start of segment 0", {0.2}, {{0, {}, {}}}, {}, {}},
        {"two in one segment", {1.5, 3.5}, {{0, {1.0, 3.0}, {2.0, 4.0}}}, {}, {}},
        {"the landing", {11.0}, {}, {10.5}, {11.5}},
        {"beyond everything", {20.0}, {}, {}, {}},
    };
    const WzDbObjectId style = styleWithBreakSize();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new multileader each time, in the same place as the earlier ones. Their crossing lines
        // stay in model space too, but only the objects named in the break data cut.
        const auto p = leader(style);
        std::vector<WzDbObjectId> ids;
        for (double x : c.crossings) ids.push_back(crossingAt(x));
        attachBreakData(p.get(), ids);
        // eOk even when nothing is crossed; eNotApplicable is the answer to a null pointer,
        // missing break data or a missing style.
        ASSERT_EQ(recomputer(p.get())->recompute(p.get()), eOk);
        const WzMLeaderLine& line = lineOf(p.get());
        ASSERT_EQ(line.m_breaks.length(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i)
        {
            const auto& [segment, starts, ends] = c.records[i];
            const WzMLeaderLineBreak& b = line.m_breaks[std::uint32_t(i)];
            EXPECT_EQ(b.m_segmentIndex, segment);
            ASSERT_EQ(b.m_startPoints.length(), starts.size());
            ASSERT_EQ(b.m_endPoints.length(), ends.size());
            for (std::size_t k = 0; k < starts.size(); ++k)
            {
                EXPECT_TRUE(near(b.m_startPoints[std::uint32_t(k)], WzGePoint3d(starts[k], 0, 0))) << k;
                EXPECT_TRUE(near(b.m_endPoints[std::uint32_t(k)], WzGePoint3d(ends[k], 0, 0))) << k;
            }
        }
        const WzMLeaderRoot& root = rootOf(p.get());
        ASSERT_EQ(root.m_breakStartPoints.length(), c.landingStarts.size());
        ASSERT_EQ(root.m_breakEndPoints.length(), c.landingEnds.size());
        for (std::size_t k = 0; k < c.landingStarts.size(); ++k)
        {
            EXPECT_TRUE(near(root.m_breakStartPoints[std::uint32_t(k)], WzGePoint3d(c.landingStarts[k], 0, 0)));
            EXPECT_TRUE(near(root.m_breakEndPoints[std::uint32_t(k)], WzGePoint3d(c.landingEnds[k], 0, 0)));
        }
    }
}

TEST_F(MLeaderBreakRecomputeTest, OneVertexLinesAndSharedLandings)
{
    const auto p = leader(styleWithBreakSize());
    WzMLeaderRoot& root = rootOf(p.get());
    // A second line ending at the same root, so at the same last vertex; a
    // third with no stored vertex: only its last one, no segment.
    WzMLeaderLine& second = appendLeaderLine(root.m_leaderLines);
    // Filled in before the next append, which may move the lines in memory.
    second.m_index = 1;
    second.m_rootIndex = root.m_index;
    second.m_vertices.append(WzGePoint3d(10.0, 5.0, 0.0));
    WzMLeaderLine& third = appendLeaderLine(root.m_leaderLines);
    third.m_index = 2;
    third.m_rootIndex = root.m_index;
    // Must go although its line has no segment to check: old records are dropped there too.
    WzMLeaderLineBreak stale;
    third.m_breaks.append(stale);
    // The upright line at x 11 meets only the landing, the level one at y 2 only the second line.
    attachBreakData(p.get(), {crossingAt(11.0), lineFrom({9, 2, 0}, {11, 2, 0})});
    ASSERT_EQ(recomputer(p.get())->recompute(p.get()), eOk);
    EXPECT_TRUE(lineOf(p.get(), 0).m_breaks.isEmpty());
    // The second line (10,5) to (10,0) is crossed at y 2.
    ASSERT_EQ(lineOf(p.get(), 1).m_breaks.length(), 1u);
    // Gaps run in the line's direction, here downwards from (10, 5), so the start has the larger
    // y.
    EXPECT_TRUE(near(lineOf(p.get(), 1).m_breaks[0].m_startPoints[0], WzGePoint3d(10, 2.5, 0)));
    EXPECT_TRUE(near(lineOf(p.get(), 1).m_breaks[0].m_endPoints[0], WzGePoint3d(10, 1.5, 0)));
    EXPECT_TRUE(lineOf(p.get(), 2).m_breaks.isEmpty());
    // The landing is cut once, not once per line.
    ASSERT_EQ(rootOf(p.get()).m_breakStartPoints.length(), 1u);
    EXPECT_TRUE(near(rootOf(p.get()).m_breakStartPoints[0], WzGePoint3d(10.5, 0, 0)));
    EXPECT_TRUE(near(rootOf(p.get()).m_breakEndPoints[0], WzGePoint3d(11.5, 0, 0)));
}

TEST_F(MLeaderBreakRecomputeTest, AReferenceThatOpensNothingAddsNoGapAndIsReportedOnce)
{
    const auto p = leader(styleWithBreakSize());
    const WzDbObjectId gone = crossingAt(2.5);
    {
        const WzDbObjectPtr pGone = gone.open(WzDb::kForWrite);
        // An erased object keeps its id, so the reference still names something but cannot be
        // opened. The inner block lets the line go before recompute runs.
        pGone->erase(true);
    }
    attachBreakData(p.get(), {gone, crossingAt(7.5)});
    // Drops what building the objects may have reported, so the count below is recompute's alone.
    m_recording.codes.clear();
    // The dead reference does not end the run: the second one still gives its gap on segment 1.
    ASSERT_EQ(recomputer(p.get())->recompute(p.get()), eOk);
    ASSERT_EQ(lineOf(p.get()).m_breaks.length(), 1u);
    EXPECT_EQ(lineOf(p.get()).m_breaks[0].m_segmentIndex, 1u);
    // One warning, though there are two segments and a landing to test against the reference.
    EXPECT_EQ(m_recording.codes.size(), 1u);
}

TEST_F(MLeaderBreakRecomputeTest, ClosingAMultileaderThatCrossesALineGivesItsGaps)
{
    // The break data comes through the file filers first.
    const struct
    {
        const char* name;
        int version;  // 0: DXF
    } forms[] = {{"DWG 2013", 27}, {"DWG 2018", 33}, {"DXF", 0}};
    const WzDbObjectId style = styleWithBreakSize();
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.name);
        const WzDbObjectId crossing = crossingAt(2.5);
        WzDbObjectId id;
        {
            // Declared first in this block, so it is released last: the break data is filled and
            // let go before the multileader closes, and the close step finds it complete.
            const auto p = leader(style);
            id = p->objectId();
            // Stays outside the database and serves only as the source for the filers; what the
            // multileader holds is pRead.
            const auto pSource = WzDbBreakData::createObject();
            {
                const auto pRef = WzDbBreakPointRef::createObject();
                WzDbRefPath path;
                path.ids.append(crossing);
                pRef->setRefPath(path);
                WzArray<WzDbBreakPointRefPtr> refs;
                refs.append(pRef);
                pSource->setBreakPointRefs(refs);
                pSource->setDimensionId(id);
            }
            // Attached with no references, so the one counted below can only have come from the
            // file form.
            const auto pRead = attachBreakData(p.get(), {});
            if (form.version > 0)
            {
                WzUInt8Array bytes;
                common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, form.version, m_pDb.get());
                w.openWrite(bytes);
                pSource->writeDwgFields(&w);
                w.closeWrite();
                common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, form.version, m_pDb.get());
                r.openRead(bytes);
                ASSERT_EQ(pRead->readDwgFields(&r), eOk);
            }
            else
            {
                const std::string text = curve_test::CurveTest::writtenDxfText(pSource.get(), 33, false, m_pDb.get());
                ASSERT_EQ(curve_test::CurveTest::readDxfText(pRead.get(), text, 33, m_pDb.get()), eOk);
            }
            ASSERT_EQ(pRead->breakPointRefs().length(), 1u);
        }
        // The first close of the new multileader lays it out and breaks it.
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const WzSmartPtr<WzDbMLeader> pLeader = checkedCast<WzDbMLeader>(pObject.get());
        const WzDbMLeader* p = pLeader.get();
        // No recompute is called in this test; the gap from 2 to 3 comes from the close alone.
        const WzMLeaderLine& line = lineOf(p);
        ASSERT_EQ(line.m_breaks.length(), 1u);
        EXPECT_EQ(line.m_breaks[0].m_segmentIndex, 0u);
        EXPECT_TRUE(near(line.m_breaks[0].m_startPoints[0], WzGePoint3d(2.0, 0, 0)));
        EXPECT_TRUE(near(line.m_breaks[0].m_endPoints[0], WzGePoint3d(3.0, 0, 0)));
    }
}

TEST_F(MLeaderBreakRecomputeTest, TheMultileadersOfTheTestDrawingsHoldNoBreakData)
{
    for (const char* name : {"2013/Leader.dwg", "2018/Leader.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        // Counts the multileaders met, so a drawing without any cannot pass for lack of checks.
        int seen = 0;
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(pSpace.get())->newIterator(); !it->done();
             it->step())
        {
            WzDbObjectPtr pObject;
            // Entities that do not open are passed over. Write mode, since recompute takes a
            // pointer it may change.
            if (it->objectId().openObject(pObject, WzDb::kForWrite, false) != eOk) continue;
            auto* p = dynamic_cast<WzDbMLeader*>(pObject.get());
            if (!p) continue;
            ++seen;
            EXPECT_EQ(recomputer(p)->recompute(p), eNotApplicable);
        }
        EXPECT_GT(seen, 0);
    }
}
TEST_F(MLeaderBreakRecomputeTest, AStaticBreakWithoutPieceIndexCutsTheSegmentsItLiesOn)
{
    // Leader segments carry no line index (-1): a static break naming -1
    // cuts between the feet of its points on each segment they fall on.
    const auto p = leader(styleWithBreakSize());
    const auto pData = attachBreakData(p.get(), {});
    const auto pStatic = WzDbBreakPointRef::createObject();
    pStatic->setBreakType(WzDbBreakPointRef::kStatic);
    pStatic->setPieceIndex(-1);
    // The feet on the x axis are (1, 0) and (2, 0), both within segment 0, so the gap runs from 1
    // to 2. Segment 1 starts at x 5 and the feet miss it.
    pStatic->setPoint1({1.0, 0.5, 0});
    pStatic->setPoint2({2.0, -0.5, 0});
    WzArray<WzDbBreakPointRefPtr> refs;
    refs.append(pStatic);
    pData->setBreakPointRefs(refs);
    ASSERT_EQ(recomputer(p.get())->recompute(p.get()), eOk);
    const WzMLeaderLine& line = lineOf(p.get());
    ASSERT_EQ(line.m_breaks.length(), 1u);
    EXPECT_EQ(line.m_breaks[0].m_segmentIndex, 0u);
    ASSERT_EQ(line.m_breaks[0].m_startPoints.length(), 1u);
    EXPECT_TRUE(near(line.m_breaks[0].m_startPoints[0], WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(line.m_breaks[0].m_endPoints[0], WzGePoint3d(2, 0, 0)));
    // Another index names no leader segment.
    pStatic->setPieceIndex(0);
    // refs holds the same object, so the new index goes in with it.
    pData->setBreakPointRefs(refs);
    ASSERT_EQ(recomputer(p.get())->recompute(p.get()), eOk);
    // The gap of the first run is gone too: a run does not add to the records of the one before.
    EXPECT_TRUE(lineOf(p.get()).m_breaks.isEmpty());
}

} // namespace mleader_break_test
