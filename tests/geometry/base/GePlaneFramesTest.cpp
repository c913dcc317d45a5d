// Matrices, points and vectors against planes and lines: frames, projections,
// half turns and in-plane coordinates.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/errors/WzError.h"

namespace plane_frames_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;

void expectNear(const P& a, const P& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A tilted plane whose stored axes are not unit length.
WzGePlane tiltedPlane()
{
    return WzGePlane(P(1, 2, 3), V(2, 0, 0), V(0, 3, 3));
}

TEST(GePlaneFrames, PlaneToWorldMapsPlaneCoordinatesOntoThePlane)
{
    const WzGePlane plane = tiltedPlane();
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(plane);
    const double s = std::sqrt(0.5);
    // Columns: unit u, unit v, unit normal, origin.
    expectNear(P(0, 0, 0) + toWorld.getCsXAxis(), P(1, 0, 0));
    expectNear(P(0, 0, 0) + toWorld.getCsYAxis(), P(0, s, s));
    expectNear(P(0, 0, 0) + toWorld.getCsZAxis(), P(0, -s, s));
    expectNear(P(0, 0, 0) + toWorld.translation(), P(1, 2, 3));

    // A point given in plane coordinates lands on the plane; the inverse brings
    // it back.
    const P inPlane(0.5, -2, 0);
    const P world = toWorld.multiplyPoint(inPlane);
    EXPECT_TRUE(plane.isOn(world));
    expectNear(WzGeMatrix3d::worldToPlane(plane).multiplyPoint(world), inPlane);

    WzGeMatrix3d m;
    m.setToWorldToPlane(plane);
    EXPECT_TRUE((m * toWorld).isEqualTo(WzGeMatrix3d::kIdentity));
}

TEST(GePlaneFrames, ParallelProjectionAlongADirection)
{
    // Onto z = 2 along (1, 0, 1): (0, 0, 0) goes to (2, 0, 2).
    const WzGePlane plane(P(5, 5, 2), V(0, 0, 1));
    const WzGeMatrix3d m = WzGeMatrix3d::projection(plane, V(1, 0, 1));
    expectNear(m.multiplyPoint(P(0, 0, 0)), P(2, 0, 2));
    expectNear(m.multiplyPoint(P(3, 4, 7)), P(-2, 4, 2));
    // Points of the plane stay where they are.
    expectNear(m.multiplyPoint(P(-1, 8, 2)), P(-1, 8, 2));
}

TEST(GePlaneFrames, ProjectionAlongTheSurfaceIsRefused)
{
    const WzGePlane plane(P(0, 0, 2), V(0, 0, 1));
    try
    {
        WzGeMatrix3d::projection(plane, V(1, 1, 0));
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
    ScopedReturningHandler handler;
    WzGeMatrix3d m;
    m.entry[0][3] = 9.0;
    m.setToProjection(plane, V(0, 0, 0));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    EXPECT_TRUE(m.isEqualTo(WzGeMatrix3d::kIdentity));
}

TEST(GePlaneFrames, HalfTurnAboutALine)
{
    // About the line through (1, 0, 0) along Z: (2, 0, 5) goes to (0, 0, 5).
    const WzGeLine3d axis(P(1, 0, 0), V(0, 0, 3));
    const WzGeMatrix3d m = WzGeMatrix3d::mirroring(axis);
    expectNear(m.multiplyPoint(P(2, 0, 5)), P(0, 0, 5));
    expectNear(m.multiplyPoint(P(1, 1, -4)), P(1, -1, -4));
    // Twice is the identity.
    EXPECT_TRUE((m * m).isEqualTo(WzGeMatrix3d::kIdentity));
}

TEST(GePlaneFrames, PointsAndVectorsInPlaneCoordinates)
{
    const WzGePlane plane = tiltedPlane();
    // Points use the axes as stored, vectors their unit directions.
    const WzGePoint2d p = P(3, 2 + 1, 3 + 1).toPlaneCoords2d(plane);
    EXPECT_NEAR(p.x, 4.0, 1e-12);
    EXPECT_NEAR(p.y, 6.0, 1e-12);
    const WzGeVector2d v = V(3, 1, 1).toPlaneCoords2d(plane);
    EXPECT_NEAR(v.x, 3.0, 1e-12);
    EXPECT_NEAR(v.y, std::sqrt(2.0), 1e-12);

    EXPECT_NEAR(V(0, -1, -1).angleOnPlane(plane), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(V(-1, 0, 0).angleOnPlane(WzGePlane::kXYPlane), kPi, 1e-12);
    // The normal has no direction in the plane: the zero 2D vector's angle.
    EXPECT_NEAR(V(0, 0, 1).angleOnPlane(WzGePlane::kXYPlane), 1.5 * kPi, 1e-12);
}

TEST(GePlaneFrames, PointProjections)
{
    const WzGePlane plane(P(0, 0, 2), V(0, 0, 1));
    expectNear(P(3, 4, 9).orthoProject(plane), P(3, 4, 2));
    expectNear(P(1, 1, 5).project(plane, V(1, 0, -1)), P(4, 1, 2));
    expectNear(P(1, 1, 5).project(plane, V(0, 0, 4)), P(1, 1, 2));

    try
    {
        P(1, 1, 5).project(plane, V(1, 0, 0));
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidAxis);
    }
    ScopedReturningHandler handler;
    expectNear(P(1, 1, 5).project(plane, V(1, 0, 0)), P(0, 0, 0));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidAxis});
}

} // namespace plane_frames_test
