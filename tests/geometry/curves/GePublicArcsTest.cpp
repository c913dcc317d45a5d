/*
 * Exercises the public arc handles and the bulged segment chain against points, angles and extents
 * worked out by hand. Handles are built on the stack, changed through setters, assignment or a
 * transform, and read back through their public queries. Several tests keep the pointer from
 * impl() across an assignment, because an assignment between handles of the same kind must refill
 * the implementation object already held. The first test also compares the pool's use count around
 * an inner scope, so its handles have to be destroyed before the final check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeEllipArc2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGePolyline2d.h"
#include "geometry/curves/WzGePolyline2dImpl.h"
#include "runtime/errors/WzError.h"

namespace ge_public_arcs_tests
{
TEST(GePublicArcs, CircArc3dForwardsAndAssignsInPlace)
{
    // The pool is shared with whatever else is alive, so later counts are compared with this one
    // instead of zero.
    const auto inUse = WzGeImplPool::instance<WzGeCircArc3dImpl>().inUseCount();
    {
        WzGeCircArc3d a(WzGePoint3d(1, 2, 3), WzGeVector3d::kZAxis, 2);
        // The first vector is the plane normal and the second the direction of angle 0: the arc
        // starts at (0, 1, 0), passes (0, 0, 1) at a quarter turn and ends at (0, -1, 0). Hence
        // the minimum y of -1 and maximum z of 1 further down.
        const WzGeCircArc3d b(WzGePoint3d(0, 0, 0), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 1, 0, kPi);
        EXPECT_EQ(WzGeImplPool::instance<WzGeCircArc3dImpl>().inUseCount(), inUse + 2);
        const WzGeEntity3dImpl* held = a.impl();
        a = b;
        EXPECT_EQ(a.impl(), held); // the same implementation object, new data
        EXPECT_TRUE(a.isEqualTo(b));
        EXPECT_NEAR(a.endAng(), kPi, 1e-15);
        EXPECT_TRUE(a.startPoint().isEqualTo(WzGePoint3d(0, 1, 0)));
        EXPECT_TRUE(a.isOn(WzGePoint3d(0, 0, 1)));
        WzGeExtents3d ext;
        a.getGeomExtents(ext);
        EXPECT_NEAR(ext.minPoint().y, -1, 1e-12);
        EXPECT_NEAR(ext.maxPoint().z, 1, 1e-12);
        // Through the generic assignment a circle handle can take an ellipse.
        const WzGeEllipArc3d e(a);
        // The base reference is needed to pick the generic assignment; a plain a = would look for
        // the circle's own.
        WzGeEntity3d& generic = a;
        generic = e;
        EXPECT_EQ(a.type(), kEllipArc3d);
        WzGeArcStatus status = kStatusOk;
        WzGeCircArc3d c;
        // All three points lie at distance 1 from (1, 0, 0), which fixes the centre.
        c.set(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(2, 0, 0), status);
        EXPECT_EQ(status, kStatusOk);
        EXPECT_TRUE(c.center().isEqualTo(WzGePoint3d(1, 0, 0)));
        // Public transforms go through the implementation's refusal too.
        WzGeMatrix3d stretch;
        // Doubling x alone would turn the circle in the XY plane into an ellipse, which a circular
        // arc cannot hold.
        stretch(0, 0) = 2;
        EXPECT_THROW(c.transformBy(stretch), WzError);
    }
    // The count has to come back even though one handle switched from circle to ellipse inside the
    // scope.
    EXPECT_EQ(WzGeImplPool::instance<WzGeCircArc3dImpl>().inUseCount(), inUse);
}

TEST(GePublicArcs, EllipArc3d)
{
    // Radii 3 along X and 1 along Y over a quarter turn, so the end is (3 cos 90°, 1 sin 90°) =
    // (0, 1, 0).
    WzGeEllipArc3d e(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 3, 1, 0, kPi / 2);
    EXPECT_EQ(e.majorRadius(), 3);
    EXPECT_TRUE(e.endPoint().isEqualTo(WzGePoint3d(0, 1, 0)));
    EXPECT_NEAR(e.paramOf(WzGePoint3d(0, 1, 0)), kPi / 2, 1e-12);
    const WzGeEllipArc3d f;
    const WzGeEntity3dImpl* held = e.impl();
    e = f;
    EXPECT_EQ(e.impl(), held);
    // The quarter ellipse was open; being closed now shows that the default ellipse's data arrived
    // in the kept object.
    EXPECT_TRUE(e.isClosed());
    const WzGeEllipArc3d fromCircle(WzGeCircArc3d(WzGePoint3d(1, 1, 1), WzGeVector3d::kZAxis, 2));
    EXPECT_TRUE(fromCircle.isCircular());
    EXPECT_EQ(fromCircle.minorRadius(), 2);
}

// A restored arc holds the values exactly as given, where the setter would
// normalise the axes again and recompute the sweep from the end.
TEST(GePublicArcs, EllipArc3dRestoreKeepsEveryValue)
{
    const WzGePoint3d center(1.25, -3.5, 0.125);
    // Unit to within a bit or two, as axes that went through transforms are.
    const WzGeVector3d major(0.6, 0.8, 1e-17), minor(-0.8000000000000002, 0.6000000000000001, 0.0);
    const double start = 0.1, sweep = 0.2;
    // Guards the test's own premise: 0.1 + 0.2 - 0.1 gives 0.20000000000000004, so a sweep
    // recomputed from the end can be told from the one given.
    ASSERT_NE((start + sweep) - start, sweep);

    WzGeEllipArc3d set;
    set.set(center, major, minor, 2.5, 0.75, start, start + sweep);
    WzGeEllipArc3d restored;
    EXPECT_EQ(&restored.restore(center, major, minor, 2.5, 0.75, start, sweep), &restored);
    // These two show that set() really changes the values, without which the bit comparisons below
    // would prove nothing.
    EXPECT_NE(set.sweepAng(), sweep);
    EXPECT_NE(set.minorAxis().x, minor.x);

    // Compares the bytes, so a difference in the last bit or in the sign of a zero counts, which
    // no tolerance would notice.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const WzGePoint3d c = restored.center();
    EXPECT_TRUE(same(c.x, center.x) && same(c.y, center.y) && same(c.z, center.z));
    const WzGeVector3d x = restored.majorAxis(), y = restored.minorAxis();
    EXPECT_TRUE(same(x.x, major.x) && same(x.y, major.y) && same(x.z, major.z));
    EXPECT_TRUE(same(y.x, minor.x) && same(y.y, minor.y) && same(y.z, minor.z));
    EXPECT_TRUE(same(restored.majorRadius(), 2.5));
    EXPECT_TRUE(same(restored.minorRadius(), 0.75));
    EXPECT_TRUE(same(restored.startAng(), start));
    EXPECT_TRUE(same(restored.sweepAng(), sweep));
    // The end is derived as start plus sweep, with the same rounding as the sum written here.
    EXPECT_TRUE(same(restored.endAng(), start + sweep));
}

TEST(GePublicArcs, CircArc2d)
{
    const WzGeCircArc2d unit;
    EXPECT_TRUE(unit.startPoint().isEqualTo(WzGePoint2d(1, 0)));
    EXPECT_TRUE(unit.endPoint().isEqualTo(WzGePoint2d(1, 0)));
    EXPECT_NEAR(unit.endAng(), 2 * kPi, 1e-15);
    // The end given as 0 reads back as 2 pi, and the start from the X axis as 3 pi / 2, which is
    // -pi / 2 plus a full turn.
    WzGeCircArc2d cw(WzGePoint2d(0, 0), 1, -kPi / 2, 0, WzGeVector2d::kXAxis, true);
    EXPECT_TRUE(cw.isClockWise());
    EXPECT_NEAR(cw.endAng(), 2 * kPi, 1e-15);
    EXPECT_NEAR(cw.startAngFromXAxis(), 3 * kPi / 2, 1e-15);
    // A bulge is the tangent of a quarter of the swept angle, so -1 is a clockwise half circle.
    // Over the chord from (0, 0) to (2, 0) it has radius 1 and rises to y = 1 without going below
    // 0.
    const WzGeCircArc2d bulge(WzGePoint2d(0, 0), WzGePoint2d(2, 0), -1, false);
    WzGeExtents2d ext;
    bulge.getGeomExtents(ext);
    EXPECT_NEAR(ext.maxPoint().y, 1, 1e-12);
    EXPECT_NEAR(ext.minPoint().y, 0, 1e-12);
    const WzGeEntity2dImpl* held = cw.impl();
    cw = bulge;
    EXPECT_EQ(cw.impl(), held);
    EXPECT_TRUE(cw.isEqualTo(bulge));
    const WzGeCircArc2d three(WzGePoint2d(1, 0), WzGePoint2d(0, 1), WzGePoint2d(-1, 0));
    EXPECT_TRUE(three.center().isEqualTo(WzGePoint2d(0, 0)));
}

TEST(GePublicArcs, EllipArc2d)
{
    const WzGeEllipArc2d full(WzGePoint2d(0, 0), WzGeVector2d(1, 0), WzGeVector2d(0, 1), 2, 1);
    EXPECT_TRUE(full.isClosed());
    // At a quarter turn the circle of radius 2 about (1, 1) reaches (1, 1 + 2).
    const WzGeEllipArc2d fromArc(WzGeCircArc2d(WzGePoint2d(1, 1), 2, 0, kPi / 2));
    EXPECT_TRUE(fromArc.endPoint().isEqualTo(WzGePoint2d(1, 3)));
    int count = 0;
    WzGePoint2d p1, p2;
    // The X axis cuts the ellipse at (-2, 0) and (2, 0).
    const WzGeLine2d line(WzGePoint2d(0, 0), WzGeVector2d(1, 0));
    EXPECT_TRUE(full.intersectWith(line, count, p1, p2));
    EXPECT_EQ(count, 2);
}

TEST(GePublicArcs, SegmentChain)
{
    WzGeSegmentChain2d chain;
    chain.vertices().append(WzGePoint2d(0, 0));
    chain.vertices().append(WzGePoint2d(2, 0));
    // Bulge 1 makes the segment a half circle over a chord of 2, so its length is pi.
    chain.bulges().append(1);
    EXPECT_TRUE(chain.hasBulges());
    EXPECT_FALSE(chain.isClosed());
    // Closing adds the straight way back of length 2 without adding a vertex. Parameters run by
    // length, so the upper bound becomes pi + 2 while the copy still counts 2 fit points.
    chain.setClosed(true);
    EXPECT_TRUE(chain.isClosed());
    WzGeInterval i;
    chain.getInterval(i);
    EXPECT_NEAR(i.upperBound(), kPi + 2, 1e-12);
    WzArray<WzGePoint2d> pts;
    chain.getSamplePoints(0, 0, 0.01, pts);
    EXPECT_TRUE(pts.last().isEqualTo(WzGePoint2d(0, 0)));
    const WzGeSegmentChain2d copy(chain);
    EXPECT_TRUE(copy.isClosed());
    EXPECT_EQ(copy.numFitPoints(), 2);
    const WzGePolyline2d approx(WzGeCircArc2d(), 0.01);
    EXPECT_GT(approx.numFitPoints(), 10);
    const WzGeSegmentChain2d fromPolyline(approx);
    // The circle starts and ends at the same point, yet the chain is open: being closed is a flag
    // of its own, not read off the end points.
    EXPECT_FALSE(fromPolyline.isClosed());
    EXPECT_EQ(fromPolyline.numFitPoints(), approx.numFitPoints());
    EXPECT_THROW(fromPolyline.fitPointAt(-1), WzError_InvalidIndex);
}
} // namespace ge_public_arcs_tests
