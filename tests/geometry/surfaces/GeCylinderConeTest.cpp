#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeCylinderImpl.h"

namespace ge_cylinder_cone_tests
{
// A frame in general position: unit axis A, unit reference X perpendicular to
// it, Y = A x X.
struct Frame
{
    WzGePoint3d o{1.5, -2.25, 0.75};
    WzGeVector3d a;
    WzGeVector3d x;
    WzGeVector3d y;
    Frame()
    {
        a = WzGeVector3d(1.0, 2.0, -0.5);
        a /= a.length();
        x = a.crossProduct(WzGeVector3d(0.3, -1.0, 0.2));
        x /= x.length();
        y = a.crossProduct(x);
    }
};

bool near(const WzGePoint3d& p, const WzGePoint3d& q, double tol = 1e-9)
{
    return p.distanceTo(q) <= tol;
}

// The angle difference brought into (-pi, pi].
double angleGap(double a, double b)
{
    return std::remainder(a - b, 2.0 * kPi);
}

TEST(GeCylinder, PointsAgainstTheClosedFormAndBack)
{
    const Frame f;
    const double r = 2.5;
    WzGeCylinder cyl(r, f.o, f.a, f.x, WzGeInterval(-4.0, 6.0), -kPi, kPi);
    EXPECT_EQ(cyl.type(), kCylinder);
    EXPECT_TRUE(cyl.isKindOf(kSurface));
    const WzGePoint2d params[] = {{0.0, 0.0}, {1.3, 2.0}, {-0.7, -3.1}, {2.2, kPi}, {1e-7, -1e-7}};
    for (const WzGePoint2d& uv : params)
    {
        const WzGePoint3d p = cyl.evalPoint(uv);
        const WzGePoint3d expected = f.o + (f.a * uv.x + f.x * std::cos(uv.y) + f.y * std::sin(uv.y)) * r;
        EXPECT_TRUE(near(p, expected)) << uv.x << " " << uv.y;
        // Independent: the height along the axis and the distance from it.
        const WzGeVector3d w = p - f.o;
        EXPECT_NEAR(w.dotProduct(f.a), r * uv.x, 1e-12);
        EXPECT_NEAR((w - f.a * w.dotProduct(f.a)).length(), r, 1e-12);
        const WzGePoint2d back = cyl.paramOf(p);
        EXPECT_NEAR(back.x, uv.x, 1e-12);
        EXPECT_NEAR(angleGap(back.y, uv.y), 0.0, 1e-9);
        EXPECT_GE(back.y, -kPi - 1e-12);
        EXPECT_LE(back.y, kPi + 1e-12);
    }
    // Normals point away from the axis and have unit length.
    WzArray<WzGeVector3d> derivs;
    WzGeVector3d n;
    const WzGePoint3d p = cyl.evalPoint(WzGePoint2d(0.5, 1.0), 0, derivs, n);
    const WzGeVector3d radial = (p - f.o) - f.a * (p - f.o).dotProduct(f.a);
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    EXPECT_NEAR(n.dotProduct(radial), r, 1e-12);
}

// The angle keeps its sign whatever the radius: a point just below the
// reference axis is below it on a thin cylinder too.
TEST(GeCylinder, AnglesBelowTheReferenceAxisAtAnyRadius)
{
    const Frame f;
    for (double r : {1e-9, 1e-6, 1.0, 1e9})
        for (double v : {-0.05, -1e-4, -3.0, 0.05})
        {
            const WzGeCylinder cyl(r, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
            const WzGePoint2d back = cyl.paramOf(f.o + (f.a * 0.5 + f.x * std::cos(v) + f.y * std::sin(v)) * r);
            EXPECT_NEAR(back.y, v, 1e-6) << r << " " << v;
            EXPECT_NEAR(back.x, 0.5, 1e-6) << r << " " << v;
        }
}

TEST(GeCylinder, EdgeCases)
{
    const Frame f;
    // A point on the axis takes the angle 0, placed into the angle range.
    WzGeCylinder cyl(2.0, f.o, f.a, f.x, WzGeInterval(), 2.0, 5.0);
    const WzGePoint2d onAxis = cyl.paramOf(f.o);
    EXPECT_EQ(onAxis.x, 0.0);
    EXPECT_NEAR(onAxis.y, 2.0 * kPi, 1e-12);

    struct Closed
    {
        double start, end;
        bool closed;
    } closedCases[] = {{-kPi, kPi, true}, {0.0, 2.0 * kPi - 5e-11, true}, {0.0, 2.0 * kPi - 2e-10, false}};
    for (const Closed& c : closedCases)
    {
        cyl.setAngles(c.end, c.start); // the order is restored
        double s = 0, e = 0;
        cyl.getAngles(s, e);
        EXPECT_EQ(s, c.start);
        EXPECT_TRUE(cyl.isClosed() == c.closed && cyl.isClosedInV() == c.closed) << c.end;
        EXPECT_FALSE(cyl.isClosedInU());
    }

    // A negative radius is stored positive; reversing the normal turns it to
    // the axis.
    WzGeCylinder neg(-3.0, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    EXPECT_EQ(neg.radius(), 3.0);
    EXPECT_TRUE(neg.isOuterNormal());
    neg.reverseNormal();
    EXPECT_FALSE(neg.isOuterNormal());
    WzArray<WzGeVector3d> derivs;
    WzGeVector3d n;
    const WzGePoint3d p = neg.evalPoint(WzGePoint2d(0.0, 0.4), 0, derivs, n);
    EXPECT_TRUE(near(p + n * 3.0, f.o, 1e-12));
    // setOuterNormal(false) marks inward normals through the sign, which the
    // reversal then turns back out.
    neg.setOuterNormal(false);
    EXPECT_TRUE(neg.isOuterNormal());
    neg.setRadius(4.0);
    EXPECT_EQ(neg.radius(), 4.0);
    EXPECT_TRUE(neg.isOuterNormal());

    WzGeInterval u, v;
    neg.getEnvelope(u, v);
    EXPECT_FALSE(u.isBounded());
    // A height given upside down is stored in order.
    neg.setHeight(WzGeInterval(5.0, -1.0));
    WzGeInterval h;
    neg.getHeight(h);
    EXPECT_EQ(h.lowerBound(), -1.0);
    EXPECT_EQ(h.upperBound(), 5.0);
    EXPECT_DOUBLE_EQ(neg.heightAt(0.5), 2.0);
}

TEST(GeCylinder, SetEnvelopeFromUnboundedIntervalGivesZeroHeight)
{
    const Frame f;
    WzGeCylinderImpl cyl(2.0, f.o, f.a, f.x, WzGeInterval(1.0, 3.0), -kPi, kPi);
    WzGeInterval u, v;
    cyl.getEnvelope(u, v);
    EXPECT_DOUBLE_EQ(u.lowerBound(), 0.5);
    EXPECT_DOUBLE_EQ(u.upperBound(), 1.5);
    // The stored bounds of an unbounded interval are 0.
    EXPECT_TRUE(cyl.setEnvelope(WzGeInterval(), WzGeInterval(-1.0, 1.0)));
    WzGeInterval h;
    cyl.getHeight(h);
    EXPECT_TRUE(h.isBounded());
    EXPECT_EQ(h.lowerBound(), 0.0);
    EXPECT_EQ(h.upperBound(), 0.0);
    double s = 0, e = 0;
    cyl.getAngles(s, e);
    EXPECT_EQ(s, -1.0);
    EXPECT_EQ(e, 1.0);
}

TEST(GeCylinder, LineIntersections)
{
    const Frame f;
    const double r = 2.0;
    const WzGeCylinder full(r, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
    struct Case
    {
        const char* what;
        WzGePoint3d point;
        WzGeVector3d dir;
        int count;
    };
    const WzGeVector3d across = f.x * 0.6 + f.y * 0.8;
    const Case cases[] = {
        {"through the axis", f.o + f.a * 0.7 - across * 5.0, across * 3.0, 2},
        {"tangent", f.o + f.x * r + f.a * 0.3, f.y, 1},
        {"parallel, just outside", f.o + f.x * (r * (1.0 + 1e-15)), f.a, 0},
        {"missing", f.o + f.x * (r + 0.5), f.y, 0},
    };
    for (const Case& c : cases)
    {
        int count = -1;
        WzGePoint3d p1, p2;
        const bool hit = full.intersectWith(WzGeLine3d(c.point, c.dir), count, p1, p2);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(hit, c.count > 0) << c.what;
        for (int i = 0; i < count; ++i)
        {
            const WzGePoint3d& p = i == 0 ? p1 : p2;
            const WzGeVector3d w = p - f.o;
            EXPECT_NEAR((w - f.a * w.dotProduct(f.a)).length(), r, 1e-9) << c.what;
        }
        if (count == 2)
        { // p1 comes first along the line's direction
            EXPECT_LT((p1 - c.point).dotProduct(c.dir), (p2 - c.point).dotProduct(c.dir));
        }
    }
    // The ranges cut: a half-height and a half-angle piece keep one point each.
    const WzGeCylinder piece(r, f.o, f.a, f.x, WzGeInterval(0.0, 5.0), 0.0, kPi);
    int count = 0;
    WzGePoint3d p1, p2;
    EXPECT_TRUE(piece.intersectWith(WzGeLine3d(f.o + f.a - f.y * 5.0, f.y), count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(near(p1, f.o + f.a + f.y * r));
    EXPECT_FALSE(piece.intersectWith(WzGeLine3d(f.o - f.a - f.y * 5.0, f.y), count, p1, p2));
    // A ray starting inside meets the wall once.
    EXPECT_TRUE(full.intersectWith(WzGeRay3d(f.o + f.a, f.x), count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(near(p1, f.o + f.a + f.x * r));
}

// The same lines scaled with the radius meet thin and wide cylinders alike.
TEST(GeCylinder, LinesMeetThinAndWideCylindersAlike)
{
    const Frame f;
    const WzGeVector3d across = f.x * 0.6 + f.y * 0.8 + f.a * 0.3;
    for (double r : {1e-6, 1e-3, 1.0, 1e3})
    {
        const WzGeCylinder cyl(r, f.o, f.a, f.x, WzGeInterval(), -kPi, kPi);
        struct Case
        {
            const char* what;
            WzGePoint3d point;
            WzGeVector3d dir;
            int count;
        } cases[] = {
            {"through the axis", f.o + (f.a * 0.7 - across * 5.0) * r, across, 2},
            {"off the axis", f.o + (f.x * 0.5 - f.y * 3.0) * r, f.y * 2.0 - f.a, 2},
            {"tangent", f.o + (f.x + f.a * 0.3) * r, f.y, 1},
            {"missing", f.o + f.x * (1.1 * r), f.y + f.a, 0},
        };
        for (const Case& c : cases)
        {
            int count = -1;
            WzGePoint3d p1, p2;
            cyl.intersectWith(WzGeLine3d(c.point, c.dir), count, p1, p2);
            EXPECT_EQ(count, c.count) << c.what << " r " << r;
            for (int i = 0; i < count; ++i)
            {
                const WzGeVector3d w = (i == 0 ? p1 : p2) - f.o;
                EXPECT_NEAR((w - f.a * w.dotProduct(f.a)).length(), r, 1e-9 * r) << c.what << " r " << r;
            }
        }
    }
}

TEST(GeCylinder, ProjectionAndEquality)
{
    const Frame f;
    const WzGeCylinder cyl(2.0, f.o, f.a, f.x, WzGeInterval(-1.0, 1.0), 0.0, 1.0);
    WzGePoint3d foot;
    // The foot keeps the height; the angle range is not consulted.
    ASSERT_TRUE(cyl.project(f.o + f.a * 0.5 - f.x * 7.0, foot));
    EXPECT_TRUE(near(foot, f.o + f.a * 0.5 - f.x * 2.0));
    EXPECT_FALSE(cyl.project(f.o + f.a * 1.5 + f.x, foot)); // above the height
    EXPECT_FALSE(cyl.project(f.o + f.a * 0.5, foot));       // on the axis

    WzGeCylinder other(cyl);
    EXPECT_TRUE(cyl.isEqualTo(other));
    other.reverseNormal(); // never compared
    EXPECT_TRUE(cyl.isEqualTo(other));
    other.setRadius(2.0 + 1e-6);
    EXPECT_FALSE(cyl.isEqualTo(other));
    EXPECT_TRUE(cyl.isEqualTo(other, WzGeTolerance(1e-5, 1e-5)));
    EXPECT_THROW(other.translateBy(WzGeVector3d(1, 0, 0)), WzError_GeNotImplemted);
}

TEST(GeCylinder, Reparameterisation)
{
    const Frame f;
    WzGeCylinder cyl(2.0, f.o, f.a, f.x, WzGeInterval(-2.0, 4.0), -1.0, 2.0);
    const WzGeCylinder plain(cyl);
    ASSERT_EQ(cyl.setReparameterization(true, 2.0, -0.5, 0.25, 1.0), 0);
    EXPECT_EQ(cyl.type(), kCylinder);
    bool swap = false;
    double a = 0, b = 0, c = 0, d = 0;
    ASSERT_TRUE(cyl.getReparameterization(swap, a, b, c, d));
    EXPECT_TRUE(swap);
    // Swapped: natural u = B t + D, v = A s + C.
    const WzGePoint2d st(0.3, 0.9);
    const WzGePoint2d natural(-0.5 * st.y + 1.0, 2.0 * st.x + 0.25);
    EXPECT_TRUE(near(cyl.evalPoint(st), plain.evalPoint(natural)));
    const WzGePoint2d back = cyl.paramOf(plain.evalPoint(natural));
    EXPECT_NEAR(back.x, st.x, 1e-12);
    EXPECT_NEAR(back.y, st.y, 1e-12);
    // The envelope is mapped bound by bound: s from natural V, t from natural U.
    WzGeInterval s, t;
    cyl.getEnvelope(s, t);
    EXPECT_NEAR(s.lowerBound(), (-1.0 - 0.25) / 2.0, 1e-12);
    EXPECT_NEAR(t.lowerBound(), (-1.0 - 1.0) / -0.5, 1e-12);
    // Closedness is still that of the natural directions.
    EXPECT_FALSE(cyl.isClosedInU());
    // heightAt takes the value as the pair (value, value).
    EXPECT_NEAR(cyl.heightAt(0.4), 2.0 * (-0.5 * 0.4 + 1.0), 1e-12);
    // The identity turns it back into the plain cylinder.
    ASSERT_EQ(cyl.setReparameterization(false, 1.0, 1.0, 0.0, 0.0), 0);
    EXPECT_FALSE(cyl.getReparameterization(swap, a, b, c, d));
    EXPECT_TRUE(cyl.isEqualTo(plain));
    EXPECT_TRUE(near(cyl.evalPoint(natural), plain.evalPoint(natural), 0.0));
}

TEST(GeCone, DefaultCone)
{
    WzGeCone cone;
    EXPECT_EQ(cone.type(), kCone);
    EXPECT_TRUE(near(cone.apex(), WzGePoint3d(0, 2, 0), 1e-12));
    WzGeInterval h, u, v;
    cone.getHeight(h);
    EXPECT_NEAR(h.lowerBound(), 0.0, 1e-15);
    EXPECT_NEAR(h.upperBound(), 2.0, 1e-12);
    cone.getEnvelope(u, v);
    EXPECT_TRUE(u.isBounded());
    EXPECT_NEAR(u.upperBound(), std::sqrt(2.0), 1e-12);
    for (double angle : {-3.0, 0.0, 1.0, 2.5})
        EXPECT_TRUE(near(cone.evalPoint(WzGePoint2d(std::sqrt(2.0), angle)), cone.apex(), 1e-12));
    double c = 0, s = 0;
    cone.getHalfAngle(c, s);
    EXPECT_NEAR(c, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(s, std::sqrt(0.5), 1e-15); // reported as magnitudes
    EXPECT_NEAR(cone.halfAngle(), kPi / 4.0, 1e-15);
    int count = 0;
    WzGePoint3d p1, p2;
    EXPECT_THROW(cone.intersectWith(WzGeLine3d(), count, p1, p2), WzError_GeNotImplemted);
}

TEST(GeCone, PointsOnTheConeAndBack)
{
    const Frame f;
    const double r = 1.75, cosA = 0.8, sinA = 0.6; // opening along the axis
    const WzGeCone cone(cosA, sinA, f.o, r, f.a, f.x, WzGeInterval(-1.0, 3.0), -kPi, kPi);
    const WzGePoint3d apex = cone.apex();
    EXPECT_TRUE(near(apex, f.o - f.a * (r * cosA / sinA)));
    const WzGePoint2d params[] = {{0.0, 0.0}, {0.9, 1.1}, {-0.4, -2.6}, {1.5, kPi}};
    for (const WzGePoint2d& uv : params)
    {
        const WzGePoint3d p = cone.evalPoint(uv);
        const WzGeVector3d w = p - f.o;
        const double height = w.dotProduct(f.a);
        // Independent: the circle at the height and the line to the apex.
        EXPECT_NEAR(height, r * cosA * uv.x, 1e-12);
        EXPECT_NEAR((w - f.a * height).length(), r * (1.0 + sinA * uv.x), 1e-12);
        const WzGeVector3d gen = p - apex;
        EXPECT_NEAR(gen.dotProduct(f.a) / gen.length(), cosA, 1e-12);
        const WzGePoint2d back = cone.paramOf(p);
        EXPECT_NEAR(back.x, uv.x, 1e-12);
        EXPECT_NEAR(angleGap(back.y, uv.y), 0.0, 1e-9);
        // The normal is perpendicular to the generator and to the circle and
        // points away from the axis.
        WzArray<WzGeVector3d> derivs;
        derivs.append(WzGeVector3d(1, 1, 1));
        WzGeVector3d n;
        cone.evalPoint(uv, 1, derivs, n);
        EXPECT_TRUE(derivs.isEmpty());
        const WzGeVector3d tangent = f.y * std::cos(uv.y) - f.x * std::sin(uv.y);
        EXPECT_NEAR(n.length(), 1.0, 1e-12);
        EXPECT_NEAR(n.dotProduct(gen), 0.0, 1e-9);
        EXPECT_NEAR(n.dotProduct(tangent), 0.0, 1e-9);
        EXPECT_GT(n.dotProduct(w - f.a * height), 0.0);
    }
    // Projection: the foot lies on the generator, the offset perpendicular to it.
    const WzGePoint3d off = f.o + f.x * 3.0 + f.y * 0.5 + f.a * 0.25;
    WzGePoint3d foot;
    ASSERT_TRUE(cone.project(off, foot));
    const WzGePoint2d fuv = cone.paramOf(foot);
    EXPECT_TRUE(near(cone.evalPoint(fuv), foot));
    EXPECT_NEAR((off - foot).dotProduct(foot - apex), 0.0, 1e-9);
    // Beyond the apex, outside the nappe of the base: false.
    EXPECT_FALSE(cone.project(apex - f.a * 2.0 + f.x * 0.1, foot));
    EXPECT_TRUE(cone.project(apex, foot));
    EXPECT_TRUE(near(foot, apex, 0.0));
}

TEST(GeCone, HeightIsClippedAtTheApex)
{
    const Frame f;
    // Apex height -r cos / sin = 3.
    WzGeCone cone(std::sqrt(0.5), -std::sqrt(0.5), f.o, 3.0, f.a, f.x, WzGeInterval(), -kPi, kPi);
    WzGeInterval h;
    cone.getHeight(h);
    EXPECT_NEAR(h.lowerBound(), 0.0, 1e-15);
    EXPECT_NEAR(h.upperBound(), 3.0, 1e-12);
    struct Case
    {
        WzGeInterval in;
        double lower, upper;
    } cases[] = {{WzGeInterval(-1.0, 5.0), -1.0, 3.0}, {WzGeInterval(4.0, 6.0), 3.0, 3.0}};
    for (const Case& c : cases)
    {
        cone.setHeight(c.in);
        cone.getHeight(h);
        EXPECT_NEAR(h.lowerBound(), c.lower, 1e-12);
        EXPECT_NEAR(h.upperBound(), c.upper, 1e-12);
    }
    // Half-bounded: ignored.
    WzGeInterval half;
    half.setLower(1.0);
    cone.setHeight(half);
    cone.getHeight(h);
    EXPECT_NEAR(h.lowerBound(), 3.0, 1e-12);
    EXPECT_TRUE(h.isBounded());
    // No tolerance in the closed test, unlike the cylinder's.
    cone.setAngles(0.0, 2.0 * kPi - 1e-12);
    EXPECT_FALSE(cone.isClosed());
    cone.setAngles(-kPi, kPi);
    EXPECT_TRUE(cone.isClosedInV());
    // Reversing the normal: the cosine marks outward.
    EXPECT_TRUE(cone.isOuterNormal());
    cone.reverseNormal();
    EXPECT_FALSE(cone.isOuterNormal());
}

TEST(GeCone, Reparameterisation)
{
    const Frame f;
    WzGeCone cone(0.6, -0.8, f.o, 2.0, f.a, f.x, WzGeInterval(), -kPi, kPi);
    const WzGeCone plain(cone);
    ASSERT_EQ(cone.setReparameterization(false, 0.5, 2.0, 0.1, -0.2), 0);
    const WzGePoint2d st(0.4, 0.7);
    const WzGePoint2d natural(0.5 * 0.4 + 0.1, 2.0 * 0.7 - 0.2);
    EXPECT_TRUE(near(cone.evalPoint(st), plain.evalPoint(natural)));
    const WzGePoint2d back = cone.paramOf(plain.evalPoint(natural));
    EXPECT_NEAR(back.x, st.x, 1e-12);
    EXPECT_NEAR(back.y, st.y, 1e-12);
    EXPECT_NEAR(cone.heightAt(0.4), plain.heightAt(0.5 * 0.4 + 0.1), 1e-15);
    // The projection works in natural parameters inside.
    WzGePoint3d foot1, foot2;
    const WzGePoint3d off = f.o + f.x * 2.5 + f.a * 0.3;
    ASSERT_TRUE(cone.project(off, foot1));
    ASSERT_TRUE(plain.project(off, foot2));
    EXPECT_TRUE(near(foot1, foot2, 1e-12));
    // A zero scale is refused and keeps the record.
    {
        ScopedReturningHandler handler;
        EXPECT_EQ(cone.setReparameterization(false, 0.0, 1.0, 0.0, 0.0), eInvalidInput);
    }
    bool swap = true;
    double a = 0, b = 0, c = 0, d = 0;
    cone.getReparameterization(swap, a, b, c, d);
    EXPECT_EQ(a, 0.5);
}
} // namespace ge_cylinder_cone_tests
