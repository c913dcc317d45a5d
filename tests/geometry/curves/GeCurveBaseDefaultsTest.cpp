/*
 * Runs the general curve algorithms on a parabola whose implementation supplies little beyond its
 * interval, end points, parameter lookup and evaluation. The expected values come from plane
 * geometry: at() carries frame coordinates (x, y) into space, so areas and crossings can be worked
 * out by hand. Parabola wraps ParabolaImpl, and the tests query it through the public curve
 * interface. The last test leaves the parabola and compares two long polylines, crossed by one
 * call, with a segment-by-segment loop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/curves/WzGePolyline3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"

namespace ge_curve_base_defaults_tests
{
// A tilted frame, so that no case lies along a coordinate axis.
const WzGePoint3d kOrigin(0.4, -1.1, 2.0);
// kEx and kEy must stay perpendicular unit vectors: lengths and areas in (x, y) then equal those
// in space. kEy is built from kEx, so their order matters.
const WzGeVector3d kEx = WzGeVector3d(1.0, 0.3, -0.2).normal();
const WzGeVector3d kEy = kEx.crossProduct(WzGeVector3d(0.1, 0.2, 1.0)).normal();

WzGePoint3d at(double x, double y)
{
    return kOrigin + kEx * x + kEy * y;
}

// A curve of the base's kind that only gives the primitives: (t, k t^2) in
// the frame over [-1, 1]; k = 0 makes it straight.
class ParabolaImpl : public WzGeCurve3dImpl
{
public:
    explicit ParabolaImpl(double k) : m_k(k) {}
    void getInterval(WzGeInterval& interval) const override { interval.set(-1.0, 1.0); }
    bool hasStartPoint(WzGePoint3d& p) const override
    {
        // The one-argument evalPoint is a base overload; without the using declaration below, the
        // override would hide it.
        p = evalPoint(-1.0);
        return true;
    }
    bool hasEndPoint(WzGePoint3d& p) const override
    {
        p = evalPoint(1.0);
        return true;
    }
    bool isOn(double t, const WzGeTolerance&) const override { return t >= -1.0 && t <= 1.0; }
    using WzGeCurve3dImpl::isOn;
    // Projection on kEx returns x, which is t itself because kEy adds nothing. It neither checks
    // that p lies on the curve nor clamps to [-1, 1].
    double paramOf(const WzGePoint3d& p, const WzGeTolerance&) const override { return (p - kOrigin).dotProduct(kEx); }
    WzGePoint3d evalPoint(double t, int count, WzArray<WzGeVector3d>& d) const override
    {
        // The array is emptied even when count is 0, and a count above 1 still yields just the
        // first derivative.
        d.clear();
        if (count > 0)
            d.append(kEx + kEy * (2.0 * m_k * t));
        return at(t, m_k * t * t);
    }
    using WzGeCurve3dImpl::evalPoint;

private:
    double m_k;
};

class Parabola : public WzGeCurve3d
{
public:
    explicit Parabola(double k) : WzGeCurve3d(new ParabolaImpl(k)) {}
};

TEST(GeCurveBaseDefaults, PolylineApproximationQueries)
{
    const Parabola bent(1.0);
    double area = 0.0;
    ASSERT_TRUE(bent.area(-1.0, 1.0, area));
    // Curve and closing chord y = 1 enclose the integral of 1 - t^2 over [-1, 1], which is 2 - 2/3
    // = 4/3.
    EXPECT_NEAR(area, 4.0 / 3.0, 1e-6);
    WzGePlane plane;
    ASSERT_TRUE(bent.isPlanar(plane));
    // The absolute value accepts a normal pointing to either side of the plane.
    EXPECT_NEAR(std::fabs(plane.normal().dotProduct(kEx.crossProduct(kEy))), 1.0, 1e-9);
    WzGeLine3d line;
    EXPECT_FALSE(bent.isLinear(line));
    const Parabola straight(0.0);
    EXPECT_TRUE(straight.isLinear(line));
    EXPECT_TRUE(line.isOn(at(0.3, 0.0)));
    // A straight curve is planar with the plane through its first sample.
    EXPECT_TRUE(straight.isPlanar(plane));
    EXPECT_TRUE(plane.isOn(at(-1.0, 0.0)));

    // The box of the approximation holds the extreme points of the curve.
    const WzGeBoundBlock3d box = bent.orthoBoundBlock();
    for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0})
        EXPECT_TRUE(box.contains(bent.evalPoint(t), WzGeTolerance(1e-9, 1e-9))) << t;
}

TEST(GeCurveBaseDefaults, IntersectionThroughApproximations)
{
    const Parabola bent(1.0);
    const WzGeLineSeg3d chord(at(-2.0, 0.25), at(2.0, 0.25));
    WzArray<WzGePoint3d> points;
    WzArray<double> onCurve, onChord;
    WzArray<WzGeInterval> o1, o2;
    ASSERT_TRUE(bent.intersectWith(chord, points, onCurve, onChord, o1, o2));
    ASSERT_EQ(points.length(), 2u);
    // The chord y = 0.25 meets t^2 at t = -0.5 and t = 0.5; the checks by index expect the
    // crossings in increasing curve parameter.
    EXPECT_LT(points[0].distanceTo(at(-0.5, 0.25)), 1e-6);
    EXPECT_LT(points[1].distanceTo(at(0.5, 0.25)), 1e-6);
    EXPECT_NEAR(onCurve[0], -0.5, 1e-6);
    EXPECT_NEAR(onChord[1], chord.paramOf(points[1]), 1e-12);
    EXPECT_EQ(o1.length(), 0u);
    // Apart: nothing.
    points.clear();
    onCurve.clear();
    onChord.clear();
    // The parabola's lowest point is y = 0, so a segment at y = -0.5 passes below it.
    EXPECT_FALSE(bent.intersectWith(WzGeLineSeg3d(at(-2.0, -0.5), at(2.0, -0.5)), points, onCurve, onChord, o1, o2));
    EXPECT_EQ(points.length(), 0u);
}

// The polyline crossings found through the boxes are those of the plain loop
// over all segments, in the same order.
TEST(GeCurveBaseDefaults, BoxPrunedPolylineCrossingsKeepTheOrder)
{
    WzArray<WzGePoint3d> zig, zag;
    for (int i = 0; i <= 400; ++i)
    {
        const double x = -2.0 + i * 0.01;
        // Even points lie at y = -0.3 and odd ones at 0.3. The other polyline climbs through this
        // band from i = 170 to 230 while x swings from about 1.2 to -1.5, so it cuts many teeth.
        zig.append(at(x, (i % 2) ? 0.3 : -0.3));
        zag.append(at(std::sin(i * 0.05) * 1.5, -2.0 + i * 0.01));
    }
    const WzGePolyline3d a(zig);
    const WzGePolyline3d b(zag);
    WzArray<WzGePoint3d> points;
    WzArray<double> onA, onB;
    WzArray<WzGeInterval> o1, o2;
    ASSERT_TRUE(a.intersectWith(b, points, onA, onB, o1, o2));
    WzArray<WzGePoint3d> plain;
    WzArray<double> plainA, plainB;
    for (unsigned i = 0; i + 1 < zig.length(); ++i)
    {
        WzArray<WzGePoint3d> found;
        WzArray<double> onSegment;
        WzArray<double> onOther;
        const WzGeLineSeg3dImpl segment(zig[i], zig[i + 1]);
        intersectSegmentWithPolyline(segment, zag.asArrayPtr(), zag.length(), found, onSegment, onOther,
                                     WzGeSettings::defaultTolerance);
        for (unsigned j = 0; j < found.length(); ++j)
        {
            plain.append(found[j]);
            plainB.append(onOther[j]);
        }
    }
    // Guards against an empty comparison: with no crossings the loop below would check nothing.
    ASSERT_GT(plain.length(), 10u);
    ASSERT_EQ(points.length(), plain.length());
    for (unsigned i = 0; i < plain.length(); ++i)
    {
        EXPECT_LT(points[i].distanceTo(plain[i]), 1e-12) << i;
        EXPECT_NEAR(onB[i], plainB[i], 1e-9) << i;
        // onSegment refers to a single segment, not to the whole polyline, so the parameter on a
        // is checked through paramOf.
        EXPECT_NEAR(onA[i], a.paramOf(points[i]), 1e-9) << i;
    }
}
} // namespace ge_curve_base_defaults_tests
