// Per-scale data of hatches: defaults, the stroke cache, the pattern scale
// taken from the hatch, both file forms with loops of every kind (edges of
// the four types, polylines written or not), hostile edge types, the view
// variant, and the extension that scales the pattern for a new scale.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PerClassDataFixture.h"
#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbScale.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/WzDbHatchBoundaryFiling.h"
#include "database/objects/WzDbDictionary.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "runtime/values/WzResBuf.h"

namespace hatch_context_data_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;

constexpr double kHatchTestPi = std::numbers::pi;

// Exercises the per-scale hatch data by setting their implementation fields directly, sending them
// through the binary or the DXF group filer, and comparing what comes back. The sample loops cover
// the edge types and both polyline cases, and one shared comparison takes a switch for the
// polyline geometry that only one of the file forms keeps. Other tests feed hand-made groups to
// the reader, transform the data, or let the hatch's context interface create them.
class HatchContextDataTest : public PerClassDataTest
{
protected:
    WzSmartPtr<WzDbHatch> newHatch() { return resident<WzDbHatch>(); }
    static WzDbHatchImpl* hrec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    // Also used for view data, whose implementation extends that of the scale data. The cast is
    // unchecked.
    static WzDbHatchScaleContextDataImpl* drec(const WzDbHatchScaleContextData* p)
    {
        return static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzHatchPatternLine patternLine(double angle, WzGePoint2d base, WzGeVector2d offset,
                                            std::initializer_list<double> dashes)
    {
        WzHatchPatternLine l;
        l.angle = angle;
        l.basePoint = base;
        l.offset = offset;
        // Positive lengths are dashes and negative ones gaps; an empty list describes an unbroken
        // line.
        for (double d : dashes) l.dashes.append(d);
        return l;
    }
    // One loop of each kind: an edge loop with all four edge types, a
    // polyline written (flag 512) and one not written, an empty edge loop.
    static std::vector<WzDbHatchLoop> sampleLoops()
    {
        // Four default loops are made at once, and the references below point into the vector. It
        // must not grow after this, or they would dangle.
        std::vector<WzDbHatchLoop> loops(4);
        WzDbHatchLoop& edges = loops[0];
        edges.m_loopType = 1;
        edges.m_hasGeometry = true;
        WzDbHatchEdge line;
        line.m_type = WzDbHatchEdge::kLine;
        line.m_start = WzGePoint2d(0.0, 0.0);
        line.m_end = WzGePoint2d(10.0, 0.0);
        WzDbHatchEdge arc;
        arc.m_type = WzDbHatchEdge::kCircularArc;
        // For arcs m_start holds the centre. With radius 5 about (10, 5), running from -90 to 90
        // degrees, the arc begins at (10, 0), where the line ends, and finishes at (10, 10).
        arc.m_start = WzGePoint2d(10.0, 5.0);
        arc.m_radius = 5.0;
        arc.m_startAngle = -kHatchTestPi / 2.0;
        arc.m_endAngle = kHatchTestPi / 2.0;
        WzDbHatchEdge ellipse;
        ellipse.m_type = WzDbHatchEdge::kEllipticalArc;
        ellipse.m_start = WzGePoint2d(5.0, 10.0);
        ellipse.m_majorAxis = WzGeVector2d(5.0, 0.0);
        // For an ellipse m_radius is the ratio of the axes, not a length: a major axis of 5 and
        // 0.5 give a minor axis of 2.5.
        ellipse.m_radius = 0.5;
        ellipse.m_startAngle = 0.0;
        ellipse.m_endAngle = 2.0 * kHatchTestPi;
        // The only clockwise edge of the sample, so a direction lost in filing would be noticed.
        ellipse.m_ccw = false;
        WzDbHatchEdge spline;
        spline.m_type = WzDbHatchEdge::kSpline;
        spline.m_degree = 2;
        spline.m_rational = true;
        // Six knots match three control points of degree 2, as 3 + 2 + 1 = 6. A change to one of
        // these numbers needs the others changed too.
        for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) spline.m_knots.append(k);
        // Gives the control points (0, 0), (1, 1) and (2, 4) with weights 1, 2 and 3, so that
        // swapped entries would differ.
        for (int i = 0; i < 3; ++i)
        {
            spline.m_controlPoints.append(WzGePoint2d(i, i * i));
            spline.m_weights.append(1.0 + i);
        }
        // Fit point and tangents are there for the version test, which expects them to be missing
        // from the older file.
        spline.m_fitPoints.append(WzGePoint2d(0.5, 0.25));
        spline.m_startTangent = WzGeVector2d(1.0, 0.0);
        spline.m_endTangent = WzGeVector2d(0.0, 1.0);
        edges.m_edges = {line, arc, ellipse, spline};
        WzDbHatchLoop& written = loops[1];
        written.m_loopType = WzDbHatchLoop::kPolyline | 512;
        written.m_hasGeometry = true;
        written.m_hasBulges = true;
        written.m_closed = true;
        // One bulge for each vertex: 0, 0.25 and 0.5. The comparison below reads both arrays with
        // the same index and relies on equal lengths.
        for (int i = 0; i < 3; ++i)
        {
            written.m_vertices.append(WzGePoint2d(i, -i));
            written.m_bulges.append(0.25 * i);
        }
        WzDbHatchLoop& unwritten = loops[2];
        // A full copy of the polyline above, after which the type is replaced. The two loops
        // differ only in flag 512, so any difference after filing comes from that flag.
        unwritten = written;
        unwritten.m_loopType = WzDbHatchLoop::kPolyline;
        // This loop claims to have geometry but contains no edges, which tests an edge count of
        // zero.
        loops[3].m_loopType = 16;
        loops[3].m_hasGeometry = true;
        return loops;
    }
    static void expectSameLoops(const std::vector<WzDbHatchLoop>& got, const std::vector<WzDbHatchLoop>& want,
                                bool unwrittenPolylineKept)
    {
        // ASSERT_EQ leaves only this helper, not the calling test, but that is enough to protect
        // the indexing that follows.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE("loop " + std::to_string(i));
            EXPECT_EQ(got[i].m_loopType, want[i].m_loopType);
            // Edge loops and polylines with flag 512 keep their geometry in both file forms. A
            // polyline without the flag keeps it only where the caller says so.
            const bool kept = !want[i].isPolyline() || (want[i].m_loopType & 512) || unwrittenPolylineKept;
            EXPECT_EQ(got[i].carriesGeometry(), kept && want[i].carriesGeometry());
            // For a loop without kept geometry only the type and the missing geometry are checked;
            // its arrays have nothing to compare.
            if (!kept) continue;
            ASSERT_EQ(got[i].m_vertices.length(), want[i].m_vertices.length());
            for (std::uint32_t k = 0; k < got[i].m_vertices.length(); ++k)
            {
                EXPECT_TRUE(got[i].m_vertices[k].isEqualTo(want[i].m_vertices[k]));
                EXPECT_NEAR(got[i].m_bulges[k], want[i].m_bulges[k], 1e-12);
            }
            ASSERT_EQ(got[i].m_edges.size(), want[i].m_edges.size());
            for (std::size_t k = 0; k < got[i].m_edges.size(); ++k)
            {
                const WzDbHatchEdge& a = got[i].m_edges[k];
                const WzDbHatchEdge& b = want[i].m_edges[k];
                EXPECT_EQ(a.m_type, b.m_type);
                EXPECT_TRUE(a.m_start.isEqualTo(b.m_start));
                EXPECT_NEAR(a.m_radius, b.m_radius, 1e-12);
                EXPECT_NEAR(a.m_startAngle, b.m_startAngle, 1e-12) << k;
                EXPECT_NEAR(a.m_endAngle, b.m_endAngle, 1e-12) << k;
                EXPECT_EQ(a.m_ccw, b.m_ccw);
                EXPECT_EQ(a.m_knots.length(), b.m_knots.length());
                EXPECT_EQ(a.m_weights.length(), b.m_weights.length());
                EXPECT_EQ(a.m_fitPoints.length(), b.m_fitPoints.length());
                EXPECT_TRUE(a.m_endTangent.isEqualTo(b.m_endTangent));
            }
        }
    }
};

TEST_F(HatchContextDataTest, DefaultsAndTheStrokeCache)
{
    const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
    EXPECT_EQ(drec(p.get())->m_patternScale, 1.0);
    EXPECT_TRUE(p->patternDirection().isEqualTo(WzGeVector3d(1.0, 0.0, 0.0)));
    EXPECT_TRUE(p->patternLines().empty());
    EXPECT_EQ(p->numLoops(), 0u);
    EXPECT_FALSE(p->strokesValid());
    WzArray<WzGePoint2d> starts, ends;
    starts.append(WzGePoint2d(0.0, 0.0));
    starts.append(WzGePoint2d(1.0, 1.0));
    ends.append(WzGePoint2d(2.0, 0.0));
    ends.append(WzGePoint2d(3.0, 1.0));
    // Start and end points are passed as two parallel arrays, with equal indexes forming one
    // stroke.
    p->setStrokes(starts, ends);
    EXPECT_TRUE(p->strokesValid());
    EXPECT_EQ(p->numStrokes(), 2u);
    WzGePoint2d s, e;
    p->strokeAt(1, s, e);
    EXPECT_TRUE(e.isEqualTo(WzGePoint2d(3.0, 1.0)));
    // With two strokes the last valid index is 1; the count itself is already refused by an
    // exception.
    EXPECT_EQ(thrownCode([&] { p->strokeAt(2, s, e); }), eInvalidIndex);
    // Marks the cache as stale, after which it no longer counts as valid.
    p->setStrokesOutdated(true);
    EXPECT_FALSE(p->strokesValid());
    // The strokes are never filed.
    EXPECT_EQ(dwgRoundTrip(p.get())->numStrokes(), 0u);
}

TEST_F(HatchContextDataTest, CopyFromAHatchTakesThePatternAndTheScale)
{
    const WzSmartPtr<WzDbHatch> pHatch = newHatch();
    // Written straight into the implementation, so that no pattern has to be loaded or evaluated
    // for the test.
    hrec(pHatch.get())->m_patternLines = {patternLine(0.5, WzGePoint2d(1.0, 2.0), WzGeVector2d(0.0, 3.0), {1.0, -0.5})};
    const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
    // Without a scale the pattern scale stays 1.
    p->copyContentsFrom(pHatch.get());
    ASSERT_EQ(p->patternLines().size(), 1u);
    EXPECT_EQ(p->patternLines()[0].dashes[1], -0.5);
    EXPECT_EQ(drec(p.get())->m_patternScale, 1.0);
    // 1:50 (paper 1, drawing 50): 50.
    p->setContext(scale(u"1:50").get());
    p->copyContentsFrom(pHatch.get());
    // The factor is drawing units over paper units, 50 / 1. The first copy gave 1 only because no
    // scale was set at that time.
    EXPECT_DOUBLE_EQ(drec(p.get())->m_patternScale, 50.0);
    // The view data take nothing from a hatch.
    const WzDbHatchViewContextDataPtr pView = WzDbHatchViewContextData::createInstance();
    pView->copyContentsFrom(pHatch.get());
    EXPECT_TRUE(pView->patternLines().empty());
}

TEST_F(HatchContextDataTest, BothFileFormsKeepPatternAndLoops)
{
    const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
    p->setContext(scale(u"1:4").get());
    p->setPatternLines({patternLine(kHatchTestPi / 4.0, WzGePoint2d(1.0, 2.0), WzGeVector2d(-0.5, 3.0), {1.0, -0.5}),
                        patternLine(0.0, WzGePoint2d(0.0, 0.0), WzGeVector2d(0.0, 1.0), {})});
    p->setPatternDirection(WzGeVector3d(0.0, 1.0, 0.0));
    // Set directly, because setContext alone does not derive the pattern scale; copying from a
    // hatch does.
    drec(p.get())->m_patternScale = 4.0;
    drec(p.get())->m_loops = sampleLoops();
    // One version on either side of the point from which spline fit data are filed.
    for (int version : {27, 33})
    {
        SCOPED_TRACE(version);
        const WzDbHatchScaleContextDataPtr pDwg = dwgRoundTrip(p.get(), version);
        ASSERT_EQ(pDwg->patternLines().size(), 2u);
        EXPECT_NEAR(pDwg->patternLines()[0].angle, kHatchTestPi / 4.0, 1e-15);
        EXPECT_EQ(pDwg->patternLines()[0].dashes.length(), 2u);
        EXPECT_EQ(drec(pDwg.get())->m_patternScale, 4.0);
        EXPECT_TRUE(pDwg->patternDirection().isEqualTo(WzGeVector3d(0.0, 1.0, 0.0)));
        std::vector<WzDbHatchLoop> want = sampleLoops();
        // Fit data are filed only after version 27.
        if (version <= 27)
        {
            // The expected loops are cut down to what the older version can hold: the spline, edge
            // 3 of loop 0, loses its fit point and both tangents.
            want[0].m_edges[3].m_fitPoints.setLogicalLength(0);
            want[0].m_edges[3].m_startTangent = want[0].m_edges[3].m_endTangent = WzGeVector2d();
        }
        // The binary form keeps the geometry of the polyline without flag 512 as well, hence true
        // here and false for DXF below.
        expectSameLoops(drec(pDwg.get())->m_loops, want, true);
    }
    // The filer is passed in so that its groups can still be inspected after the round trip.
    WzDxfGroupFiler f;
    const WzDbHatchScaleContextDataPtr pDxf = dxfRoundTrip(p.get(), &f);
    ASSERT_EQ(pDxf->patternLines().size(), 2u);
    EXPECT_NEAR(pDxf->patternLines()[0].angle, kHatchTestPi / 4.0, 1e-12);
    EXPECT_NEAR(pDxf->patternLines()[0].offset.x, -0.5, 1e-15);
    EXPECT_EQ(drec(pDxf.get())->m_patternScale, 4.0);
    // A polyline loop without flag 512 files no geometry.
    expectSameLoops(drec(pDxf.get())->m_loops, sampleLoops(), false);
    // The full-turn elliptical arc writes exactly 0 and a full turn (the
    // group filer keeps radians; a file filer writes 0 and 360 degrees).
    const WzArray<int> codes = f.codes();
    std::vector<double> angles;
    for (std::uint32_t i = 0; i < codes.length(); ++i)
        if (codes[i] == 50 || codes[i] == 51) angles.push_back(f.groups()[i]->doubleValue());
    // Two pairs are expected, the circular arc's first and the elliptical arc's second, in the
    // order of the edges. Indexes 2 and 3 are therefore the ellipse.
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_EQ(angles[2], 0.0);
    // Compared exactly, not within a tolerance: a full turn that came out slightly smaller or
    // wrapped to 0 would change the shape read back.
    EXPECT_EQ(angles[3], 2.0 * kHatchTestPi);
}

TEST_F(HatchContextDataTest, DxfReadingRules)
{
    const WzDbHatchScaleContextDataPtr pBase = WzDbHatchScaleContextData::createInstance();
    // Builds an input whose common part is genuine and whose hatch part is given group by group,
    // so each case can break one thing.
    auto groupsWith = [&](std::initializer_list<WzResBufPtr> tail, bool marker) {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        // The qualified name calls the base class version without virtual dispatch. That leaves
        // out the hatch section, which the marker and the tail then supply.
        pBase->WzDbAnnotScaleObjectContextData::writeDxfFields(f.get());
        if (marker) f->append(WzResBuf::newStringBuffer(100, WzString(u"AcDbHatchObjectContextData")));
        for (const WzResBufPtr& g : tail) f->append(g);
        // The filer stands at its end after writing and has to go back to the start before it can
        // be read.
        f->rewind();
        return f;
    };
    // Without the marker nothing more is read.
    {
        auto f = groupsWith({WzResBuf::newDoubleBuffer(40, 7.0)}, false);
        const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
        ASSERT_EQ(p->readDxfFields(f.get()), eOk);
        // The 40 with value 7 is not taken up, and the default pattern scale of 1 remains.
        EXPECT_EQ(drec(p.get())->m_patternScale, 1.0);
    }
    // No loops: the output ends with 90 = 0 and reads back empty.
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        pBase->writeDxfFields(&f);
        // The loop count is the last group of the section, so empty data still write it, and a
        // reader can tell "none" from a section cut short.
        EXPECT_EQ(f.codes()[f.codes().length() - 1], 90);
        EXPECT_EQ(f.groups()[f.groups().length() - 1]->int32Value(), 0);
    }
    // An edge type 5 is refused with 67; type 1 edges keep their loop.
    for (std::int16_t type : {std::int16_t(5), std::int16_t(0), std::int16_t(1)})
    {
        SCOPED_TRACE(type);
        // The first 90 is the number of loops, the second the type of the one loop. 93 announces
        // one edge, and 72 gives its type, followed by the points of a line.
        auto f = groupsWith({WzResBuf::newInt32Buffer(90, 1), WzResBuf::newInt32Buffer(90, 1),
                             WzResBuf::newBoolBuffer(290, false), WzResBuf::newInt32Buffer(93, 1),
                             WzResBuf::newInt16Buffer(72, type), WzResBuf::newPointBuffer(10, 1.0, 2.0, 0.0),
                             WzResBuf::newPointBuffer(11, 3.0, 4.0, 0.0)},
                            true);
        const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
        // Valid edge types run from 1 to 4, so 0 and 5 test both sides of the range.
        if (type != 1)
        {
            EXPECT_EQ(thrownCode([&] { p->readDxfFields(f.get()); }), eInvalidGroupCode);
            continue;
        }
        ASSERT_EQ(p->readDxfFields(f.get()), eOk);
        ASSERT_EQ(p->numLoops(), 1u);
        ASSERT_EQ(drec(p.get())->m_loops[0].m_edges.size(), 1u);
        // Group 11 ends up as the end point, which shows that the groups after the edge type were
        // read as those of a line.
        EXPECT_TRUE(drec(p.get())->m_loops[0].m_edges[0].m_end.isEqualTo(WzGePoint2d(3.0, 4.0)));
    }
    // A huge edge count with few groups ends at the object's end.
    {
        auto f = groupsWith({WzResBuf::newInt32Buffer(90, 1), WzResBuf::newInt32Buffer(90, 1),
                             WzResBuf::newBoolBuffer(290, false), WzResBuf::newInt32Buffer(93, 0x7FFFFFFF),
                             WzResBuf::newInt16Buffer(72, 1), WzResBuf::newPointBuffer(10, 1.0, 2.0, 0.0)},
                            true);
        const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
        // The reader must stop at the end of the groups and not trust the announced 2147483647
        // edges, neither for looping nor for reserving memory. It still reports success.
        ASSERT_EQ(p->readDxfFields(f.get()), eOk);
        ASSERT_EQ(p->numLoops(), 1u);
        // The single edge lacks its end point. Whether it is kept or dropped is left open; only
        // edges without any groups are ruled out.
        EXPECT_LE(drec(p.get())->m_loops[0].m_edges.size(), 1u);
    }
}

TEST_F(HatchContextDataTest, ViewDataFileTheirViewFields)
{
    const WzDbHatchViewContextDataPtr p = WzDbHatchViewContextData::createInstance();
    auto* v = static_cast<WzDbHatchViewContextDataImpl*>(WzDbObjectImpl::getImpl(p.get()));
    v->m_viewObjectId = m_pDb->modelSpaceBlockId();
    // Opposite to the z axis, and unlike the default pattern direction, so that a mix-up of the
    // two vectors would show.
    v->m_viewDirection = WzGeVector3d(0.0, 0.0, -1.0);
    v->m_viewAngle = 0.75;
    v->m_viewFlag = true;
    drec(p.get())->m_patternScale = 3.0;
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form);
        WzDxfGroupFiler f;
        // Form 0 goes through the binary filer and form 1 through the DXF groups; the same
        // expectations hold for both.
        const WzDbHatchViewContextDataPtr pBack = form == 0 ? dwgRoundTrip(p.get()) : dxfRoundTrip(p.get(), &f);
        const auto* b = static_cast<WzDbHatchViewContextDataImpl*>(WzDbObjectImpl::getImpl(pBack.get()));
        EXPECT_EQ(b->m_viewObjectId, m_pDb->modelSpaceBlockId());
        EXPECT_TRUE(b->m_viewDirection.isEqualTo(WzGeVector3d(0.0, 0.0, -1.0)));
        EXPECT_NEAR(b->m_viewAngle, 0.75, 1e-12);
        EXPECT_TRUE(b->m_viewFlag);
        // The scale section's 10 and 290 do not take the view's values.
        EXPECT_EQ(b->m_patternScale, 3.0);
        // The pattern direction was never set and must still be the x axis, although the view
        // direction is filed in the same object.
        EXPECT_TRUE(pBack->patternDirection().isEqualTo(WzGeVector3d(1.0, 0.0, 0.0)));
    }
    // After loading, the context comes from the view collection.
    p->setContext(scale(u"1:2").get());
    // Drops the held context, so that the restore has to find one again, as it does after reading
    // a file.
    p->releaseContext();
    WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 33);
    // Both collections have a context named 1:2, but they are different objects. The data must
    // hold the one from the view collection.
    EXPECT_EQ(p->context().get(), annotationScaleViewCollection(m_pDb.get())->getContext(WzString(u"1:2")).get());
    EXPECT_NE(p->context().get(), scale(u"1:2").get());
}

TEST_F(HatchContextDataTest, ViewDataNamingNoScaleOfItsOwnKeepNoContext)
{
    // After loading, data whose scale id names a layer, or a scale whose
    // name another scale of the list holds, find no view context.
    WzDbObjectId second;
    {
        // A second scale with the name 1:2 but 3 drawing units, stored under a key of its own. Its
        // id is valid, while a search by its name finds the other 1:2.
        const WzDbScalePtr pSecond = WzDbScale::createObject();
        pSecond->setScaleName(WzString(u"1:2"));
        pSecond->setDrawingUnits(3.0);
        second = checkedCast<WzDbDictionary>(m_pDb->scaleListDictionaryId(true).openOrThrow(WzDb::kForWrite).get())
                     ->setAt(WzString(u"*A"), pSecond.get());
    }
    for (const WzDbObjectId& named : {m_pDb->layerZeroId(), second})
    {
        const WzDbHatchViewContextDataPtr p = WzDbHatchViewContextData::createInstance();
        // A free-standing annotation scale serves only to carry the chosen id into the data. Its
        // values are copied, changed and set back as a whole.
        const WzDbAnnotationScalePtr pNamed = WzDbAnnotationScale::createObject();
        WzDbAnnotationScaleData values = pNamed->data();
        values.m_scaleId = named;
        pNamed->setData(values);
        p->setContext(pNamed.get());
        p->releaseContext();
        // Neither id may stop the load: the restore returns normally and leaves the context null.
        EXPECT_NO_THROW(WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 33));
        EXPECT_FALSE(p->context());
    }
}

TEST_F(HatchContextDataTest, TransformCarriesPatternLoopsAndStrokes)
{
    const WzDbHatchScaleContextDataPtr p = WzDbHatchScaleContextData::createInstance();
    p->setPatternLines({patternLine(0.0, WzGePoint2d(1.0, 0.0), WzGeVector2d(0.0, 1.0), {2.0, -1.0})});
    drec(p.get())->m_loops = sampleLoops();
    WzArray<WzGePoint2d> starts, ends;
    starts.append(WzGePoint2d(1.0, 0.0));
    ends.append(WzGePoint2d(2.0, 0.0));
    p->setStrokes(starts, ends);
    // Twice as large about the origin, turned a quarter.
    WzGeMatrix2d m;
    m.setToRotation(kHatchTestPi / 2.0, WzGePoint2d(0.0, 0.0));
    WzGeMatrix2d s;
    s.setToScaling(2.0, WzGePoint2d(0.0, 0.0));
    // The right factor acts first, so this scales and then turns. Both are about the origin, so
    // here the order makes no difference.
    p->transformBy(m * s);
    const WzHatchPatternLine& line = p->patternLines()[0];
    EXPECT_NEAR(line.angle, kHatchTestPi / 2.0, 1e-12);
    // (1, 0) is scaled to (2, 0) and turned to (0, 2). The offset is a vector and goes the same
    // way, from (0, 1) over (0, 2) to (-2, 0).
    EXPECT_TRUE(line.basePoint.isEqualTo(WzGePoint2d(0.0, 2.0)));
    EXPECT_TRUE(line.offset.isEqualTo(WzGeVector2d(-2.0, 0.0)));
    // Dash lengths follow the scale factor alone and keep their sign, so a gap stays a gap.
    EXPECT_NEAR(line.dashes[0], 4.0, 1e-12);
    EXPECT_NEAR(line.dashes[1], -2.0, 1e-12);
    WzGePoint2d a, b;
    p->strokeAt(0, a, b);
    // The cached strokes move with the data: the end point (2, 0) becomes (4, 0) and then (0, 4).
    EXPECT_TRUE(b.isEqualTo(WzGePoint2d(0.0, 4.0)));
    const WzDbHatchEdge& arc = drec(p.get())->m_loops[0].m_edges[1];
    // The centre (10, 5) is scaled to (20, 10) and turned to (-10, 20).
    EXPECT_TRUE(arc.m_start.isEqualTo(WzGePoint2d(-10.0, 20.0)));
    EXPECT_NEAR(arc.m_radius, 10.0, 1e-12);
    // The start angle of -90 degrees grows by the quarter turn to 0, and the end angle from 90 to
    // 180 degrees.
    EXPECT_NEAR(arc.m_startAngle, 0.0, 1e-12);
    EXPECT_NEAR(arc.m_endAngle, kHatchTestPi, 1e-12);

    // A mirror in the y axis: the arc from -90 to 90 degrees (its right half)
    // becomes the left half, 90 to 270 degrees; bulges turn over.
    const WzDbHatchScaleContextDataPtr q = WzDbHatchScaleContextData::createInstance();
    drec(q.get())->m_loops = sampleLoops();
    WzGeMatrix2d mirror;
    // A new matrix is the identity, so changing this one element negates x and leaves y alone.
    mirror(0, 0) = -1.0;
    q->transformBy(mirror);
    const WzDbHatchEdge& flipped = drec(q.get())->m_loops[0].m_edges[1];
    EXPECT_TRUE(flipped.m_start.isEqualTo(WzGePoint2d(-10.0, 5.0)));
    // The arc's mid point (angle 0 before) is now at angle pi.
    const double mid = 0.5 * (flipped.m_startAngle + flipped.m_endAngle);
    // The cosine is compared because the angles may differ by full turns: a middle of 180 or -180
    // degrees means the same arc.
    EXPECT_NEAR(std::cos(mid), -1.0, 1e-12);
    // The end angle must stay above the start angle by half a turn. Merely mirrored angles would
    // run backwards, or describe the other half of the circle.
    EXPECT_NEAR(flipped.m_endAngle - flipped.m_startAngle, kHatchTestPi, 1e-12);
    // The third bulge is 0.25 * 2 = 0.5 before the mirror; its sign gives the side to which the
    // segment curves.
    EXPECT_NEAR(drec(q.get())->m_loops[1].m_bulges[2], -0.5, 1e-15);
}

TEST_F(HatchContextDataTest, AddingAScaleEnlargesThePattern)
{
    const WzSmartPtr<WzDbHatch> pHatch = newHatch();
    hrec(pHatch.get())->m_patternLines = {patternLine(0.0, WzGePoint2d(1.0, 1.0), WzGeVector2d(0.0, 0.5), {0.25, -0.25}),
                                          patternLine(kHatchTestPi / 2.0, WzGePoint2d(3.0, 1.0), WzGeVector2d(-0.5, 0.0), {})};
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pHatch.get());
    // 1:4: the pattern four times as large about the first line's base.
    ASSERT_EQ(pInterface->addContext(pHatch.get(), scale(u"1:4").get()), eOk);
    // The same scale is passed a second time and accepted as well. The list then holds two
    // entries, of which only the first is the default.
    ASSERT_EQ(pInterface->addContext(pHatch.get(), scale(u"1:4").get()), eOk);
    const WzDbContextDataList* pList = wzContextDataSet(pHatch.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_EQ(pList->size(), 2u);
    const auto pData = checkedCast<WzDbHatchScaleContextData>(pList->entry(0).m_pData.get());
    EXPECT_TRUE(pData->isDefault());
    EXPECT_FALSE(pList->entry(1).m_pData->isDefault());
    // The copy runs before the data has its scale: the pattern scale stays.
    EXPECT_EQ(drec(pData.get())->m_patternScale, 1.0);
    const std::vector<WzHatchPatternLine>& lines = pData->patternLines();
    EXPECT_TRUE(lines[0].basePoint.isEqualTo(WzGePoint2d(1.0, 1.0)));
    // Offsets have no base point and are simply multiplied: 0.5 becomes 2, just as the dash of
    // 0.25 becomes 1.
    EXPECT_TRUE(lines[0].offset.isEqualTo(WzGeVector2d(0.0, 2.0)));
    EXPECT_NEAR(lines[0].dashes[0], 1.0, 1e-12);
    // The second line's base point is enlarged about that of the first: 1 + 4 * (3 - 1) = 9 in x,
    // while y is equal for both and stays 1. This keeps the lines of the pattern in step.
    EXPECT_TRUE(lines[1].basePoint.isEqualTo(WzGePoint2d(9.0, 1.0)));
    EXPECT_NEAR(lines[1].angle, kHatchTestPi / 2.0, 1e-12);
    // The hatch's own pattern is untouched; the storage holds both entries.
    EXPECT_NEAR(hrec(pHatch.get())->m_patternLines[0].dashes[0], 0.25, 1e-15);
    // For a resident hatch the data are stored below its extension dictionary, which addContext
    // has created by now.
    EXPECT_FALSE(pHatch->extensionDictionary().isNull());

    // The view collection makes view data; an unknown collection none.
    const WzDbObjectContextPtr pView = annotationScaleViewCollection(m_pDb.get())->getContext(WzString(u"1:2"));
    ASSERT_EQ(pInterface->addContext(pHatch.get(), pView.get()), eOk);
    // The exact class is compared, since a cast to the scale data would not tell the view data
    // apart from them.
    EXPECT_EQ(wzContextDataSet(pHatch.get())
                  ->findCollection(WzString(kWzAnnotationScaleViewCollection))
                  ->entry(0)
                  .m_pData->dynamicClass(),
              WzDbHatchViewContextData::desc());
    // A hatch outside a database gets its data; nothing is stored.
    const WzSmartPtr<WzDbHatch> pLoose = WzDbHatch::createObject();
    ASSERT_EQ(pInterface->addContext(pLoose.get(), scale(u"1:2").get()), eOk);
    // Without a database there is no place for a dictionary, so the data are held only by the
    // hatch's context set.
    EXPECT_TRUE(pLoose->extensionDictionary().isNull());
}
} // namespace hatch_context_data_test
