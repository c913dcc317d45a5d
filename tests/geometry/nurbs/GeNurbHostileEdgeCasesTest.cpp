// NURBS degree elevation, line and curve meetings and paramOf on inputs chosen to
// break them: weights six orders apart, repeated points, breaks at every knot,
// tangent and grazing lines, a curve against itself reversed or moved by 1e-9.
// The original curve is evaluated here by an independent rational de Boor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "runtime/errors/WzError.h"
#include "geometry/GeNurbDefinition.h"

namespace GeNurbHostileEdgeTests
{
using Def = GeNurbDefinition;

WzGe_NurbCurve3dImpl make3d(const Def& d) { return buildNurbCurve3d(d); }

// Rational de Boor on the definition as given (clamped or not), at t in the range.
WzGePoint3d deBoor(const Def& d, double t)
{
    const int p = d.degree, n = static_cast<int>(d.points.size());
    const std::vector<double>& U = d.knots;
    int k = p;
    while (k < n - 1 && !(t < U[k + 1]))
        ++k;
    std::vector<double> h(4 * (p + 1));
    for (int j = 0; j <= p; ++j)
    {
        const WzGePoint3d& q = d.points[k - p + j];
        const double w = d.weights.empty() ? 1.0 : d.weights[k - p + j];
        h[4 * j] = q.x * w;
        h[4 * j + 1] = q.y * w;
        h[4 * j + 2] = q.z * w;
        h[4 * j + 3] = w;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j)
        {
            const int i = k - p + j;
            const double den = U[i + p - r + 1] - U[i];
            const double a = den > 0 ? (t - U[i]) / den : 0.0;
            for (int c = 0; c < 4; ++c)
                h[4 * j + c] = (1 - a) * h[4 * (j - 1) + c] + a * h[4 * j + c];
        }
    return WzGePoint3d(h[4 * p] / h[4 * p + 3], h[4 * p + 1] / h[4 * p + 3], h[4 * p + 2] / h[4 * p + 3]);
}

std::vector<WzGePoint3d> wander(int n)
{
    std::vector<WzGePoint3d> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(0.9 * i + std::sin(1.7 * i), std::cos(1.1 * i + 0.3) * (1 + i % 2), 0.3 * i - std::sin(2.3 * i));
    return pts;
}

std::vector<Def> hostileDefinitions()
{
    std::vector<Def> out;
    out.push_back({"rational cubic, weights 1e-6..1e6", 3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, wander(6),
                   {1, 1e6, 1e-6, 1e3, 1e-3, 1}});
    out.push_back({"rational quadratic Bezier, weights 1e6 1e-6 1e6", 2, {0, 0, 0, 1, 1, 1}, wander(3), {1e6, 1e-6, 1e6}});
    out.push_back({"rational with tiny end weights", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, wander(5), {1e-6, 1, 1e6, 1, 1e-6}});
    {
        std::vector<WzGePoint3d> pts = {{0, 0, 0}, {1, 2, 0.5}, {1, 2, 0.5}, {1, 2, 0.5}, {3, -1, 2}, {3, -1, 2}, {-2, 0.5, 1}};
        out.push_back({"polyline with repeated points", 1, {0, 0, 1, 2, 3, 4, 5, 6, 6}, pts, {}});
    }
    out.push_back({"cubic with every interior knot of full multiplicity", 3,
                   {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, wander(12), {}});
    out.push_back({"rational quadratic with every interior knot of multiplicity 2", 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3},
                   wander(7), {1, 5, 0.2, 3, 1e-3, 2, 1}});
    out.push_back({"unclamped rational cubic, weights far apart", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, wander(6),
                   {1e-5, 1e4, 1, 1e-4, 1e5, 1}});
    out.push_back({"polyline with only repeated points", 1, {0, 0, 1, 1}, {{1, 2, 3}, {1, 2, 3}}, {}});
    return out;
}

WzGePoint3d inLoopPlane(double x, double y)
{
    const WzGeVector3d ex = WzGeVector3d(0.2, -0.7, 0.5).normal();
    const WzGeVector3d ey = ex.crossProduct(WzGeVector3d(0.9, 0.1, 0.3)).normal();
    return WzGePoint3d(-0.3, 0.8, 1.7) + ex * x + ey * y;
}

TEST(GeNurbHostileElevate, RaisedCurveIsTheOriginalEverywhere)
{
    for (const Def& d : hostileDefinitions())
        for (int increase : {1, 2, 4})
        {
            SCOPED_TRACE(d.name + ", +" + std::to_string(increase));
            const WzGe_NurbCurve3dImpl original = make3d(d);
            ASSERT_EQ(original.numControlPoints(), static_cast<int>(d.points.size()));
            WzGe_NurbCurve3dImpl raised(original);
            raised.elevateDegree(increase);
            ASSERT_EQ(raised.degree(), d.degree + increase);
            const double s = original.startParam(), e = original.endParam();
            ASSERT_EQ(raised.startParam(), s);
            ASSERT_EQ(raised.endParam(), e);
            double size = 1.0;
            for (const WzGePoint3d& p : d.points)
                size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            for (int i = 0; i <= 500; ++i)
            {
                const double t = s + (e - s) * i / 500.0;
                const WzGePoint3d want = deBoor(d, t);
                const WzGePoint3d got = raised.evalPoint(t);
                ASSERT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << t;
                ASSERT_LE(got.distanceTo(want), 1e-9 * size) << "t = " << t;
            }
        }
}

// paramOf of points exactly at knots and at the ends: the point of the parameter
// found is the point asked, and on curves without repeated points the parameter.
TEST(GeNurbHostileParamOf, PointsAtKnotsAndEnds)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    for (const Def& d : hostileDefinitions())
    {
        SCOPED_TRACE(d.name);
        const WzGe_NurbCurve3dImpl c = make3d(d);
        std::vector<double> params = {c.startParam(), c.endParam()};
        for (double k : d.knots)
            if (k >= c.startParam() && k <= c.endParam())
                params.push_back(k);
        const bool distinct = d.name.find("repeated") == std::string::npos;
        for (double t : params)
        {
            const WzGePoint3d p = deBoor(d, t);
            const double got = c.paramOf(p, tol);
            ASSERT_TRUE(std::isfinite(got)) << t;
            EXPECT_LE(c.evalPoint(got).distanceTo(p), 1e-9) << "t = " << t;
            if (distinct)
            {
                EXPECT_NEAR(got, t, 1e-7) << "t = " << t;
            }
        }
    }
}

// ---- Lines ----------------------------------------------------------------------

WzGe_NurbCurve2dImpl make2d(int degree, const std::vector<double>& knots, const std::vector<WzGePoint2d>& pts,
                            const std::vector<double>& weights = {})
{
    WzArray<WzGePoint2d> p;
    for (const WzGePoint2d& v : pts)
        p.append(v);
    WzArray<double> w;
    for (double v : weights)
        w.append(v);
    return WzGe_NurbCurve2dImpl(degree, WzGeKnotVector(static_cast<int>(knots.size()), knots.data(), 1e-12), p, w, false);
}

struct LineCase
{
    std::string name;
    WzGe_NurbCurve2dImpl curve;
    WzGePoint2d through;
    WzGeVector2d dir;
    std::vector<double> expected; // parameters; an overlap stretch is checked separately
    double stretchFrom = 0, stretchTo = -1;
};

TEST(GeNurbHostileLine, TangentsCuspsCornersStretchesAndGrazing)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    const double w = std::sqrt(0.5);
    const WzGe_NurbCurve2dImpl circle =
        make2d(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
               {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}}, {1, w, 1, w, 1, w, 1, w, 1});
    // Cubic Bezier with a cusp at t = 0.5, point (0.5, 0.75), vertical tangent.
    const WzGe_NurbCurve2dImpl cusp = make2d(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 1}, {0, 1}, {1, 0}});
    // A V touching the line at its corner (a control point), rotated off the axes.
    const double ca = std::cos(0.7), sa = std::sin(0.7);
    auto rot = [&](double x, double y) { return WzGePoint2d(ca * x - sa * y, sa * x + ca * y); };
    const WzGe_NurbCurve2dImpl vee = make2d(1, {0, 0, 1, 2, 2}, {rot(-1, 1), rot(0, 0), rot(1, 1)});
    // Polyline with zero-length spans (repeated points) and a straight run.
    const WzGe_NurbCurve2dImpl zeroSpans = make2d(1, {0, 0, 1, 2, 3, 4, 5, 5},
                                                  {rot(-2, -1), rot(0, 0), rot(0, 0), rot(0, 0), rot(2, 1), rot(2, 1)});
    const double tangentAngle = 2.1; // circle touched at (cos, sin)
    const WzGePoint2d touch(std::cos(tangentAngle), std::sin(tangentAngle));
    std::vector<LineCase> cases = {
        {"circle, tangent in no special direction", circle, touch, WzGeVector2d(-touch.y, touch.x), {}},
        {"cusp, horizontal line touching the cusp", cusp, WzGePoint2d(0.2, 0.75), WzGeVector2d(1, 0), {0.5}},
        {"V touching at its corner", vee, rot(3, 0), WzGeVector2d(ca, sa), {1.0}},
        {"V crossed through its corner", vee, rot(0, 0), WzGeVector2d(-sa, ca), {1.0}},
        {"zero-length spans crossed at the repeated point", zeroSpans, rot(0, 0), WzGeVector2d(-sa + 0.3 * ca, ca + 0.3 * sa), {}},
        {"zero-length spans crossed inside the last segment", zeroSpans, rot(1, 0.5), WzGeVector2d(-sa, ca), {3.5}},
    };
    for (const LineCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzArray<WzGePoint2d> hits;
        WzArray<double> params;
        k.curve.intersectWithLine(k.through, k.dir, hits, tol, &params);
        ASSERT_EQ(hits.length(), params.length());
        const WzGeVector2d n = WzGeVector2d(-k.dir.y, k.dir.x) / k.dir.length();
        for (std::uint32_t i = 0; i < hits.length(); ++i)
        {
            EXPECT_LE(std::fabs((hits[i] - k.through).dotProduct(n)), 1e-9) << i;
            EXPECT_LE((hits[i] - k.curve.evalPoint(params[i])).length(), 1e-12) << i;
        }
        if (k.name.rfind("circle", 0) == 0)
        {
            ASSERT_EQ(hits.length(), 1u);
            EXPECT_LE((hits[0] - touch).length(), 1e-4);
            continue;
        }
        if (k.name == "zero-length spans crossed at the repeated point")
        {
            // The whole stretch of parameters [1, 3] is one point: one hit there.
            ASSERT_EQ(hits.length(), 1u);
            EXPECT_LE((hits[0] - rot(0, 0)).length(), 1e-12);
            continue;
        }
        ASSERT_EQ(params.length(), k.expected.size());
        for (std::size_t i = 0; i < k.expected.size(); ++i)
            EXPECT_NEAR(params[static_cast<std::uint32_t>(i)], k.expected[i], 1e-4);
    }
}

TEST(GeNurbHostileLine, AlongAStraightPieceAndNearlyParallel)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    const WzGeVector2d u = WzGeVector2d(0.83, -0.31).normal(), v(-u.y, u.x);
    const WzGePoint2d o(1.7, -0.4);
    auto at = [&](double a, double b) { return o + u * a + v * b; };
    // Polyline whose middle piece is straight, bending up on both sides.
    const WzGe_NurbCurve2dImpl c = make2d(1, {0, 0, 1, 2, 3, 3}, {at(-1, -1), at(0, 0), at(2, 0), at(3, 2)});
    WzArray<WzGePoint2d> hits;
    WzArray<double> params;
    // Along the straight piece: one point in [1, 2].
    ASSERT_TRUE(c.intersectWithLine(at(5, 0), u * -2.0, hits, tol, &params));
    ASSERT_EQ(params.length(), 1u);
    EXPECT_GE(params[0], 1.0 - 1e-12);
    EXPECT_LE(params[0], 2.0 + 1e-12);
    // Tilted about (1, 0), away from the bend after the piece: within the tolerance
    // over part of the piece at most, crossing at (1, 0).
    for (double tilt : {1e-6, 1e-9, 1e-12})
    {
        SCOPED_TRACE(tilt);
        hits.setLogicalLength(0);
        ASSERT_TRUE(c.intersectWithLine(at(1, 0), u - v * tilt, hits, tol, &params));
        ASSERT_EQ(hits.length(), 1u);
        const WzGeVector2d n = v + u * tilt;
        EXPECT_LE(std::fabs((hits[0] - at(1, 0)).dotProduct(n.normal())), 1e-10);
        EXPECT_LE((hits[0] - c.evalPoint(params[0])).length(), 1e-12);
        EXPECT_GE(params[0], 1.0 - 1e-9);
        EXPECT_LE(params[0], 2.0 + 1e-9);
        if (tilt >= 1e-6)
        {
            EXPECT_NEAR(params[0], 1.5, 1e-6);
        }
    }
}

// ---- Curve with curve --------------------------------------------------------------

TEST(GeNurbHostileCurves, ReversedMovedAndTouchingCopies)
{
    const WzGeTolerance tol(1e-8, 1e-8);
    const Def waveDef{"wave", 3, {0, 0, 0, 0, 1, 2, 2.5, 3, 3, 3, 3}, wander(7), {1, 2, 0.5, 1, 3, 1, 1}};
    const WzGe_NurbCurve3dImpl wave = make3d(waveDef);
    WzArray<WzGePoint3d> points;
    WzArray<WzGeInterval> overlaps;

    // Reversed copy: the same point set, one overlap over the whole range.
    WzGe_NurbCurve3dImpl reversed(wave);
    reversed.reverseParam();
    ASSERT_TRUE(wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(reversed)), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
    ASSERT_EQ(overlaps.length(), 1u);
    EXPECT_NEAR(overlaps[0].lowerBound(), 0.0, 1e-7);
    EXPECT_NEAR(overlaps[0].upperBound(), 3.0, 1e-7);

    // Moved by 1e-9 (within the tolerance): an overlap too.
    WzGe_NurbCurve3dImpl nudged(wave);
    WzGeMatrix3d m;
    m.setToTranslation(WzGeVector3d(0.6e-9, -0.48e-9, 0.64e-9));
    nudged.transformBy(m);
    ASSERT_TRUE(wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(nudged)), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
    ASSERT_EQ(overlaps.length(), 1u);
    EXPECT_NEAR(overlaps[0].lowerBound(), 0.0, 1e-7);
    EXPECT_NEAR(overlaps[0].upperBound(), 3.0, 1e-7);

    // Moved by 1e-9 with a tolerance of 1e-10, and by 1e-6 (beyond the tolerance,
    // out of any common plane): no overlap.
    wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(nudged)), points, overlaps, WzGeTolerance(1e-10, 1e-10));
    EXPECT_EQ(overlaps.length(), 0u);
    EXPECT_EQ(points.length(), 0u);
    m.setToTranslation(WzGeVector3d(0.6e-6, -0.48e-6, 0.64e-6));
    WzGe_NurbCurve3dImpl apart(wave);
    apart.transformBy(m);
    wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(apart)), points, overlaps, tol);
    EXPECT_EQ(overlaps.length(), 0u);
    for (const WzGePoint3d& p : points) // crossings of a curve with its own copy can only be self-crossings
        EXPECT_LE(p.distanceTo(wave.evalPoint(wave.paramOf(p, tol))), 1e-8);

    // Two unit circles touching from outside at one point, in no special plane
    const double w = std::sqrt(0.5);
    const std::vector<double> knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const std::vector<double> weights = {1, w, 1, w, 1, w, 1, w, 1};
    const WzGeVector3d ex = WzGeVector3d(0.3, 0.9, -0.2).normal();
    const WzGeVector3d ey = ex.crossProduct(WzGeVector3d(0.5, -0.1, 0.8)).normal();
    const WzGePoint3d base(0.4, -1.1, 2.3);
    auto circle = [&](double cx, double cy) {
        Def d{"circle", 2, knots, {}, weights};
        const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
        for (const auto& q : xy)
            d.points.push_back(base + ex * (q[0] + cx) + ey * (q[1] + cy));
        return make3d(d);
    };
    // (Away from the closing point of either circle, which is at both ends of its range.)
    const double a = 0.9;
    const WzGe_NurbCurve3dImpl c1 = circle(0, 0), c2 = circle(2 * std::cos(a), 2 * std::sin(a));
    ASSERT_TRUE(c1.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(c2)), points, overlaps, tol));
    EXPECT_EQ(overlaps.length(), 0u);
    ASSERT_EQ(points.length(), 1u);
    EXPECT_LE(points[0].distanceTo(base + ex * std::cos(a) + ey * std::sin(a)), 1e-3);
}

// Extreme scales: spans of 1e-300, coordinates near the 1e100 limit, lines with
// directions of 1e-300 and 1e300, tolerances of 0 and 1e10. Each gives a reported
// error or a finite right answer.
TEST(GeNurbHostileScales, ExtremeSpansCoordinatesDirectionsAndTolerances)
{
    ScopedReturningHandler handler;
    {
        const Def d{"span of 1e-300", 2, {0, 0, 0, 1e-300, 1, 1, 1}, wander(4), {1, 1e-6, 1e6, 1}};
        const WzGe_NurbCurve3dImpl original = make3d(d);
        ASSERT_EQ(original.numControlPoints(), static_cast<int>(d.points.size()));
        {
            WzGe_NurbCurve3dImpl raised(original);
            raised.elevateDegree(2);
            if (raised.degree() == 4)
                for (int i = 0; i <= 100; ++i)
                {
                    const double t = i / 100.0;
                    EXPECT_LE(raised.evalPoint(t).distanceTo(deBoor(d, t)), 1e-9) << t;
                }
        }
    }
    {
        // Weights at 1e-90 and 1e90 in one curve: evaluated and raised exactly, or
        // refused (SISL took a weight below 1e-15 at a parameter for zero).
        const Def d{"weights 1e-90..1e90", 2, {0, 0, 0, 0.5, 1, 1, 1}, wander(4), {1e-90, 1e90, 1, 1e-90}};
        ScopedReturningHandler::codes().clear();
        const WzGe_NurbCurve3dImpl original = make3d(d);
        if (original.numControlPoints() == 0)
        {
            EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{144}));
        }
        else
        {
            for (double t : {0.0, 1e-3, 0.5, 1.0})
                EXPECT_LE(original.evalPoint(t).distanceTo(deBoor(d, t)), 1e-9 * 10) << t;
            WzGe_NurbCurve3dImpl raised(original);
            raised.elevateDegree(3);
            ASSERT_EQ(raised.degree(), 5);
            for (int i = 0; i <= 100; ++i)
            {
                const double t = i / 100.0;
                const WzGePoint3d got = raised.evalPoint(t), want = deBoor(d, t);
                ASSERT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << t;
                EXPECT_LE(got.distanceTo(want), 1e-9 * 10) << t;
            }
        }
    }
    {
        std::vector<WzGePoint3d> far;
        for (const WzGePoint3d& q : wander(5))
            far.emplace_back(q.x * 1e95, q.y * 1e95, q.z * 1e95);
        const Def d{"coordinates near 1e96", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, far, {1e-3, 1, 1e3, 1, 1e-3}};
        const WzGe_NurbCurve3dImpl original = make3d(d);
        ASSERT_EQ(original.numControlPoints(), static_cast<int>(d.points.size()));
        {
            WzGe_NurbCurve3dImpl raised(original);
            raised.elevateDegree(1);
            if (raised.degree() == 4)
                for (int i = 0; i <= 100; ++i)
                {
                    const double t = i / 100.0;
                    const WzGePoint3d got = raised.evalPoint(t), want = deBoor(d, t);
                    ASSERT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << t;
                    EXPECT_LE(got.distanceTo(want), 1e-9 * 1e96) << t;
                }
            const WzGePoint3d mid = deBoor(d, 0.37);
            const double got = original.paramOf(mid, WzGeTolerance(1e-10, 1e-10));
            EXPECT_NEAR(got, 0.37, 1e-6);
        }
    }
    {
        const WzGe_NurbCurve2dImpl c = make2d(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0}, {1, 3}, {2, -2}, {3, 2.5}, {4, -1}});
        const WzGeTolerance tol(1e-10, 1e-10);
        std::vector<std::uint32_t> counts;
        for (const WzGeVector2d& dir : {WzGeVector2d(0.6, 0.8), WzGeVector2d(0.6e-300, 0.8e-300), WzGeVector2d(0.6e300, 0.8e300)})
        {
            WzArray<WzGePoint2d> hits;
            WzArray<double> params;
            ScopedReturningHandler::codes().clear();
            const bool any = c.intersectWithLine(WzGePoint2d(2, 0.3), dir, hits, tol, &params);
            if (!ScopedReturningHandler::codes().empty())
                continue; // a reported failure is an answer
            counts.push_back(hits.length());
            EXPECT_TRUE(any);
            for (std::uint32_t i = 0; i < hits.length(); ++i)
            {
                EXPECT_TRUE(std::isfinite(params[i]));
                EXPECT_NEAR((hits[i] - WzGePoint2d(2, 0.3)).dotProduct(WzGeVector2d(-0.8, 0.6)), 0.0, 1e-9);
            }
        }
        ASSERT_FALSE(counts.empty());
        for (std::uint32_t n : counts)
            EXPECT_EQ(n, counts[0]);
    }
    {
        const Def waveDef{"wave", 3, {0, 0, 0, 0, 1, 2, 2.5, 3, 3, 3, 3}, wander(7), {1, 2, 0.5, 1, 3, 1, 1}};
        const WzGe_NurbCurve3dImpl wave = make3d(waveDef);
        WzGe_NurbCurve3dImpl other(wave);
        WzGeMatrix3d m;
        m.setToTranslation(WzGeVector3d(0.3, -0.2, 0.1));
        other.transformBy(m);
        for (double t : {0.0, 1e10})
        {
            SCOPED_TRACE(t);
            WzArray<WzGePoint3d> points;
            WzArray<WzGeInterval> overlaps;
            ScopedReturningHandler::codes().clear();
            wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(other)), points, overlaps, WzGeTolerance(t, t));
            for (const WzGePoint3d& p : points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            for (const WzGeInterval& o : overlaps)
                EXPECT_TRUE(std::isfinite(o.lowerBound()) && std::isfinite(o.upperBound()));
            // (With 1e10 every pair of points is "on" both curves; the answer is a few
            // points rather than one overlap: finite, if not the most useful.)
        }
    }
}

// Crossings of lines with a rational curve whose weights are twelve orders apart,
// against an independent scan of the signed distance (own de Boor, bisection).
TEST(GeNurbHostileLine, FarApartWeightsAgainstAScan)
{
    const std::vector<WzGePoint2d> pts = {{0, 0}, {1, 3}, {2, -2}, {3, 2.5}, {4, -1}, {5, 1.5}, {6, 0}};
    const std::vector<double> weights = {1, 1e6, 1e-6, 1e3, 1e-3, 1e5, 1};
    const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 4, 4, 4, 4};
    const WzGe_NurbCurve2dImpl c = make2d(3, knots, pts, weights);
    Def d{"", 3, knots, {}, weights};
    for (const WzGePoint2d& q : pts)
        d.points.emplace_back(q.x, q.y, 0.0);
    for (int k = 0; k < 10; ++k)
    {
        SCOPED_TRACE(k);
        const WzGeVector2d dir(std::cos(0.21 + 0.6 * k), std::sin(0.21 + 0.6 * k));
        const WzGePoint2d o(1.3 + 0.35 * k, 0.45 - 0.1 * k);
        auto dist = [&](double t) {
            const WzGePoint3d q = deBoor(d, t);
            return (q.x - o.x) * -dir.y + (q.y - o.y) * dir.x;
        };
        std::vector<double> expected;
        double t0 = 0, d0 = dist(0);
        for (int i = 1; i <= 40000; ++i)
        {
            const double t1 = 4.0 * i / 40000, d1 = dist(t1);
            if ((d0 < 0) != (d1 < 0))
            {
                double lo = t0, hi = t1;
                for (int j = 0; j < 100; ++j)
                {
                    const double mid = 0.5 * (lo + hi);
                    ((dist(mid) < 0) == (d0 < 0) ? lo : hi) = mid;
                }
                expected.push_back(0.5 * (lo + hi));
            }
            t0 = t1;
            d0 = d1;
        }
        WzArray<WzGePoint2d> hits;
        WzArray<double> params;
        c.intersectWithLine(o, dir * 0.01, hits, WzGeTolerance(1e-10, 1e-10), &params);
        ASSERT_EQ(params.length(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            const WzGePoint3d q = deBoor(d, params[static_cast<std::uint32_t>(i)]);
            EXPECT_LE(std::fabs((q.x - o.x) * -dir.y + (q.y - o.y) * dir.x), 1e-9);
            EXPECT_NEAR(params[static_cast<std::uint32_t>(i)], expected[i], 1e-6);
        }
    }
}

// Curve meetings with degenerate pieces: a polyline with zero-length segments, and
// one that is a single point, against a curve through that point.
TEST(GeNurbHostileCurves, ZeroLengthPiecesAndPointCurves)
{
    const WzGeTolerance tol(1e-9, 1e-9);
    const WzGePoint3d hub(0.4, -0.7, 1.3);
    const WzGeVector3d a = WzGeVector3d(0.3, 0.8, -0.5).normal(), b = WzGeVector3d(-0.6, 0.2, 0.4).normal();
    const Def poly{"", 1, {0, 0, 1, 2, 3, 4, 4}, {hub - a, hub, hub, hub, hub + a * 2.0}, {}};
    const Def cross{"", 1, {0, 0, 1, 1}, {hub - b, hub + b}, {}};
    const Def dot{"", 1, {0, 0, 1, 1}, {hub, hub}, {}};
    WzArray<WzGePoint3d> points;
    WzArray<WzGeInterval> overlaps;
    const WzGe_NurbCurve3dImpl p = make3d(poly), c = make3d(cross), pt = make3d(dot);
    ASSERT_GT(p.numControlPoints(), 0);
    ASSERT_TRUE(p.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(c)), points, overlaps, tol));
    ASSERT_EQ(points.length(), 1u);
    EXPECT_LE(points[0].distanceTo(hub), 1e-12);
    EXPECT_EQ(overlaps.length(), 0u);
    // A curve that is one point, on either side of the call: one point found.
    ASSERT_EQ(pt.numControlPoints(), 2);
    ASSERT_TRUE(c.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(pt)), points, overlaps, tol));
    ASSERT_EQ(points.length(), 1u);
    EXPECT_LE(points[0].distanceTo(hub), 1e-12);
    ASSERT_TRUE(pt.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(c)), points, overlaps, tol));
    ASSERT_EQ(points.length(), 1u);
    EXPECT_LE(points[0].distanceTo(hub), 1e-12);
}

// Inflection tangents, a line through the curve's end point, and a 2D rational
// curve raised and searched at its knots.
TEST(GeNurbHostileLine, InflectionEndsAndTwoDimensionalRaise)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    // Cubic Bezier (-1,-1) (0,2) (0,-2) (1,1): odd about the origin, inflection at
    // t = 0.5 with tangent direction (3/2... ) computed from the derivative.
    const WzGe_NurbCurve2dImpl s = make2d(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{-1, -1}, {0, 2}, {0, -2}, {1, 1}});
    WzArray<WzGeVector2d> der;
    const WzGePoint2d mid = s.evalPoint(0.5, 1, der);
    WzArray<WzGePoint2d> hits;
    WzArray<double> params;
    ASSERT_TRUE(s.intersectWithLine(mid, der[0], hits, tol, &params));
    // The inflection tangent crosses there (and nowhere else for this curve).
    bool atMid = false;
    for (double p : params)
        atMid = atMid || std::fabs(p - 0.5) <= 1e-3;
    EXPECT_TRUE(atMid);
    for (std::uint32_t i = 0; i < hits.length(); ++i)
        EXPECT_LE(std::fabs((hits[i] - mid).dotProduct(WzGeVector2d(-der[0].y, der[0].x).normal())), 1e-9);

    // A line through the end point only: that end.
    ASSERT_TRUE(s.intersectWithLine(WzGePoint2d(1, 1), WzGeVector2d(1, -0.2), hits, tol, &params));
    ASSERT_EQ(params.length(), 1u);
    EXPECT_DOUBLE_EQ(params[0], 1.0);

    // 2D rational raise with weights far apart, and paramOf at every knot of it.
    const std::vector<WzGePoint2d> pts = {{0, 0}, {1, 3}, {2, -2}, {3, 2.5}, {4, -1}, {5, 1.5}};
    const std::vector<double> weights = {1, 1e6, 1e-6, 1e3, 1e-3, 1};
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 3, 3, 3, 3};
    WzGe_NurbCurve2dImpl c = make2d(3, knots, pts, weights);
    Def d{"", 3, knots, {}, weights};
    for (const WzGePoint2d& q : pts)
        d.points.emplace_back(q.x, q.y, 0.0);
    c.elevateDegree(2);
    ASSERT_EQ(c.degree(), 5);
    for (int i = 0; i <= 300; ++i)
    {
        const double t = 3.0 * i / 300;
        const WzGePoint3d want = deBoor(d, t);
        EXPECT_LE((c.evalPoint(t) - WzGePoint2d(want.x, want.y)).length(), 1e-9) << t;
    }
    for (double t : {0.0, 1.0, 3.0, 1e-12, 3.0 - 1e-12})
    {
        const WzGePoint3d want = deBoor(d, t);
        const double got = c.paramOf(WzGePoint2d(want.x, want.y), tol);
        EXPECT_LE((c.evalPoint(got) - WzGePoint2d(want.x, want.y)).length(), 1e-9) << t;
    }
}

// A reversed piece of a curve, and a looping curve with itself.
TEST(GeNurbHostileCurves, ReversedPieceAndLoopWithItself)
{
    const WzGeTolerance tol(1e-9, 1e-9);
    const Def waveDef{"wave", 3, {0, 0, 0, 0, 1, 2, 2.5, 3, 3, 3, 3}, wander(7), {1, 2, 0.5, 1, 3, 1, 1}};
    const WzGe_NurbCurve3dImpl wave = make3d(waveDef);
    WzGe_NurbCurve3dImpl* first = nullptr;
    WzGe_NurbCurve3dImpl* second = nullptr;
    wave.getSplitCurves(1.25, first, second);
    ASSERT_TRUE(first && second);
    delete first;
    second->reverseParam();
    WzArray<WzGePoint3d> points;
    WzArray<WzGeInterval> overlaps;
    ASSERT_TRUE(wave.intersectWithCurve(WzGeNurbCurve3d(second), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
    ASSERT_EQ(overlaps.length(), 1u);
    EXPECT_NEAR(overlaps[0].lowerBound(), 1.25, 1e-8);
    EXPECT_NEAR(overlaps[0].upperBound(), 3.0, 1e-8);

    // A planar loop crossing itself: with itself, one overlap over everything.
    const Def loopDef{"loop", 3, {0, 0, 0, 0, 1, 1, 1, 1},
                      {inLoopPlane(0, 0), inLoopPlane(3, 2), inLoopPlane(-1, 2), inLoopPlane(2, 0)}, {}};
    const WzGe_NurbCurve3dImpl loop = make3d(loopDef);
    ASSERT_TRUE(loop.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(loop)), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
    ASSERT_EQ(overlaps.length(), 1u);
    EXPECT_NEAR(overlaps[0].lowerBound(), 0.0, 1e-8);
    EXPECT_NEAR(overlaps[0].upperBound(), 1.0, 1e-8);
}

} // namespace GeNurbHostileEdgeTests
