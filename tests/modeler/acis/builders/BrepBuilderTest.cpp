/*
 * Faces, loops, edges and coedges are recorded in a builder by id, and the finished body or the
 * error code is compared with what the test expects. Bodies are checked by walking their topology,
 * by writing and rereading the text, or by measuring area and perimeter. Failures arrive as
 * WzError exceptions, which a small wrapper turns into result codes. Tests that build bodies need
 * the engine and the modeler module, so they use the fixture; the validator tests work on a plain
 * base builder without it. The creator tests reach one-face bodies from curve loops and from
 * drawing entities instead of recorded ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "BuilderTestSupport.h"
#include "database/registry/WzDwgModule.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisBrepBuilder.h"
#include "modeler/acis/builders/BrepBuilderValidator.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Tedge.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/TrimmedFaceBody.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace brep_builder_test
{
using namespace acistest;
using buildertest::regionMeasures;

// An extruded parabola: u across the arc (degree 2), v along z (height 2),
// moved off the origin.
WzGeNurbSurface patch()
{
    // The v index runs fastest: both heights of an arc point are appended before the next arc
    // point. The net is 3 by 2, and the other order would twist the surface.
    WzArray<WzGePoint3d> points;
    const WzGePoint3d arc[3] = {{1.0, -2.0, 0.5}, {2.0, -1.0, 0.5}, {3.0, -2.0, 0.5}};
    for (const WzGePoint3d& p : arc)
        for (const double z : {0.0, 2.0}) points.append(p + WzGeVector3d(0.0, 0.0, z));
    // The end knots are repeated degree + 1 times, so the patch reaches its corner control points:
    // (1, -2, 0.5) at (0, 0) and (3, -2, 2.5) at (1, 1). The counts follow from points + degree +
    // 1: 3 + 2 + 1 = 6 and 2 + 1 + 1 = 4.
    const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
    return WzGeNurbSurface(2, 1, 0, 0, 3, 2, points, WzArray<double>(), WzGeKnotVector(6, ku), WzGeKnotVector(4, kv));
}

// Degree 1 over the knots 0, 0, 1, 1 makes the parameter interval [0, 1], the same as the knot
// range of the patch, so a point at t here belongs to the iso curve point at t.
WzGeNurbCurve2d uvLine(double u0, double v0, double u1, double v1)
{
    WzArray<WzGePoint2d> points;
    points.append(WzGePoint2d(u0, v0));
    points.append(WzGePoint2d(u1, v1));
    const double k[] = {0, 0, 1, 1};
    return WzGeNurbCurve2d(1, WzGeKnotVector(4, k), points);
}

// The patch's boundary: edges along v = 0, u = 1, v = 1, u = 0, each a 3D
// iso curve with its parameter line; the last two run against the loop.
struct Boundary
{
    WzGeNurbSurface surface;
    WzGeNurbCurve3d curves[4];
    WzGeNurbCurve2d params[4];
    // The loop visits (0, 0), (1, 0), (1, 1), (0, 1). The curve at v = 1 runs from (0, 1) to (1,
    // 1) and the one at u = 0 from (0, 0) to (0, 1), so both must be walked backwards to keep the
    // chain going.
    bool reversed[4] = {false, false, true, true};
    // The 3D curves stay exact while a non-zero shift displaces the first parameter line. On the
    // default patch a shift of 0.002 gives v = 0.001, which evaluates to z = 0.502 while the edge
    // stays at z = 0.5.
    explicit Boundary(double shift = 0.0, const WzGeNurbSurface& on = patch()) : surface(on)
    {
        surface.getIsoCurveAtV(0.0, curves[0]);
        surface.getIsoCurveAtU(1.0, curves[1]);
        surface.getIsoCurveAtV(1.0, curves[2]);
        surface.getIsoCurveAtU(0.0, curves[3]);
        // shift moves the first parameter line in v (the surface is 2 high).
        params[0] = uvLine(0.0, shift / 2.0, 1.0, shift / 2.0);
        params[1] = uvLine(1.0, 0.0, 1.0, 1.0);
        params[2] = uvLine(0.0, 1.0, 1.0, 1.0);
        params[3] = uvLine(0.0, 0.0, 0.0, 1.0);
    }
    // The parameter lines and reversed flags are used even when another surface or other curves
    // are passed, so a test can swap one ingredient and keep the rest of the record valid.
    void record(WzIBrepBuilder& b, const WzGeSurface* pSurface = nullptr, const WzGeCurve3d* const* pCurves = nullptr)
    {
        const std::int32_t face = b.appendFace(pSurface ? pSurface : &surface, false);
        const std::int32_t loop = b.appendLoop(face);
        for (int i = 0; i < 4; ++i)
        {
            // An edge is appended once and used by one coedge, so the edge ids follow the boundary
            // order; the coedge carries the direction and the parameter line.
            const std::int32_t edge = b.appendEdge(pCurves ? pCurves[i] : &curves[i]);
            b.appendCoedge(loop, edge, reversed[i], &params[i]);
        }
    }
};

// Returns eOk when the call completes. An exception of another type is not caught here and fails
// the test instead of being reported as a code.
template <class F>
WzResult thrown(F f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

// Loads the modeler module for one test and unloads it again, so no test depends on state left by
// another.
class BrepBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are changed through a copy, which leaves m_savedHooks as they were found for
        // TearDown to put back.
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        // The engine has to be up before the module entry is called and the module initialised;
        // TearDown undoes these steps in the reverse order.
        engineInitialize(&m_system);
        m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
        m_pModule->initApp();
    }
    void TearDown() override
    {
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    // The reference leads into the body's own model, so the body pointer must stay alive for as
    // long as the result, or a walk taken from it, is in use.
    const ACIS::File& modelOf(const WzModelerGeometryPtr& pBody)
    {
        const auto* pImpl = dynamic_cast<const WzModelerGeometryImpl*>(pBody.get());
        EXPECT_NE(pImpl, nullptr);
        return *pImpl->model();
    }

    // Held as a member because its address is given to engineInitialize and it must still exist
    // when TearDown shuts the engine down.
    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
};

// The builder comes from the host services rather than from a constructor, which works after the
// fixture's initApp. The 7 is an arbitrary kind that has to come back unchanged.
TEST_F(BrepBuilderTest, HostServicesHandOutABuilderOnceTheModuleIsLoaded)
{
    WzStaticRxObject<HvHostAppServices> services;
    WzRxObjectPtr builder;
    ASSERT_EQ(services.createBrepBuilder(builder, 7), eOk);
    auto* pBuilder = dynamic_cast<WzIBrepBuilder*>(builder.get());
    ASSERT_NE(pBuilder, nullptr);
    EXPECT_EQ(pBuilder->builderKind(), 7);
}

TEST_F(BrepBuilderTest, RecordingChecksEveryIdBeforeAnythingChanges)
{
    WzStaticRxObject<AcisBrepBuilder> b(0);
    const WzGePlane plane;
    const WzGeLineSeg3d line(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    // These three calls fail before anything valid is recorded. The ids that follow still start at
    // 0, which shows that a refused call uses up no id.
    EXPECT_EQ(thrown([&] { b.appendFace(nullptr, false); }), eInvalidInput);
    EXPECT_EQ(thrown([&] { b.appendEdge(nullptr); }), eInvalidInput);
    EXPECT_EQ(thrown([&] { b.appendLoop(0); }), eInvalidInput);
    EXPECT_EQ(b.appendFace(&plane, false), 0);
    EXPECT_EQ(b.appendLoop(0), 0);
    EXPECT_EQ(b.appendEdge(&line), 0);
    // The largest int and -1 test both ends of the id range, while an id equal to the count tests
    // the first value past the end: with one edge recorded, 0 is valid and 1 is not.
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(thrown([&] { b.appendCoedge(0, 1, false, nullptr); }), eInvalidInput); // edge id = edge count
    EXPECT_EQ(thrown([&] { b.appendCoedge(big, 0, false, nullptr); }), eInvalidInput);
    EXPECT_EQ(thrown([&] { b.appendCoedge(-1, 0, false, nullptr); }), eInvalidInput);
    EXPECT_EQ(thrown([&] { b.appendLoop(big); }), eInvalidInput);
    // The first refused coedge named a valid loop and a bad edge, so an empty list proves that the
    // edge is checked before the loop is touched.
    EXPECT_TRUE(b.loops()[0].coedges.empty());
    // One edge may be used by two coedges, here in opposite directions; they get the ids 0 and 1.
    EXPECT_EQ(b.appendCoedge(0, 0, true, nullptr), 0);
    EXPECT_EQ(b.appendCoedge(0, 0, false, nullptr), 1);
    EXPECT_EQ(b.faces()[0].loopIds, std::vector<std::int32_t>{0});
    int data = 3;
    b.setClientData(nullptr, &data);
    // The builder hands back the same address it was given, so the data stays with the caller.
    EXPECT_EQ(b.clientData(), &data);
    // The base class can record but not finish or hold client data; those two calls report
    // eNotImplementedYet until a derived builder supplies them.
    WzStaticRxObject<WzBrepBuilderBase> base(1);
    EXPECT_EQ(thrown([&] { base.setClientData(nullptr, &data); }), eNotImplementedYet);
    EXPECT_EQ(thrown([&] { base.finishBody(); }), eNotImplementedYet);
    // Other tests finish bodies with the same class and kind 0, so it is the lack of any recorded
    // face that leads to this code.
    WzStaticRxObject<AcisBrepBuilder> empty(0);
    EXPECT_EQ(thrown([&] { empty.finishBody(); }), eNotImplementedYet);
}

// The four curves have eight ends, but neighbours meet at the corners and must share a vertex,
// hence 4 vertices and not 8.
TEST_F(BrepBuilderTest, OneTrimmedFaceBecomesABody)
{
    Boundary boundary;
    WzStaticRxObject<AcisBrepBuilder> b(0);
    boundary.record(b);
    const WzModelerGeometryPtr pBody = b.finishBody();
    ASSERT_TRUE(pBody);
    const ACIS::File& model = modelOf(pBody);
    const TopologyWalk w = walkTopology(model);
    EXPECT_EQ(w.lumps, 1);
    EXPECT_EQ(w.shells, 1);
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.loops, 1);
    EXPECT_EQ(w.coedges, 4);
    EXPECT_EQ(w.edges.size(), 4u);
    EXPECT_EQ(w.vertices.size(), 4u);
    // Curves that lie exactly on the surface must give plain edges, so the cast to Tedge has to
    // fail for all four.
    for (ACIS::Edge* pEdge : w.edges) EXPECT_EQ(dynamic_cast<ACIS::Tedge*>(pEdge), nullptr);
    // A second, independent read of what the body writes.
    std::string sat = writeModel(const_cast<ACIS::File&>(model), ACIS::File::kFormatSat | 700);
    ACIS::File again;
    ASSERT_TRUE(readModel(again, sat));
    EXPECT_EQ(walkTopology(again).coedges, 4);
    // The topology counts say nothing about geometry, so the text itself is searched for the
    // parameter curve and surface records.
    EXPECT_NE(sat.find("parcur"), std::string::npos);
    EXPECT_NE(sat.find("spline-surface"), std::string::npos);
}

TEST_F(BrepBuilderTest, AHoleIsASecondLoopOfTheSameFace)
{
    // A flat bilinear patch, 3 by 3, and a square hole in its middle.
    WzArray<WzGePoint3d> net;
    for (const double x : {0.0, 3.0})
        for (const double y : {0.0, 3.0}) net.append(WzGePoint3d(x - 1.0, y + 0.5, 0.25));
    // With these knots the patch is linear in both directions: x = 3u - 1 and y = 3v + 0.5. The
    // point (0.4, 0.4) therefore lies at (0.2, 1.7, 0.25).
    const double k[] = {0, 0, 1, 1};
    Boundary boundary(0.0, WzGeNurbSurface(1, 1, 0, 0, 2, 2, net, WzArray<double>(), WzGeKnotVector(4, k),
                                           WzGeKnotVector(4, k)));
    WzStaticRxObject<AcisBrepBuilder> b(0);
    boundary.record(b);
    // The fifth point repeats the first, so i + 1 needs no wrap. The hole goes up, right, down and
    // left, which is clockwise in u and v, against the counter-clockwise outer loop.
    const double uv[5][2] = {{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}, {0.4, 0.4}};
    // The curves are held through pointers so that their addresses, which are passed to the
    // builder, do not move when the vectors grow. They stay alive until the body is finished.
    std::vector<std::unique_ptr<WzGeNurbCurve3d>> hole;
    std::vector<std::unique_ptr<WzGeNurbCurve2d>> holeParams;
    const std::int32_t loop = b.appendLoop(0);
    for (int i = 0; i < 4; ++i)
    {
        const WzGePoint2d a(uv[i][0], uv[i][1]), c(uv[i + 1][0], uv[i + 1][1]);
        hole.push_back(std::make_unique<WzGeNurbCurve3d>(
            WzGeLineSeg3d(boundary.surface.evalPoint(a), boundary.surface.evalPoint(c))));
        WzGeInterval range;
        hole.back()->getInterval(range);
        // The knots are taken from the 3D curve's interval so that both curves run over the same
        // parameters; fixed knots of 0 and 1 could give the pair different ranges.
        const double kk[] = {range.lowerBound(), range.lowerBound(), range.upperBound(), range.upperBound()};
        WzArray<WzGePoint2d> pts;
        pts.append(a);
        pts.append(c);
        holeParams.push_back(std::make_unique<WzGeNurbCurve2d>(1, WzGeKnotVector(4, kk), pts));
        // The edge is appended first because the coedge needs its id. The hole shares no edge or
        // vertex with the outer loop, so the totals are 4 + 4 of both.
        b.appendCoedge(loop, b.appendEdge(hole.back().get()), false, holeParams.back().get());
    }
    const WzModelerGeometryPtr pBody = b.finishBody();
    const TopologyWalk w = walkTopology(modelOf(pBody));
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.loops, 2);
    EXPECT_EQ(w.edges.size(), 8u);
    EXPECT_EQ(w.vertices.size(), 8u);
}

TEST_F(BrepBuilderTest, WrongKindsAndDeviationsAreRefused)
{
    {
        Boundary boundary;
        WzStaticRxObject<AcisBrepBuilder> b(0);
        // The segments join the right end points, and along the two straight sides they even match
        // the surface, so what is refused is the curve kind: finishBody wants NURBS curves here.
        const WzGeLineSeg3d lines[4] = {
            {boundary.curves[0].startPoint(), boundary.curves[0].endPoint()},
            {boundary.curves[1].startPoint(), boundary.curves[1].endPoint()},
            {boundary.curves[2].startPoint(), boundary.curves[2].endPoint()},
            {boundary.curves[3].startPoint(), boundary.curves[3].endPoint()}};
        const WzGeCurve3d* pLines[4] = {&lines[0], &lines[1], &lines[2], &lines[3]};
        boundary.record(b, nullptr, pLines);
        EXPECT_EQ(thrown([&] { b.finishBody(); }), eIllegalEntityType);
    }
    {
        Boundary boundary;
        WzStaticRxObject<AcisBrepBuilder> b(0);
        // The curves and parameter lines are unchanged, so the plane alone causes the refusal.
        const WzGePlane plane(WzGePoint3d(0, 0, 0.5), WzGeVector3d(0, 0, 1));
        boundary.record(b, &plane);
        EXPECT_EQ(thrown([&] { b.finishBody(); }), eIllegalEntityType);
    }
    {
        // A control point that is not a number never reaches a builder: the
        // geometry library refuses it.
        Boundary boundary;
        const WzGePoint3d nan(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
        EXPECT_EQ(thrown([&] { boundary.curves[1].setControlPointAt(0, nan); }), eInvalidInput);
        // Finishing the same boundary afterwards shows that the refused setter left the curve
        // usable.
        WzStaticRxObject<AcisBrepBuilder> b(0);
        boundary.record(b);
        EXPECT_TRUE(b.finishBody());
    }
    struct Case
    {
        double shift;
        WzResult result;
    };
    // The two shifts lie on either side of the allowed distance between an edge and its parameter
    // curve: 0.0005 is accepted and 0.002 is not.
    for (const Case& c : {Case{0.002, eTrimmingLoopIsNotPlacedOnTheFace}, Case{0.0005, eOk}})
    {
        Boundary boundary(c.shift);
        WzStaticRxObject<AcisBrepBuilder> b(0);
        boundary.record(b);
        WzModelerGeometryPtr pBody;
        EXPECT_EQ(thrown([&] { pBody = b.finishBody(); }), c.result) << c.shift;
        // A refused case leaves pBody empty, so there is no topology to walk. In the accepted case
        // the small deviation must still not turn an edge into a Tedge.
        if (c.result != eOk) continue;
        for (ACIS::Edge* pEdge : walkTopology(modelOf(pBody)).edges) EXPECT_EQ(dynamic_cast<ACIS::Tedge*>(pEdge), nullptr);
    }
}

// The creator's one-face body from trimming loops: validated or not.
TEST_F(BrepBuilderTest, TrimmedFaceBodiesThroughTheCreator)
{
    // The surface maps u and v to x = 10u and y = 10v, which is why the parameter points below are
    // the corner coordinates divided by 10.
    WzArray<WzGePoint3d> net;
    for (const double x : {0.0, 10.0})
        for (const double y : {0.0, 10.0}) net.append(WzGePoint3d(x, y, 0.0));
    const double k[] = {0, 0, 1, 1};
    const WzGeNurbSurface plane(1, 1, 0, 0, 2, 2, net, WzArray<double>(), WzGeKnotVector(4, k), WzGeKnotVector(4, k));
    struct Case
    {
        double gap; // how far the second curve starts from the end of the first
        WzResult result;
    };
    // Joins that are 0 or 0.0005 apart still count as connected; at 0.002 the second curve no
    // longer continues the first and the order check fails.
    for (const Case& c : {Case{0.0, eOk}, Case{0.0005, eOk}, Case{0.002, eEdgesAreNotOrdered}})
    {
        const WzGePoint3d corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        std::vector<std::unique_ptr<WzGeNurbCurve3d>> c3;
        std::vector<std::unique_ptr<WzGeNurbCurve2d>> c2;
        wz::modeler::CurveLoops3d loops3d(1);
        wz::modeler::CurveLoops2d loops2d(1);
        for (int i = 0; i < 4; ++i)
        {
            WzGePoint3d a = corners[i];
            // The second side runs along y, so the gap shortens it without tilting it: with 0.002
            // it starts at (10, 0.002, 0). Its parameter line is made from the moved point too, so
            // the pair still agrees and just the join is wrong.
            if (i == 1) a = a + WzGeVector3d(0.0, 1.0, 0.0) * c.gap;
            const WzGePoint3d b = corners[(i + 1) % 4];
            c3.push_back(std::make_unique<WzGeNurbCurve3d>(WzGeLineSeg3d(a, b)));
            WzGeInterval r;
            c3.back()->getInterval(r);
            const double kk[] = {r.lowerBound(), r.lowerBound(), r.upperBound(), r.upperBound()};
            WzArray<WzGePoint2d> pts;
            pts.append(WzGePoint2d(a.x / 10.0, a.y / 10.0));
            pts.append(WzGePoint2d(b.x / 10.0, b.y / 10.0));
            c2.push_back(std::make_unique<WzGeNurbCurve2d>(1, WzGeKnotVector(4, kk), pts));
            // The loops hold bare pointers; c3 and c2 own the curves and outlive the call.
            loops3d[0].push_back(c3.back().get());
            loops2d[0].push_back(c2.back().get());
        }
        WzModelerGeometryPtr pBody;
        EXPECT_EQ(wz::modeler::createTrimmedFaceBody(plane, loops3d, loops2d, {}, pBody, true), c.result) << c.gap;
        if (c.result != eOk) continue;
        ASSERT_TRUE(pBody);
        EXPECT_EQ(walkTopology(modelOf(pBody)).coedges, 4);
    }
    // Validation is switched off for these two calls, yet empty loops and a surface that is not
    // NURBS are still rejected, and neither call may leave a body behind.
    WzModelerGeometryPtr pBody;
    EXPECT_EQ(wz::modeler::createTrimmedFaceBody(plane, {}, {}, {}, pBody, false), eInvalidInput);
    const WzGePlane notNurbs;
    const WzGeLineSeg3d line(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    EXPECT_EQ(wz::modeler::createTrimmedFaceBody(notNurbs, {{&line}}, {{nullptr}}, {}, pBody, false), eInvalidInput);
    EXPECT_FALSE(pBody);
}

// Regions from curve entities: a circle and a rectangle give two regions in
// that order; a rectangle with one line reversed gives none; a closed chain
// off one plane gives 5.
TEST_F(BrepBuilderTest, RegionsFromCurveEntities)
{
    const auto line = [](const WzGePoint3d& a, const WzGePoint3d& b) {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return p;
    };
    // The circle must not touch the rectangle if two separate regions are to result. The
    // rectangle's nearest point is (4, 3), at a distance of about 2.24 from the centre, against a
    // radius of 2.
    WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
    circle->setCenter(WzGePoint3d(5, 5, 1));
    circle->setRadius(2.0);
    const WzGePoint3d r[4] = {{0, 0, 1}, {4, 0, 1}, {4, 3, 1}, {0, 3, 1}};
    std::vector<WzSmartPtr<WzDbLine>> rect;
    for (int i = 0; i < 4; ++i) rect.push_back(line(r[i], r[(i + 1) % 4]));
    WzStaticRxObject<WzModelerGeometryCreatorABImpl> creator;
    std::vector<WzModelerGeometryPtr> regions;
    std::vector<const WzDbEntity*> input = {circle.get(), rect[0].get(), rect[1].get(), rect[2].get(), rect[3].get()};
    ASSERT_EQ(creator.regionsFromCurves(input, regions), eOk);
    ASSERT_EQ(regions.size(), 2u);
    // The full circle is bounded by a single edge, so the edge counts 1 and 4 also confirm that
    // the regions keep the order of the input.
    EXPECT_EQ(walkTopology(modelOf(regions[0])).edges.size(), 1u);
    EXPECT_EQ(walkTopology(modelOf(regions[1])).edges.size(), 4u);
    EXPECT_EQ(modelOf(regions[1]).bodyKind(), 3);

    // The first side ends at (4, 0), but this line starts at (4, 3), so the chain breaks. The call
    // still returns eOk, so a caller has to look at the list to learn whether a region was made.
    const WzSmartPtr<WzDbLine> backwards = line(r[2], r[1]);
    regions.clear();
    input = {rect[0].get(), backwards.get(), rect[2].get(), rect[3].get()};
    EXPECT_EQ(creator.regionsFromCurves(input, regions), eOk);
    EXPECT_TRUE(regions.empty());

    // These two lines meet at (4, 3, 2) while the other corners have z = 1. The chain closes, but
    // its four corners share no plane, and this is reported as an error, unlike the broken chain
    // above.
    const WzSmartPtr<WzDbLine> up = line(r[1], WzGePoint3d(4, 3, 2)), down = line(WzGePoint3d(4, 3, 2), r[3]);
    input = {rect[0].get(), up.get(), down.get(), rect[3].get()};
    EXPECT_EQ(creator.regionsFromCurves(input, regions), eInvalidInput);

    // A lightweight polyline ending where it starts closes a loop alone: a
    // line, an arc (bulge) and a line back; the region follows all three.
    WzSmartPtr<WzDbPolyline> pline = WzDbPolyline::createObject();
    pline->setElevation(1.0);
    pline->addVertexAt(0, WzGePoint2d(0, 0));
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle, here of
    // radius 1 from (3, 0) to (3, 2). The last vertex repeats the first instead of setting a
    // closed flag.
    pline->addVertexAt(1, WzGePoint2d(3, 0), 1.0);
    pline->addVertexAt(2, WzGePoint2d(3, 2));
    pline->addVertexAt(3, WzGePoint2d(0, 0));
    regions.clear();
    input = {pline.get()};
    ASSERT_EQ(creator.regionsFromCurves(input, regions), eOk);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(walkTopology(modelOf(regions[0])).edges.size(), 3u);
    EXPECT_EQ(modelOf(regions[0]).bodyKind(), 3);
}

// A 2D polyline explodes into lines and arcs, and the arc of a clockwise
// segment starts at the segment's end: each piece is turned to run from its
// own vertex, so the region follows the polyline. The polyline closes the
// loop itself, or is open and closed by a line; a repeated vertex adds no
// edge. Area and length come from the polyline's own bulge geometry.
TEST_F(BrepBuilderTest, A2dPolylineRegionRunsFromVertexToVertex)
{
    struct Corner
    {
        double x, y, bulge;
    };
    // The second (5, 0) makes a segment of no length. Five vertices give five segments when
    // closed, and without that one 4 edges remain; the open polyline has three real segments and
    // gets its fourth from the closing line.
    const Corner corners[] = {{0, 0, -0.7}, {5, 0, 0}, {5, 0, 0}, {5, 3, 0.4}, {1, 4, -0.3}};
    // The open polyline keeps the world z axis: its end points are what the
    // chain is joined by.
    const auto polyline = [&](bool closed, double lastBulge) {
        WzDb2dPolylinePtr p = WzDb2dPolyline::createObject();
        // The tilted normal has length 1 and takes the closed polyline out of the world plane, so
        // the region must follow the entity's own plane.
        p->setNormal(closed ? WzGeVector3d(0.48, -0.6, 0.64) : WzGeVector3d(0, 0, 1));
        p->setElevation(-1.75);
        for (const Corner& c : corners)
        {
            WzDb2dVertexPtr v = WzDb2dVertex::createObject();
            v->setPosition(WzGePoint3d(c.x, c.y, 0.0));
            // The corner is recognised by its address, since its values alone need not be unique.
            // Its bulge shapes the segment back to the start, which exists just when the polyline
            // is closed.
            v->setBulge(&c == &corners[4] ? lastBulge : c.bulge);
            p->appendVertex(v.get());
        }
        if (closed) p->makeClosed();
        return p;
    };
    WzStaticRxObject<WzModelerGeometryCreatorABImpl> creator;
    for (const bool closed : {true, false})
    {
        const WzDb2dPolylinePtr pPolyline = polyline(closed, corners[4].bulge);
        // The polyline the region should match, closed.
        const WzDb2dPolylinePtr pOutline = closed ? pPolyline : polyline(true, 0.0);
        WzSmartPtr<WzDbLine> pClosing = WzDbLine::createObject();
        WzGePoint3d from, to;
        ASSERT_EQ(pPolyline->getEndPoint(from), eOk);
        ASSERT_EQ(pPolyline->getStartPoint(to), eOk);
        // The line runs from the polyline's end to its start, because a chain needs each piece to
        // begin where the one before it ended.
        pClosing->setStartPoint(from);
        pClosing->setEndPoint(to);
        std::vector<const WzDbEntity*> input = {pPolyline.get()};
        if (!closed) input.push_back(pClosing.get());

        std::vector<WzModelerGeometryPtr> regions;
        ASSERT_EQ(creator.regionsFromCurves(input, regions), eOk) << closed;
        ASSERT_EQ(regions.size(), 1u) << closed;
        const ACIS::File& model = modelOf(regions[0]);
        const TopologyWalk w = walkTopology(model);
        ASSERT_EQ(w.faces, 1);
        EXPECT_EQ(w.edges.size(), 4u) << closed;
        // Each coedge's curve runs from its vertex to the next coedge's.
        const auto ring = w.faceList[0]->loop()->ringCoedges();
        for (std::size_t k = 0; k < ring.size(); ++k)
        {
            // newCurve returns an object the caller must delete. Its start and end are compared as
            // they come, so a piece left running backwards fails even if the edge count is right.
            std::unique_ptr<WzGeCurve3d> pCurve(ring[k]->newCurve(2));
            ASSERT_NE(pCurve, nullptr);
            WzGePoint3d start, end;
            ASSERT_TRUE(pCurve->hasStartPoint(start) && pCurve->hasEndPoint(end));
            EXPECT_TRUE(start.isEqualTo(ring[k]->startVertex()->position())) << closed << k;
            EXPECT_TRUE(end.isEqualTo(ring[(k + 1) % ring.size()]->startVertex()->position())) << closed << k;
        }
        double area = 0.0, perimeter = 0.0, expectedArea = 0.0, expectedLength = 0.0, endParam = 0.0;
        regionMeasures(model, area, perimeter);
        ASSERT_EQ(pOutline->getArea(expectedArea), eOk);
        ASSERT_EQ(pOutline->getEndParam(endParam), eOk);
        ASSERT_EQ(pOutline->getDistAtParam(endParam, expectedLength), eOk);
        // The sign of the area depends on the direction of the ring, so magnitudes are compared.
        // The perimeter comes from curve lengths and not from chords, which allows its much
        // tighter limit.
        EXPECT_NEAR(std::fabs(area), std::fabs(expectedArea), 2e-4) << closed; // chords of the samples
        EXPECT_NEAR(perimeter, expectedLength, 1e-9) << closed;
    }
}

// The generic loop checks, on a plane and straight edges.
TEST(BrepBuilderValidatorTest, LoopChecks)
{
    const WzGePlane plane(WzGePoint3d(0, 0, 1), WzGeVector3d(0, 0, 1));
    // The case values stand well clear of this 1e-6: the open loop misses by 1e-3 and the raised
    // corner by 0.01.
    const WzGeTolerance tol(1e-6, 1e-6);
    struct Case
    {
        const char* what;
        std::vector<WzGePoint3d> corners; // closed by the first
        int reversedEdge;                 // -1 none
        double lastShort;                 // how far the last edge stops short
        WzResult result;
    };
    // In the crossing case the edge from (5, 3) to (3, 1) cuts the side x = 4 at (4, 2). The
    // bow-tie's first and third edges meet at (2, 2), and the expected result there is eOk.
    const std::vector<Case> cases = {
        {"square", {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}}, -1, 0.0, eOk},
        {"one coedge reversed", {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}}, 1, 0.0, eEdgesAreNotOrdered},
        {"open", {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}}, -1, 1e-3, eTrimmingLoopMustBeClosed},
        {"above the plane", {{0, 0, 1}, {4, 0, 1.01}, {4, 4, 1}, {0, 4, 1}}, -1, 0.0, eTrimmingLoopIsNotPlacedOnTheFace},
        {"second crosses fourth",
         {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {5, 3, 1}, {3, 1, 1}, {0, 2, 1}}, -1, 0.0, eSelfIntersectingTrimmingLoop},
        {"bow-tie", {{0, 0, 1}, {4, 4, 1}, {4, 0, 1}, {0, 4, 1}}, -1, 0.0, eOk},
    };
    for (const Case& c : cases)
    {
        std::vector<std::unique_ptr<WzGeLineSeg3d>> lines;
        const std::size_t n = c.corners.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            WzGePoint3d end = c.corners[(i + 1) % n];
            // Moves the last end point back towards the start of its own edge, so the loop stays
            // open by exactly lastShort while the edge keeps its direction; 0 leaves it closed.
            if (i + 1 == n) end = end + (c.corners[i] - end).normal() * c.lastShort;
            if (int(i) == c.reversedEdge) lines.push_back(std::make_unique<WzGeLineSeg3d>(c.corners[i], end));
            else lines.push_back(std::make_unique<WzGeLineSeg3d>(c.corners[i], end));
        }
        WzStaticRxObject<WzBrepBuilderBase> b(0);
        b.appendFace(&plane, false);
        const std::int32_t loop = b.appendLoop(0);
        // The reversal is a flag on the coedge, not a change to the line. With edge 1 flagged, the
        // loop reads (4, 4) to (4, 0) right after arriving at (4, 0), so the order is broken.
        for (std::size_t i = 0; i < n; ++i) b.appendCoedge(loop, b.appendEdge(lines[i].get()), int(i) == c.reversedEdge, nullptr);
        const BrepBuilderValidator v(tol, &b);
        EXPECT_EQ(thrown([&] { v.validate(); }), c.result) << c.what;
    }
}

TEST(BrepBuilderValidatorTest, EmptyLoopsIntervalsAndLaterFaces)
{
    const WzGeTolerance tol(1e-6, 1e-6);
    // Having nothing to check counts as success, both for a null builder and for one without
    // faces.
    EXPECT_EQ(thrown([&] { BrepBuilderValidator(tol, nullptr).validate(); }), eOk);
    const WzGePlane plane;
    WzStaticRxObject<WzBrepBuilderBase> b(0);
    EXPECT_EQ(thrown([&] { BrepBuilderValidator(tol, &b).validate(); }), eOk);
    // Face 0: two good loops... here one closed triangle; face 1: an empty loop.
    const WzGeLineSeg3d t[3] = {{WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0)},
                                {WzGePoint3d(2, 0, 0), WzGePoint3d(0, 2, 0)},
                                {WzGePoint3d(0, 2, 0), WzGePoint3d(0, 0, 0)}};
    b.appendFace(&plane, false);
    b.appendFace(&plane, false);
    const std::int32_t l0 = b.appendLoop(0);
    for (const auto& s : t) b.appendCoedge(l0, b.appendEdge(&s), false, nullptr);
    // Face 1 has no loop yet and passes. Once it gets a loop without coedges, validation fails, so
    // an empty loop differs from no loop, and faces after the first are checked too.
    EXPECT_EQ(thrown([&] { BrepBuilderValidator(tol, &b).validate(); }), eOk);
    b.appendLoop(1);
    EXPECT_EQ(thrown([&] { BrepBuilderValidator(tol, &b).validate(); }), eTrimmingLoopIsUndefined);

    // A parameter curve over [0, 1] for a 3D curve over [0, 2].
    WzStaticRxObject<WzBrepBuilderBase> c(0);
    c.appendFace(&plane, false);
    const std::int32_t l = c.appendLoop(0);
    WzGeLineSeg3d longer(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0));
    // Both curves have the same length, but the 3D one now runs over [0, 2]. This loop of one edge
    // is also open, so the expected code shows that the intervals are compared before closure.
    longer.setInterval(WzGeInterval(0.0, 2.0));
    const WzGeLineSeg2d unit(WzGePoint2d(0, 0), WzGePoint2d(2, 0));
    c.appendCoedge(l, c.appendEdge(&longer), false, &unit);
    EXPECT_EQ(thrown([&] { BrepBuilderValidator(tol, &c).validate(); }), eCurveIntervalsDifferFromParameterCurves);
}
} // namespace brep_builder_test
