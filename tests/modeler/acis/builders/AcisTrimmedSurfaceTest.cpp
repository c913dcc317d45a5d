/*
 * Builds a single trimmed face on a NURBS surface from loops of paired 3D and parameter curves,
 * and checks how the loops, edges and orientations come out. TrimLoop turns parameter points into
 * such pairs on a surface; a flat patch serves for plain loops and holes, and a cone for a loop
 * that encloses a pole. The builder takes the surface, the 3D loops, the parameter loops in the
 * same order and the pole points, and returns a result code. Refused input must leave the file
 * without records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "BuilderTestSupport.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisTrimmedSurface.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"
#include "runtime/errors/WzResultCodes.h"

namespace acis_trimmed_surface_test
{
using namespace acistest;
using namespace buildertest;

// A tilted flat patch: S(u, v) = o + u a + v b.
WzGeNurbSurface flatPatch()
{
    const WzGePoint3d o(1.0, -2.0, 0.5);
    const WzGeVector3d a(3.0, 0.0, 1.0), b(0.0, 2.0, 0.5);
    // The net runs through v first, then u: o, o + b, o + a, o + a + b. Swapping the two middle
    // points would exchange the u and v directions and turn the loops' orientation over.
    WzArray<WzGePoint3d> net;
    net.append(o);
    net.append(o + b);
    net.append(o + a);
    net.append(o + a + b);
    const double k[] = {0, 0, 1, 1};
    return WzGeNurbSurface(1, 1, 0, 0, 2, 2, net, WzArray<double>(), WzGeKnotVector(4, k), WzGeKnotVector(4, k));
}

// A loop through parameter points, each side a 3D line on the surface with
// its parameter line over the same interval.
struct TrimLoop
{
    // Entry i of c3 and entry i of c2 describe the same side, so the two vectors must grow
    // together.
    std::vector<std::unique_ptr<WzGeNurbCurve3d>> c3;
    std::vector<std::unique_ptr<WzGeNurbCurve2d>> c2;
    TrimLoop(const WzGeNurbSurface& s, const std::vector<WzGePoint2d>& uv)
    {
        for (std::size_t i = 0; i < uv.size(); ++i)
        {
            // The index wraps, so the last side ends at the first point and the loop is closed.
            const WzGePoint2d a = uv[i], b = uv[(i + 1) % uv.size()];
            c3.push_back(std::make_unique<WzGeNurbCurve3d>(WzGeLineSeg3d(s.evalPoint(a), s.evalPoint(b))));
            WzGeInterval r;
            c3.back()->getInterval(r);
            // The parameter line takes over the 3D line's interval as its clamped knots. Both
            // curves then reach the same place at the same parameter, which holds along the whole
            // side on the flat patch because its mapping is linear.
            const double k[] = {r.lowerBound(), r.lowerBound(), r.upperBound(), r.upperBound()};
            WzArray<WzGePoint2d> pts;
            pts.append(a);
            pts.append(b);
            c2.push_back(std::make_unique<WzGeNurbCurve2d>(1, WzGeKnotVector(4, k), pts));
        }
    }
    // The pointers are borrowed from this object and are valid only while it lives.
    std::vector<const WzGeNurbCurve3d*> curves3d() const
    {
        std::vector<const WzGeNurbCurve3d*> out;
        for (const auto& p : c3) out.push_back(p.get());
        return out;
    }
    std::vector<const WzGeNurbCurve2d*> curves2d() const
    {
        std::vector<const WzGeNurbCurve2d*> out;
        for (const auto& p : c2) out.push_back(p.get());
        return out;
    }
};

// Counts through dynamic_cast, so records of a type derived from T count as well.
template <class T>
int countOf(const ACIS::File& file)
{
    int n = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (dynamic_cast<const T*>(file.recordAt(static_cast<std::int32_t>(i)))) ++n;
    return n;
}

const std::vector<WzGePoint2d> kCcw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<WzGePoint2d> kCw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// Goes up in v before it crosses in u, so it runs clockwise like kCw: its signed area is -0.09,
// against +1 for kCcw.
const std::vector<WzGePoint2d> kHole = {{0.3, 0.3}, {0.3, 0.6}, {0.6, 0.6}, {0.6, 0.3}};

// A counter-clockwise outer loop leaves the surface unreversed and is stored with its coedges
// reversed, so its edges run opposite to the input curves.
TEST(AcisTrimmedSurfaceTest, OuterLoopRunsAgainstItsCurves)
{
    const WzGeNurbSurface s = flatPatch();
    const TrimLoop outer(s, kCcw);
    ACIS::File file;
    ASSERT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {outer.curves3d()}, {outer.curves2d()}, {}), eOk);
    const TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.loops, 1);
    EXPECT_EQ(w.coedges, 4);
    EXPECT_EQ(w.edges.size(), 4u);
    EXPECT_EQ(w.vertices.size(), 4u);
    EXPECT_EQ(countOf<ACIS::Intcurve>(file), 4);
    EXPECT_EQ(countOf<ACIS::PCurve>(file), 4);
    for (ACIS::Coedge* pCoedge : w.faceList[0]->loop()->ringCoedges())
    {
        EXPECT_TRUE(pCoedge->isReversed());
        ASSERT_NE(pCoedge->pcurve(), nullptr);
    }
    // Edge i runs from the start of curve i + 1 to the start of curve i.
    for (ACIS::Edge* pEdge : w.edges)
    {
        bool found = false;
        for (std::size_t i = 0; i < 4; ++i)
            found = found || (pEdge->startVertex()->position().isEqualTo(outer.c3[(i + 1) % 4]->startPoint()) &&
                              pEdge->endVertex()->position().isEqualTo(outer.c3[i]->startPoint()));
        EXPECT_TRUE(found);
    }
    auto* pSpline = dynamic_cast<ACIS::Spline*>(w.faceList[0]->surfaceRecord());
    ASSERT_NE(pSpline, nullptr);
    EXPECT_FALSE(pSpline->definition().isReversed());
    // The round trip is made for an early and a late format version, and the four coedges have to
    // survive both.
    for (const int version : {700, 21800})
    {
        ACIS::File again;
        ASSERT_TRUE(writesAndReadsBack(file, again, version)) << version;
        EXPECT_EQ(walkTopology(again).coedges, 4);
    }
}

TEST(AcisTrimmedSurfaceTest, HolesAndClockwiseLoops)
{
    const WzGeNurbSurface s = flatPatch();
    const TrimLoop outer(s, kCcw), hole(s, kHole);
    ACIS::File file;
    // The empty loop in the middle is skipped: two loops and 4 + 4 edges come out of three
    // entries.
    ASSERT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {outer.curves3d(), {}, hole.curves3d()},
                                           {outer.curves2d(), {}, hole.curves2d()}, {}),
              eOk);
    const TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.loops, 2);
    EXPECT_EQ(w.edges.size(), 8u);
    // The first loop is the outer one, so the next one is the hole. Its coedges run forward on
    // their edges, unlike those of the outer loop.
    const ACIS::Loop* pHole = w.faceList[0]->loop()->nextLoop();
    ASSERT_NE(pHole, nullptr);
    for (ACIS::Coedge* pCoedge : const_cast<ACIS::Loop*>(pHole)->ringCoedges()) EXPECT_FALSE(pCoedge->isReversed());

    const TrimLoop cw(s, kCw);
    ASSERT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {cw.curves3d()}, {cw.curves2d()}, {}), eOk);
    auto* pSpline = dynamic_cast<ACIS::Spline*>(walkTopology(file).faceList[0]->surfaceRecord());
    ASSERT_NE(pSpline, nullptr);
    // A clockwise outer loop is accepted, and the spline surface is marked as reversed to go with
    // it.
    EXPECT_TRUE(pSpline->definition().isReversed());
}

TEST(AcisTrimmedSurfaceTest, MismatchedLoopsAreRefusedAndLeaveNothing)
{
    const WzGeNurbSurface s = flatPatch();
    const TrimLoop outer(s, kCcw), hole(s, kHole);
    std::vector<const WzGeNurbCurve2d*> shortLoop = hole.curves2d();
    // The hole now has four 3D curves but three parameter curves. The outer loop before it is
    // sound, so the refusal must also leave nothing of that loop behind.
    shortLoop.pop_back();
    ACIS::File file;
    EXPECT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {outer.curves3d(), hole.curves3d()}, {outer.curves2d(), shortLoop}, {}),
              eInvalidInput);
    EXPECT_EQ(file.recordCount(), 0u);
    // Holes with no outer loop to join.
    EXPECT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {{}, hole.curves3d()}, {{}, hole.curves2d()}, {}), eInvalidInput);
    EXPECT_EQ(file.recordCount(), 0u);
    // Here the outer list itself is short: one 3D loop against no parameter loops.
    EXPECT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {outer.curves3d()}, {}, {}), eInvalidInput);
    // Poles that are not numbers (the geometry library refuses such control
    // points before they get here).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TrimLoop fine(s, kCcw);
    EXPECT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {fine.curves3d()}, {fine.curves2d()}, {WzGePoint3d(0, nan, 0)}),
              eInvalidInput);
    EXPECT_EQ(file.recordCount(), 0u);
}

// A cone with its apex at u = 0 (a pole, flagged in the u properties),
// v around the axis once.
WzGeNurbSurface cone()
{
    const WzGePoint3d apex(0.5, -1.0, 4.0);
    const double w = std::sqrt(0.5);
    // Nine points of a rational quadratic circle, as x, y and weight. The points at the corners of
    // the square carry sqrt(0.5), which is what makes the arcs exact, and the last point repeats
    // the first to close the ring.
    const double ring[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                               {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
    WzArray<WzGePoint3d> net;
    WzArray<double> weights;
    for (int i = 0; i < 2; ++i)
        for (const auto& r : ring)
        {
            // The row for u = 0 puts its nine points on the apex, so that edge of the patch
            // collapses to a point. The row for u = 1 is a circle of radius 2 about the axis at z
            // = 0.
            net.append(i == 0 ? apex : WzGePoint3d(0.5 + 2.0 * r[0], -1.0 + 2.0 * r[1], 0.0));
            weights.append(r[2]);
        }
    const double ku[] = {0, 0, 1, 1};
    const double kv[] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return WzGeNurbSurface(1, 2, 0x20, 0, 2, 9, net, weights, WzGeKnotVector(4, ku), WzGeKnotVector(12, kv));
}

// A loop once around the axis crosses the full v range but does not close in parameter space. The
// face gets an extra edge from the apex to the circle, used once in each direction.
TEST(AcisTrimmedSurfaceTest, ALoopAroundThePoleGetsASeam)
{
    const WzGeNurbSurface s = cone();
    const WzGePoint3d apex(0.5, -1.0, 4.0);
    ASSERT_TRUE(s.evalPoint(WzGePoint2d(0.0, 0.3)).isEqualTo(apex, WzGeTolerance(1e-9, 1e-9)));
    // Around the axis: the circle half-way down, its parameter line across v.
    WzGeNurbCurve3d around;
    // Half-way between the apex at z = 4 and the base at z = 0, the circle has radius 1 and lies
    // at z = 2.
    s.getIsoCurveAtU(0.5, around);
    WzGeInterval r;
    around.getInterval(r);
    const double k[] = {r.lowerBound(), r.lowerBound(), r.upperBound(), r.upperBound()};
    WzArray<WzGePoint2d> pts;
    pts.append(WzGePoint2d(0.5, 0.0));
    pts.append(WzGePoint2d(0.5, 1.0));
    const WzGeNurbCurve2d across(1, WzGeKnotVector(4, k), pts);
    ACIS::File file;
    ASSERT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {{&around}}, {{&across}}, {apex}), eOk);
    TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.edges.size(), 2u);
    // The circle is used once and the seam twice, which makes three coedges on two edges. The two
    // vertices are the apex and the point where the circle closes.
    EXPECT_EQ(w.coedges, 3);
    EXPECT_EQ(w.vertices.size(), 2u);
    int seams = 0;
    for (ACIS::Edge* pEdge : w.edges)
        if (pEdge->convexity() == "tangent")
        {
            ++seams;
            EXPECT_EQ(w.usesOfEdge[pEdge], 2);
            EXPECT_TRUE(pEdge->startVertex()->position().isEqualTo(apex));
            EXPECT_NE(pEdge->coedge()->isReversed(), pEdge->coedge()->partner()->isReversed());
        }
    EXPECT_EQ(seams, 1);

    // A patch beside the axis: no seam.
    const TrimLoop beside(s, {{0.4, 0.3}, {0.6, 0.3}, {0.6, 0.4}, {0.4, 0.4}});
    ASSERT_EQ(ACIS::makeTrimmedSurfaceBody(file, s, {beside.curves3d()}, {beside.curves2d()}, {apex}), eOk);
    w = walkTopology(file);
    EXPECT_EQ(w.edges.size(), 4u);
    for (ACIS::Edge* pEdge : w.edges) EXPECT_NE(pEdge->convexity(), "tangent");
}
} // namespace acis_trimmed_surface_test
