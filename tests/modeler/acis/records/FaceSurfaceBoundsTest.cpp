// Faces on unbounded surfaces bounded to their boundary: the parameter box
// of a plane face with its margin, kept once computed; every plane and cone
// face of the drawings holding its own vertices; the NURBS data of spline
// faces and the refusal of the others.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/geometry/surfaces/Surface.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/FaceSurfaceBounds.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/body/BodyFixtures.h"

namespace face_surface_bounds_test
{
using namespace acistest;

// Checks the parameter box that a face keeps for its surface, first on rectangular regions built
// from numbers, then on faces read from drawings. The box is state of the face: the ranges are
// unbounded until surface() is called, and later calls reuse what is stored, so the order of the
// calls matters. Faces with a spline surface take another path, where counts and control points
// are asked for by selector and answered with 0, or with 5 as refusal.
TEST(FaceSurfaceBounds, PlaneFaceBoxHasAHundredthMarginAndIsKept)
{
    struct Case
    {
        double x, y, dx, dy;
    };
    // The cases take a plain square, a box whose sides differ by a factor of 250000, and a corner
    // far from the origin, where subtracting large coordinates costs digits.
    for (const Case& c : {Case{0, 0, 10, 10}, Case{-3.5, 7.25, 0.001, 250}, Case{1e6, -1e6, 3, 4}})
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, bodytest::regionSat(c.x, c.y, 1.5, c.dx, c.dy)));
        ASSERT_EQ(file.faceList().size(), 1u);
        const ACIS::Face& face = *file.faceList()[0];
        // This has to come before surface(), because that call is what fills the ranges of the
        // face.
        EXPECT_FALSE(face.uRange().isBounded());
        std::unique_ptr<WzGeSurface> pSurface(face.surface());
        ASSERT_TRUE(pSurface);
        // The plane's origin is the first corner, its axes x and y.
        const WzGeInterval& u = face.uRange();
        const WzGeInterval& v = face.vRange();
        ASSERT_TRUE(u.isBounded());
        ASSERT_TRUE(v.isBounded());
        // The tolerance grows with the size of the corner coordinates: 1e-12 for the first case,
        // 1e-6 for the corner at 1e6. The floor of 1.0 keeps it above zero for a corner at the
        // origin.
        const double scale = std::max({std::abs(c.x), std::abs(c.y), 1.0}) * 1e-12;
        // The margin is a hundredth of the side at both ends, so a side of 10 gives -0.1 to 10.1.
        EXPECT_NEAR(u.lowerBound(), -c.dx / 100, scale);
        EXPECT_NEAR(u.upperBound(), c.dx * 1.01, scale);
        EXPECT_NEAR(v.lowerBound(), -c.dy / 100, scale);
        EXPECT_NEAR(v.upperBound(), c.dy * 1.01, scale);
        WzGeInterval eu, ev;
        pSurface->getEnvelope(eu, ev);
        EXPECT_EQ(eu.lowerBound(), u.lowerBound());
        EXPECT_EQ(ev.upperBound(), v.upperBound());
        // Kept: a box put there is not computed again.
        face.setRanges(WzGeInterval(-1, 2), WzGeInterval(-3, 4));
        // The stored ends -1 and 4 differ from the computed ones in the three cases (the last
        // gives -0.03 and 4.04), so a fresh computation would show here.
        std::unique_ptr<WzGeSurface> pAgain(face.surface());
        pAgain->getEnvelope(eu, ev);
        EXPECT_EQ(eu.lowerBound(), -1);
        EXPECT_EQ(ev.upperBound(), 4);
        // The NURBS form spans the same box.
        WzGeNurbSurface nurbs;
        ASSERT_TRUE(face.getSurfaceAsNurb(nurbs));
        std::int32_t count = 0;
        // A plane converts to NURBS on request, yet it holds no spline data of its own, so the
        // count is refused with 5.
        EXPECT_EQ(face.nurbsCount(0, count), 5);
        EXPECT_TRUE(face.isPlanar());
    }
}

// Every vertex of a plane or cone face lies inside the face's box.
TEST(FaceSurfaceBounds, DrawingFacesHoldTheirVertices)
{
    // Both counters exist for the checks at the end: the loops skip much, and without them the
    // test would pass on drawings that yield no faces.
    int checked = 0, splines = 0;
    for (const char* name : {"example_2000.dxf", "2000/TS1.dxf", "2004/Surface.dxf", "example_2007.dxf"})
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/" + name))
        {
            ACIS::File file;
            ASSERT_TRUE(readModel(file, m.sat)) << name;
            for (const ACIS::Face* pFace : file.faceList())
            {
                const ACIS::Surface* pRecord = pFace->surfaceRecord();
                if (!pRecord) continue;
                const WzGeEntityKind kind = pRecord->definition().geKind();
                if (kind == kNurbSurface)
                {
                    std::int32_t cu = 0, cv = 0, ku = 0, du = 0;
                    // A spline surface that gives no control point count is passed over and does
                    // not add to splines. After a first answer of 0, the further selectors must
                    // succeed too.
                    if (pFace->nurbsCount(0, cu) != 0) continue;
                    ++splines;
                    ASSERT_EQ(pFace->nurbsCount(1, cv), 0);
                    ASSERT_EQ(pFace->nurbsCount(2, ku), 0);
                    ASSERT_EQ(pFace->nurbsCount(4, du), 0);
                    // The knot rule of a NURBS curve in the u direction: 4 control points of
                    // degree 3 need 8 knots.
                    EXPECT_EQ(ku, cu + du + 1) << name;
                    std::int32_t none = 0;
                    EXPECT_EQ(pFace->nurbsCount(9, none), 5);
                    WzArray<WzGePoint3d> points;
                    WzArray<double> weights;
                    std::int32_t nu = 0, nv = 0;
                    ASSERT_EQ(pFace->nurbsControlPoints(nu, nv, points, weights), 0);
                    // The control net comes as one flat array, so its length must be the product
                    // of the two counts.
                    EXPECT_EQ(points.length(), std::uint32_t(nu * nv));
                    continue;
                }
                if (kind != kPlane && kind != kCylinder && kind != kCone && kind != kEllipCone &&
                    kind != kEllipCylinder)
                    continue;
                std::unique_ptr<WzGeSurface> pSurface(pFace->surface());
                if (!pSurface) continue;
                // Read after surface(), which sets the box.
                const WzGeInterval& u = pFace->uRange();
                ASSERT_TRUE(u.isBounded()) << name;
                for (ACIS::Loop* pLoop = pFace->loop(); pLoop; pLoop = pLoop->nextLoop())
                    for (ACIS::Coedge* pCoedge : pLoop->ringCoedges())
                    {
                        // This is the start vertex of the edge itself, whichever way the coedge
                        // runs along it. A coedge without an edge, or an edge without a start
                        // vertex, is skipped.
                        const ACIS::Vertex* pVertex = pCoedge->edge() ? pCoedge->edge()->startVertex() : nullptr;
                        if (!pVertex) continue;
                        const WzGePoint2d uv = pSurface->paramOf(pVertex->position());
                        EXPECT_TRUE(u.contains(uv.x)) << name << " " << m.handle << " " << uv.x;
                        // The v range is tested for planes alone; for cones and cylinders the test
                        // makes no claim about it.
                        if (kind == kPlane)
                        {
                            EXPECT_TRUE(pFace->vRange().contains(uv.y)) << name << " " << m.handle;
                        }
                        ++checked;
                    }
            }
        }
    EXPECT_GT(checked, 50);
    EXPECT_GT(splines, 0);
}
} // namespace face_surface_bounds_test
