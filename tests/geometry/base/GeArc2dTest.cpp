/*
 * Checks circular and elliptical arcs against points and angles worked out by hand, covering
 * construction, evaluation, inverse lookup, sampling, extents, intersections and transforms. The
 * checks lean on one convention: the parameter starts at 0 at the arc's start point and grows
 * along the arc whichever way it turns, while the direction lives in the sign of the sweep. Many
 * cases therefore build a clockwise arc and compare positive parameters with mirrored points.
 * Rejected input must leave the arc as it was, which is checked by comparing with an earlier copy
 * or a default arc.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeEllipArc2dImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace ge_arc2d_tests
{
// The tolerance applies to x and y separately, not to the distance between the points.
void expectPoint(const WzGePoint2d& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

using wztest::thrownCode;

// ---- circular arc -------------------------------------------------------

TEST(GeCircArc2d, BulgeArcsBothDirections)
{
    // The sweep is 4 atan(bulge), so 1 gives pi. Counter-clockwise from (1, 0) the arc passes over
    // the top, and half way along is (0, 1).
    WzGeCircArc2dImpl ccw(WzGePoint2d(1, 0), WzGePoint2d(-1, 0), 1, false);
    expectPoint(ccw.center(), 0, 0);
    EXPECT_NEAR(ccw.radius(), 1, 1e-15);
    EXPECT_NEAR(ccw.sweepAng(), kPi, 1e-15);
    expectPoint(ccw.evalPoint(kPi / 2), 0, 1);
    WzGeCircArc2dImpl cw(WzGePoint2d(1, 0), WzGePoint2d(-1, 0), -1, false);
    EXPECT_NEAR(cw.sweepAng(), -kPi, 1e-15);
    EXPECT_TRUE(cw.isClockWise());
    // The sweep is negative but the parameter stays positive: pi / 2 is a quarter turn along the
    // arc, which clockwise leads to the bottom.
    expectPoint(cw.evalPoint(kPi / 2), 0, -1);
    expectPoint(cw.endPoint(), -1, 0);
    // A height over the chord: 0.5 over a chord of 2 is the bulge 0.5.
    WzGeCircArc2dImpl h(WzGePoint2d(0, 0), WzGePoint2d(2, 0), 0.5, true);
    // With the last argument true the number is the height of the arc: 0.5 over half the chord, 1,
    // gives the bulge 0.5. The arc dips below the chord to (1, -0.5).
    EXPECT_NEAR(h.sweepAng(), 4 * std::atan(0.5), 1e-15);
    EXPECT_TRUE(h.isOn(WzGePoint2d(1, -0.5), WzGeTolerance()));
    // Bad input changes nothing.
    WzGeCircArc2dImpl arc;
    // Equal end points, a bulge too close to zero to define a circle and a NaN are each reported.
    // The comparison with a default arc afterwards shows that none of them left a partial change.
    EXPECT_EQ(thrownCode([&] { arc.set(WzGePoint2d(1, 1), WzGePoint2d(1, 1), 1, false); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { arc.set(WzGePoint2d(0, 0), WzGePoint2d(1, 1), 1e-11, false); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { arc.set(WzGePoint2d(0, 0), WzGePoint2d(1, 1), std::nan(""), false); }),
              eInvalidInput);
    EXPECT_TRUE(arc.isEqualTo(WzGeCircArc2dImpl(), WzGeTolerance()));
}

// Bulge arcs from many start points, in many directions and of both turning
// senses: every arc holds its own end points, and their parameters are the ends
// of its interval (rounding must not push the start point to 2 pi).
TEST(GeCircArc2d, BulgeArcsHoldTheirOwnEnds)
{
    // Failures are counted instead of asserted one by one, so a broken rule gives a single
    // message, not one for each of the 552 arcs.
    int failures = 0;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 23; ++j)
        {
            // The 24 steps of about 15 degrees cover a full turn.
            const double dir = 0.37 + i * 0.2617;
            const double len = 0.05 + 3.7 * j / 23.0;
            const WzGePoint2d start(1.3 * std::sin(i * 0.7), -2.1 * std::cos(j * 0.3));
            const WzGePoint2d end = start + WzGeVector2d(std::cos(dir), std::sin(dir)) * len;
            // The sign alternates with j and the size runs from 0.05 to 1.81. Above 1 the arc is
            // longer than a half circle, so both short and long arcs are covered.
            const double bulge = (j % 2 ? -1.0 : 1.0) * (0.05 + 0.11 * ((i + j) % 17));
            WzGeCircArc2dImpl arc(start, end, bulge, false);
            // Parameters are positive in both directions, so the end parameter is compared with
            // the size of the sweep.
            const double sweep = std::fabs(arc.sweepAng());
            const WzGeTolerance tol;
            // The start is compared with exactly 0. An angle that rounds to just below zero would
            // otherwise wrap to nearly 2 pi and put the start point outside the interval.
            const bool ok = arc.isOn(arc.startPoint(), tol) && arc.isOn(arc.endPoint(), tol) &&
                            arc.paramOf(arc.startPoint(), tol) == 0.0 &&
                            std::fabs(arc.paramOf(arc.endPoint(), tol) - sweep) <= 1e-12 &&
                            arc.isOn(start, tol) && arc.paramOf(start, tol) == 0.0;
            if (!ok)
                ++failures;
        }
    EXPECT_EQ(failures, 0);
    // Just past either end by less than the tolerance snaps to that end; further
    // past does not.
    WzGeCircArc2dImpl arc(WzGePoint2d(0, 0), WzGePoint2d(1, 0), 0.3, false);
    // Much wider than rounding error, so the offsets below fall clearly on either side of it.
    const WzGeTolerance loose(1e-6, 1e-6);
    const double r = arc.radius();
    const WzGeVector2d ref = arc.refVec();
    // Gives the point of the circle at a signed angle from the start. Dividing a distance by r
    // turns it into an angle, so the offsets are lengths along the circle and compare directly
    // with the tolerance.
    auto at = [&](double a) { return arc.center() + WzGeVector2d(ref).rotateBy(a) * r; };
    EXPECT_EQ(arc.paramOf(at(-1e-7 / r), loose), 0.0);
    // Ten times the tolerance before the start is no longer the start. The angle is then measured
    // forward round the circle and comes out just under 2 pi, not negative.
    EXPECT_NEAR(arc.paramOf(at(-1e-5 / r), loose), 2 * kPi - 1e-5 / r, 1e-12);
    EXPECT_EQ(arc.paramOf(at(arc.sweepAng() + 1e-7 / r), loose), arc.sweepAng());
}

TEST(GeCircArc2d, ThreePoints)
{
    // Starts with a failure value, so the check for kStatusOk passes only if the call writes the
    // status.
    WzGeArcStatus status = kStatusCollinear;
    WzGeCircArc2dImpl arc;
    arc.set(WzGePoint2d(1, 0), WzGePoint2d(0, 1), WzGePoint2d(-1, 0), status);
    EXPECT_EQ(status, kStatusOk);
    expectPoint(arc.center(), 0, 0);
    EXPECT_NEAR(arc.sweepAng(), kPi, 1e-12);
    // The same half circle from the other end: the order of the points sets the direction, so the
    // sweep turns negative and the reference vector points at the new start.
    arc.set(WzGePoint2d(-1, 0), WzGePoint2d(0, 1), WzGePoint2d(1, 0), status);
    EXPECT_NEAR(arc.sweepAng(), -kPi, 1e-12);
    EXPECT_TRUE(arc.refVec().isEqualTo(WzGeVector2d(-1, 0)));
    expectPoint(arc.evalPoint(kPi / 2), 0, 1);
    // More than half a circle, clockwise.
    arc.set(WzGePoint2d(0, 1), WzGePoint2d(1, 0), WzGePoint2d(-1, 0), status);
    // From the top through (1, 0) and the bottom to (-1, 0) is three quarters of a turn. Only the
    // upper left quarter is left out, which is where (-0.6, 0.8) lies.
    EXPECT_NEAR(arc.sweepAng(), -3 * kPi / 2, 1e-12);
    EXPECT_TRUE(arc.isOn(WzGePoint2d(0, -1), WzGeTolerance()));
    EXPECT_FALSE(arc.isOn(WzGePoint2d(-0.6, 0.8), WzGeTolerance()));
    // Collinear: status 8 (no change), and the plain form falls back to a half circle.
    const WzGeCircArc2dImpl before = arc;
    arc.set(WzGePoint2d(0, 0), WzGePoint2d(1, 1), WzGePoint2d(2, 2), status);
    EXPECT_EQ(status, kStatusCollinear);
    EXPECT_TRUE(arc.isEqualTo(before, WzGeTolerance()));
    arc.set(WzGePoint2d(0, 0), WzGePoint2d(1, 1), WzGePoint2d(2, 2));
    expectPoint(arc.center(), 1, 1);
    expectPoint(arc.startPoint(), 0, 0);
    expectPoint(arc.endPoint(), 2, 2);
    // With all three points equal there is no chord for a half circle either, and the arc becomes
    // the default one.
    arc.set(WzGePoint2d(3, 3), WzGePoint2d(3, 3), WzGePoint2d(3, 3));
    EXPECT_TRUE(arc.isEqualTo(WzGeCircArc2dImpl(), WzGeTolerance()));
}

TEST(GeCircArc2d, ClockwiseQuarterFromCentreForm)
{
    WzGeCircArc2dImpl arc;
    // The angles are measured clockwise from the reference vector because of the last argument, so
    // 0 to pi / 2 runs from (1, 0) down to (0, -1).
    arc.set(WzGePoint2d(0, 0), 1, 0, kPi / 2, WzGeVector2d(1, 0), true);
    expectPoint(arc.evalPoint(0), 1, 0);
    expectPoint(arc.startPoint(), 1, 0);
    expectPoint(arc.evalPoint(kPi / 2), 0, -1);
    expectPoint(arc.endPoint(), 0, -1);
    WzArray<WzGeVector2d> d;
    // Fills in the first and second derivatives. The point is (cos t, -sin t), so at 0 they are
    // (0, -1) along the clockwise motion and (-1, 0) towards the centre.
    arc.evalPoint(0, 2, d);
    EXPECT_TRUE(d[0].isEqualTo(WzGeVector2d(0, -1)));
    EXPECT_TRUE(d[1].isEqualTo(WzGeVector2d(-1, 0)));
    EXPECT_NEAR(arc.paramOf(WzGePoint2d(0, -1), WzGeTolerance()), kPi / 2, 1e-12);
    WzGeInterval i;
    WzGePoint2d s, e;
    arc.getInterval(i, s, e);
    EXPECT_EQ(i.lowerBound(), 0);
    EXPECT_NEAR(i.upperBound(), kPi / 2, 1e-15);
    expectPoint(s, 1, 0);
    expectPoint(e, 0, -1);
    // The centre is equally far from every point of the arc and lies on none of them, so no
    // parameter can be given.
    EXPECT_EQ(thrownCode([&] { arc.paramOf(WzGePoint2d(0, 0), WzGeTolerance()); }), eInvalidInput);
}

TEST(GeCircArc2d, PublicAnglesAndComplement)
{
    WzGeCircArc2dImpl cw;
    cw.set(WzGePoint2d(0, 0), 1, -kPi / 2, 0, WzGeVector2d(1, 0), true); // stored start pi/2, sweep -pi/2
    EXPECT_NEAR(cw.storedStartAng(), kPi / 2, 1e-15);
    // The public angles are the ones passed in, raised by a turn so that neither is negative: -pi
    // / 2 becomes 3 pi / 2 and 0 becomes 2 pi, which keeps the end above the start.
    EXPECT_NEAR(cw.startAng(), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(cw.endAng(), 2 * kPi, 1e-15);
    WzGeCircArc2dImpl q;
    q.setAngles(0, kPi / 2);
    q.takeComplement();
    // The quarter from 0 to pi / 2 is replaced by the other three quarters, reached by turning the
    // opposite way from the same start.
    EXPECT_NEAR(q.sweepAng(), -3 * kPi / 2, 1e-15);
    // A clockwise arc's complement turns counter-clockwise from the same start
    // through the rest of the circle, ending where the arc ended.
    for (double sweep : {-1.7, -0.2, -5.9})
    {
        WzGeCircArc2dImpl arc;
        // For a clockwise arc the end angle is the larger one, so subtracting the negative sweep
        // gives it: -1.7 means from 0.4 to 2.1.
        arc.set(WzGePoint2d(3, -1), 2, 0.4, 0.4 - sweep, WzGeVector2d(0.6, 0.8), true);
        ASSERT_NEAR(arc.sweepAng(), sweep, 1e-12);
        // Taken before the complement is made, since both ends must stay where they are.
        const WzGePoint2d start = arc.startPoint(), end = arc.endPoint();
        WzGeCircArc2dImpl rest(arc);
        rest.takeComplement();
        // For -1.7 the rest of the circle is about 4.58, positive because the direction flips.
        EXPECT_NEAR(rest.sweepAng(), 2 * kPi + sweep, 1e-12) << sweep;
        expectPoint(rest.startPoint(), start.x, start.y);
        expectPoint(rest.endPoint(), end.x, end.y);
        // Matching ends and sweep don't prove which side the arc runs on. Its middle does: it must
        // lie on the complement and not on the original.
        const WzGePoint2d mid = rest.evalPoint(std::fabs(rest.sweepAng()) / 2);
        EXPECT_FALSE(arc.isOn(mid, WzGeTolerance())) << sweep;
        EXPECT_TRUE(rest.isOn(mid, WzGeTolerance())) << sweep;
    }
    WzGeCircArc2dImpl r;
    r.setAngles(0.5, 2.0);
    // Reversing twice has to bring back both the start angle and the sign of the sweep.
    r.reverseParam();
    r.reverseParam();
    EXPECT_NEAR(r.storedStartAng(), 0.5, 1e-15);
    EXPECT_NEAR(r.sweepAng(), 1.5, 1e-15);
}

TEST(GeCircArc2d, SetIntervalKeepsDirection)
{
    WzGeCircArc2dImpl cw;
    cw.set(WzGePoint2d(0, 0), 1, 0, kPi, WzGeVector2d(1, 0), true); // (1, 0) clockwise to (-1, 0)
    // The limits are parameters along the current arc, not absolute angles, so the new start is 45
    // degrees clockwise from (1, 0).
    EXPECT_TRUE(cw.setInterval(WzGeInterval(kPi / 4, kPi / 2)));
    EXPECT_TRUE(cw.isClockWise());
    expectPoint(cw.startPoint(), std::cos(kPi / 4), -std::sin(kPi / 4));
    expectPoint(cw.endPoint(), 0, -1);
    WzGeInterval i;
    cw.getInterval(i);
    // The parameter starts again at 0 at the new start point, so the upper bound is the remaining
    // pi / 4, not pi / 2.
    EXPECT_NEAR(i.upperBound(), kPi / 4, 1e-15);
    // A default-constructed interval and one with its bounds reversed are both refused.
    EXPECT_FALSE(cw.setInterval(WzGeInterval()));
    EXPECT_FALSE(cw.setInterval(WzGeInterval(1, 0)));
    // Without an interval the arc becomes the full circle, still clockwise, hence -2 pi.
    cw.setInterval();
    EXPECT_NEAR(cw.sweepAng(), -2 * kPi, 1e-15);
}

TEST(GeCircArc2d, AreaSamplingAndExtents)
{
    WzGeCircArc2dImpl half(WzGePoint2d(2, 0), WzGePoint2d(-2, 0), 1, false);
    double a = 0;
    // Radius 2, so half of 4 pi.
    EXPECT_TRUE(half.area(0, kPi, a, WzGeTolerance()));
    EXPECT_NEAR(a, 2 * kPi, 1e-12);
    WzArray<WzGePoint2d> pts;
    WzArray<double> params;
    // The equal parameters 0, 0 ask for the whole arc.
    half.appendSamplePoints(0, 0, 0.001, pts, &params);
    // The fewest equal chords whose height over the arc stays within 0.001.
    const double step = 2.0 * std::acos(1.0 - 0.001 / 2.0);
    // The step is about 0.0632, so pi takes 49.7 of them and is rounded up to 50 chords. The next
    // two checks confirm that 50 keep within 0.001 and 49 do not.
    const std::uint32_t chords = std::uint32_t(std::ceil(kPi / step));
    EXPECT_LE(2.0 * (1.0 - std::cos(kPi / chords / 2.0)), 0.001 + 1e-15);
    EXPECT_GT(2.0 * (1.0 - std::cos(kPi / (chords - 1) / 2.0)), 0.001);
    EXPECT_EQ(pts.length(), chords + 1);
    expectPoint(pts.first(), 2, 0);
    expectPoint(pts.last(), -2, 0, 1e-12);
    EXPECT_NEAR(params.last(), kPi, 1e-12);
    // A clockwise part reports decreasing angles.
    WzGeCircArc2dImpl cw(WzGePoint2d(1, 0), WzGePoint2d(-1, 0), -1, false);
    // The sampler appends, so without clearing, first() would still return the samples of the half
    // circle.
    pts.clear();
    params.clear();
    cw.appendSamplePoints(0.5, 1.0, 0.01, pts, &params);
    // The range is given as positive parameters, but the values reported are signed angles, so a
    // clockwise arc counts down from -0.5 to -1.
    EXPECT_NEAR(params.first(), -0.5, 1e-15);
    EXPECT_NEAR(params.last(), -1.0, 1e-12);
    expectPoint(pts.last(), std::cos(1.0), -std::sin(1.0));

    // The extents depend on which of the four axis points the arc passes, not just on its ends.
    // The arc from pi / 4 to 7 pi / 4 passes the top, left and bottom but not (1, 0), so its right
    // edge is at sqrt(0.5); the one across angle 0 reaches 1.
    struct Case { double start, end; bool cw; double minX, minY, maxX, maxY; };
    const Case cases[] = {
        {0, kPi / 2, false, 0, 0, 1, 1},
        {kPi / 4, 7 * kPi / 4, false, -1, -1, std::sqrt(0.5), 1},
        {-kPi / 4, kPi / 4, false, std::sqrt(0.5), -std::sqrt(0.5), 1, std::sqrt(0.5)},
        {0, kPi / 2, true, 0, -1, 1, 0},
    };
    for (const Case& c : cases)
    {
        WzGeCircArc2dImpl arc;
        arc.set(WzGePoint2d(0, 0), 1, c.start, c.end, WzGeVector2d(1, 0), c.cw);
        WzGeExtents2d ext;
        arc.getGeomExtents(ext);
        expectPoint(ext.minPoint(), c.minX, c.minY);
        expectPoint(ext.maxPoint(), c.maxX, c.maxY);
    }
}

TEST(GeCircArc2d, Transforms)
{
    WzGeCircArc2dImpl arc(WzGePoint2d(1, 0), WzGePoint2d(0, 1), 0.4, false);
    const WzGeCircArc2dImpl original = arc;
    WzGeMatrix2d mirror;
    mirror(0, 0) = -1;
    // A rotation about a point off the origin combined with a scale changes centre, radius and
    // angles all at once.
    WzGeMatrix2d rotScale = WzGeMatrix2d().setToRotation(0.9, WzGePoint2d(3, 1));
    WzGeMatrix2d scale;
    scale.setToScaling(2.0, WzGePoint2d(0, 0));
    rotScale = rotScale * scale;
    for (const WzGeMatrix2d& m : {mirror, rotScale})
    {
        arc = original;
        arc.transformBy(m);
        for (double p : {0.0, 0.3, std::fabs(original.sweepAng())})
        {
            // The image must be found at the same parameter, not merely somewhere on the arc. The
            // mirror therefore has to turn the sweep round, or every point after the start would
            // be wrong.
            const WzGePoint2d img = m.multiplyPoint(original.evalPoint(p));
            EXPECT_TRUE(arc.evalPoint(p).isEqualTo(img, WzGeTolerance(1e-9, 1e-9))) << p;
        }
    }
    WzGeMatrix2d stretch;
    // Stretching one axis would turn the circle into an ellipse, which this type can't hold, so
    // the call is refused and the arc stays as it was.
    stretch(1, 1) = 2;
    arc = original;
    EXPECT_EQ(thrownCode([&] { arc.transformBy(stretch); }), eNotImplementedYet);
    EXPECT_TRUE(arc.isEqualTo(original, WzGeTolerance()));
}

// ---- elliptical arc -----------------------------------------------------

TEST(GeEllipArc2d, RelativeParameter)
{
    WzGeEllipArc2dImpl e;
    // The angles run from 1 to 3, but the parameter counts from the start: the interval is 0 to 2,
    // and the point at angle 2 has parameter 1.
    e.set(WzGePoint2d(0, 0), WzGeVector2d(1, 0), WzGeVector2d(0, 1), 2, 1, 1, 3);
    WzGeInterval i;
    e.getInterval(i);
    EXPECT_EQ(i.lowerBound(), 0);
    EXPECT_EQ(i.upperBound(), 2);
    expectPoint(e.evalPoint(0), 2 * std::cos(1.0), std::sin(1.0));
    EXPECT_NEAR(e.paramOf(WzGePoint2d(2 * std::cos(2.0), std::sin(2.0)), WzGeTolerance()), 1, 1e-12);
    // Given a number, isOn only tests it against the interval from 0 to 2; given a point, it tests
    // the position.
    EXPECT_TRUE(e.isOn(0.5, WzGeTolerance()));
    EXPECT_FALSE(e.isOn(2.5, WzGeTolerance()));
    EXPECT_TRUE(e.isOn(e.evalPoint(1.5), WzGeTolerance()));
    // Saved before the reversal, which has to swap them.
    const WzGePoint2d s = e.startPoint(), en = e.endPoint();
    e.reverseParam();
    // Run backwards, the old end angle 3 becomes the start. Angles then count the other way round,
    // which gives 2 pi - 3.
    EXPECT_NEAR(e.storedStartAng(), 2 * kPi - 3, 1e-15);
    EXPECT_TRUE(e.startPoint().isEqualTo(en));
    EXPECT_TRUE(e.endPoint().isEqualTo(s));
    // A zero sweep reports the negated start angle.
    e.setAngles(1, 1);
    EXPECT_NEAR(e.startAng(), 2 * kPi - 1, 1e-15);
    EXPECT_NEAR(e.endAng(), 2 * kPi - 1, 1e-15);
    // With no sweep the start and end fall on the same point.
    expectPoint(e.startPoint(), e.endPoint().x, e.endPoint().y);
}

TEST(GeEllipArc2d, SamplingWholeAndPart)
{
    WzGeEllipArc2dImpl c;
    // A full turn that starts at angle 1, so the first sample is not on an axis.
    c.setAngles(1.0, 1.0 + 2 * kPi);
    WzArray<WzGePoint2d> pts;
    WzArray<double> params;
    c.appendSamplePoints(0, 0, 0, pts, &params);
    // The reported parameters are relative to the start, from 0 to 2 pi, although the stored
    // angles begin at 1.
    EXPECT_NEAR(params.first(), 0, 1e-15);
    EXPECT_NEAR(params.last(), 2 * kPi, 1e-12);
    // A deviation of 0 must still give a finite number of points, fine enough for a smooth curve
    // but bounded.
    EXPECT_GT(pts.length(), 200u);
    EXPECT_LT(pts.length(), 300u);
    expectPoint(pts.first(), std::cos(1.0), std::sin(1.0));
}

TEST(GeEllipArc2d, LineIntersections)
{
    // Rotated by 30 degrees: the major-axis line meets it at the major ends.
    const WzGeVector2d major(std::cos(kPi / 6), std::sin(kPi / 6));
    WzGeEllipArc2dImpl e;
    e.set(WzGePoint2d(1, 1), major, major.perpVector(), 3, 1);
    WzGeLine2dImpl line(WzGePoint2d(1, 1), major);
    // Not a possible count, so the checks notice if the call fails to write it.
    int count = -1;
    WzGePoint2d p1, p2;
    EXPECT_TRUE(e.intersectWith(line, count, p1, p2, WzGeTolerance()));
    EXPECT_EQ(count, 2);
    const WzGePoint2d a = WzGePoint2d(1, 1) + major * 3, b = WzGePoint2d(1, 1) - major * 3;
    // The order of the two intersections is left open, so either one may come first.
    EXPECT_TRUE((p1.isEqualTo(a, WzGeTolerance(1e-9, 1e-9)) && p2.isEqualTo(b, WzGeTolerance(1e-9, 1e-9))) ||
                (p1.isEqualTo(b, WzGeTolerance(1e-9, 1e-9)) && p2.isEqualTo(a, WzGeTolerance(1e-9, 1e-9))));
    // Axis-aligned ellipse, horizontal tangent line y = b: one point; above it none.
    WzGeEllipArc2dImpl f;
    f.set(WzGePoint2d(0, 0), WzGeVector2d(1, 0), WzGeVector2d(0, 1), 2, 1);
    WzGeLine2dImpl top(WzGePoint2d(0, 1), WzGeVector2d(1, 0));
    EXPECT_TRUE(f.intersectWith(top, count, p1, p2, WzGeTolerance()));
    EXPECT_EQ(count, 1);
    expectPoint(p1, 0, 1);
    // Only 2e-10 above the tangent already misses, and the count must go back to 0 instead of
    // keeping the 1 from before.
    WzGeLine2dImpl above(WzGePoint2d(0, 1 + 2e-10), WzGeVector2d(1, 0));
    EXPECT_FALSE(f.intersectWith(above, count, p1, p2, WzGeTolerance()));
    EXPECT_EQ(count, 0);
    // A segment that reaches only one side, and a half arc that keeps one point.
    WzGeLineSeg2dImpl seg(WzGePoint2d(0, 0), WzGePoint2d(5, 0));
    // The full line would cross at (-2, 0) as well, but the segment starts at the centre and runs
    // only to the right.
    EXPECT_TRUE(f.intersectWith(seg, count, p1, p2, WzGeTolerance()));
    EXPECT_EQ(count, 1);
    expectPoint(p1, 2, 0);
    WzGeEllipArc2dImpl upper;
    // Only the upper part, from 0.5 to pi - 0.5. The vertical line x = 0.5 meets the full ellipse
    // where cos t = 0.25, at about 1.32 and 4.97; only the first is within the arc.
    upper.set(WzGePoint2d(0, 0), WzGeVector2d(1, 0), WzGeVector2d(0, 1), 2, 1, 0.5, kPi - 0.5);
    WzGeLine2dImpl vertical(WzGePoint2d(0.5, 0), WzGeVector2d(0, 1));
    EXPECT_TRUE(upper.intersectWith(vertical, count, p1, p2, WzGeTolerance()));
    EXPECT_EQ(count, 1);
    EXPECT_GT(p1.y, 0);
}

TEST(GeEllipArc2d, TransformMirrorAndCircleConversion)
{
    WzGeCircArc2dImpl arc;
    arc.set(WzGePoint2d(1, 2), 2, 0.3, 2.0, WzGeVector2d(0, 1), true);
    WzGeEllipArc2dImpl e;
    e.set(arc);
    // The conversion keeps the direction as well as the shape, so the same parameter names the
    // same point on both, as the lookup of 1.0 confirms.
    EXPECT_TRUE(e.isClockWise());
    EXPECT_TRUE(e.startPoint().isEqualTo(arc.startPoint(), WzGeTolerance(1e-12, 1e-12)));
    EXPECT_TRUE(e.endPoint().isEqualTo(arc.endPoint(), WzGeTolerance(1e-12, 1e-12)));
    EXPECT_TRUE(e.isOn(arc.evalPoint(1.0), WzGeTolerance()));
    EXPECT_NEAR(e.paramOf(arc.evalPoint(1.0), WzGeTolerance()), 1.0, 1e-12);

    WzGeEllipArc2dImpl g;
    // The sweep is 1.5, so the parameters 0, 0.7 and 1.5 below are the start, a point between and
    // the end.
    g.set(WzGePoint2d(1, 0), WzGeVector2d(1, 0), WzGeVector2d(0, 1), 3, 1, 0.2, 1.7);
    const WzGeEllipArc2dImpl before = g;
    WzGeMatrix2d mirror;
    mirror(0, 0) = -1;
    g.transformBy(mirror);
    EXPECT_TRUE(g.isClockWise());
    for (double p : {0.0, 0.7, 1.5})
    {
        const WzGePoint2d img = mirror.multiplyPoint(before.evalPoint(p));
        EXPECT_TRUE(g.isOn(img, WzGeTolerance(1e-9, 1e-9))) << p;
        // Being on the arc is not enough; the mirrored arc must reach each image at its old
        // parameter, which needs its direction turned.
        EXPECT_TRUE(g.evalPoint(p).isEqualTo(img, WzGeTolerance(1e-9, 1e-9))) << p;
    }
}

TEST(GeEllipArc2d, NonUniformScaleOfRotatedEllipse)
{
    const WzGeVector2d major(std::cos(kPi / 6), std::sin(kPi / 6));
    WzGeEllipArc2dImpl e;
    e.set(WzGePoint2d(1, 2), major, major.perpVector(), 2, 1, 0.4, 2.5);
    const WzGeEllipArc2dImpl before = e;
    WzGeMatrix2d stretch;
    // Three times wider along x only, while the ellipse's axes are tilted by 30 degrees. The
    // images of the axes are then no longer perpendicular, so new axes have to be worked out.
    stretch(0, 0) = 3;
    stretch(1, 2) = -4;
    e.transformBy(stretch);
    EXPECT_NEAR(e.majorAxis().dotProduct(e.minorAxis()), 0, 1e-12);
    // The stretch can change which axis is longer, so the radii must still be in order afterwards.
    EXPECT_GE(e.majorRadius(), e.minorRadius());
    EXPECT_TRUE(e.startPoint().isEqualTo(stretch.multiplyPoint(before.startPoint()), WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(e.endPoint().isEqualTo(stretch.multiplyPoint(before.endPoint()), WzGeTolerance(1e-9, 1e-9)));
    for (double p : {0.3, 1.0, 1.8})
    {
        const WzGePoint2d img = stretch.multiplyPoint(before.evalPoint(p));
        EXPECT_TRUE(e.isOn(img, WzGeTolerance(1e-9, 1e-9))) << p;
        // Moving a point of the arc by 1% of its distance from the centre, outwards or inwards,
        // puts it clearly on one side of the curve.
        EXPECT_FALSE(e.isInside(img + (img - e.center()) * 0.01, WzGeTolerance())) << p;
        EXPECT_TRUE(e.isInside(img - (img - e.center()) * 0.01, WzGeTolerance())) << p;
    }
    // A point of the full image ellipse outside the arc is not on it.
    EXPECT_FALSE(e.isOn(stretch.multiplyPoint(before.evalPoint(4.0)), WzGeTolerance(1e-9, 1e-9)));
}

TEST(GeEllipArc2d, ExtentsAndInside)
{
    WzGeEllipArc2dImpl e;
    // A quarter from (2, 0) to (0, 1), so the box stops at the two ends and does not take in the
    // full ellipse.
    e.set(WzGePoint2d(0, 0), WzGeVector2d(1, 0), WzGeVector2d(0, 1), 2, 1, 0, kPi / 2);
    WzGeExtents2d ext;
    e.getGeomExtents(ext);
    expectPoint(ext.minPoint(), 0, 0);
    expectPoint(ext.maxPoint(), 2, 1);
    // For (1.5, 0.5), x²/4 + y² is 0.8125, below 1 and so inside; with y = 0.8 it is 1.2025,
    // outside.
    EXPECT_TRUE(e.isInside(WzGePoint2d(1.5, 0.5), WzGeTolerance()));
    EXPECT_FALSE(e.isInside(WzGePoint2d(1.5, 0.8), WzGeTolerance()));
    WzGeEllipArc2dImpl full;
    // The axis vectors have length sqrt(2), but only their directions count: the radii stay 2 and
    // 1.
    full.set(WzGePoint2d(0, 0), WzGeVector2d(1, 1), WzGeVector2d(-1, 1), 2, 1);
    WzGeExtents2d f;
    full.getGeomExtents(f);
    // At 45 degrees each axis adds half its squared radius in x and in y, so the half width is
    // sqrt(2 + 0.5), about 1.58.
    const double half = std::sqrt((4.0 + 1.0) / 2.0);
    expectPoint(f.minPoint(), -half, -half, 1e-12);
    expectPoint(f.maxPoint(), half, half, 1e-12);
}
} // namespace ge_arc2d_tests
