// A spline's sample box, measured without sampling what cannot reach beyond
// it, is the box of the samples themselves to the last bit: a view fitted to
// it frames the drawing exactly as one fitted to the samples.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace GeNurbSampleExtentsTests
{

WzGeKnotVector clampedKnots(int degree, int numPoints)
{
    WzArray<double> k;
    for (int i = 0; i <= degree; ++i)
        k.append(0.0);
    for (int i = 1; i < numPoints - degree; ++i)
        k.append(double(i) / double(numPoints - degree) + (i % 2 ? 0.013 : -0.007));
    for (int i = 0; i <= degree; ++i)
        k.append(1.0);
    return WzGeKnotVector(k);
}

// A wavy curve around `origin`, of the given size, in the plane of the two
// directions (z = 0 when both lie in the xy plane).
WzGeNurbCurve3d wavy(int degree, int numPoints, const WzGePoint3d& origin, double size, const WzGeVector3d& u,
                     const WzGeVector3d& v, std::uint64_t seed, bool rational)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> wobble(-0.6, 0.6), weight(0.3, 3.0);
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    for (int i = 0; i < numPoints; ++i)
    {
        const double s = double(i) / (numPoints - 1);
        points.append(origin + u * (s * size) + v * (wobble(rng) * size));
        weights.append(weight(rng));
    }
    return rational ? WzGeNurbCurve3d(degree, clampedKnots(degree, numPoints), points, weights)
                    : WzGeNurbCurve3d(degree, clampedKnots(degree, numPoints), points);
}

void expectBoxOfSamples(const WzGeNurbCurve3d& curve, double from, double to, double approximation)
{
    WzArray<WzGePoint3d> samples;
    curve.getSamplePoints(from, to, approximation, samples);
    WzGeExtents3d measured(WzGePoint3d(-7, -7, -7), WzGePoint3d(-7, -7, -7));
    const bool any = curve.getSampleExtents(from, to, approximation, measured);
    ASSERT_EQ(any, !samples.isEmpty());
    if (!any)
        return;
    WzGeExtents3d expected;
    for (const WzGePoint3d& p : samples)
        expected.addPoint(p);
    EXPECT_EQ(measured.minPoint().x, expected.minPoint().x);
    EXPECT_EQ(measured.minPoint().y, expected.minPoint().y);
    EXPECT_EQ(measured.minPoint().z, expected.minPoint().z);
    EXPECT_EQ(measured.maxPoint().x, expected.maxPoint().x);
    EXPECT_EQ(measured.maxPoint().y, expected.maxPoint().y);
    EXPECT_EQ(measured.maxPoint().z, expected.maxPoint().z);
}

TEST(GeNurbSampleExtents, BoxOfTheSamplesToTheLastBit)
{
    const WzGeVector3d skewU = WzGeVector3d(0.8, 0.36, -0.48).normal();
    const WzGeVector3d skewV = WzGeVector3d(-0.28, 0.96, 0.0).normal();
    const WzGeVector3d x = WzGeVector3d::kXAxis, y = WzGeVector3d::kYAxis;
    struct Case
    {
        const char* name;
        WzGeNurbCurve3d curve;
    };
    const Case cases[] = {
        {"small flat cubic", wavy(3, 7, WzGePoint3d(771.9, 450.2, 0.0), 0.036, x, y, 1, false)},
        {"cubic in a skew plane", wavy(3, 12, WzGePoint3d(-3.5, 2.25, 9.0), 40.0, skewU, skewV, 2, false)},
        {"far from the origin", wavy(3, 9, WzGePoint3d(2.5e6, -1.25e6, 3e5), 120.0, skewU, skewV, 3, false)},
        {"degree 7, many points", wavy(7, 40, WzGePoint3d(10, 20, 0), 5.0, x, y, 4, false)},
        {"rational", wavy(3, 10, WzGePoint3d(0, 0, 0), 8.0, skewU, skewV, 5, true)},
        {"circle as conics", WzGeNurbCurve3d(WzGeEllipArc3d(WzGePoint3d(5, -2, 1), skewU.crossProduct(skewV), skewU,
                                                            3.0, 1.25, 0.0, 6.283185307179586),
                                             4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double s = c.curve.startParam(), e = c.curve.endParam();
        // 0 asks for the finest steps; a negative value is taken as it is.
        for (double approximation : {0.0, 1e-9, 1e-6, 1e-3, 0.5, -1e-5})
        {
            SCOPED_TRACE(approximation);
            expectBoxOfSamples(c.curve, s, e, approximation);
            expectBoxOfSamples(c.curve, s + (e - s) * 0.37, s + (e - s) * 0.41, approximation);
            expectBoxOfSamples(c.curve, s + (e - s) * 0.2, e, approximation);
        }
    }
}

TEST(GeNurbSampleExtents, ClosedWrapAndDegenerateCurves)
{
    // A closed curve sampled across its seam (from after to).
    WzArray<WzGePoint3d> ring;
    for (int i = 0; i < 8; ++i)
    {
        const double a = i * 0.785398163397448;
        ring.append(WzGePoint3d(4 * std::cos(a) + 1, 2.5 * std::sin(a) - 3, 0.3 * std::sin(3 * a)));
    }
    ring.append(ring[0]);
    const WzGeNurbCurve3d closed(2, clampedKnots(2, 9), ring);
    const double s = closed.startParam(), e = closed.endParam();
    for (double approximation : {0.0, 1e-4, 0.1})
        expectBoxOfSamples(closed, s + (e - s) * 0.8, s + (e - s) * 0.3, approximation);

    // A knot as often as the order: the curve jumps there, and a piece
    // across the jump leaves the box its slopes allow.
    WzArray<double> jumpKnots;
    for (double t : {0.0, 0.0, 0.5, 0.5, 1.0, 1.0})
        jumpKnots.append(t);
    WzArray<WzGePoint3d> jumping;
    for (const WzGePoint3d& p :
         {WzGePoint3d(0, 0, 0), WzGePoint3d(0.1, 0.5, 0), WzGePoint3d(0.9, -0.5, 0), WzGePoint3d(1, 0, 0)})
        jumping.append(p);
    const WzGeNurbCurve3d jump(1, WzGeKnotVector(jumpKnots), jumping);
    for (double approximation : {0.0, 1e-4, 0.1, 1.0})
    {
        expectBoxOfSamples(jump, jump.startParam(), jump.endParam(), approximation);
        expectBoxOfSamples(jump, 0.1, 0.9, approximation);
    }

    // Every control point the same: the two ends, nothing between.
    WzArray<WzGePoint3d> same;
    for (int i = 0; i < 5; ++i)
        same.append(WzGePoint3d(-2.5, 7.25, 1.0 / 3.0));
    const WzGeNurbCurve3d point(3, clampedKnots(3, 5), same);
    expectBoxOfSamples(point, point.startParam(), point.endParam(), 0.0);

    // No range to sample: no box, the given one untouched.
    const WzGeNurbCurve3d empty;
    WzGeExtents3d box(WzGePoint3d(1, 2, 3), WzGePoint3d(4, 5, 6));
    EXPECT_FALSE(empty.getSampleExtents(0.0, 1.0, 0.0, box));
    EXPECT_EQ(box.minPoint().x, 1.0);
    EXPECT_EQ(box.maxPoint().z, 6.0);
    EXPECT_FALSE(closed.getSampleExtents(s, std::nan(""), 0.0, box));
    EXPECT_EQ(box.maxPoint().y, 5.0);
}

} // namespace GeNurbSampleExtentsTests
