/*
 * Lifts 2D line segments onto cylinders and checks the resulting 3D curves against points worked
 * out by hand. A curve parameter gives a point (u, v) on the 2D segment, which the cylinder turns
 * into a 3D point; paramOf goes back the other way. Here u runs along the axis and v is the angle.
 * The cases are a straight image, a full circle, angles outside the surface's range and the limit
 * on samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeSurfaceCurve2dTo3d.h"
#include "runtime/errors/WzError.h"

namespace ge_surface_curve_tests
{
// Both directions have unit length and x, a cross product with a, is perpendicular to it, so
// expected points can be written directly as o + r * x + h * a.
struct Frame
{
    WzGePoint3d o{0.5, 1.5, -2.0};
    WzGeVector3d a;
    WzGeVector3d x;
    Frame()
    {
        a = WzGeVector3d(0.2, -1.0, 0.6);
        a /= a.length();
        x = a.crossProduct(WzGeVector3d(1.0, 0.0, 0.3));
        x /= x.length();
    }
};

TEST(GeSurfaceCurve2dTo3d, SegmentAlongTheAxis)
{
    const Frame f;
    const WzGeCylinder cyl(1.0, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    // With v fixed at 0 and radius 1, the segment maps to the straight line from o + x to o + x +
    // a, so parameter, height and arc length agree.
    WzGeSurfaceCurve2dTo3d curve(WzGeLineSeg2d(WzGePoint2d(0, 0), WzGePoint2d(1, 0)), cyl);
    EXPECT_EQ(curve.type(), kSurfaceCurve2dTo3d);
    EXPECT_TRUE(curve.isKindOf(kCurve3d));
    WzGeInterval interval;
    curve.getInterval(interval);
    EXPECT_EQ(interval.lowerBound(), 0.0);
    EXPECT_EQ(interval.upperBound(), 1.0);
    EXPECT_NEAR(curve.length(), 1.0, 1e-9);
    EXPECT_FALSE(curve.isClosed());
    for (double t : {0.0, 0.25, 1.0})
        EXPECT_TRUE(curve.evalPoint(t).isEqualTo(f.o + f.x + f.a * t, WzGeTolerance(1e-12, 1e-12)));
    WzArray<WzGePoint3d> points;
    WzArray<double> params;
    curve.getSamplePoints(0.0, 1.0, 0.0, points, &params);
    ASSERT_EQ(points.length(), 3);
    EXPECT_EQ(params[1], 0.5);
    EXPECT_NEAR(curve.paramOf(f.o + f.x + f.a * 0.7), 0.7, 1e-12);
    WzGePoint3d start, end;
    EXPECT_TRUE(curve.hasStartPoint(start) && curve.hasEndPoint(end));
    EXPECT_NEAR(start.distanceTo(end), 1.0, 1e-12);
    // One derivative is a unit direction; at the upper bound a backward one.
    WzArray<WzGeVector3d> derivs;
    curve.evalPoint(1.0, 1, derivs);
    ASSERT_EQ(derivs.length(), 1);
    EXPECT_TRUE(derivs[0].isEqualTo(f.a, WzGeTolerance(1e-9, 1e-9)));
    curve.evalPoint(0.3, 1, derivs);
    EXPECT_TRUE(derivs[0].isEqualTo(f.a, WzGeTolerance(1e-9, 1e-9)));
    {
        ScopedReturningHandler handler;
        curve.evalPoint(0.3, 2, derivs);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eNotImplementedYet});
        EXPECT_FALSE(curve.isOn(start));
    }
    // The analytic surfaces cannot be transformed, so neither can the curve.
    EXPECT_THROW(curve.translateBy(WzGeVector3d(1, 0, 0)), WzError_GeNotImplemted);
    // The curve keeps its own copies; reversing reverses the 2D curve.
    curve.reverseParam();
    EXPECT_TRUE(curve.evalPoint(0.0).isEqualTo(f.o + f.x + f.a, WzGeTolerance(1e-12, 1e-12)));
    // An empty parameter range is an error, and it arrives as an exception because the returning
    // handler's scope has already ended.
    EXPECT_THROW(curve.getSamplePoints(1.0, 1.0, 0.01, points, nullptr), WzError);
}

TEST(GeSurfaceCurve2dTo3d, ClosedThroughTheSeam)
{
    const Frame f;
    const double r = 2.0;
    const WzGeCylinder cyl(r, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    const WzGeSurfaceCurve2dTo3d curve(WzGeLineSeg2d(WzGePoint2d(0.5, -kPi), WzGePoint2d(0.5, kPi)), cyl);
    EXPECT_TRUE(curve.isClosed());
    WzGeInterval interval;
    curve.getInterval(interval);
    const double len = interval.upperBound() - interval.lowerBound();
    // A parameter outside the interval comes back by whole interval lengths.
    for (double t : {0.1, 0.9, 0.5})
    {
        const double inside = interval.lowerBound() + t * len;
        // Near 1e6 neighbouring doubles lie about 1e-10 apart, which on this circle of
        // circumference 12.6 moves the point by roughly 1e-9; the tolerance of 1e-6 leaves room
        // for that.
        for (double turns : {1.0, -3.0, 1e6})
            EXPECT_TRUE(curve.evalPoint(inside + turns * len).isEqualTo(curve.evalPoint(inside), WzGeTolerance(1e-6, 1e-6)))
                << t << " " << turns;
    }
    // Huge and non-finite parameters: a point of the circle, or refused.
    const WzGePoint3d far = curve.evalPoint(1e300);
    const WzGeVector3d w = far - f.o;
    // At 1e300 no fraction of a turn survives, so only the distance from the axis is checked,
    // after removing the axial part of w.
    EXPECT_NEAR((w - f.a * w.dotProduct(f.a)).length(), r, 1e-9);
    ScopedReturningHandler handler;
    const WzGePoint3d bad = curve.evalPoint(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(bad.x));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
}

TEST(GeSurfaceCurve2dTo3d, ParamOfShiftsByWholeTurnsToTheCurve)
{
    const Frame f;
    const WzGeCylinder cyl(1.5, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    // The 2D curve runs at v beyond the surface's angle range, where the
    // surface's own parameters never come.
    const WzGePoint2d from(-0.5, kPi + 0.2), to(0.75, 2.0 * kPi + 1.0);
    const WzGeSurfaceCurve2dTo3d curve(WzGeLineSeg2d(from, to), cyl);
    for (double t : {0.0, 0.3, 0.8, 1.0})
    {
        // At t = 0 the angle is pi + 0.2, about 3.34, which the surface's range holds as -2.94;
        // paramOf has to add a turn before the angle fits the segment again.
        const WzGePoint3d p = curve.evalPoint(t);
        EXPECT_NEAR(curve.paramOf(p), t, 1e-9) << t;
    }
    // Also when the surface answers a whole turn too high.
    const WzGeCylinder low(1.5, f.o, f.a, f.x, WzGeInterval(), 4.0 * kPi, 6.0 * kPi);
    // At 0.4 the angle is 0.5 + 0.4 * 2 = 1.3, but in the range from 4 pi it reads about 13.87, so
    // two turns have to come off.
    const WzGeSurfaceCurve2dTo3d below(WzGeLineSeg2d(WzGePoint2d(0, 0.5), WzGePoint2d(1, 2.5)), low);
    EXPECT_NEAR(below.paramOf(below.evalPoint(0.4)), 0.4, 1e-9);
}

TEST(GeSurfaceCurve2dTo3d, SamplingStaysWithinTheCap)
{
    const Frame f;
    const WzGeCylinder cyl(1000.0, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    const WzGeSurfaceCurve2dTo3d curve(WzGeLineSeg2d(WzGePoint2d(0, -kPi), WzGePoint2d(0, kPi)), cyl);
    WzArray<WzGePoint3d> points;
    // Chords within 1e-9 of a circle of radius 1000 need steps of about 2.8e-6 radians, over two
    // million points, so it is the cap that ends the sampling.
    curve.getSamplePoints(0.0, 1.0, 1e-9, points, nullptr);
    EXPECT_GT(points.length(), 60000);
    EXPECT_LE(points.length(), 65537);
}
} // namespace ge_surface_curve_tests
