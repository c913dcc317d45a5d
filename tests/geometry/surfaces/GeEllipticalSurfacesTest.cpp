/*
 * Checks elliptical cones and cylinders against geometry worked out separately: section ellipses,
 * small differences and a circular cylinder. Most surfaces stand on a tilted frame away from the
 * origin, so an answer that holds only along the world axes fails. Parameters go to points through
 * evalPoint and back through paramOf, and projection and line intersection are then tested on the
 * same shapes. On both surfaces u is a scaled height along the axis and v is the angle measured
 * from the frame's x direction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"

namespace ge_elliptical_surfaces_tests
{
struct Frame
{
    WzGePoint3d o{-0.75, 3.5, 1.25};
    WzGeVector3d a;
    WzGeVector3d x;
    WzGeVector3d y;
    Frame()
    {
        a = WzGeVector3d(-0.4, 0.3, 1.1);
        a /= a.length();
        x = a.crossProduct(WzGeVector3d(1.0, 0.2, -0.7));
        x /= x.length();
        // Both factors are already unit length and perpendicular, so y needs no division of its
        // own. The two divisions above must therefore come first.
        y = a.crossProduct(x);
    }
};

bool near(const WzGePoint3d& p, const WzGePoint3d& q, double tol = 1e-9)
{
    return p.distanceTo(q) <= tol;
}

TEST(GeEllipCone, DefaultConeAndBaseCentre)
{
    WzGeEllipCone cone;
    EXPECT_EQ(cone.type(), kEllipCone);
    WzGeInterval h;
    cone.getHeight(h);
    EXPECT_NEAR(h.lowerBound(), 0.0, 1e-15);
    EXPECT_NEAR(h.upperBound(), 1.0, 1e-12);
    EXPECT_TRUE(near(cone.apex(), WzGePoint3d(0, 1, 0), 1e-12));
    // The base centre takes v = 0.
    const Frame f;
    const WzGeEllipCone general(0.8, 0.6, f.o, 1.0, 2.0, f.a, f.x, WzGeInterval(0.0, 2.0), -kPi, kPi);
    const WzGePoint2d uv = general.paramOf(f.o);
    // Every angle fits a point on the axis equally well, so paramOf has to settle on one, and the
    // comparison is exact.
    EXPECT_EQ(uv.x, 0.0);
    EXPECT_EQ(uv.y, 0.0);
    EXPECT_NEAR(general.halfAngle(), std::asin(0.6), 1e-15);
    EXPECT_DOUBLE_EQ(general.radiusRatio(), 0.5);
    EXPECT_THROW(cone.setMinorRadius(2.0), WzError_GeNotImplemted);
    EXPECT_THROW(cone.setMajorRadius(2.0), WzError_GeNotImplemted);
}

TEST(GeEllipCone, PointsOnTheSectionsAndBack)
{
    const Frame f;
    const double a = 2.0, b = 0.75, cosA = 0.6, sinA = -0.8; // closing along the axis
    // The negative sine shrinks the sections by 1 - 0.8u. They vanish at u = 1.25, which is height
    // 2.0 * 0.6 * 1.25 = 1.5, so the requested upper height of 5.0 lies past the apex.
    const WzGeEllipCone cone(cosA, sinA, f.o, b, a, f.a, f.x, WzGeInterval(-1.0, 5.0), -kPi, kPi);
    const WzGePoint3d apex = cone.apex();
    EXPECT_TRUE(near(apex, f.o + f.a * (a * cosA / -sinA)));
    const WzGePoint2d params[] = {{0.0, 0.3}, {0.5, -2.0}, {-0.3, 3.0}, {1.0, 1.2}};
    for (const WzGePoint2d& uv : params)
    {
        const WzGePoint3d p = cone.evalPoint(uv);
        const WzGeVector3d w = p - f.o;
        const double height = w.dotProduct(f.a);
        EXPECT_NEAR(height, a * cosA * uv.x, 1e-12);
        // Independent: the section ellipse scaled by 1 + u sine.
        const double k = 1.0 + uv.x * sinA;
        // Dividing by the scaled radii turns the section into a unit circle. k must not be zero;
        // the largest u used is 1.0, which leaves k = 0.2.
        const double px = w.dotProduct(f.x) / (a * k), py = w.dotProduct(f.y) / (b * k);
        EXPECT_NEAR(px * px + py * py, 1.0, 1e-12);
        const WzGePoint2d back = cone.paramOf(p);
        EXPECT_NEAR(back.x, uv.x, 1e-12);
        // The remainder folds the difference into -kPi to kPi, so an angle that comes back a full
        // turn away still matches.
        EXPECT_NEAR(std::remainder(back.y - uv.y, 2 * kPi), 0.0, 1e-12);
        // The normal is perpendicular to both partial derivatives (by
        // differences) and points away from the axis.
        WzArray<WzGeVector3d> derivs;
        WzGeVector3d n;
        cone.evalPoint(uv, 0, derivs, n);
        const double e = 1e-6;
        // The differences are not divided by the step because only their direction matters.
        // Dividing the dot products by their length below makes each check a cosine.
        const WzGeVector3d du = cone.evalPoint(WzGePoint2d(uv.x + e, uv.y)) - cone.evalPoint(WzGePoint2d(uv.x - e, uv.y));
        const WzGeVector3d dv = cone.evalPoint(WzGePoint2d(uv.x, uv.y + e)) - cone.evalPoint(WzGePoint2d(uv.x, uv.y - e));
        EXPECT_NEAR(n.length(), 1.0, 1e-12);
        EXPECT_NEAR(n.dotProduct(du) / du.length(), 0.0, 1e-8);
        EXPECT_NEAR(n.dotProduct(dv) / dv.length(), 0.0, 1e-8);
        EXPECT_GT(n.dotProduct(w - f.a * height), 0.0);
    }
    // Projection onto the generator in the point's direction from the apex.
    WzGePoint3d foot;
    const WzGePoint3d off = f.o + f.x * 2.5 + f.y * 0.4 + f.a * 0.2;
    ASSERT_TRUE(cone.project(off, foot));
    // The foot is perpendicular to one generator line through the apex. On an elliptical section
    // that need not be the nearest point of the surface.
    EXPECT_NEAR((off - foot).dotProduct(foot - apex), 0.0, 1e-9);
    const WzGePoint2d fuv = cone.paramOf(foot);
    EXPECT_TRUE(near(cone.evalPoint(fuv), foot));
    // A point on the axis favours no generator, so none can be chosen. The next point is at height
    // 1.5 + 0.5 = 2.0, below the requested 5.0 but still refused.
    EXPECT_FALSE(cone.project(apex - f.a * 0.5, foot)); // on the axis
    EXPECT_FALSE(cone.project(apex + f.a * 0.5 + f.x * 0.1, foot)); // beyond the apex
    // The default cone closes along its axis too: points below the apex land
    // on its own nappe.
    const WzGeEllipCone unit;
    ASSERT_TRUE(unit.project(WzGePoint3d(1.0, 0.5, 0.0), foot));
    // The generator runs from (0, 1, 0) along (1, -1, 0). The offset (1, -0.5, 0) gives the factor
    // 1.5 / 2 = 0.75, hence (0.75, 1 - 0.75, 0).
    EXPECT_TRUE(near(foot, WzGePoint3d(0.75, 0.25, 0.0), 1e-12));
    // The height never passes the apex.
    WzGeInterval h;
    cone.getHeight(h);
    EXPECT_NEAR(h.upperBound(), a * cosA / -sinA, 1e-12);
}

TEST(GeEllipCylinder, EqualRadiiMatchTheCircularCylinder)
{
    const Frame f;
    const WzGeEllipCylinder ell(1.5, 1.5, f.o, f.a, f.x, WzGeInterval(-1.0, 2.0), -kPi, kPi);
    const WzGeCylinder circ(1.5, f.o, f.a, f.x, WzGeInterval(-1.0, 2.0), -kPi, kPi);
    // Here u is the height over the radius, so -0.6 and 1.3 mean heights -0.9 and 1.95, both
    // inside the range.
    for (const WzGePoint2d& uv : {WzGePoint2d(0.2, 0.1), WzGePoint2d(-0.6, 2.9), WzGePoint2d(1.3, -1.7)})
    {
        EXPECT_TRUE(near(ell.evalPoint(uv), circ.evalPoint(uv), 1e-12));
        WzArray<WzGeVector3d> d1, d2;
        WzGeVector3d n1, n2;
        ell.evalPoint(uv, 0, d1, n1);
        circ.evalPoint(uv, 0, d2, n2);
        EXPECT_TRUE(n1.isEqualTo(n2, WzGeTolerance(1e-12, 1e-12)));
        const WzGePoint2d b1 = ell.paramOf(ell.evalPoint(uv));
        EXPECT_NEAR(b1.x, uv.x, 1e-12);
        EXPECT_NEAR(b1.y, uv.y, 1e-12);
    }
}

TEST(GeEllipCylinder, LineAlongTheMajorAxis)
{
    const Frame f;
    const WzGeEllipCylinder ell(1.0, 3.0, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    int count = 0;
    WzGePoint3d p1, p2;
    // Both directions: p1 is the one met first.
    for (double sense : {1.0, -1.0})
    {
        ASSERT_TRUE(ell.intersectWith(WzGeLine3d(f.o, f.x * sense), count, p1, p2));
        EXPECT_EQ(count, 2);
        EXPECT_TRUE(near(p1, f.o - f.x * (3.0 * sense)));
        EXPECT_TRUE(near(p2, f.o + f.x * (3.0 * sense)));
    }
    // An oblique line: every point found lies on the ellipse of its section.
    ASSERT_TRUE(ell.intersectWith(WzGeLine3d(f.o + f.y * 0.5, f.x + f.a * 0.7 + f.y * 0.1), count, p1, p2));
    EXPECT_EQ(count, 2);
    for (const WzGePoint3d& p : {p1, p2})
    {
        const WzGeVector3d w = p - f.o;
        const double px = w.dotProduct(f.x) / 3.0, py = w.dotProduct(f.y);
        EXPECT_NEAR(px * px + py * py, 1.0, 1e-9);
    }
    // The angle range cuts: a half keeps one point.
    const WzGeEllipCylinder half(1.0, 3.0, f.o, f.a, f.x, WzGeInterval(), -kPi / 2.0, kPi / 2.0);
    ASSERT_TRUE(half.intersectWith(WzGeLine3d(f.o, f.x), count, p1, p2));
    EXPECT_EQ(count, 1);
    // The crossing at -3x has angle kPi and falls outside the half. The one that stays is reported
    // in p1 although the line meets it second.
    EXPECT_TRUE(near(p1, f.o + f.x * 3.0));
}

// A line well across the surface meets it at any size, and a bounded height
// cuts the points by their real height.
TEST(GeEllipCylinder, LinesMeetSmallAndLargeSurfacesAlike)
{
    const Frame f;
    const WzGeVector3d dir = f.x * 0.7 + f.y * 0.4 + f.a * 0.2;
    for (double s : {1e-3, 1.0, 1e3, 1e6})
    {
        // The start is inside the ellipse, a tenth of the major radius from the axis, so the line
        // must cross the wall twice.
        const WzGePoint3d start = f.o + (f.x * 0.1 + f.a * 0.3) * s;
        const WzGeEllipCylinder ell(0.25 * s, s, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
        int count = 0;
        WzGePoint3d p1, p2;
        ell.intersectWith(WzGeLine3d(start, dir), count, p1, p2);
        ASSERT_EQ(count, 2) << s;
        for (const WzGePoint3d& p : {p1, p2})
        {
            const WzGeVector3d w = p - f.o;
            const double px = w.dotProduct(f.x) / s, py = w.dotProduct(f.y) / (0.25 * s);
            EXPECT_NEAR(px * px + py * py, 1.0, 1e-9) << s;
        }
        const double h1 = (p1 - f.o).dotProduct(f.a), h2 = (p2 - f.o).dotProduct(f.a);
        // The direction rises along the axis, so h1 is below h2 and an upper bound halfway between
        // them drops p2. For s = 1 the heights are about 0.181 and 0.409, giving a range of about
        // 0.171 to 0.295.
        const WzGeEllipCylinder cut(0.25 * s, s, f.o, f.a, f.x, WzGeInterval(h1 - 0.01 * s, (h1 + h2) / 2.0), -kPi,
                                    kPi);
        WzGePoint3d q1, q2;
        cut.intersectWith(WzGeLine3d(start, dir), count, q1, q2);
        ASSERT_EQ(count, 1) << s;
        EXPECT_TRUE(near(q1, p1, 1e-9 * s)) << s;
    }
}

TEST(GeEllipCylinder, NormalsEnvelopeAndProjection)
{
    const Frame f;
    WzGeEllipCylinder ell(0.5, 2.0, f.o, f.a, f.x, WzGeInterval(-2.0, 4.0), -kPi, kPi);
    EXPECT_TRUE(ell.isOuterNormal());
    ell.reverseNormal();
    EXPECT_FALSE(ell.isOuterNormal());
    ell.setMajorRadius(3.0); // keeps the sign, so the answer stays
    EXPECT_FALSE(ell.isOuterNormal());
    EXPECT_EQ(ell.majorRadius(), 3.0);
    ell.setMinorRadius(-0.5);
    EXPECT_EQ(ell.minorRadius(), 0.5);
    WzGeInterval u, v;
    ell.getEnvelope(u, v);
    // The envelope divides heights by the current major radius, so -2.0 to 4.0 reads as -2/3 to
    // 4/3 after the change to 3.0.
    EXPECT_DOUBLE_EQ(u.lowerBound(), -2.0 / 3.0);
    EXPECT_DOUBLE_EQ(u.upperBound(), 4.0 / 3.0);
    // The projection keeps the height and the foot's ellipse parameter.
    WzGePoint3d q;
    const WzGePoint3d off = f.o + f.a * 1.0 + f.y * 5.0;
    ASSERT_TRUE(ell.project(off, q));
    EXPECT_TRUE(near(q, f.o + f.a * 1.0 + f.y * 0.5));
    // Height 5.0 is above the upper bound of 4.0, and the projection fails instead of stopping at
    // the edge.
    EXPECT_FALSE(ell.project(f.o + f.a * 5.0 + f.x, q));
    EXPECT_TRUE(ell.isClosed());
}
} // namespace ge_elliptical_surfaces_tests
