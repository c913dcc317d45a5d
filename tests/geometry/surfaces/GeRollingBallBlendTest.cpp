#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeRollingBallBlend.h"
#include "runtime/errors/WzError.h"

namespace ge_rolling_ball_tests
{
// Two planes through a common edge in general position whose normals are
// `angle` apart, and the path of a ball of radius r touching both.
struct Corner
{
    double r = 0.75;
    double angle = 1.2;
    WzGePoint3d q{2.0, -1.0, 0.5};
    WzGeVector3d d, n1, n2;
    WzGePlane plane1, plane2;
    WzGePoint3d s0;
    explicit Corner(double a = 1.2) : angle(a)
    {
        d = WzGeVector3d(0.3, 0.9, -0.4);
        d /= d.length();
        n1 = d.crossProduct(WzGeVector3d(1, 0, 0));
        n1 /= n1.length();
        const WzGeVector3d m = d.crossProduct(n1);
        n2 = n1 * std::cos(angle) + m * std::sin(angle);
        plane1 = WzGePlane(q, n1);
        plane2 = WzGePlane(q, n2);
        const double k = r / (1.0 + std::cos(angle));
        s0 = q + (n1 + n2) * k;
    }
    WzGePoint3d centre(double s) const { return s0 + d * s; }
};

TEST(GeRollingBallBlend, SectionsTouchBothSupportsAtTheRadius)
{
    const Corner c;
    const WzGeLineSeg3d spine(c.centre(0.0), c.centre(4.0));
    for (double t : {0.0, 0.3, 0.77, 1.0})
    {
        WzGeCircArc3d arc;
        double start = 0, end = 0;
        ASSERT_TRUE(makeRollingBallSection(&c.plane1, &c.plane2, spine, t, arc, start, end, -c.r, 0.0, nullptr,
                                           nullptr));
        const WzGePoint3d s = c.centre(4.0 * t);
        EXPECT_TRUE(arc.center().isEqualTo(s, WzGeTolerance(1e-9, 1e-9)));
        EXPECT_NEAR(arc.radius(), c.r, 1e-12);
        EXPECT_NEAR(end - start, c.angle, 1e-9);
        // It starts at the first contact and ends at the second.
        const WzGePoint3d p1 = arc.startPoint(), p2 = arc.endPoint();
        EXPECT_NEAR(c.plane1.signedDistanceTo(p1), 0.0, 1e-9);
        EXPECT_NEAR(c.plane2.signedDistanceTo(p2), 0.0, 1e-9);
        EXPECT_TRUE(p1.isEqualTo(s - c.n1 * c.r, WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(p2.isEqualTo(s - c.n2 * c.r, WzGeTolerance(1e-9, 1e-9)));
        // Every point of the section is at the radius from the centre and no
        // nearer to either plane than the ball allows.
        for (double f : {0.25, 0.5, 0.75})
        {
            const WzGePoint3d p = arc.evalPoint(start + f * (end - start));
            EXPECT_NEAR(p.distanceTo(s), c.r, 1e-12);
            EXPECT_GT(c.plane1.signedDistanceTo(p), 0.0);
            EXPECT_GT(c.plane2.signedDistanceTo(p), 0.0);
        }
    }
    // Support curves instead of surfaces: the lines of contact.
    const WzGeLine3d line1(c.q + (c.n1 + c.n2) * (c.r / (1.0 + std::cos(c.angle))) - c.n1 * c.r, c.d);
    const WzGeLineSeg3d seg1(line1.pointOnLine() - c.d * 3.0, line1.pointOnLine() + c.d * 9.0);
    WzGeCircArc3d arc;
    double start = 0, end = 0;
    ASSERT_TRUE(makeRollingBallSection(nullptr, &c.plane2, spine, 0.6, arc, start, end, c.r, 0.0, &seg1, nullptr));
    // Within the bisection's stop, the working tolerance r 1e-5.
    EXPECT_TRUE(arc.startPoint().isEqualTo(c.centre(2.4) - c.n1 * c.r, WzGeTolerance(c.r * 1e-5, c.r * 1e-5)));
    EXPECT_NEAR(end - start, c.angle, 1e-4);
    // Neither a surface nor a curve: false.
    EXPECT_FALSE(makeRollingBallSection(nullptr, &c.plane2, spine, 0.6, arc, start, end, c.r, 0.0, nullptr, nullptr));
}

TEST(GeRollingBallBlend, CoincidentContactsAreWidened)
{
    // Both supports the same plane: the contacts coincide and the section is
    // widened by 0.001 on each side.
    const Corner c;
    const WzGeLineSeg3d spine(c.q + c.n1 * c.r, c.q + c.n1 * c.r + c.d * 3.0);
    WzGeCircArc3d arc;
    double start = 0, end = 0;
    ASSERT_TRUE(makeRollingBallSection(&c.plane1, &c.plane1, spine, 0.5, arc, start, end, c.r, 0.0, nullptr, nullptr));
    EXPECT_NEAR(end - start, 0.002, 1e-12);
}

TEST(GeRollingBallBlend, NetOfTheBlend)
{
    const Corner c;
    const WzGeLineSeg3d spine(c.centre(0.0), c.centre(4.0));
    WzGeRollingBallBlendData data;
    data.spine = &spine;
    data.supportSurface1 = &c.plane1;
    data.supportSurface2 = &c.plane2;
    data.radius = c.r;
    data.spineAlongU = 1;
    WzGeRollingBallNet net;
    ASSERT_TRUE(makeRollingBallBlendNet(data, net));
    // A sweep of 1.2: one span, three control points per section.
    EXPECT_EQ(net.degreeU, 3);
    EXPECT_EQ(net.degreeV, 2);
    EXPECT_EQ(net.numControlPointsV, 3);
    const int len = net.numControlPointsU;
    ASSERT_GE(len, 4);
    ASSERT_EQ(net.knotsU.length(), len + 4);
    ASSERT_EQ(net.controlPoints.length(), len * 3);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(net.knotsU[k], 0.0);
        EXPECT_EQ(net.knotsU[len + k], 1.0);
    }
    EXPECT_EQ(net.knotsV[0], 0.0);
    EXPECT_EQ(net.knotsV[net.knotsV.length() - 1], 1.0);
    // Each row runs from the first contact to the second; the middle point is
    // the corner of the arc's tangents, weighted by cos(sweep / 2).
    for (int i = 0; i < len; ++i)
    {
        const WzGePoint3d first = net.controlPoints[i * 3], last = net.controlPoints[i * 3 + 2];
        EXPECT_NEAR(c.plane1.signedDistanceTo(first), 0.0, 1e-9);
        EXPECT_NEAR(c.plane2.signedDistanceTo(last), 0.0, 1e-9);
        EXPECT_NEAR(net.weights[i * 3 + 1] / net.weights[i * 3], std::cos(c.angle / 2.0), 1e-9);
        EXPECT_NEAR(c.plane1.signedDistanceTo(net.controlPoints[i * 3 + 1]), 0.0, 1e-9);
    }
    EXPECT_NEAR(net.tolerance, c.r * 1e-5, 1e-18);
    // The straight spine is sampled at its two ends: with the two added
    // parameters (0.5 and 0.75, not knots) the spine knots are 0 0 0 0 1 1 1 1.
    EXPECT_EQ(len, 4);

    // Across the spine instead: the degrees swap and the index runs the other
    // way.
    data.spineAlongU = 0;
    WzGeRollingBallNet across;
    ASSERT_TRUE(makeRollingBallBlendNet(data, across));
    EXPECT_EQ(across.degreeU, 2);
    EXPECT_EQ(across.degreeV, 3);
    EXPECT_EQ(across.numControlPointsU, 3);
    EXPECT_TRUE(across.controlPoints[2 * len + 1].isEqualTo(net.controlPoints[1 * 3 + 2]));

    // Full circles: four spans, nine points.
    data.fullCircle = 1;
    ASSERT_TRUE(makeRollingBallBlendNet(data, across));
    EXPECT_EQ(across.numControlPointsU, 9);
}

TEST(GeRollingBallBlend, SurfaceOfTheBlend)
{
    const Corner c;
    const WzGeLineSeg3d spine(c.centre(0.0), c.centre(4.0));
    const WzGeLine3d axis(c.s0, c.d);
    const WzGeTolerance tight(1e-9, 1e-9);
    for (std::int32_t alongU : {1, 0})
    {
        WzGeNurbSurface blend;
        ASSERT_TRUE(makeRollingBallBlendSurface(blend, spine, &c.plane1, &c.plane2, -c.r, alongU));
        EXPECT_EQ(blend.degreeInU(), alongU ? 3 : 2);
        EXPECT_EQ(blend.degreeInV(), alongU ? 2 : 3);
        EXPECT_EQ(blend.numControlPointsInU(), alongU ? 4 : 3);
        EXPECT_EQ(blend.numControlPointsInV(), alongU ? 3 : 4);
        EXPECT_TRUE(blend.isRationalInU());
        // The same definition as the net it is made from.
        WzGeRollingBallBlendData data;
        data.spine = &spine;
        data.supportSurface1 = &c.plane1;
        data.supportSurface2 = &c.plane2;
        data.radius = -c.r;
        data.spineAlongU = alongU;
        WzGeRollingBallNet net;
        ASSERT_TRUE(makeRollingBallBlendNet(data, net));
        WzArray<WzGePoint3d> points;
        blend.getControlPoints(points);
        ASSERT_EQ(points.length(), net.controlPoints.length());
        for (std::uint32_t k = 0; k < points.length(); ++k)
            EXPECT_TRUE(points[k].isEqualTo(net.controlPoints[k], tight)) << k;
        // Every point of the surface lies at the radius from the ball's path;
        // the section boundaries lie on the supports.
        WzGeInterval ur(1e-12), vr(1e-12);
        blend.getEnvelope(ur, vr);
        const WzGeInterval& along = alongU ? ur : vr;
        const WzGeInterval& across = alongU ? vr : ur;
        EXPECT_EQ(along.lowerBound(), 0.0);
        EXPECT_EQ(along.upperBound(), 1.0);
        for (double a : {0.0, 0.2, 0.55, 1.0})
            for (double b : {0.0, 0.3, 0.8, 1.0})
            {
                const double s = along.lowerBound() + a * along.length();
                const double t = across.lowerBound() + b * across.length();
                const WzGePoint3d p = blend.evalPoint(alongU ? WzGePoint2d(s, t) : WzGePoint2d(t, s));
                EXPECT_NEAR(axis.distanceTo(p), c.r, 1e-9) << a << " " << b;
                if (b == 0.0)
                {
                    EXPECT_NEAR(c.plane1.signedDistanceTo(p), 0.0, 1e-9);
                }
                if (b == 1.0)
                {
                    EXPECT_NEAR(c.plane2.signedDistanceTo(p), 0.0, 1e-9);
                }
            }
    }
}

TEST(GeRollingBallBlend, RefusedBlendLeavesTheTarget)
{
    const Corner c;
    const WzGeLineSeg3d spine(c.centre(0.0), c.centre(1.0));
    WzGeNurbSurface target;
    ASSERT_TRUE(makeRollingBallBlendSurface(target, spine, &c.plane1, &c.plane2, c.r, 1));
    target.reverseNormal();
    WzArray<WzGePoint3d> before, after;
    target.getControlPoints(before);
    EXPECT_FALSE(makeRollingBallBlendSurface(target, spine, &c.plane1, &c.plane2, 5e-11, 0));
    EXPECT_FALSE(makeRollingBallBlendSurface(target, spine, &c.plane1, nullptr, c.r, 0));
    target.getControlPoints(after);
    EXPECT_EQ(target.degreeInU(), 3);
    ASSERT_EQ(after.length(), before.length());
    for (std::uint32_t k = 0; k < after.length(); ++k)
        EXPECT_TRUE(after[k].isEqualTo(before[k], WzGeTolerance(0.0, 0.0)));
    // A ball so large that its sections leave the magnitudes a surface holds.
    EXPECT_THROW(makeRollingBallBlendSurface(target, spine, &c.plane1, &c.plane2, 1e200, 0), WzError);
    {
        ScopedReturningHandler handler;
        EXPECT_FALSE(makeRollingBallBlendSurface(target, spine, &c.plane1, &c.plane2, 1e200, 0));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eGeneralModelingFailure});
    }
    EXPECT_EQ(target.degreeInU(), 3);
    target.getControlPoints(after);
    ASSERT_EQ(after.length(), before.length());
    EXPECT_TRUE(after[0].isEqualTo(before[0], WzGeTolerance(0.0, 0.0)));
    // A blend made anew replaces the definition, not the side of the normal.
    ASSERT_TRUE(makeRollingBallBlendSurface(target, spine, &c.plane1, &c.plane2, c.r, 0));
    EXPECT_EQ(target.degreeInU(), 2);
    EXPECT_TRUE(target.isNormalReversed());
}

TEST(GeRollingBallBlend, SpansFollowTheLargestSweep)
{
    struct Case
    {
        double angle;
        int points;
    } cases[] = {{kPi / 2.0 + 1e-9, 5}, {0.3, 3}, {2.5, 5}};
    for (const Case& k : cases)
    {
        const Corner c(k.angle);
        const WzGeLineSeg3d spine(c.centre(0.0), c.centre(2.0));
        WzGeRollingBallBlendData data;
        data.spine = &spine;
        data.supportSurface1 = &c.plane1;
        data.supportSurface2 = &c.plane2;
        data.radius = c.r;
        WzGeRollingBallNet net;
        ASSERT_TRUE(makeRollingBallBlendNet(data, net)) << k.angle;
        EXPECT_EQ(net.numControlPointsU, k.points) << k.angle;
    }
}

TEST(GeRollingBallBlend, RefusedInputs)
{
    const Corner c;
    WzGeRollingBallBlendData data;
    const WzGeLineSeg3d spine(c.centre(0.0), c.centre(1.0));
    data.spine = &spine;
    data.supportSurface1 = &c.plane1;
    data.supportSurface2 = &c.plane2;
    WzGeRollingBallNet net;
    data.radius = 5e-11;
    EXPECT_FALSE(makeRollingBallBlendNet(data, net));
    data.radius = std::nan("");
    EXPECT_FALSE(makeRollingBallBlendNet(data, net));
    EXPECT_EQ(net.numControlPointsU, 0);
    // A spine whose samples all coincide.
    const WzGeLineSeg3d point(c.centre(0.0), c.centre(0.0));
    data.spine = &point;
    data.radius = c.r;
    EXPECT_THROW(makeRollingBallBlendNet(data, net), WzError_InvalidIndex);
    // Neither support surface nor curve.
    data.spine = &spine;
    data.supportSurface2 = nullptr;
    EXPECT_FALSE(makeRollingBallBlendNet(data, net));
}

TEST(GeRollingBallBlend, CurveMeetsPlane)
{
    const WzGePlane plane(WzGePoint3d(0.3, 0.0, 0.0), WzGeVector3d(1.0, 0.2, 0.1));
    const WzGeCircArc3d circle(WzGePoint3d(0, 0, 0), WzGeVector3d(0.2, -0.3, 1.0), 2.0);
    WzGePoint3d p;
    ASSERT_TRUE(intersectCurveWithPlane(circle, plane, p, 1e-9));
    EXPECT_NEAR(plane.signedDistanceTo(p), 0.0, 1e-8);
    EXPECT_NEAR(p.distanceTo(circle.center()), 2.0, 1e-12);
    const WzGePlane away(WzGePoint3d(5.0, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0));
    EXPECT_FALSE(intersectCurveWithPlane(circle, away, p, 1e-9));
}
} // namespace ge_rolling_ball_tests
