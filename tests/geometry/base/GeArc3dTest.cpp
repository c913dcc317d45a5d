/*
 * Checks circular and elliptical arcs in 3D against values worked out by hand, by symmetry or by a
 * separate numeric method. The tests follow one pattern: build an arc, change or query it, then
 * compare points, angles, boxes or lengths within a small tolerance. They pin how angles are
 * reduced to one turn, which parameter a point off the arc receives, and that a refused operation
 * leaves the arc as it was. Errors are observed in two ways: as a thrown code caught by
 * thrownCode, or through a ScopedReturningHandler under which the call must still return something
 * sensible. No test depends on another, since the arcs are local to each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace ge_arc3d_tests
{
// Compares coordinate by coordinate with an absolute tolerance. The default of 1e-12 suits values
// near 1, so much larger coordinates need a looser tol.
void expectPoint(const WzGePoint3d& p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

using wztest::thrownCode;

// ---- circular arc -------------------------------------------------------

TEST(GeCircArc3d, DefaultEvaluation)
{
    // The default arc is the full unit circle about the origin in the XY plane, starting on the X
    // axis. Other tests here rely on that too.
    const WzGeCircArc3dImpl arc;
    expectPoint(arc.evalPoint(0.0), 1, 0, 0);
    expectPoint(arc.evalPoint(kPi / 2), 0, 1, 0);
    WzArray<WzGeVector3d> d;
    expectPoint(arc.evalPoint(0.0, 2, d), 1, 0, 0);
    // ASSERT rather than EXPECT, because the next lines index the array. It holds the first and
    // second derivatives only; the point itself is the return value.
    ASSERT_EQ(d.length(), 2u);
    EXPECT_TRUE(d[0].isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_TRUE(d[1].isEqualTo(WzGeVector3d(-1, 0, 0)));
    EXPECT_EQ(arc.type(), kCircArc3d);
    EXPECT_TRUE(arc.isKindOf(kCurve3d));
    EXPECT_TRUE(arc.isKindOf(kEntity3d));
    EXPECT_FALSE(arc.isKindOf(kEllipArc3d));
    EXPECT_TRUE(arc.isClosed(WzGeSettings::defaultTolerance));
}

TEST(GeCircArc3d, SetAnglesReducesWithoutLooping)
{
    WzGeCircArc3dImpl arc;
    // The end lies below the start, so it is raised by one turn: 1 + 2 pi is about 7.283, which
    // gives a sweep of about 4.283. The start is kept exactly as passed.
    arc.setAngles(3, 1);
    EXPECT_EQ(arc.startAng(), 3);
    EXPECT_NEAR(arc.endAng() - arc.startAng(), 1 + 2 * kPi - 3, 1e-15);
    // Equal angles stay a zero sweep and are not widened to a full turn.
    arc.setAngles(1, 1);
    EXPECT_EQ(arc.endAng(), 1);
    // Far below the start: whole turns, not a negative sweep.
    arc.setAngles(0, -1e12);
    // Adding one turn at a time from -1e12 would take about 1.6e11 steps, so the reduction has to
    // be done arithmetically. The sweep is half open: 0 is allowed, 2 pi is not.
    const double sweep = arc.endAng() - arc.startAng();
    EXPECT_TRUE(sweep >= 0 && sweep < 2 * kPi);
    // Non-finite angles are refused and change nothing.
    EXPECT_EQ(thrownCode([&] { arc.setAngles(std::numeric_limits<double>::quiet_NaN(), 1); }), eInvalidInput);
    // The start is still the 0 from the previous successful call, so the NaN was rejected before
    // anything was stored.
    EXPECT_EQ(arc.startAng(), 0);
}

TEST(GeCircArc3d, ParamOfInsideAndOutside)
{
    const WzGeCircArc3dImpl arc(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1, 0, kPi / 2);
    // Past the end at pi/2 by about 1.67, but about 3.04 short of the start one turn on, so the
    // angle is reported above the end without wrapping.
    const WzGeTolerance tol;
    // Beyond the end: nearer to the end, so the angle above it.
    const double a1 = kPi + 0.0997;
    EXPECT_NEAR(arc.paramOf(WzGePoint3d(std::cos(a1), std::sin(a1), 0), tol), a1, 1e-12);
    // About 5.503, which is 3.93 past the end but only 0.78 before the start. The result is
    // therefore the negative angle -0.78, outside the arc's own interval.
    const double a2 = 2 * kPi - 0.78;
    EXPECT_NEAR(arc.paramOf(WzGePoint3d(std::cos(a2), std::sin(a2), 0), tol), -0.78, 1e-12);
    // A point on the axis has no angle of its own, and the answer is exactly 0, also the start of
    // this arc.
    EXPECT_EQ(arc.paramOf(WzGePoint3d(0, 0, 5), tol), 0.0);
    double p = -1;
    EXPECT_TRUE(arc.isOn(WzGePoint3d(0, 1, 0), p, tol));
    EXPECT_NEAR(p, kPi / 2, 1e-12);
    // The point is on the full circle, but its angle pi is past the end at pi/2. Being on the arc
    // needs both the radius and the angle to fit.
    EXPECT_FALSE(arc.isOn(WzGePoint3d(-1, 0, 0), tol));
}

TEST(GeCircArc3d, ReverseParamKeepsPointsAndInterval)
{
    WzGeCircArc3dImpl arc(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1, 0, kPi / 2);
    // Reversal keeps the interval [0, pi/2] and changes what it maps to: parameter 0 now gives the
    // old end (0, 1, 0) and pi/2 gives the old start. Callers may keep their parameter range but
    // not their parameters.
    arc.reverseParam();
    WzGeInterval i;
    arc.getInterval(i);
    EXPECT_NEAR(i.lowerBound(), 0, 1e-15);
    EXPECT_NEAR(i.upperBound(), kPi / 2, 1e-15);
    expectPoint(arc.evalPoint(0), 0, 1, 0);
    expectPoint(arc.startPoint(), 0, 1, 0);
    expectPoint(arc.evalPoint(kPi / 2), 1, 0, 0);
    EXPECT_NEAR(arc.paramOf(WzGePoint3d(0, 1, 0), WzGeTolerance()), 0, 1e-12);
    // A second reversal must restore the reference vector and the angles as well as the flag, or
    // repeated reversals would drift.
    arc.reverseParam();
    EXPECT_FALSE(arc.isReversed());
    EXPECT_TRUE(arc.refVec().isEqualTo(WzGeVector3d::kXAxis));
    EXPECT_NEAR(arc.startAng(), 0, 1e-15);
    EXPECT_NEAR(arc.endAng(), kPi / 2, 1e-15);
}

TEST(GeCircArc3d, ThreePoints)
{
    // Starts at a failure value so that the later check for kStatusOk proves set() wrote it.
    WzGeArcStatus status = kStatusCollinear;
    WzGeCircArc3dImpl arc;
    // Counter-clockwise about +Z through (0, 2, 1), centre (1, 1, 1), radius sqrt 2 ... in the z = 1 plane.
    arc.set(WzGePoint3d(0, 0, 1), WzGePoint3d(2, 0, 1), WzGePoint3d(2, 2, 1), status);
    EXPECT_EQ(status, kStatusOk);
    expectPoint(arc.center(), 1, 1, 1);
    EXPECT_NEAR(arc.radius(), std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(arc.normal().isEqualTo(WzGeVector3d::kZAxis));
    // The corner at (2, 0, 1) is a right angle, so the first and last points are the ends of a
    // diameter and the sweep is exactly half a turn.
    EXPECT_NEAR(arc.endAng() - arc.startAng(), kPi, 1e-12);
    expectPoint(arc.startPoint(), 0, 0, 1);
    expectPoint(arc.endPoint(), 2, 2, 1);
    EXPECT_TRUE(arc.isOn(WzGePoint3d(2, 0, 1), WzGeTolerance()));
    // The other way round: the normal flips, the points stay on the arc.
    arc.set(WzGePoint3d(2, 2, 1), WzGePoint3d(2, 0, 1), WzGePoint3d(0, 0, 1), status);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_TRUE(arc.normal().isEqualTo(-WzGeVector3d::kZAxis));
    EXPECT_TRUE(arc.isOn(WzGePoint3d(2, 0, 1), WzGeTolerance()));
    // This point is on the same circle but on the half that avoids the middle point. The check
    // catches an arc that joins the right ends the wrong way round.
    EXPECT_FALSE(arc.isOn(WzGePoint3d(0, 2, 1), WzGeTolerance()));

    // Collinear: status 8 and the arc is left exactly as it was.
    const WzGeCircArc3dImpl before = arc;
    arc.set(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), WzGePoint3d(2, 2, 2), status);
    EXPECT_EQ(status, kStatusCollinear);
    EXPECT_TRUE(arc.isEqualTo(before, WzGeTolerance()));
    EXPECT_TRUE(arc.normal().isEqualTo(before.normal()));
    // The overload without a status argument has no other way to report collinear points, so it
    // raises an error.
    EXPECT_EQ(thrownCode([&] { arc.set(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(2, 0, 0)); }),
              eInvalidInput);
}

TEST(GeCircArc3d, ThreePointConstructorFallbacks)
{
    // Unlike set(), the constructor accepts collinear points. It uses first to last as a diameter:
    // from (0, 0, 0) to (2, 0, 0) the centre is (1, 0, 0), the radius 1 and the sweep pi.
    const WzGeCircArc3dImpl half(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(2, 0, 0));
    expectPoint(half.center(), 1, 0, 0);
    EXPECT_NEAR(half.radius(), 1, 1e-15);
    EXPECT_NEAR(half.endAng() - half.startAng(), kPi, 1e-15);
    expectPoint(half.startPoint(), 0, 0, 0);
    expectPoint(half.endPoint(), 2, 0, 0);
    // Three coincident points give no diameter either, so the result is the default unit circle at
    // the origin, not a zero-radius arc at (3, 3, 3).
    const WzGeCircArc3dImpl same(WzGePoint3d(3, 3, 3), WzGePoint3d(3, 3, 3), WzGePoint3d(3, 3, 3));
    EXPECT_TRUE(same.isEqualTo(WzGeCircArc3dImpl(), WzGeTolerance()));
}

TEST(GeCircArc3d, TransformsUniformMirroredAndRefused)
{
    const WzGeCircArc3dImpl original(WzGePoint3d(1, 2, 3), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 2, 0.25,
                                     1.5);
    // Uniform scale with rotation and translation: points map onto the image.
    WzGeMatrix3d m = WzGeMatrix3d::rotation(0.7, WzGeVector3d(1, 2, 3));
    WzGeMatrix3d s;
    s.setToScaling(2.5, WzGePoint3d(1, 1, 1));
    m.postMultBy(s);
    // Adds to the translation already present instead of replacing it, because scaling about (1,
    // 1, 1) leaves an offset of its own in the matrix.
    m.setTranslation(m.translation() + WzGeVector3d(4, -5, 6));
    // Mirror through the plane x = 0.
    WzGeMatrix3d mirror;
    mirror(0, 0) = -1;
    for (const WzGeMatrix3d& t : {m, mirror})
    {
        WzGeCircArc3dImpl arc = original;
        arc.transformBy(t);
        // The sweep 1.5 - 0.25 = 1.25 must survive both matrices. A mirror reverses the sense of
        // rotation, so the arc has to absorb that in its axes and not in its sweep.
        EXPECT_NEAR(arc.endAng() - arc.startAng(), 1.25, 1e-12);
        for (double a : {0.25, 0.6, 1.0, 1.5})
        {
            // Evaluates on the original arc and then transforms the point, so the expected
            // position does not depend on the code under test. The 1e-9 tolerance covers rounding
            // in the two routes.
            WzGePoint3d p = original.evalPoint(a);
            p.transformBy(t);
            EXPECT_TRUE(arc.isOn(p, WzGeTolerance(1e-9, 1e-9))) << a;
        }
        // isOn would also accept an arc whose ends were swapped, so start and end are compared
        // separately to pin the direction.
        WzGePoint3d s0 = original.startPoint(), e0 = original.endPoint();
        s0.transformBy(t);
        e0.transformBy(t);
        EXPECT_TRUE(arc.startPoint().isEqualTo(s0, WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(arc.endPoint().isEqualTo(e0, WzGeTolerance(1e-9, 1e-9)));
    }
    // A scale along the normal alone still gives a circle.
    WzGeMatrix3d alongNormal;
    alongNormal(2, 2) = 5;
    WzGeCircArc3dImpl flat = original;
    flat.transformBy(alongNormal);
    EXPECT_NEAR(flat.radius(), 2, 1e-12);
    // The centre's z goes from 3 to 3 * 5 = 15, while the radius stays 2 because the scale does
    // not act in the circle's plane.
    expectPoint(flat.center(), 1, 2, 15);

    // A non-uniform scale in the circle's plane is refused; nothing changes.
    WzGeMatrix3d stretch;
    stretch(0, 0) = 3;
    WzGeCircArc3dImpl arc = original;
    EXPECT_EQ(thrownCode([&] { arc.transformBy(stretch); }), eNotImplementedYet);
    EXPECT_TRUE(arc.isEqualTo(original, WzGeTolerance()));
    {
        // Inside this scope the raised error is recorded and control returns to transformBy, which
        // then has to leave by itself without touching the arc. The throwing case above does not
        // exercise that path.
        ScopedReturningHandler handler;
        arc.transformBy(stretch);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eNotImplementedYet});
        EXPECT_TRUE(arc.isEqualTo(original, WzGeTolerance()));
    }
    // Zero sweep becomes a full circle.
    WzGeCircArc3dImpl dot(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1, 1, 1);
    dot.translateBy(WzGeVector3d(1, 0, 0));
    EXPECT_TRUE(dot.isClosed(WzGeTolerance()));
}

TEST(GeCircArc3d, SampleCounts)
{
    const WzGeCircArc3dImpl arc;
    WzArray<WzGePoint3d> pts;
    WzArray<double> params;
    // A chord that deviates by 0.001 on a unit circle spans 2 * acos(0.999), about 0.0894 radians.
    // A quarter turn needs 17.56 of them, rounded up to 18 chords, hence 19 points with both ends
    // included.
    arc.appendSamplePoints(0, kPi / 2, 0.001, pts, &params);
    EXPECT_EQ(pts.length(), 19u);
    EXPECT_EQ(params.length(), 19u);
    expectPoint(pts.last(), 0, 1, 0, 1e-12);
    for (const WzGePoint3d& p : pts)
        EXPECT_NEAR((p - WzGePoint3d::kOrigin).length(), 1, 1e-12);
    // Default tolerance on a full circle: 1000 chords.
    pts.clear();
    // Deviation alone would ask for about 222 000 chords here, so the expected 1000 shows that
    // another limit decides the count. The parameter array is optional and may be null.
    arc.appendSamplePoints(0, 2 * kPi, 1e-10, pts, nullptr);
    EXPECT_EQ(pts.length(), 1001u);
    // Huge spans are capped.
    pts.clear();
    // Without the cap, the chord count for such a span would not fit the array's 32-bit length.
    // There is one more point than there are segments.
    arc.appendSamplePoints(0, 1e300, 1e-10, pts, nullptr);
    EXPECT_EQ(pts.length(), std::uint32_t(kWzGeMaxArcSegments) + 1);
    // Chord deviation stays within the request.
    const WzGeCircArc3dImpl big(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, 100);
    pts.clear();
    big.appendSamplePoints(0, 2 * kPi, 0.01, pts, nullptr);
    for (std::uint32_t i = 1; i < pts.length(); ++i)
    {
        // A chord is farthest from its circle at the midpoint, so radius minus midpoint distance
        // is the largest deviation. The extra 1e-9 allows for rounding at radius 100.
        const WzGePoint3d mid = pts[i - 1] + (pts[i] - pts[i - 1]) * 0.5;
        EXPECT_LE(100 - (mid - WzGePoint3d::kOrigin).length(), 0.01 + 1e-9);
    }
}

TEST(GeCircArc3d, MeasuresAndTangent)
{
    const WzGeCircArc3dImpl arc(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 2, 0, kPi);
    EXPECT_NEAR(arc.length(WzGeTolerance()), 2 * kPi, 1e-12);
    // The length is signed by the order of the parameters: 2 * (0.5 - 1) = -1.
    EXPECT_NEAR(arc.lengthBetween(1, 0.5, WzGeTolerance()), -1, 1e-15);
    // With the flag false the search runs backwards: length 1 on radius 2 is 0.5 radians, and 0.5
    // - 0.5 = 0.
    EXPECT_NEAR(arc.paramAtLength(0.5, 1, false, 1e-10), 0, 1e-15);
    WzGeLine3d line;
    WzGeArcStatus status = kStatusOk;
    // A tangent exists only for a point on the curve within tolerance. Otherwise the call returns
    // false and the status says on which side the point lies.
    EXPECT_TRUE(arc.tangent(WzGePoint3d(2 + 1e-11, 0, 0), line, WzGeTolerance(), status));
    EXPECT_EQ(status, kStatusOnCurve);
    EXPECT_FALSE(arc.tangent(WzGePoint3d(1, 0, 0), line, WzGeTolerance(), status));
    EXPECT_EQ(status, kStatusInside);
    EXPECT_FALSE(arc.tangent(WzGePoint3d(3, 0, 0), line, WzGeTolerance(), status));
    EXPECT_EQ(status, kStatusOutside);
    EXPECT_TRUE(arc.isInside(WzGePoint3d(0.5, 0.5, 0), WzGeTolerance()));
    // The same x and y as the line above but off the plane, so the inside test must look at height
    // as well as radius.
    EXPECT_FALSE(arc.isInside(WzGePoint3d(0.5, 0.5, 1), WzGeTolerance()));
    // Tiny and huge radii: the point tolerance follows the radius.
    const WzGeCircArc3dImpl huge(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, 1e10);
    // Neighbouring doubles near 1e10 are about 1.9e-6 apart, so an offset of 5e-6 is only a few
    // rounding steps. A fixed tiny tolerance would reject points that are as exact as they can be.
    EXPECT_TRUE(huge.isOn(WzGePoint3d(1e10 + 5e-6, 0, 0), WzGeTolerance()));
}

// Closest points on a circular arc in an arbitrary plane: the radial projection
// where it falls on the arc, else the nearer end, whatever tolerance is given.
TEST(GeCircArc3d, ClosestPointIsTheRadialProjection)
{
    const WzGeVector3d n = WzGeVector3d(2, -1, 3).normal();
    const WzGeVector3d x = n.perpVector().normal();
    // Completes a right-handed frame (x, y, n), so the angles in the table run counter-clockwise
    // about n, as the arc's own do.
    const WzGeVector3d y = n.crossProduct(x);
    const WzGePoint3d c(1, 2, -3);
    const WzGeCircArc3dImpl arc(c, n, x, 2.0, 0.2, 4.0);
    struct Case
    {
        double angle, distance, height;
        double expectedAngle; // angle of the answer about n from x
    };
    // The arc covers 0.2 to 4.0, and the middle of the gap is near 5.24. Angles past it, such as
    // 5.5, go to the start, while 4.9 goes to the end. The 0.2001 case sits just inside the start
    // and must not snap to it.
    const Case cases[] = {
        {1.3, 5.0, 0.0, 1.3},  {3.9, 0.5, 2.0, 3.9}, {0.2001, 7.0, -1.0, 0.2001},
        {5.5, 5.0, 0.5, 0.2},  {4.9, 3.0, 0.0, 4.0}, {6.2, 3.0, 0.0, 0.2}, {2.0, 2.0, 0.0, 2.0},
    };
    for (double tol : {1e-2, 1e-6, 1e-10})
        for (const Case& k : cases)
        {
            // Leaves the arc both radially and along the normal. The height must not influence
            // which point is nearest.
            const WzGePoint3d q =
                c + (x * std::cos(k.angle) + y * std::sin(k.angle)) * k.distance + n * k.height;
            const WzGePoint3d expected =
                c + (x * std::cos(k.expectedAngle) + y * std::sin(k.expectedAngle)) * 2.0;
            const WzGePoint3d got = arc.closestPointTo(q, WzGeTolerance(tol, tol));
            // The bound is 1e-12 even when the tolerance passed is 1e-2, so the answer may not be
            // an approximation that stops early.
            EXPECT_LT(got.distanceTo(expected), 1e-12) << tol << " " << k.angle;
        }
    // On the axis every point is as near: the start point.
    const WzGePoint3d onAxis = c + n * 1.5;
    EXPECT_LT(arc.closestPointTo(onAxis, WzGeTolerance()).distanceTo(arc.startPoint()), 1e-12);
    ScopedReturningHandler h;
    const WzGePoint3d nan(std::nan(""), 0, 0);
    // With the returning handler the call must still hand back a point, and it has to be finite so
    // that the NaN does not spread into the caller's geometry.
    const WzGePoint3d answer = arc.closestPointTo(nan, WzGeTolerance());
    EXPECT_EQ(h.codes(), Codes{eInvalidInput});
    EXPECT_TRUE(std::isfinite(answer.x) && std::isfinite(answer.y) && std::isfinite(answer.z));
}

TEST(GeCircArc3d, ExtentsAcrossQuadrants)
{
    struct Case { double start, end; double minX, minY, maxX, maxY; };
    // Extremes come from the ends plus any quadrant point inside the sweep. From pi/4 to 3 pi/4
    // the top is 1 at pi/2, while the lowest y stays sqrt(0.5). In the fourth row the end is
    // raised to 5 pi/2, so the angle 2 pi is inside and gives x = 1.
    const Case cases[] = {
        {0, kPi / 2, 0, 0, 1, 1},
        {kPi / 4, 3 * kPi / 4, -std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5), 1},
        {kPi / 2, 2 * kPi, -1, -1, 1, 1},
        {3 * kPi / 2, kPi / 2, 0, -1, 1, 1}, // across the X axis
        {0, 2 * kPi, -1, -1, 1, 1},
    };
    for (const Case& c : cases)
    {
        const WzGeCircArc3dImpl arc(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1, c.start,
                                    c.end);
        WzGeExtents3d ext;
        arc.getGeomExtents(ext);
        expectPoint(ext.minPoint(), c.minX, c.minY, 0, 1e-12);
        expectPoint(ext.maxPoint(), c.maxX, c.maxY, 0, 1e-12);
    }
    // A circle in a tilted plane through the box.
    const WzGeCircArc3dImpl tilted(WzGePoint3d(1, 1, 1), WzGeVector3d(1, 0, 1), 2);
    WzGePoint3d lo, hi;
    tilted.orthoBoundBlock().getMinMaxPoints(lo, hi);
    expectPoint(lo, 1 - std::sqrt(2.0), -1, 1 - std::sqrt(2.0), 1e-12);
    expectPoint(hi, 1 + std::sqrt(2.0), 3, 1 + std::sqrt(2.0), 1e-12);
    // Radius zero: the centre only.
    const WzGeCircArc3dImpl point(WzGePoint3d(4, 5, 6), WzGeVector3d::kZAxis, 0);
    WzGeExtents3d e;
    point.getGeomExtents(e);
    expectPoint(e.minPoint(), 4, 5, 6);
    expectPoint(e.maxPoint(), 4, 5, 6);
}

TEST(GeCircArc3d, CopyAndEquality)
{
    const WzGeCircArc3dImpl arc(WzGePoint3d(1, 2, 3), WzGeVector3d::kYAxis, 5);
    // copy() hands ownership to the caller, who must delete the result.
    WzGeEntity3dImpl* copy = arc.copy();
    EXPECT_TRUE(copy->isEqualTo(arc, WzGeTolerance()));
    // An ellipse built from this very circle has the same points, yet equality also requires the
    // same kind of entity.
    EXPECT_FALSE(copy->isEqualTo(WzGeEllipArc3dImpl(arc), WzGeTolerance()));
    delete copy;

    // Same centre, reference, radius and angles about opposite normals: mirror
    // images of each other, not the same arc.
    const WzGeVector3d n = WzGeVector3d(1, 2, 3).normal();
    const WzGeVector3d ref = WzGeVector3d(3, 0, -1).normal();
    const WzGeCircArc3dImpl up(WzGePoint3d(1, -2, 0.5), n, ref, 2.5, 0.3, 1.9);
    const WzGeCircArc3dImpl down(WzGePoint3d(1, -2, 0.5), -n, ref, 2.5, 0.3, 1.9);
    EXPECT_FALSE(up.isEqualTo(down, WzGeTolerance()));
    // Flipping the normal flips the second in-plane axis, so at parameter 1.0 the two points are 2
    // * 2.5 * sin(1), about 4.2, apart.
    EXPECT_FALSE(up.evalPoint(1.0).isEqualTo(down.evalPoint(1.0)));
    EXPECT_TRUE(up.isEqualTo(WzGeCircArc3dImpl(up), WzGeTolerance()));
}

// ---- elliptical arc -----------------------------------------------------

TEST(GeEllipArc3d, ConstructionAndAngles)
{
    // The constructor puts the angles in ascending order, giving 1 to 3, whereas setAngles keeps
    // the start and raises the end by a turn.
    const WzGeEllipArc3dImpl swapped(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 2, 1, 3, 1);
    EXPECT_EQ(swapped.startAng(), 1);
    EXPECT_EQ(swapped.endAng(), 3);
    // A sweep of 5e-7 collapses to exactly zero. Such an arc still contains its start point but
    // nothing else on the ellipse.
    const WzGeEllipArc3dImpl tiny(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 2, 1, 1,
                                  1 + 5e-7);
    EXPECT_EQ(tiny.sweepAng(), 0);
    EXPECT_TRUE(tiny.isOn(tiny.startPoint(), WzGeTolerance()));
    EXPECT_FALSE(tiny.isOn(tiny.evalPoint(2), WzGeTolerance()));
    WzGeEllipArc3dImpl e;
    e.setAngles(1, 0.5);
    EXPECT_NEAR(e.sweepAng(), 2 * kPi - 0.5, 1e-15);
    e.setAngles(0, -1e15);
    EXPECT_TRUE(e.sweepAng() >= 0 && e.sweepAng() < 2 * kPi);
}

TEST(GeEllipArc3d, ParamAndPointConversion)
{
    const WzGeEllipArc3dImpl e(WzGePoint3d(1, 1, 0), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 3, 1, 0, kPi / 2);
    const WzGeTolerance tol;
    EXPECT_EQ(e.paramOf(WzGePoint3d(1, 1, 7), tol), 0.0);
    // The parameter is the one used by evalPoint, not the polar angle. With radii 3 and 1,
    // parameter 0.4 lies at a polar angle of about 0.14, so a plain atan2 of the offsets would
    // fail here.
    for (double t : {0.0, 0.4, 1.2, kPi / 2})
        EXPECT_NEAR(e.paramOf(e.evalPoint(t), tol), t, 1e-12) << t;
    // This parameter is about 3.24 past the end but only 1.47 before the start, so one turn is
    // taken off. The next point is just 0.2 past the end and keeps its value.
    EXPECT_NEAR(e.paramOf(e.evalPoint(3 * kPi / 2 + 0.1), tol), -kPi / 2 + 0.1, 1e-12);
    EXPECT_NEAR(e.paramOf(e.evalPoint(kPi / 2 + 0.2), tol), kPi / 2 + 0.2, 1e-12);
    EXPECT_TRUE(e.isOn(e.evalPoint(0.7), tol));
    double p = 0;
    EXPECT_TRUE(e.isOn(e.evalPoint(0.7), p, tol));
    EXPECT_NEAR(p, 0.7, 1e-12);
    EXPECT_FALSE(e.isOn(e.evalPoint(2.0), p, tol));
    EXPECT_FALSE(e.isOn(e.evalPoint(kPi), tol));
    EXPECT_FALSE(e.isOn(WzGePoint3d(2, 1, 0), tol));
    // Skewed axes after a non-uniform scale of a rotated ellipse.
    WzGeEllipArc3dImpl skew(WzGePoint3d::kOrigin, WzGeVector3d(1, 1, 0), WzGeVector3d(-1, 1, 0), 2, 1, 0.3, 2.0);
    WzGeMatrix3d stretch;
    stretch(0, 0) = 3;
    // The expected points are taken before skew is changed; afterwards the original curve is gone.
    const WzGePoint3d s0 = stretch.multiplyPoint(skew.startPoint());
    const WzGePoint3d mid = stretch.multiplyPoint(skew.evalPoint(1.0));
    const WzGePoint3d e0 = stretch.multiplyPoint(skew.endPoint());
    skew.transformBy(stretch);
    EXPECT_TRUE(skew.isOn(mid, WzGeTolerance(1e-9, 1e-9)));
    // A linear map acts on the two axis vectors and leaves cosine and sine alone, so the parameter
    // 1.0 survives even though the axes are no longer perpendicular.
    EXPECT_NEAR(skew.paramOf(mid, tol), 1.0, 1e-9);
    WzGeStatus status = kGeDegenerate;
    // Rebuilds the same curve on perpendicular axes with the major one first. The parameters may
    // shift, so the checks below compare points and not angles.
    skew.orthogonalizeAxes(WzGeTolerance(), status);
    EXPECT_EQ(status, kGeOk);
    EXPECT_NEAR(skew.majorAxis().dotProduct(skew.minorAxis()), 0, 1e-12);
    EXPECT_GE(skew.majorRadius(), skew.minorRadius());
    EXPECT_TRUE(skew.startPoint().isEqualTo(s0, WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(skew.endPoint().isEqualTo(e0, WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(skew.isOn(mid, WzGeTolerance(1e-9, 1e-9)));
}

TEST(GeEllipArc3d, TransformSwapsAxesUnderStretch)
{
    // The braces make this a variable; with empty parentheses the line would declare a function.
    WzGeEllipArc3dImpl c(WzGeCircArc3dImpl{});
    WzGeMatrix3d m;
    m(1, 1) = 3;
    c.transformBy(m);
    EXPECT_TRUE(c.majorAxis().isEqualTo(WzGeVector3d::kYAxis));
    // The minor axis becomes -X rather than X so that major cross minor still points along +Z and
    // the direction of travel is kept.
    EXPECT_TRUE(c.minorAxis().isEqualTo(-WzGeVector3d::kXAxis));
    EXPECT_NEAR(c.majorRadius(), 3, 1e-15);
    EXPECT_NEAR(c.minorRadius(), 1, 1e-15);
    // On the new axes a point is 3 cos(t) along Y plus sin(t) along -X. The old start (1, 0, 0)
    // needs sin(t) = -1, hence 3 pi/2.
    EXPECT_NEAR(c.startAng(), 3 * kPi / 2, 1e-15);
    expectPoint(c.evalPoint(c.startAng()), 1, 0, 0);
}

TEST(GeEllipArc3d, ReverseAndClosure)
{
    WzGeEllipArc3dImpl e(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 2, 1, 0.5, 2.0);
    const WzGePoint3d s = e.startPoint(), en = e.endPoint();
    e.reverseParam();
    EXPECT_TRUE(e.startPoint().isEqualTo(en));
    EXPECT_TRUE(e.endPoint().isEqualTo(s));
    EXPECT_NEAR(e.sweepAng(), 1.5, 1e-15);
    e.reverseParam();
    EXPECT_TRUE(e.startPoint().isEqualTo(s));
    EXPECT_TRUE(e.majorAxis().isEqualTo(WzGeVector3d::kXAxis));
    WzGeEllipArc3dImpl almost(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 5, 1);
    // The ends are 1e-11 apart, so closure is judged by distance within tolerance and not by an
    // exact full turn.
    almost.setAngles(0, 2 * kPi - 1e-11);
    EXPECT_TRUE(almost.isClosed(WzGeTolerance()));
}

TEST(GeEllipArc3d, ExtentsAndSampling)
{
    const WzGeEllipArc3dImpl full(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 3, 3);
    WzGeExtents3d ext;
    full.getGeomExtents(ext);
    expectPoint(ext.minPoint(), -3, -3, 0);
    expectPoint(ext.maxPoint(), 3, 3, 0);
    const WzGeEllipArc3dImpl quarter(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 3, 2, 0,
                                     kPi / 2);
    WzGeExtents3d q;
    quarter.getGeomExtents(q);
    expectPoint(q.minPoint(), 0, 0, 0);
    expectPoint(q.maxPoint(), 3, 2, 0);
    // Rotated ellipse: the box of a dense sampling.
    const WzGeEllipArc3dImpl rotated(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 1, 1), WzGeVector3d(1, -1, 0), 4, 1.5,
                                     0.3, 4.0);
    WzGeExtents3d r;
    rotated.getGeomExtents(r);
    WzArray<WzGePoint3d> pts;
    rotated.appendSamplePoints(0.3, 4.0, 1e-9, pts, nullptr);
    WzGeExtents3d sampled;
    for (const WzGePoint3d& p : pts)
        sampled.addPoint(p);
    // Samples lie on the curve, so their box can only fall slightly short of the true one. The
    // 1e-4 allows for extremes that land between two samples.
    expectPoint(r.minPoint(), sampled.minPoint().x, sampled.minPoint().y, sampled.minPoint().z, 1e-4);
    expectPoint(r.maxPoint(), sampled.maxPoint().x, sampled.maxPoint().y, sampled.maxPoint().z, 1e-4);
    // Degenerate minor axis: the segment's box whatever the arc.
    const WzGeEllipArc3dImpl flat(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 2, 0, 0, 0.1);
    WzGeExtents3d f;
    flat.getGeomExtents(f);
    expectPoint(f.minPoint(), -2, 0, 0);
    expectPoint(f.maxPoint(), 2, 0, 0);
    // Sampling with approximation 0: 32 chords on a full ellipse.
    pts.clear();
    full.appendSamplePoints(0, 2 * kPi, 0, pts, nullptr);
    EXPECT_EQ(pts.length(), 33u);
}

// An ellipse (a = 3, b = 1) in an arbitrary plane: closest points against the
// root of (C - P) . C' found independently, and lengths against elliptic
// integrals, each to the tolerance asked.
TEST(GeEllipArc3d, ClosestPointAndLengthToTheToleranceAsked)
{
    const double a = 3.0, b = 1.0;
    const WzGeVector3d n = WzGeVector3d(-1, 4, 2).normal();
    const WzGeVector3d u = n.perpVector().normal();
    const WzGeVector3d v = n.crossProduct(u);
    const WzGePoint3d c(-2, 0.5, 7);
    const WzGeEllipArc3dImpl full(c, u, v, a, b);
    const WzGeEllipArc3dImpl part(c, u, v, a, b, 0.4, 2.9);

    // Independent: a fine scan for the sign change of (C - P) . C' nearest the
    // minimum, then bisection.
    auto exact = [&](const WzGePoint3d& q, double lo, double hi) {
        // Evaluates the ellipse from its own frame and radii, so an error in the arc class cannot
        // hide in the reference.
        auto at = [&](double t) { return c + u * (a * std::cos(t)) + v * (b * std::sin(t)); };
        // Half the derivative of the squared distance: negative while the curve approaches q,
        // positive once it moves away.
        auto f = [&](double t) {
            return (at(t) - q).dotProduct(u * (-a * std::sin(t)) + v * (b * std::cos(t)));
        };
        double best = lo, bestD = 1e300;
        const int steps = 20000;
        for (int i = 0; i <= steps; ++i)
        {
            const double t = lo + (hi - lo) * i / steps;
            const double d = at(t).distanceTo(q);
            if (d < bestD)
            {
                bestD = d;
                best = t;
            }
        }
        // The true minimum lies within one scan step of the best sample. Clamping keeps the
        // bracket inside the arc's range when the best sample is an end.
        double l = std::max(lo, best - (hi - lo) / steps), r = std::min(hi, best + (hi - lo) / steps);
        // A change from negative to positive means a minimum inside the bracket. Without it the
        // nearest point is an end of the range, and the best sample is taken as it is.
        if (f(l) < 0 && f(r) > 0)
            for (int i = 0; i < 200; ++i)
            {
                const double m = (l + r) / 2;
                (f(m) < 0 ? l : r) = m;
            }
        else
            l = best;
        return at(l);
    };
    // A mix of points outside, inside and off the plane. The fourth sits near the tip of the major
    // axis, where the radius of curvature is only b * b / a = 1/3 and the nearest point moves
    // fastest.
    const WzGePoint3d queries[] = {
        c + u * 5.0 + v * 2.0,  c + u * -1.0 + v * 0.3 + n * 2.0, c + u * 0.2 + v * -4.0,
        c + u * 2.9 + v * 0.05, c + u * -6.0 + v * -6.0 + n * -1.0,
    };
    for (double tol : {1e-3, 1e-7, 1e-10})
        for (const WzGePoint3d& q : queries)
        {
            const WzGePoint3d want = exact(q, 0.0, 2 * kPi);
            const WzGePoint3d got = full.closestPointTo(q, WzGeTolerance(tol, tol));
            // The floor of 1e-9 allows for rounding in the reference when the tolerance asked is
            // tighter than that.
            EXPECT_LT(got.distanceTo(want), std::max(tol, 1e-9)) << tol;
            // Stricter than the line above: even at the loosest tolerance, the point found may be
            // no farther from the query than the reference, up to rounding.
            EXPECT_LE(got.distanceTo(q), want.distanceTo(q) + 1e-12) << tol;
            const WzGePoint3d wantPart = exact(q, 0.4, 2.9);
            const WzGePoint3d gotPart = part.closestPointTo(q, WzGeTolerance(tol, tol));
            EXPECT_LT(gotPart.distanceTo(wantPart), std::max(tol, 1e-9)) << tol;
        }

    // Length: a [E(t1 - pi/2, k) - E(t0 - pi/2, k)] with k^2 = 1 - b^2 / a^2.
    const double k = std::sqrt(1.0 - b * b / (a * a));
    // The standard integral measures its angle from the minor axis and the curve parameter starts
    // at the major axis, hence the shift by pi/2.
    auto arcLength = [&](double t0, double t1) {
        return a * (std::ellint_2(k, t1 - kPi / 2) - std::ellint_2(k, t0 - kPi / 2));
    };
    const double perimeter = 4.0 * a * std::comp_ellint_2(k);
    for (double tol : {1e-3, 1e-7, 1e-10})
    {
        const WzGeTolerance t(tol, tol);
        EXPECT_NEAR(full.length(t), perimeter, tol) << tol;
        EXPECT_NEAR(part.length(t), arcLength(0.4, 2.9), tol) << tol;
        // The range is 9.5 radians, more than one turn, so the overlapping part has to be counted
        // again and not reduced away.
        EXPECT_NEAR(full.lengthBetween(-1.0, 8.5, t), arcLength(-1.0, 8.5), tol) << tol;
        // Reversed bounds give the same positive length here, unlike the circular arc, where the
        // result turns negative.
        EXPECT_NEAR(full.lengthBetween(8.5, -1.0, t), arcLength(-1.0, 8.5), tol) << tol;
    }
    ScopedReturningHandler h;
    // An infinite bound is reported and answered with 0, so no endless or NaN integration starts.
    EXPECT_EQ(full.lengthBetween(0, std::numeric_limits<double>::infinity(), WzGeTolerance()), 0.0);
    const WzGePoint3d nanAnswer = full.closestPointTo(WzGePoint3d(0, std::nan(""), 0), WzGeTolerance());
    EXPECT_TRUE(std::isfinite(nanAnswer.x) && std::isfinite(nanAnswer.y) && std::isfinite(nanAnswer.z));
    // One code for each refused call. The outer parentheses keep the comma in the list from
    // splitting the macro's arguments.
    EXPECT_EQ(h.codes(), (Codes{eInvalidInput, eInvalidInput}));
}

TEST(GeEllipArc3d, AreaInsideAndTangents)
{
    const WzGeEllipArc3dImpl e(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 2, 1);
    double a = 0;
    EXPECT_TRUE(e.area(0, 2 * kPi, a, WzGeTolerance()));
    EXPECT_NEAR(a, 2 * kPi, 1e-12);
    // A span of 7 exceeds one turn, about 6.283, and is refused because the area would be counted
    // twice in part.
    EXPECT_FALSE(e.area(0, 7, a, WzGeTolerance()));
    EXPECT_TRUE(e.isInside(WzGePoint3d(1.9, 0, 0), WzGeTolerance()));
    // 0.95 squared plus 0.5 squared is 1.1525, above 1 and so outside; without the y offset the
    // sum is 0.9025 and the point is inside.
    EXPECT_FALSE(e.isInside(WzGePoint3d(1.9, 0.5, 0), WzGeTolerance()));
    EXPECT_TRUE(e.tangentAt(0).isEqualTo(WzGeVector3d::kYAxis));
    WzArray<double> params;
    // Returns 0 on success. The tangent is parallel to X where the y part of the derivative,
    // cos(t), vanishes: at pi/2 and 3 pi/2.
    EXPECT_EQ(e.getTangentParams(WzGeVector3d::kXAxis, params), 0);
    ASSERT_EQ(params.length(), 2u);
    // The tops of the ellipse, in either order.
    EXPECT_NEAR(std::min(params[0], params[1]), kPi / 2, 1e-12);
    EXPECT_NEAR(std::max(params[0], params[1]), 3 * kPi / 2, 1e-12);
    // No tangent of a curve in the XY plane can run along Z. The call reports that and leaves the
    // two earlier parameters in the array.
    EXPECT_EQ(e.getTangentParams(WzGeVector3d::kZAxis, params), eDegenerateGeometry);
    EXPECT_EQ(params.length(), 2u);
}
} // namespace ge_arc3d_tests
