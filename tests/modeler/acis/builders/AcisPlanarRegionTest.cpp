/*
 * Builds planar region bodies from closed chains of 3D curves and checks the topology,
 * orientation, area and perimeter that come out. The tests own their curves through unique_ptr and
 * lend raw pointers to the builder in loop order, then walk the resulting file; the square and the
 * TS1 outline are also written and read back. Curves that are refused must leave the file without
 * records. The last test works one level lower, on the build context that shares vertices by
 * position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "BuilderTestSupport.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisBrepBuildContext.h"
#include "modeler/acis/builders/AcisPlanarRegion.h"
#include "modeler/acis/geometry/curves/Straight.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Tedge.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Vertex.h"

namespace acis_planar_region_test
{
using namespace acistest;
using namespace buildertest;

std::string drawing(const std::string& name) { return std::string(WZ_TESTDATA) + "/drawings/" + name; }

// Borrowed pointers in the order of the curves, which is the loop's order. The caller keeps
// ownership, so the curves must outlive the result. Calling data() on the temporary is fine inside
// one call, since the temporary lives to the end of that full expression.
std::vector<const WzGeCurve3d*> pointers(const std::vector<std::unique_ptr<WzGeCurve3d>>& curves)
{
    std::vector<const WzGeCurve3d*> out;
    for (const auto& p : curves) out.push_back(p.get());
    return out;
}

TEST(AcisPlanarRegionTest, SquareAndCircleLoops)
{
    // A square in a tilted plane, of side 3.
    const WzGeVector3d e1 = WzGeVector3d(0.6, 0.0, 0.8), e2 = WzGeVector3d(0.0, 1.0, 0.0);
    // e1 has length 1 (0.36 + 0.64) and is perpendicular to e2, so the corners span a true square:
    // area 3 * 3 = 9, perimeter 4 * 3 = 12.
    const WzGePoint3d o(1.5, -2.0, 0.25);
    const WzGePoint3d c[4] = {o, o + e1 * 3.0, o + e1 * 3.0 + e2 * 3.0, o + e2 * 3.0};
    std::vector<std::unique_ptr<WzGeCurve3d>> square;
    for (int i = 0; i < 4; ++i) square.push_back(std::make_unique<WzGeLineSeg3d>(c[i], c[(i + 1) % 4]));
    ACIS::File file;
    ASSERT_TRUE(ACIS::makePlanarRegionBody(file, pointers(square).data(), 4));
    TopologyWalk w = walkTopology(file);
    EXPECT_EQ(w.faces, 1);
    EXPECT_EQ(w.loops, 1);
    EXPECT_EQ(w.edges.size(), 4u);
    EXPECT_EQ(w.vertices.size(), 4u);
    for (ACIS::Edge* pEdge : w.edges) EXPECT_NE(dynamic_cast<ACIS::Straight*>(pEdge->curveRecord()), nullptr);
    // The loop keeps the curves' order: coedge i forward on the edge from
    // the start of curve i to the start of curve i + 1.
    const std::vector<ACIS::Coedge*> ring = w.faceList[0]->loop()->ringCoedges();
    ASSERT_EQ(ring.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(ring[i]->isReversed());
        EXPECT_TRUE(ring[i]->edge()->startVertex()->position().isEqualTo(c[i]));
        EXPECT_TRUE(ring[i]->edge()->endVertex()->position().isEqualTo(c[(i + 1) % 4]));
    }
    // A region has kind 3, where the solid primitives in their own tests have kind 2.
    EXPECT_EQ(file.bodyKind(), 3);
    double area = 0.0, perimeter = 0.0;
    regionMeasures(file, area, perimeter);
    EXPECT_NEAR(area, 9.0, 1e-9);
    EXPECT_NEAR(perimeter, 12.0, 1e-9);
    // The envelope covers the square in the plane's own axes.
    const auto* pPlane = dynamic_cast<const ACIS::Plane*>(w.faceList[0]->surfaceRecord());
    WzGeInterval u, v;
    pPlane->definition().ranges(u, v);
    ASSERT_TRUE(u.isBounded() && v.isBounded());
    for (const WzGePoint3d& p : c)
    {
        // Offsets are taken from the plane's root and projected on its axes, because the ranges
        // are in those coordinates and not in world x, y, z.
        const WzGeVector3d d = p - pPlane->definition().root();
        EXPECT_TRUE(u.contains(d.dotProduct(pPlane->definition().uAxis())));
        EXPECT_TRUE(v.contains(d.dotProduct(pPlane->definition().vAxis())));
    }
    ACIS::File again;
    ASSERT_TRUE(writesAndReadsBack(file, again));
    EXPECT_EQ(again.bodyKind(), 3);

    // One full circle: one vertex, one edge from it to itself.
    std::vector<std::unique_ptr<WzGeCurve3d>> circle;
    circle.push_back(std::make_unique<WzGeCircArc3d>(WzGePoint3d(2, 3, 4), WzGeVector3d(1, 1, 1).normal(), 2.5));
    // The file still holds the square here. Counts of one edge and one vertex hold because the
    // walk no longer reaches the square's four.
    ASSERT_TRUE(ACIS::makePlanarRegionBody(file, pointers(circle).data(), 1));
    w = walkTopology(file);
    EXPECT_EQ(w.edges.size(), 1u);
    EXPECT_EQ(w.vertices.size(), 1u);
    EXPECT_EQ(w.coedges, 1);
    regionMeasures(file, area, perimeter);
    // The exact area is pi * 2.5 * 2.5, about 19.635. The measure adds up chords, hence a
    // tolerance far wider than the square's 1e-9.
    EXPECT_NEAR(std::fabs(area), 3.14159265358979 * 6.25, 2e-4); // chords of the samples
    EXPECT_GT(area, 0.0); // the loop runs counter-clockwise about the face normal
}

TEST(AcisPlanarRegionTest, CurvesOffOnePlaneLeaveTheModelEmpty)
{
    std::vector<std::unique_ptr<WzGeCurve3d>> bent;
    // Three corners lie at z = 0 and fix the plane; the corner (2, 2, 0.5) stands half a unit off
    // it. The chain itself is closed, so planarity is what fails.
    const WzGePoint3d p[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0.5}, {0, 2, 0}};
    for (int i = 0; i < 4; ++i) bent.push_back(std::make_unique<WzGeLineSeg3d>(p[i], p[(i + 1) % 4]));
    ACIS::File file;
    EXPECT_FALSE(ACIS::makePlanarRegionBody(file, pointers(bent).data(), 4));
    EXPECT_EQ(file.recordCount(), 0u);
    // A null curve array with a count above 0 is refused too, again without leaving records.
    EXPECT_FALSE(ACIS::makePlanarRegionBody(file, nullptr, 3));
    EXPECT_EQ(file.recordCount(), 0u);
}

// TS1's region outline, taken from its model, makes a region of the
// property dump's area and perimeter.
TEST(AcisPlanarRegionTest, Ts1RegionOutlineHasTheDumpsAreaAndPerimeter)
{
    for (const DxfModel& m : satModelsOfDxf(drawing("2000/TS1.dxf")))
    {
        // The matching model ends the test through the return below, so FAIL is reached when no
        // model has this handle.
        if (m.handle != "227") continue;
        ACIS::File source;
        ASSERT_TRUE(readModel(source, m.sat));
        WzGeMatrix3d toWorld;
        if (ACIS::Transform* pTransform = firstBody(source)->transform()) pTransform->fullMatrix(toWorld);
        const TopologyWalk w = walkTopology(source);
        ASSERT_EQ(w.faces, 1);
        std::vector<std::unique_ptr<WzGeCurve3d>> outline;
        for (ACIS::Coedge* pCoedge : w.faceList[0]->loop()->ringCoedges())
        {
            // The unique_ptr takes ownership of the new curve at once, so a failed assertion
            // further down does not leak it.
            outline.emplace_back(pCoedge->newCurve(2));
            ASSERT_NE(outline.back(), nullptr);
            // The curves come in the body's own coordinates. The dump's figures fit the placed
            // region, so the body transform has to be applied before the region is built.
            outline.back()->transformBy(toWorld);
        }
        ACIS::File region;
        ASSERT_TRUE(ACIS::makePlanarRegionBody(region, pointers(outline).data(), std::int32_t(outline.size())));
        double area = 0.0, perimeter = 0.0;
        regionMeasures(region, area, perimeter);
        // The outline may run either way about the new face's normal, so the sign of the area is
        // left open.
        EXPECT_NEAR(std::fabs(area), 8.98957, 5e-6);
        EXPECT_NEAR(perimeter, 11.993, 5e-4);
        ACIS::File again;
        ASSERT_TRUE(writesAndReadsBack(region, again));
        EXPECT_EQ(again.bodyKind(), 3);
        return;
    }
    FAIL() << "TS1 has no region 227";
}

// Vertices are looked up by position within a tolerance, and the context's count rises when a
// lookup finds no match. The second half passes a plane where a spline surface is called for and
// expects null from both makers.
TEST(AcisPlanarRegionTest, BuildContextSharesVerticesAndMakesSplineFaceEdges)
{
    ACIS::File file;
    ACIS::BrepBuildContext context(file);
    // Near 1000 neighbouring doubles lie about 1e-13 apart, so the offsets of order 1e-10 used
    // below survive the addition.
    const WzGePoint3d p(1e3 + 0.1, -7.25, 3.0);
    ACIS::Vertex* pFirst = context.findOrCreateVertex(p);
    // Within the global tolerance, across a cell boundary, along an
    // arbitrary direction.
    EXPECT_EQ(context.findOrCreateVertex(p + WzGeVector3d(0.48, -0.6, 0.64) * 0.9e-10), pFirst);
    // The direction has length 1 (0.2304 + 0.36 + 0.4096), so the two offsets are true distances:
    // 0.9e-10 finds the first vertex and 3e-10 makes a second, which gives the count of 2.
    EXPECT_NE(context.findOrCreateVertex(p + WzGeVector3d(0.48, -0.6, 0.64) * 3e-10), pFirst);
    EXPECT_EQ(context.vertexCount(), 2u);
    // Far points that no cell holds are still shared.
    const WzGePoint3d far(1e300, -1e300, 0.0);
    ACIS::Vertex* pFar = context.findOrCreateVertex(far);
    EXPECT_EQ(context.findOrCreateVertex(far), pFar);

    // A spline face edge: not on a plane, plain or tolerant by the tolerance.
    const WzGeNurbCurve3d line(WzGeLineSeg3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)));
    auto* pPlane = new ACIS::Plane(&file, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1));
    EXPECT_EQ(context.makeSplineFaceEdge(line, nullptr, pPlane, -1.0), nullptr);
    EXPECT_EQ(context.makeParIntcurve(line, nullptr, pPlane), nullptr);
}
} // namespace acis_planar_region_test
