// Curves and widths with inputs chosen against the closed forms: tilted
// planes, start vectors off the plane, extreme bulges and ratios, widths
// wider than their segments, repeated points.

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "FakePolyline.h"
#include "SimplifierFixture.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "runtime/errors/WzError.h"

using namespace simplifier_test;

namespace
{
constexpr double kCfPi = 3.141592653589793;

FakePolyline::Vertex cfVertex(double x, double y, double bulge = 0, double w0 = 0, double w1 = 0)
{
    FakePolyline::Vertex v;
    v.p = WzGePoint2d(x, y);
    v.bulge = bulge;
    v.w0 = w0;
    v.w1 = w1;
    return v;
}

// Area of a planar polygon in 3D (half the length of the summed cross products).
double cfPolygonArea(const std::vector<WzGePoint3d>& p)
{
    WzGeVector3d sum(0, 0, 0);
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const WzGeVector3d a = p[i] - p[0], b = p[(i + 1) % p.size()] - p[0];
        sum += a.crossProduct(b);
    }
    return sum.length() / 2;
}
}  // namespace

TEST_F(SimplifierTest, ArcStartVectorOffThePlaneStaysOnTheCircle)
{
    attach();
    setDeviationAll(0.01);
    const WzGePoint3d c(-4, 7, 2);
    const WzGeVector3d n = WzGeVector3d(0.2, 0.9, -0.4).normal();
    const WzGeVector3d inPlane = n.perpVector().normal();
    const double r = 3.0;
    struct Row
    {
        double lean;  // share of the normal added to the start vector
        double sweep;
    };
    const Row rows[] = {{0.7, 1.3}, {-2.0, -2.5}, {0.0, 1e-9}, {5.0, 2 * kCfPi - 1e-9}};
    for (const Row& row : rows)
    {
        simplifier.outputs.clear();
        simplifier.circArcProc(c, r, n, inPlane + n * row.lean, row.sweep, 0);
        ASSERT_EQ(simplifier.outputs.size(), 1u) << row.lean;
        const std::vector<WzGePoint3d>& pts = simplifier.outputs[0].points;
        ASSERT_GE(pts.size(), 2u);
        for (const WzGePoint3d& p : pts)
        {
            EXPECT_NEAR((p - c).length(), r, 1e-9) << row.lean;
            EXPECT_NEAR((p - c).dotProduct(n), 0.0, 1e-9) << row.lean;
        }
        // Starts at the start vector's direction in the plane.
        EXPECT_NEAR(pts.front().distanceTo(c + inPlane * r), 0.0, 1e-9) << row.lean;
        // Ends at the swept angle, counter-clockwise about the normal.
        double sweep = row.sweep < 0 ? row.sweep + 2 * kCfPi : row.sweep;
        const WzGePoint3d end = c + inPlane * (r * std::cos(sweep)) + n.crossProduct(inPlane) * (r * std::sin(sweep));
        EXPECT_NEAR(pts.back().distanceTo(end), 0.0, 1e-9) << row.lean;
    }
}

TEST_F(SimplifierTest, ThinEllipsesStayWithinTheDeviation)
{
    context.traitsObject.fill = 1;
    attach();
    simplifier.recordShells = true;
    const WzGePoint3d c(3, -1, 5);
    const WzGeVector3d n = WzGeVector3d(1, -2, 2).normal();
    const WzGeVector3d major = n.perpVector().normal(), minor = n.crossProduct(major).normal();
    const double ratios[] = {1e-9, 0.01, 1.0 - 1e-12, 1.0};
    for (double ratio : ratios)
    {
        setDeviationAll(0.02);
        simplifier.outputs.clear();
        const double a = 7.0, b = a * ratio;
        WzGeEllipArc3d full(c, major, minor, a, b);
        simplifier.ellipArcProc(full, nullptr, 0);
        ASSERT_EQ(of(Output::kShell).size(), 1u) << ratio;
        const std::vector<WzGePoint3d> ring = of(Output::kShell)[0].points;
        for (std::size_t i = 0; i < ring.size(); ++i)
        {
            const WzGeVector3d v = ring[i] - c;
            EXPECT_NEAR(v.dotProduct(n), 0.0, 1e-9);
            const double u = v.dotProduct(major) / a, w = v.dotProduct(minor);
            // On the ellipse: the point at parameter atan2 is at distance 0.
            EXPECT_NEAR(u * u + (b > 0 ? (w / b) * (w / b) : 0.0), 1.0, 1e-6) << ratio;
        }
        // The area of the filled ring approaches pi a b from below.
        const double area = cfPolygonArea(ring);
        EXPECT_LE(area, kCfPi * a * b * (1 + 1e-9) + 1e-12) << ratio;
        EXPECT_GE(area, kCfPi * a * b * (1 - 0.02)) << ratio;
    }
}

class SimplifierWidthTest : public SimplifierTest
{
protected:
    // Sum of the areas of everything filled (shells hold one face each here).
    double filledArea() const
    {
        double sum = 0;
        for (const Output& o : simplifier.outputs)
            if (o.kind == Output::kShell) sum += cfPolygonArea(o.points);
        return sum;
    }
    FakePolyline pl;
};

TEST_F(SimplifierWidthTest, WideStraightSegmentAreas)
{
    attach();
    simplifier.recordShells = true;
    setDeviationAll(0.01);
    const double a = 0.7;  // the segment's direction
    struct Row
    {
        double length, w0, w1;
    };
    // Widths larger than the segment, tapering to a point, tiny segments.
    const Row rows[] = {{1, 3, 3}, {0.01, 5, 5}, {2, 4, 0}, {1e-6, 1, 2}, {3, 0.2, 7}};
    for (const Row& r : rows)
    {
        simplifier.outputs.clear();
        pl.verts = {cfVertex(1, 2, 0, r.w0, r.w1), cfVertex(1 + r.length * std::cos(a), 2 + r.length * std::sin(a))};
        simplifier.plineProc(pl);
        EXPECT_NEAR(filledArea(), r.length * (r.w0 + r.w1) / 2, 1e-9 * (1 + r.length * r.w1)) << r.length;
    }
}

TEST_F(SimplifierWidthTest, WideArcBandAreas)
{
    attach();
    simplifier.recordShells = true;
    setDeviationAll(0.001);
    struct Row
    {
        double bulge, w;
    };
    // Half circles either way, a small and a nearly full turn, a band wider
    // than the diameter (cut to 2R, so a disc segment).
    const Row rows[] = {{1, 0.5}, {-1, 0.5}, {0.05, 0.3}, {-0.05, 0.3}, {20, 0.4}, {1, 50}};
    for (const Row& r : rows)
    {
        simplifier.outputs.clear();
        pl.verts = {cfVertex(-1, 3, r.bulge, r.w, r.w), cfVertex(1, 3)};
        simplifier.plineProc(pl);
        const double chord = 2.0;
        const double sweep = 4 * std::atan(std::fabs(r.bulge));
        const double radius = chord / 2 / std::sin(sweep / 2);
        const double w = std::fmin(r.w, 2 * radius);
        // Area of the annular sector between radius - w/2 and radius + w/2.
        const double exact = sweep / 2 * (std::pow(radius + w / 2, 2) - std::pow(radius - w / 2, 2));
        const double area = filledArea();
        EXPECT_LE(area, exact * (1 + 1e-9)) << r.bulge << " " << r.w;
        EXPECT_GE(area, exact * (1 - 0.01)) << r.bulge << " " << r.w;
    }
}

TEST_F(SimplifierWidthTest, CoincidentAndHugeBulgeVertices)
{
    attach();
    setDeviationAll(0.01);
    // Zero-length segments between and after real ones, thin.
    pl.verts = {cfVertex(0, 0), cfVertex(0, 0), cfVertex(2, 1), cfVertex(2, 1), cfVertex(2, 1), cfVertex(5, 5)};
    simplifier.plineProc(pl);
    std::size_t points = 0;
    for (const Output& o : simplifier.outputs)
        for (const WzGePoint3d& p : o.points)
        {
            ++points;
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    EXPECT_GE(points, 3u);
    // A huge bulge: almost a whole circle through two close points.
    simplifier.outputs.clear();
    const double bulge = 1e6;
    pl.verts = {cfVertex(0, 0, bulge), cfVertex(0.001, 0)};
    simplifier.plineProc(pl);
    const double radius = 0.001 * (bulge + 1 / bulge) / 4;
    const WzGePoint3d center(0.0005, radius - 0.001 * bulge / 2, 0);
    ASSERT_FALSE(simplifier.outputs.empty());
    for (const Output& o : simplifier.outputs)
        for (const WzGePoint3d& p : o.points)
            EXPECT_NEAR((p - center).length(), radius, radius * 1e-9);
    EXPECT_TRUE(simplifier.outputs.front().points.front().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(simplifier.outputs.back().points.back().isEqualTo(WzGePoint3d(0.001, 0, 0)));
}

TEST_F(SimplifierTest, PolygonWithRepeatedPointsFillsItsArea)
{
    context.traitsObject.fill = 1;
    attach();
    // A tilted 2 x 3 rectangle whose corners repeat.
    const WzGeVector3d u = WzGeVector3d(1, 1, 1).normal(), v = WzGeVector3d(1, -1, 0).normal();
    const WzGePoint3d o(1, 2, 3);
    const WzGePoint3d pts[] = {o, o, o + u * 2, o + u * 2 + v * 3, o + u * 2 + v * 3, o + v * 3, o};
    simplifier.polygonProc(7, pts);
    double area = 0;
    for (const Output& out : simplifier.outputs)
        if (out.kind == Output::kTriangle) area += cfPolygonArea(out.points);
    EXPECT_NEAR(area, 6.0, 1e-9);
}

namespace
{
// The error a call raised, or 0 when it returned.
int cfErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return int(e.code());
    }
    return 0;
}
}  // namespace

TEST_F(SimplifierTest, ShellFaceListsWithBadEntries)
{
    context.traitsObject.fill = 1;
    WzGiGeometrySimplifier plain;
    plain.setDrawContext(&context);
    const WzGePoint3d v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Row
    {
        std::vector<std::int32_t> faces;
        int error;  // 0: drawn
    };
    const Row rows[] = {
        {{4, 0, 1, 2, 3}, 0},
        {{4, 0, 1, 2, 9}, 28},                 // index past the vertices
        {{4, 0, 1, -2, 3}, 28},                // negative index
        {{3, 0, 1, 2, 4, 0, 1, 2}, 28},        // second face runs past the list
        {{0, 4, 0, 1, 2, 3}, 28},              // zero count
        {{-3, 0, 1, 2}, 28},                   // a hole first
        {{4, 0, 1, 2, 3, -3, 0, 1, 7}, 28},    // hole with a bad index
        {{2, 0, 1}, 0},                        // two-point face: an edge
        {{5, 0, 1, 1, 2, 3}, 0},               // repeated index
    };
    for (const Row& r : rows)
        EXPECT_EQ(cfErrorOf([&] { plain.shellProc(4, v, std::int32_t(r.faces.size()), r.faces.data()); }), r.error)
            << r.faces.size() << " " << r.faces.back();
}

TEST_F(SimplifierWidthTest, TraitsPutBackWhenTheDeviceFails)
{
    context.traitsObject.fill = 1;
    context.traitsObject.weight = 13;
    context.traitsObject.flagsValue = 0x4;
    context.giContextObject.fill = false;
    struct Failing : RecordingSimplifier
    {
        void polylineOut(std::uint32_t, const WzGePoint3d*) override
        {
            if (++calls >= failAt) throw std::runtime_error("device");
        }
        void triangleOut(const std::int32_t*, const WzGeVector3d*) override
        {
            if (++calls >= failAt) throw std::runtime_error("device");
        }
        int calls = 0;
        int failAt = 1;
    };
    const WzGeVector3d n = WzGeVector3d(0.3, 0.4, -0.8).normal();
    for (int failAt = 1; failAt < 12; ++failAt)
    {
        Failing failing;
        failing.failAt = failAt;
        failing.setDrawContext(&context);
        WzArray<double> deviations;
        for (int k = 0; k < 5; ++k)
            deviations.append(0.2);
        failing.setDeviation(deviations);
        pl.verts = {cfVertex(0, 0, 0, 1, 2), cfVertex(2, 0, 0.5, 0, 0), cfVertex(3, 1, -1, 0.5, 0.5), cfVertex(4, 4)};
        pl.normalValue = n;
        pl.thicknessValue = failAt % 2 ? 0.0 : 2.0;
        try
        {
            failing.plineProc(pl);
            failing.circArcProc(WzGePoint3d(1, 1, 1), 2, n, n.perpVector(), 2, 1);
            failing.ellipArcProc(WzGeEllipArc3d(WzGePoint3d(0, 0, 0), n.perpVector().normal(),
                                                n.crossProduct(n.perpVector()).normal(), 3, 1));
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_EQ(context.traitsObject.fill, 1) << failAt;
        EXPECT_EQ(context.traitsObject.weight, 13) << failAt;
        EXPECT_EQ(context.traitsObject.flagsValue, 0x4u) << failAt;
        EXPECT_FALSE(context.traitsObject.hasPlane) << failAt;
    }
}

TEST_F(SimplifierTest, NurbsWithDegenerateKnots)
{
    attach();
    setDeviationAll(0.1);
    WzArray<WzGePoint3d> cps;
    cps.append(WzGePoint3d(0, 0, 0));
    cps.append(WzGePoint3d(5, 4, 1));
    cps.append(WzGePoint3d(10, 0, 2));
    const double flat[] = {1, 1, 1, 1, 1, 1};
    const double inner[] = {0, 0, 0.5, 0.5, 1, 1};
    for (const double* knots : {flat, inner})
    {
        simplifier.outputs.clear();
        const int error = cfErrorOf([&] {
            const WzGeNurbCurve3d curve(2, WzGeKnotVector(6, knots), cps);
            simplifier.nurbsProc(curve);
        });
        // Drawn, or reported by the geometry library (invalid input, modelling failure).
        EXPECT_TRUE(error == 0 || error == 5 || error == 144) << error << " " << knots[2];
        for (const Output& o : simplifier.outputs)
            for (const WzGePoint3d& p : o.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}
