#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace ge_curve_intersect3d_tests
{
// Every curve of a scene lies in a tilted plane: frame coordinates (x, y) map
// to o + x ex + y ey, so no case sits on a coordinate axis.
struct Frame
{
    WzGePoint3d o{0.7, -1.3, 2.1};
    WzGeVector3d ex = WzGeVector3d(1.0, 0.4, -0.3).normal();
    WzGeVector3d ey = ex.crossProduct(WzGeVector3d(0.2, -0.5, 1.0)).normal();
    WzGeVector3d ez = ex.crossProduct(ey);
    WzGePoint3d at(double x, double y, double z = 0.0) const { return o + ex * x + ey * y + ez * z; }
    WzGeVector3d dir(double x, double y) const { return ex * x + ey * y; }
};

// Where the second curve of a pair goes: the first curve's kind as it is, the
// second's turned a quarter about a point (so the two cross), or lifted out of
// the plane (so they are apart).
enum class Place
{
    kBase,
    kTurned,
    kLifted
};

std::unique_ptr<WzGeCurve3d> makeCurve(WzGeEntityKind kind, Place place)
{
    const Frame f;
    // Quarter turn about (0.2, -0.1) in the frame, or a lift by 5 along the normal.
    auto p = [&](double x, double y) {
        if (place == Place::kTurned)
            return f.at(-(y + 0.1) + 0.2, (x - 0.2) - 0.1);
        return f.at(x, y, place == Place::kLifted ? 5.0 : 0.0);
    };
    auto v = [&](double x, double y) { return place == Place::kTurned ? f.dir(-y, x) : f.dir(x, y); };
    switch (kind)
    {
    case kCircArc3d:
        return std::make_unique<WzGeCircArc3d>(p(0.0, 0.0), f.ez, v(1.0, 0.0), 1.0, 0.0, 5.5);
    case kEllipArc3d:
        return std::make_unique<WzGeEllipArc3d>(p(0.3, 0.0), v(1.0, 0.0), v(0.0, 1.0), 1.5, 0.8);
    case kLine3d:
        return std::make_unique<WzGeLine3d>(p(-3.0, 0.2), v(1.0, 0.1));
    case kLineSeg3d:
        return std::make_unique<WzGeLineSeg3d>(p(-3.0, -0.5), p(3.0, 0.7));
    case kPolyline3d:
    {
        WzArray<WzGePoint3d> pts;
        for (const auto& q : {std::pair{-3.0, -1.0}, {-1.0, 1.2}, {1.0, -1.1}, {3.0, 0.9}})
            pts.append(p(q.first, q.second));
        return std::make_unique<WzGePolyline3d>(pts);
    }
    default:
    {
        WzArray<WzGePoint3d> fit;
        for (const auto& q : {std::pair{-3.0, 0.5}, {-1.0, -0.8}, {1.0, 0.9}, {3.0, -0.4}})
            fit.append(p(q.first, q.second));
        return std::make_unique<WzGeNurbCurve3d>(fit, WzGeVector3d(), WzGeVector3d(), false, false, 0);
    }
    }
}

struct Result
{
    bool found = false;
    WzArray<WzGePoint3d> points;
    WzArray<double> onA;
    WzArray<double> onB;
    WzArray<WzGeInterval> overlapsA;
    WzArray<WzGeInterval> overlapsB;
};

Result meet(const WzGeCurve3d& a, const WzGeCurve3d& b)
{
    Result r;
    r.found = a.intersectWith(b, r.points, r.onA, r.onB, r.overlapsA, r.overlapsB);
    return r;
}

// Distance from a point to a curve by dense sampling of the parameter and a
// local refinement, independent of the curves' own closest-point code.
double distanceToCurve(const WzGeCurve3d& curve, const WzGePoint3d& p)
{
    WzGeInterval range;
    curve.getInterval(range);
    if (!range.isBounded())
    {
        const WzGePoint3d q = curve.evalPoint(0.0);
        const WzGeVector3d d = curve.evalPoint(1.0) - q;
        return (p - q).crossProduct(d).length() / d.length();
    }
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    constexpr int kSteps = 4000;
    double best = 1e300;
    double at = lo;
    for (int i = 0; i <= kSteps; ++i)
    {
        const double t = lo + (hi - lo) * i / kSteps;
        const double d = curve.evalPoint(t).distanceTo(p);
        if (d < best)
        {
            best = d;
            at = t;
        }
    }
    double a = std::max(lo, at - (hi - lo) / kSteps);
    double b = std::min(hi, at + (hi - lo) / kSteps);
    for (int i = 0; i < 100; ++i)
    {
        const double m1 = a + (b - a) / 3.0;
        const double m2 = b - (b - a) / 3.0;
        if (curve.evalPoint(m1).distanceTo(p) < curve.evalPoint(m2).distanceTo(p))
            b = m2;
        else
            a = m1;
    }
    return std::min(best, curve.evalPoint((a + b) / 2.0).distanceTo(p));
}

std::string name(WzGeEntityKind k)
{
    return std::to_string(static_cast<int>(k));
}

constexpr WzGeEntityKind kKinds[] = {kCircArc3d, kEllipArc3d, kLine3d, kLineSeg3d, kPolyline3d, kNurbCurve3d};

// Points agree within this (the NURBS intersections are iterative).
constexpr double kNear = 1e-6;

// Every ordered pair of kinds, crossing and apart: each point lies on both
// curves, each parameter evaluates back to its point, and A with B gives the
// points of B with A with the parameter arrays exchanged.
TEST(GeCurveIntersect3d, EveryPairOfKinds)
{
    for (WzGeEntityKind ka : kKinds)
        for (WzGeEntityKind kb : kKinds)
            for (Place place : {Place::kTurned, Place::kLifted})
            {
                SCOPED_TRACE(name(ka) + " with " + name(kb) + (place == Place::kTurned ? " crossing" : " apart"));
                const auto a = makeCurve(ka, Place::kBase);
                const auto b = makeCurve(kb, place);
                const Result ab = meet(*a, *b);
                const Result ba = meet(*b, *a);
                EXPECT_EQ(ab.found, ba.found);
                ASSERT_EQ(ab.points.length(), ab.onA.length());
                ASSERT_EQ(ba.points.length(), ba.onA.length());
                if (place == Place::kLifted)
                {
                    EXPECT_FALSE(ab.found);
                    EXPECT_EQ(ab.points.length(), 0u);
                    continue;
                }
                EXPECT_TRUE(ab.found);
                EXPECT_GT(ab.points.length(), 0u);
                // The line with a line reports parameters on the first only.
                const bool bothParams = !(ka == kLine3d && kb == kLine3d);
                if (bothParams)
                {
                    ASSERT_EQ(ab.points.length(), ab.onB.length());
                    ASSERT_EQ(ba.points.length(), ba.onB.length());
                }
                for (unsigned i = 0; i < ab.points.length(); ++i)
                {
                    const WzGePoint3d& p = ab.points[i];
                    EXPECT_LT(a->evalPoint(ab.onA[i]).distanceTo(p), kNear) << i;
                    if (bothParams)
                    {
                        EXPECT_LT(b->evalPoint(ab.onB[i]).distanceTo(p), kNear) << i;
                    }
                    EXPECT_LT(distanceToCurve(*a, p), kNear) << i;
                    EXPECT_LT(distanceToCurve(*b, p), kNear) << i;
                }
                ASSERT_EQ(ab.points.length(), ba.points.length());
                for (unsigned i = 0; i < ab.points.length(); ++i)
                {
                    bool matched = false;
                    for (unsigned j = 0; j < ba.points.length() && !matched; ++j)
                        if (ab.points[i].distanceTo(ba.points[j]) < kNear)
                        {
                            matched = true;
                            if (bothParams)
                            {
                                EXPECT_NEAR(ab.onA[i], ba.onB[j], kNear);
                                EXPECT_NEAR(ab.onB[i], ba.onA[j], kNear);
                            }
                        }
                    EXPECT_TRUE(matched) << i;
                }
            }
}

// Curves along the same piece of geometry: overlaps where the kinds report
// them, never points off either curve.
TEST(GeCurveIntersect3d, OverlappingCurves)
{
    const Frame f;
    const WzGeLine3d line(f.at(-2, 0), f.dir(1, 0));
    const WzGeLineSeg3d seg(f.at(-1, 0), f.at(1.5, 0));
    Result r = meet(line, seg);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.points.length(), 0u);
    ASSERT_EQ(r.overlapsA.length(), 1u);
    ASSERT_EQ(r.overlapsB.length(), 1u);
    EXPECT_NEAR(r.overlapsA[0].lowerBound(), 1.0, 1e-9);
    EXPECT_NEAR(r.overlapsA[0].upperBound(), 3.5, 1e-9);
    r = meet(seg, line);
    ASSERT_EQ(r.overlapsB.length(), 1u);
    EXPECT_NEAR(r.overlapsB[0].upperBound(), 3.5, 1e-9);

    // A straight NURBS curve along a segment: an overlap, no isolated points.
    WzArray<WzGePoint3d> fit;
    fit.append(f.at(-1, 0));
    fit.append(f.at(3, 0));
    const WzGeNurbCurve3d straight(fit, WzGeVector3d(), WzGeVector3d(), false, false, 0);
    r = meet(straight, seg);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.points.length(), 0u);
    ASSERT_EQ(r.overlapsA.length(), 1u);
    ASSERT_EQ(r.overlapsB.length(), 1u);
    EXPECT_NEAR(std::fabs(r.overlapsA[0].upperBound() - r.overlapsA[0].lowerBound()), 2.5, 1e-6);

    // Two identical circles: no points.
    const WzGeCircArc3d c1(f.at(0, 0), f.ez, 1.0);
    const WzGeCircArc3d c2(f.at(0, 0), f.ez, 1.0);
    r = meet(c1, c2);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.points.length(), 0u);
}

// Touching curves: the touching point, lying on both.
TEST(GeCurveIntersect3d, TangentCurves)
{
    const Frame f;
    const WzGeCircArc3d circle(f.at(0, 0), f.ez, 1.0);
    const WzGeLine3d touching(f.at(-2, 1), f.dir(1, 0));
    const WzGeEllipArc3d ellipse(f.at(0, 0), f.dir(1, 0), f.dir(0, 1), 2.0, 1.0);
    const WzGeLineSeg3d segment(f.at(-3, 1), f.at(3, 1));
    const WzGeCircArc3d outside(f.at(2, 0), f.ez, 1.0);
    struct Case
    {
        const WzGeCurve3d* a;
        const WzGeCurve3d* b;
        WzGePoint3d expected;
    } cases[] = {
        {&circle, &touching, f.at(0, 1)},
        {&ellipse, &touching, f.at(0, 1)},
        {&segment, &ellipse, f.at(0, 1)},
        {&circle, &outside, f.at(1, 0)},
    };
    for (const Case& c : cases)
    {
        const Result r = meet(*c.a, *c.b);
        EXPECT_TRUE(r.found);
        ASSERT_GT(r.points.length(), 0u);
        for (unsigned i = 0; i < r.points.length(); ++i)
            EXPECT_LT(r.points[i].distanceTo(c.expected), 1e-6);
    }
}

// The exact cases: two unit circles, a polyline vertex on an arc, NURBS with a
// segment and with a polyline.
TEST(GeCurveIntersect3d, NamedCases)
{
    const WzGeCircArc3d c1(WzGePoint3d(0, 0, 0), WzGeVector3d::kZAxis, 1.0);
    const WzGeCircArc3d c2(WzGePoint3d(1, 0, 0), WzGeVector3d::kZAxis, 1.0);
    Result r = meet(c1, c2);
    ASSERT_EQ(r.points.length(), 2u);
    EXPECT_LT(r.points[0].distanceTo(WzGePoint3d(0.5, std::sqrt(0.75), 0)), 1e-12);
    EXPECT_LT(r.points[1].distanceTo(WzGePoint3d(0.5, -std::sqrt(0.75), 0)), 1e-12);
    const WzGeCircArc3d c3(WzGePoint3d(2, 0, 0), WzGeVector3d::kZAxis, 1.0);
    r = meet(c1, c3);
    ASSERT_EQ(r.points.length(), 1u);
    EXPECT_LT(r.points[0].distanceTo(WzGePoint3d(1, 0, 0)), 1e-12);

    // A vertex on the arc is reported once, at the length up to the vertex.
    WzArray<WzGePoint3d> v;
    v.append(WzGePoint3d(0, 0, 0));
    v.append(WzGePoint3d(0.6, 0.8, 0));
    v.append(WzGePoint3d(0.6, 2, 0));
    const WzGePolyline3d poly(v);
    for (bool arcFirst : {true, false})
    {
        r = arcFirst ? meet(c1, poly) : meet(poly, c1);
        ASSERT_EQ(r.points.length(), 1u);
        EXPECT_LT(r.points[0].distanceTo(WzGePoint3d(0.6, 0.8, 0)), 1e-12);
        EXPECT_NEAR(arcFirst ? r.onB[0] : r.onA[0], 1.0, 1e-12);
    }

    WzArray<WzGePoint3d> fit;
    fit.append(WzGePoint3d(0, 0, 0));
    fit.append(WzGePoint3d(4, 0, 0));
    const WzGeNurbCurve3d straight(fit, WzGeVector3d(), WzGeVector3d(), false, false, 0);
    const WzGeLineSeg3d across(WzGePoint3d(2, -1, 0), WzGePoint3d(2, 1, 0));
    r = meet(straight, across);
    ASSERT_EQ(r.points.length(), 1u);
    EXPECT_LT(r.points[0].distanceTo(WzGePoint3d(2, 0, 0)), 1e-9);
    EXPECT_NEAR(r.onA[0], 2.0, 1e-9);
    EXPECT_NEAR(r.onB[0], 0.5, 1e-9);

    WzArray<WzGePoint3d> bent;
    bent.append(WzGePoint3d(2, -1, 0));
    bent.append(WzGePoint3d(2, 0, 0));
    bent.append(WzGePoint3d(2, 1, 0));
    r = meet(straight, WzGePolyline3d(bent));
    ASSERT_EQ(r.points.length(), 1u);
    EXPECT_NEAR(r.onB[0], 1.0, 1e-9);

    // A line crossing a polyline at a vertex: once.
    r = meet(WzGeLine3d(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0)), WzGePolyline3d(bent));
    ASSERT_EQ(r.points.length(), 1u);
    EXPECT_NEAR(r.onB[0], 1.0, 1e-12);
}

// Hostile input: non-finite and huge coordinates, zero radii and directions.
// Refused or no points, and every call returns.
TEST(GeCurveIntersect3d, HostileInput)
{
    ScopedReturningHandler handler;
    const double nan = std::nan("");
    const WzGeCircArc3d unit(WzGePoint3d(0, 0, 0), WzGeVector3d::kZAxis, 1.0);
    std::vector<std::unique_ptr<WzGeCurve3d>> bad;
    bad.push_back(std::make_unique<WzGeLine3d>(WzGePoint3d(nan, 0, 0), WzGeVector3d(1, 0, 0)));
    bad.push_back(std::make_unique<WzGeLine3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 0)));
    bad.push_back(std::make_unique<WzGeLineSeg3d>(WzGePoint3d(1e300, 0, 0), WzGePoint3d(-1e300, 1e300, 0)));
    bad.push_back(std::make_unique<WzGeLineSeg3d>(WzGePoint3d(0.5, 0, 0), WzGePoint3d(0.5, 0, 0)));
    bad.push_back(std::make_unique<WzGeCircArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d::kZAxis, 0.0));
    bad.push_back(std::make_unique<WzGeEllipArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0),
                                                   WzGeVector3d(0, 1, 0), 0.0, 0.0));
    WzArray<WzGePoint3d> nanPoints;
    nanPoints.append(WzGePoint3d(0, 0, 0));
    nanPoints.append(WzGePoint3d(nan, 1, 0));
    bad.push_back(std::make_unique<WzGePolyline3d>(nanPoints));
    for (const auto& curve : bad)
    {
        for (bool first : {true, false})
        {
            const Result r = first ? meet(*curve, unit) : meet(unit, *curve);
            for (unsigned i = 0; i < r.points.length(); ++i)
            {
                EXPECT_TRUE(std::isfinite(r.points[i].x) && std::isfinite(r.points[i].y) &&
                            std::isfinite(r.points[i].z));
                EXPECT_LT(distanceToCurve(unit, r.points[i]), 1e-6);
            }
        }
    }
}
} // namespace ge_curve_intersect3d_tests
