// NURBS degree elevation and 2D line intersection: the elevated curve is the same
// curve (points and tangents of the original, as SISL evaluates it, at many
// parameters) with every interior knot one copy richer per degree; the line's
// crossings agree with an independent scan of the signed distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGe_NurbCurve2dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "geometry/GeNurbDefinition.h"

namespace GeNurbElevateIntersectTests
{
using Definition = GeNurbDefinition;

// Builds curves from plain definitions and checks degree elevation, nearest-point search and
// meetings with lines and curves against answers obtained another way: dense scans, samples or
// closed forms. One table of definitions feeds the elevation and nearest-point tests, the line
// tests build 2D curves from raw lists, and the curve tests lay flat figures into a tilted plane.
// Elevation changes a curve in place, so a test that needs the original raises a copy. Refused
// input is checked under a returning handler, whose collected codes are compared in order.
WzGe_NurbCurve3dImpl build(const Definition& d) { return buildNurbCurve3d(d); }

// Seven points off any plane, in no special direction.
std::vector<WzGePoint3d> somePoints(int n, double scale = 1.0)
{
    // The mix of sines and a square term makes the points irregular yet the same on each run. With
    // i = 0 the point is scale * (0, cos 0.4, 0).
    std::vector<WzGePoint3d> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(scale * (0.7 * i + std::sin(1.3 * i)), scale * std::cos(0.9 * i + 0.4) * (1 + i % 3),
                         scale * (0.25 * i * i - 0.6 * std::sin(2.1 * i)));
    return pts;
}

// Apart from the periodic entry, the knot count is points + degree + 1, for example 18 = 14 + 3 +
// 1 in the second one. The order matters: the circle is fetched elsewhere by its index 6, so an
// entry put in before it shifts that index.
std::vector<Definition> definitions()
{
    // This is cos 45 degrees, the weight at the corner control points that turns each quadratic
    // piece into an exact quarter circle.
    const double w = std::sqrt(0.5);
    return {
        {"rational cubic Bezier", 3, {0, 0, 0, 0, 1, 1, 1, 1}, somePoints(4), {1, 2, 0.5, 1}},
        {"knots of every multiplicity (1, 2, p, a break)", 3,
         {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}, somePoints(14), {}},
        {"span of 1e-7", 3, {0, 0, 0, 0, 1e-7, 1e-7, 1, 2, 2, 2, 2}, somePoints(7), {}},
        {"rational, span of 1e-7 at the start", 3, {0, 0, 0, 0, 1e-7, 1, 1, 1, 1}, somePoints(5),
         {1, 0.3, 2, 1, 0.7}},
        {"unclamped uniform rational quadratic", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, somePoints(6),
         {1, 2, 1, 3, 1, 0.5}},
        {"periodic cubic", 3, {0, 1, 2, 3, 4, 5, 6}, somePoints(6), {}, true},
        {"quadratic circle", 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
         {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}},
         {1, w, 1, w, 1, w, 1, w, 1}},
        {"polyline with knots of 1e99", 1, {-1e99, -1e99, -1.6e50, 9.9e98}, {{-0.625, 0.25, 1}, {3, -2, 0.5}}, {}},
        {"degree 7 with a knot of multiplicity 5", 7, {0, 0, 0, 0, 0, 0, 0, 0, 0.5, 1.5, 1.5, 1.5, 1.5, 1.5, 3, 3, 3, 3, 3, 3, 3, 3},
         somePoints(14, 10.0), {}},
    };
}

// Knot values strictly inside the range with their multiplicities.
std::map<double, int> interiorKnots(const WzGe_NurbCurve3dImpl& c)
{
    // The strict comparisons drop the end knots and also the knots outside the range of an
    // unclamped curve: the quadratic with knots 0 to 8 runs over [2, 6], which leaves 3, 4 and 5.
    // Equal doubles share one map entry, so its count is the multiplicity.
    std::map<double, int> m;
    for (int i = 0; i < c.numKnots(); ++i)
    {
        const double k = c.knotAt(i);
        if (k > c.startParam() && k < c.endParam())
            ++m[k];
    }
    return m;
}

int copiesOf(const WzGe_NurbCurve3dImpl& c, double value)
{
    // The comparison is exact on purpose: elevation has to carry knot values over bit for bit, and
    // a rounded copy would count as a different knot.
    int count = 0;
    for (int i = 0; i < c.numKnots(); ++i)
        count += c.knotAt(i) == value;
    return count;
}

TEST(GeNurbElevate, SameCurveWithKnotsOneCopyRicherPerDegree)
{
    for (const Definition& d : definitions())
        for (int increase : {1, 2, 3})
        {
            SCOPED_TRACE(d.name + ", increase " + std::to_string(increase));
            const WzGe_NurbCurve3dImpl original = build(d);
            // A refused definition yields a curve without control points, so a bad table entry
            // stops here instead of failing in the checks below.
            ASSERT_GT(original.numControlPoints(), 0);
            WzGe_NurbCurve3dImpl raised(original);
            raised.elevateDegree(increase);
            ASSERT_EQ(raised.degree(), original.degree() + increase);
            const double s = original.startParam(), e = original.endParam();
            EXPECT_EQ(raised.startParam(), s);
            EXPECT_EQ(raised.endParam(), e);
            EXPECT_EQ(raised.numKnots(), raised.numControlPoints() + raised.degree() + 1);

            // Multiplicities: each interior knot + increase, the ends clamped.
            const std::map<double, int> before = interiorKnots(original);
            const std::map<double, int> after = interiorKnots(raised);
            ASSERT_EQ(after.size(), before.size());
            // Smoothness at a knot is degree minus multiplicity, and the shape must not change, so
            // both rise together: a double knot raised by 3 has 5 copies.
            for (const auto& [value, count] : before)
                EXPECT_EQ(copiesOf(raised, value), count + increase) << value;
            // This holds for the unclamped and periodic entries as well: their raised form is
            // clamped even though the original was not.
            EXPECT_EQ(copiesOf(raised, s), raised.degree() + 1);
            EXPECT_EQ(copiesOf(raised, e), raised.degree() + 1);

            // Points everywhere (ends, knots, inside short spans) and tangents inside
            // the spans, against the original.
            double size = 1.0;
            // The allowed error grows with the largest coordinate and never falls below that for
            // size 1, since rounding in evaluation is proportional to the coordinates.
            for (const WzGePoint3d& p : d.points)
                size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            std::vector<double> params;
            // Even steps alone would miss the short spans: over a range of [0, 2] the step is
            // 0.005, while one span is 1e-7 long. The two loops below add parameters around the
            // knots and inside that span, clamped because some curves do not reach them.
            for (int i = 0; i <= 400; ++i)
                params.push_back(s + (e - s) * i / 400.0);
            for (const auto& kv : before)
                for (double f : {-1e-3, 0.0, 1e-9, 0.3})
                    params.push_back(std::clamp(kv.first + f, s, e));
            for (double t : {1e-9, 3e-8, 5e-8, 9.99e-8})
                params.push_back(std::clamp(t, s, e));
            for (double t : params)
            {
                const WzGePoint3d p = original.evalPoint(t), q = raised.evalPoint(t);
                ASSERT_LE(p.distanceTo(q), 1e-12 * size) << "t = " << t;
                // At a knot the tangent may jump, as at a break, and the two curves could then
                // answer from different sides. Points are still compared there; tangents are not.
                if (before.count(t) || t == s || t == e)
                    continue;
                WzArray<WzGeVector3d> dp, dq;
                original.evalPoint(t, 1, dp);
                raised.evalPoint(t, 1, dq);
                // The limit is relative for long tangents, because the derivative becomes huge
                // where a span is only 1e-7 long.
                ASSERT_LE((dp[0] - dq[0]).length(), 1e-9 * std::max(1.0, dp[0].length())) << "t = " << t;
            }
        }
}

TEST(GeNurbElevate, CircleStaysACircleAndHostileIncreasesAreRefused)
{
    const Definition circle = definitions()[6];
    WzGe_NurbCurve3dImpl c = build(circle);
    c.elevateDegree(4);
    ASSERT_EQ(c.degree(), 6);
    // The circle's range is [0, 4], one unit per quarter. The rational form is exact, so the
    // radius may differ from 1 by rounding only.
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(c.evalPoint(4.0 * i / 100).distanceTo(WzGePoint3d::kOrigin), 1.0, 1e-14);

    ScopedReturningHandler handler;
    // Knots beyond the magnitudes SISL's arithmetic stays finite with (a rational
    // evaluation overflowing inside SISL lost memory) are refused as a definition.
    const Definition huge{"", 1, {-1e308, -1e308, -1.6e211, 9.9e247}, {{-0.625, 0.25, 1}, {3, -2, 0.5}}, {1, 2}};
    EXPECT_EQ(build(huge).numControlPoints(), 0);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{144}));
    ScopedReturningHandler::codes().clear();
    // The size is kept to show that the two refused calls leave the curve untouched. Each reports
    // code 5, and the degree stays at the 6 reached above.
    const int points = c.numControlPoints();
    c.elevateDegree(-1);
    c.elevateDegree(1000);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{5, 5}));
    EXPECT_EQ(c.degree(), 6);
    EXPECT_EQ(c.numControlPoints(), points);
}

// Nearest points on raised curves (orders SISL's own search handled with a leak),
// against a dense scan of the distance.
TEST(GeNurbElevate, NearestPointsOnHighOrderCurves)
{
    for (const Definition& d : definitions())
    {
        SCOPED_TRACE(d.name);
        WzGe_NurbCurve3dImpl c = build(d);
        // The increase runs from 2 for the degree 7 entry to 8 for the polyline, so it stays
        // positive as long as no definition has degree 9 or more.
        c.elevateDegree(9 - d.degree);
        ASSERT_EQ(c.degree(), 9);
        const double s = c.startParam(), e = c.endParam();
        for (int i = 0; i < 6; ++i)
        {
            const WzGePoint3d mid = c.evalPoint(s + (e - s) * (0.1 + 0.15 * i));
            const WzGePoint3d p = mid + WzGeVector3d(0.3 * std::cos(1.1 * i), 0.2 - 0.1 * i, 0.25 * std::sin(0.7 * i));
            // The scan can only overestimate the true minimum, so the check is one-sided: the
            // search may find a nearer point than the scan, but not a farther one. Extra probes
            // cover the span of 1e-7, which the 20000 even steps would pass over.
            double best = HUGE_VAL;
            for (int j = 0; j <= 20000; ++j)
                best = std::min(best, p.distanceTo(c.evalPoint(s + (e - s) * j / 20000.0)));
            for (double t : {1e-9, 3e-8, 7e-8})
                if (t >= s && t <= e)
                    best = std::min(best, p.distanceTo(c.evalPoint(t)));
            const double got = p.distanceTo(c.evalPoint(c.paramOf(p, WzGeTolerance(1e-10, 1e-10))));
            EXPECT_LE(got, best + 1e-12) << i;
        }
    }
}

// ---- Line intersection ------------------------------------------------------------

WzGe_NurbCurve2dImpl curve2d(int degree, const std::vector<double>& knots, const std::vector<WzGePoint2d>& pts,
                             const std::vector<double>& weights = {})
{
    // An empty weight list is handed on as an empty array, which makes the curve non-rational.
    WzArray<WzGePoint2d> p;
    for (const WzGePoint2d& v : pts)
        p.append(v);
    WzArray<double> w;
    for (double v : weights)
        w.append(v);
    return WzGe_NurbCurve2dImpl(degree, WzGeKnotVector(static_cast<int>(knots.size()), knots.data(), 1e-12), p, w,
                                false);
}

// Parameters where the signed distance to the line changes sign, from a fine scan
// refined by bisection: independent of the spline code under test.
std::vector<double> scannedCrossings(const WzGe_NurbCurve2dImpl& c, const WzGePoint2d& p, const WzGeVector2d& dir)
{
    // Dividing the normal by the length of the direction makes the result a true distance,
    // positive to the left of the line, whatever the length of dir.
    const WzGeVector2d n = WzGeVector2d(-dir.y, dir.x) / dir.length();
    auto dist = [&](double t) { return (c.evalPoint(t) - p).dotProduct(n); };
    std::vector<double> roots;
    const double s = c.startParam(), e = c.endParam();
    const int steps = 20000;
    double t0 = s, d0 = dist(s);
    for (int i = 1; i <= steps; ++i)
    {
        const double t1 = s + (e - s) * i / steps, d1 = dist(t1);
        // Only a change of sign counts, so a line that touches without crossing is not seen, and
        // two crossings within one step cancel out. The scan therefore suits lines in general
        // position, not tangents.
        if ((d0 < 0) != (d1 < 0))
        {
            // The low end keeps the sign of d0 throughout. A hundred halvings go past the
            // resolution of a double, so the root needs no tolerance of its own.
            double lo = t0, hi = t1;
            for (int k = 0; k < 100; ++k)
            {
                const double mid = 0.5 * (lo + hi);
                ((dist(mid) < 0) == (d0 < 0) ? lo : hi) = mid;
            }
            roots.push_back(0.5 * (lo + hi));
        }
        t0 = t1;
        d0 = d1;
    }
    return roots;
}

TEST(GeNurbLineIntersect, CrossingsMatchAnIndependentScan)
{
    const std::vector<WzGePoint2d> wiggly = {{0, 0}, {1, 3}, {2, -2}, {3, 2.5}, {4, -1}, {5, 1.5}, {6, 0}};
    struct Case
    {
        std::string name;
        WzGe_NurbCurve2dImpl curve;
    };
    std::vector<Case> cases;
    cases.push_back({"cubic with a span of 1e-7", curve2d(3, {0, 0, 0, 0, 1e-7, 1, 2, 3, 3, 3, 3}, wiggly)});
    cases.push_back({"rational quadratic", curve2d(2, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5}, wiggly, {1, 3, 0.5, 2, 1, 0.25, 1})});
    cases.push_back({"unclamped cubic", curve2d(3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, wiggly)});
    for (const Case& k : cases)
        for (int angle = 0; angle < 12; ++angle)
        {
            SCOPED_TRACE(k.name + ", direction " + std::to_string(angle));
            // Twelve steps of 0.5 radians reach 5.5 beyond the start, close to a full turn, so
            // lines are tried in both senses. The offset of 0.37 keeps them off the axes.
            const WzGeVector2d dir(std::cos(0.37 + angle * 0.5), std::sin(0.37 + angle * 0.5));
            const WzGePoint2d through(2.9 + 0.1 * angle, 0.2 - 0.05 * angle);
            const std::vector<double> expected = scannedCrossings(k.curve, through, dir);
            WzArray<WzGePoint2d> hits;
            WzArray<double> params;
            // The direction is passed three times as long as in the scan, since its length must
            // not affect the hits.
            const bool any = k.curve.intersectWithLine(through, dir * 3.0, hits, WzGeTolerance(1e-10, 1e-10), &params);
            EXPECT_EQ(any, !expected.empty());
            // The pairwise comparison below needs equal counts, and it also demands that
            // parameters come back in ascending order, as the scan finds them.
            ASSERT_EQ(params.length(), expected.size());
            ASSERT_EQ(hits.length(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_NEAR(params[static_cast<std::uint32_t>(i)], expected[i], 1e-9);
                const WzGePoint2d h = hits[static_cast<std::uint32_t>(i)];
                EXPECT_NEAR(std::fabs((h - through).dotProduct(WzGeVector2d(-dir.y, dir.x))), 0.0, 1e-10);
            }
        }
}

TEST(GeNurbLineIntersect, CircleCornersTangentsAndOverlaps)
{
    const double w = std::sqrt(0.5);
    const WzGe_NurbCurve2dImpl circle =
        curve2d(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
                {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}}, {1, w, 1, w, 1, w, 1, w, 1});
    const WzGeVector2d dir = WzGeVector2d(0.6, 0.8);
    const WzGeVector2d normal(-0.8, 0.6);
    const WzGeTolerance tol(1e-9, 1e-9);

    // A secant at distance 0.3: the closed-form pair of points.
    WzArray<WzGePoint2d> hits;
    ASSERT_TRUE(circle.intersectWithLine(WzGePoint2d(0, 0) + normal * 0.3, dir, hits, tol, nullptr));
    ASSERT_EQ(hits.length(), 2u);
    // Half the chord at distance 0.3 from the centre: sqrt(1 - 0.3 * 0.3), about 0.954. Both hits
    // lie that far from the foot of the perpendicular, one on either side.
    const double half = std::sqrt(1 - 0.09);
    for (const WzGePoint2d& h : hits)
    {
        const WzGeVector2d v = h - (WzGePoint2d(0, 0) + normal * 0.3);
        EXPECT_NEAR(std::fabs(v.dotProduct(dir)), half, 1e-12);
        EXPECT_NEAR(v.dotProduct(normal), 0.0, 1e-12);
    }

    // A tangent: one point, at the touching point to the accuracy a tolerance of
    // 1e-9 allows along the line (sqrt(2 tol)).
    hits.setLogicalLength(0);
    ASSERT_TRUE(circle.intersectWithLine(WzGePoint2d(0, 0) + normal, dir, hits, tol, nullptr));
    ASSERT_EQ(hits.length(), 1u);
    // With a tolerance of 1e-9 the hit may slide along the line by sqrt(2e-9), about 4.5e-5, hence
    // the loose 1e-4. It must still lie on the circle, which the next check holds to 1e-12.
    EXPECT_LE((hits[0] - (WzGePoint2d(0, 0) + normal)).length(), 1e-4);
    EXPECT_NEAR((hits[0] - WzGePoint2d(0, 0)).length(), 1.0, 1e-12);

    // Through two corners of a degree-1 square: each corner once (they are knots,
    // found from both spans).
    const WzGe_NurbCurve2dImpl square =
        curve2d(1, {0, 0, 1, 2, 3, 4, 4}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    WzArray<double> params;
    // The corners sit at parameters 0 to 4, so the diagonal meets the start at 0, (2, 2) at 2 and
    // the closing corner at 4.
    ASSERT_TRUE(square.intersectWithLine(WzGePoint2d(1, 1), WzGeVector2d(1, 1), hits, tol, &params));
    ASSERT_EQ(params.length(), 3u); // corner (0,0) at both ends of the range, and (2,2)
    EXPECT_DOUBLE_EQ(params[0], 0.0);
    EXPECT_DOUBLE_EQ(params[1], 2.0);
    EXPECT_DOUBLE_EQ(params[2], 4.0);

    // Along a side: the stretch gives one point on it; the closing corner, back at
    // (0, 0) at the end of the range, is a crossing of its own.
    ASSERT_TRUE(square.intersectWithLine(WzGePoint2d(5, 0), WzGeVector2d(-1, 0), hits, tol, &params));
    // Going from three parameters to two without clearing the arrays shows that a call replaces
    // earlier results. The side runs over [0, 1], and any point of it is accepted as the one hit.
    ASSERT_EQ(params.length(), 2u);
    EXPECT_GE(params[0], 0.0);
    EXPECT_LE(params[0], 1.0);
    EXPECT_NEAR(hits[0].y, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(params[1], 4.0);

    // A line without a direction, or too far out for the arithmetic: a reported failure.
    ScopedReturningHandler handler;
    EXPECT_FALSE(square.intersectWithLine(WzGePoint2d(1, 1), WzGeVector2d(0, 0), hits, tol, &params));
    // These coordinates are close to the largest double, so combining them can overflow. Both
    // calls return false and report code 144 rather than giving no hits silently.
    EXPECT_FALSE(square.intersectWithLine(WzGePoint2d(1.5e308, -1.5e308), WzGeVector2d(1, 1), hits, tol, &params));
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{144, 144}));
}

// ---- Curve with curve ---------------------------------------------------------------

// A plane in no special position.
WzGePoint3d inPlane(double x, double y)
{
    // The two axes are perpendicular unit vectors, so distances in the plane equal those in x and
    // y, and a circle laid out in x and y stays a circle in space.
    const WzGeVector3d ex = WzGeVector3d(1.0, 0.4, -0.3).normal();
    const WzGeVector3d ey = ex.crossProduct(WzGeVector3d(0.2, -0.5, 1.0)).normal();
    return WzGePoint3d(0.7, -1.3, 2.1) + ex * x + ey * y;
}

WzGe_NurbCurve3dImpl planar(int degree, const std::vector<double>& knots, const std::vector<std::pair<double, double>>& xy,
                            const std::vector<double>& weights = {})
{
    Definition d{"", degree, knots, {}, weights};
    for (const auto& [x, y] : xy)
        d.points.push_back(inPlane(x, y));
    return build(d);
}

// Crossings of two polylines of dense samples, in plane coordinates: an independent
// count of where the curves cross.
int sampledCrossings(const WzGe_NurbCurve3dImpl& a, const WzGe_NurbCurve3dImpl& b)
{
    // The axes must be the same as in inPlane, because the dot products below undo that mapping.
    // Change one and the other has to follow.
    const WzGeVector3d ex = WzGeVector3d(1.0, 0.4, -0.3).normal();
    const WzGeVector3d ey = ex.crossProduct(WzGeVector3d(0.2, -0.5, 1.0)).normal();
    auto samples = [&](const WzGe_NurbCurve3dImpl& c) {
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i <= 600; ++i)
        {
            const WzGeVector3d v = c.evalPoint(c.startParam() + (c.endParam() - c.startParam()) * i / 600.0) - inPlane(0, 0);
            out.emplace_back(v.dotProduct(ex), v.dotProduct(ey));
        }
        return out;
    };
    const auto pa = samples(a), pb = samples(b);
    auto side = [](std::pair<double, double> p, std::pair<double, double> q, std::pair<double, double> r) {
        // Twice the signed area of the triangle p, q, r, positive when r is to the left of p to q:
        // (0, 0), (1, 0), (0, 1) gives 1.
        return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
    };
    int count = 0;
    // Two segments cross when each has the ends of the other on opposite sides. With 600 segments
    // per curve this compares 360000 pairs.
    for (std::size_t i = 0; i + 1 < pa.size(); ++i)
        for (std::size_t j = 0; j + 1 < pb.size(); ++j)
            if ((side(pa[i], pa[i + 1], pb[j]) < 0) != (side(pa[i], pa[i + 1], pb[j + 1]) < 0) &&
                (side(pb[j], pb[j + 1], pa[i]) < 0) != (side(pb[j], pb[j + 1], pa[i + 1]) < 0))
                ++count;
    return count;
}

TEST(GeNurbCurveIntersect, CrossingsOverlapsAndCircles)
{
    const WzGeTolerance tol(1e-9, 1e-9);
    const WzGe_NurbCurve3dImpl wave =
        planar(3, {0, 0, 0, 0, 1e-7, 1, 2, 3, 3, 3, 3}, {{0, 0}, {1, 3}, {2, -2}, {3, 2.5}, {4, -1}, {5, 1.5}, {6, 0}});
    const WzGe_NurbCurve3dImpl other = planar(2, {0, 0, 0, 1, 2, 2, 3, 3, 3}, {{-1, 0.5}, {2, 1.5}, {3, -1}, {5, 2}, {6, -0.5}, {7, 0.3}},
                                              {1, 2, 0.5, 1, 3, 1});
    WzArray<WzGePoint3d> points;
    WzArray<WzGeInterval> overlaps;
    const int expected = sampledCrossings(wave, other);
    // Without enough crossings the comparison of counts would prove little.
    ASSERT_GT(expected, 2);
    // The handle gets a heap copy that nothing here deletes, so it is relied on to take ownership.
    ASSERT_TRUE(wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(other)), points, overlaps, tol));
    EXPECT_EQ(static_cast<int>(points.length()), expected);
    EXPECT_EQ(overlaps.length(), 0u);
    // (One point lies in the span of 1e-7: paramOf has to find it there.)
    for (const WzGePoint3d& p : points)
    {
        EXPECT_LE(p.distanceTo(wave.evalPoint(wave.paramOf(p, tol))), 1e-9);
        EXPECT_LE(p.distanceTo(other.evalPoint(other.paramOf(p, tol))), 1e-9);
    }

    // Two unit circles with centres 1 apart: the closed-form pair of points.
    const double w = std::sqrt(0.5);
    const std::vector<double> circleKnots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const std::vector<double> circleWeights = {1, w, 1, w, 1, w, 1, w, 1};
    std::vector<std::pair<double, double>> unit = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<std::pair<double, double>> moved = unit;
    for (auto& [x, y] : moved)
        x += 1.0;
    const WzGe_NurbCurve3dImpl c1 = planar(2, circleKnots, unit, circleWeights);
    const WzGe_NurbCurve3dImpl c2 = planar(2, circleKnots, moved, circleWeights);
    ASSERT_TRUE(c1.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(c2)), points, overlaps, tol));
    ASSERT_EQ(points.length(), 2u);
    // Centres at x = 0 and x = 1 put the meeting points at x = 0.5, y = +-sqrt(1 - 0.25), about
    // 0.866.
    const WzGePoint3d up = inPlane(0.5, std::sqrt(0.75)), down = inPlane(0.5, -std::sqrt(0.75));
    for (const WzGePoint3d& p : points)
        EXPECT_LE(std::min(p.distanceTo(up), p.distanceTo(down)), 1e-12);
    // The loop above would accept the same point twice. The true pair is about 1.73 apart, so this
    // proves that both were found.
    EXPECT_GT(points[0].distanceTo(points[1]), 1.0);

    // A curve with itself, and with a piece of itself: one overlap over the common
    // part, no isolated points.
    ASSERT_TRUE(wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(wave)), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
    ASSERT_EQ(overlaps.length(), 1u);
    // Overlaps are given in the parameters of the curve the call is made on, here the whole range
    // [0, 3] of the wave.
    EXPECT_NEAR(overlaps[0].lowerBound(), 0.0, 1e-9);
    EXPECT_NEAR(overlaps[0].upperBound(), 3.0, 1e-9);
    WzGe_NurbCurve3dImpl* first = nullptr;
    WzGe_NurbCurve3dImpl* second = nullptr;
    wave.getSplitCurves(1.25, first, second);
    ASSERT_TRUE(first && second);
    // Only the first piece is deleted by hand. The second goes into a handle in the next call and
    // must not be deleted here as well.
    delete first;
    ASSERT_TRUE(wave.intersectWithCurve(WzGeNurbCurve3d(second), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
    ASSERT_EQ(overlaps.length(), 1u);
    EXPECT_NEAR(overlaps[0].lowerBound(), 1.25, 1e-9);
    EXPECT_NEAR(overlaps[0].upperBound(), 3.0, 1e-9);

    // Far apart: nothing, and no error.
    WzGe_NurbCurve3dImpl lifted(other);
    WzGeMatrix3d shift;
    // The shift leaves the common plane, so the curves end up in two parallel planes and cannot
    // meet. No returning handler is installed, so a reported error would also fail the test.
    shift.setToTranslation(WzGeVector3d(0, 0, 5));
    lifted.transformBy(shift);
    EXPECT_FALSE(wave.intersectWithCurve(WzGeNurbCurve3d(new WzGe_NurbCurve3dImpl(lifted)), points, overlaps, tol));
    EXPECT_EQ(points.length(), 0u);
}

} // namespace GeNurbElevateIntersectTests
