#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeClassifyLoops.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "runtime/errors/WzError.h"

namespace ge_angles_tests
{
TEST(GeAngles, NearestPeriodicAngle)
{
    struct Case { double x, ref, expected; };
    const Case cases[] = {
        {1.0, 1.5, 1.0},                      // already near
        {0.1, 2 * kPi, 0.1 + 2 * kPi},        // one turn up
        {0.1 + 6 * kPi, 0.0, 0.1},            // three turns down
        {-kPi / 2, 3 * kPi / 2 + 0.1, 3 * kPi / 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(nearestPeriodicAngle(c.x, c.ref), c.expected, 1e-12) << c.x << " " << c.ref;
    // Exactly half a turn apart: the shift rounds up to one turn.
    EXPECT_NEAR(nearestPeriodicAngle(-kPi, 0.0), kPi, 1e-12);
    // Huge and non-finite values neither loop nor fail.
    EXPECT_NEAR(std::remainder(nearestPeriodicAngle(1e12, 0.0), 2 * kPi),
                std::remainder(1e12, 2 * kPi), 1e-3);
    EXPECT_TRUE(std::isnan(nearestPeriodicAngle(std::numeric_limits<double>::quiet_NaN(), 0.0)));
}

TEST(GeAngles, PolarAngleToEllipseParam)
{
    EXPECT_EQ(polarAngleToEllipseParam(5e-11, 0.5), 0.0);
    EXPECT_EQ(polarAngleToEllipseParam(2 * kPi - 5e-11, 0.5), 2 * kPi);
    // A circle: the parameter is the angle.
    EXPECT_NEAR(polarAngleToEllipseParam(1.0, 1.0), 1.0, 1e-15);
    // Ellipse a = 2, b = 1: the point (2 cos t, sin t) is seen at atan2(sin t, 2 cos t).
    for (double t : {0.3, 1.2, 2.5, 4.0, 5.9})
    {
        const double polar = std::atan2(std::sin(t), 2 * std::cos(t));
        const double seen = polar < 0 ? polar + 2 * kPi : polar;
        EXPECT_NEAR(polarAngleToEllipseParam(seen, 0.5), t, 1e-12) << t;
    }
    // Stays near the given angle beyond one turn.
    EXPECT_NEAR(polarAngleToEllipseParam(2 * kPi + 0.5, 1.0), 2 * kPi + 0.5, 1e-12);
}

TEST(GeAngles, SampleStepAndCounts)
{
    EXPECT_EQ(arcSampleStep(0.0), kPi / 16);
    EXPECT_EQ(arcSampleStep(-1.0), kPi / 16);
    EXPECT_EQ(arcSampleStep(std::numeric_limits<double>::quiet_NaN()), kPi / 16);
    EXPECT_EQ(arcSampleStep(1e-6), 2 * kPi / 1000);
    EXPECT_EQ(arcSampleStep(2.0), kPi / 2);
    EXPECT_NEAR(arcSampleStep(0.001), 2 * std::acos(0.999), 1e-15);
    EXPECT_EQ(arcSampleStep(0.5), kPi / 4);
    // Quarter circle, radius 1, deviation 0.001: 18 chords.
    EXPECT_EQ(arcSegmentCount(kPi / 2, 0.001, 1.0), 18);
    EXPECT_EQ(arcSegmentCount(2 * kPi, 1e-10, 1.0), 1000);
    EXPECT_EQ(arcSegmentCount(2 * kPi, 0.0, 1.0), 32);
    EXPECT_EQ(arcSegmentCount(1.0, 0.1, 0.0), 0);
    // Huge, infinite and NaN spans are capped or empty, never unbounded.
    EXPECT_EQ(arcSegmentCount(1e300, 1e-10, 1.0), kWzGeMaxArcSegments);
    EXPECT_EQ(arcSegmentCount(std::numeric_limits<double>::infinity(), 0.1, 1.0), kWzGeMaxArcSegments);
    EXPECT_EQ(arcSegmentCount(std::numeric_limits<double>::quiet_NaN(), 0.1, 1.0), 0);
}

TEST(GeAngles, ReduceAngle)
{
    EXPECT_NEAR(reduceAngle2Pi(-kPi / 2), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(reduceAngle2Pi(5 * kPi), kPi, 1e-12);
    EXPECT_EQ(reduceAngle2Pi(2 * kPi), 0.0);
    const double r = reduceAngle2Pi(1e300);
    EXPECT_TRUE(r >= 0.0 && r < 2 * kPi);
}

// Any period, any magnitude: one floor step by whole periods, the nearer
// representative for a value in the gap of an open range, and nothing moved
// without a finite period above 1e-10 or for a value that is not finite.
TEST(GeAngles, NormalizePeriodicParam)
{
    struct Case
    {
        double lower, upper, in, period, out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, 4, 9.5, 4, 1.5},
        {0, 4, -0.5, 4, 3.5},
        {0, 4, 4.0, 4, 4.0},
        {-1, 1, 3.5, 4, -0.5},
        {2, 5, -0.5, 6.283185307179586, -0.5 + 6.283185307179586},
        {0, 4, 9.5, 0.0, 9.5},
        {0, 4, 9.5, 1e-11, 9.5},
        {0, 4, 9.5, inf, 9.5},
        {0, 4, inf, 4, inf},
    };
    for (const Case& c : cases)
    {
        double v = c.in;
        normalizePeriodicParam(c.lower, c.upper, v, c.period);
        if (std::isinf(c.out))
        {
            EXPECT_EQ(v, c.out);
        }
        else
        {
            EXPECT_NEAR(v, c.out, 1e-12) << c.in << " " << c.period;
        }
    }
    for (const double huge : {1e300, -1e300})
    {
        double v = huge;
        normalizePeriodicParam(-3.141592653589793, 3.141592653589793, v, 6.283185307179586);
        EXPECT_TRUE(v >= -3.141592653589793 && v <= 3.141592653589793) << huge;
    }
}

TEST(GeScale3d, Operations)
{
    WzGeScale3d s(1, -2, 3);
    const WzGeScale3d t = s * 2.0;
    EXPECT_EQ(t.sx, 2); EXPECT_EQ(t.sy, -4); EXPECT_EQ(t.sz, 6);
    s *= 0.5;
    EXPECT_EQ(s.sy, -1);
    const WzGeScale3d inv = WzGeScale3d(2, 4, -8).inverse();
    EXPECT_EQ(inv.sx, 0.5); EXPECT_EQ(inv.sz, -0.125);
    EXPECT_TRUE(WzGeScale3d(2, -2, 2).isProportional(WzGeSettings::defaultTolerance));
    EXPECT_FALSE(WzGeScale3d(2, 2, 2.001).isProportional(WzGeSettings::defaultTolerance));

    WzGeMatrix3d m;
    WzGeScale3d(2, 3, 4).getMatrix(m);
    EXPECT_EQ(m(0, 0), 2); EXPECT_EQ(m(1, 1), 3); EXPECT_EQ(m(2, 2), 4); EXPECT_EQ(m(0, 3), 0);
}

TEST(GeScale3d, RemoveScaleOfMirror)
{
    WzGeMatrix3d m;
    WzGeScale3d(-2, 3, 4).getMatrix(m);
    m(0, 3) = 7;
    WzGeScale3d s;
    s.removeScale(m);
    EXPECT_EQ(s.sx, -2); EXPECT_EQ(s.sy, 3); EXPECT_EQ(s.sz, 4);
    WzGeMatrix3d expected;
    expected(0, 3) = 7;
    EXPECT_TRUE(m.isEqualTo(expected));
    // extractScale alone keeps lengths positive.
    WzGeMatrix3d r = WzGeMatrix3d::rotation(0.7, WzGeVector3d(1, 1, 0));
    WzGeMatrix3d sc;
    WzGeScale3d(5, 6, 7).getMatrix(sc);
    r.postMultBy(sc);
    s.extractScale(r);
    EXPECT_NEAR(s.sx, 5, 1e-12); EXPECT_NEAR(s.sy, 6, 1e-12); EXPECT_NEAR(s.sz, 7, 1e-12);
}

class GeClassifyLoops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 0-3 large square, 4-7 small square inside it, 8-11 a disjoint square.
        const WzGePoint2d pts[] = {{0, 0},   {10, 0},  {10, 10}, {0, 10}, {2, 2},   {4, 2},
                                   {4, 4},   {2, 4},   {20, 0},  {22, 0}, {22, 2},  {20, 2}};
        for (const auto& p : pts)
            points.append(p);
        for (int i = 0; i < 4; ++i)
        {
            big.append(i);
            small.append(4 + i);
            apart.append(8 + i);
        }
    }
    WzArray<WzGePoint2d> points;
    WzArray<std::int32_t> big, small, apart;
    const WzGeTolerance tol{1e-10, 1e-10};
};

TEST_F(GeClassifyLoops, Nesting)
{
    EXPECT_EQ(classifyLoops(points, small, big, tol), 2);
    EXPECT_EQ(classifyLoops(points, big, small, tol), 1);
    EXPECT_EQ(classifyLoops(points, small, apart, tol), 0);
    EXPECT_EQ(classifyLoops(points, big, big, tol), 0); // every point on the boundary
}

TEST_F(GeClassifyLoops, PointClassification)
{
    EXPECT_EQ(pointInLoop({5, 5}, big, points, tol), 1);
    EXPECT_EQ(pointInLoop({11, 5}, big, points, tol), 0);
    EXPECT_EQ(pointInLoop({10, 5}, big, points, tol), 2);
    EXPECT_EQ(pointInLoop({0, 0}, big, points, tol), 2);
    // Level with a vertex: counted once.
    EXPECT_EQ(pointInLoop({-1, 10}, big, points, tol), 0);
}

TEST_F(GeClassifyLoops, BadIndexThrows)
{
    WzArray<std::int32_t> bad;
    bad.append(0);
    bad.append(99);
    EXPECT_THROW(classifyLoops(points, bad, big, tol), WzError_InvalidIndex);
    WzArray<std::int32_t> negative;
    negative.append(-1);
    EXPECT_THROW(classifyLoops(points, negative, big, tol), WzError_InvalidIndex);
}
} // namespace ge_angles_tests
