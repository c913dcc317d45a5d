// Point-in-polygon, self-intersection, crossing insertion and strip
// triangulation, checked against hand-computed answers and shoelace areas.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzGeTolerance kPredTol(1e-10, 1e-6);

std::vector<WzGePoint2d> rotatedPoly(std::vector<WzGePoint2d> p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (auto& q : p) q = {c * q.x - s * q.y + 3.25, s * q.x + c * q.y - 1.5};
    return p;
}
WzGePoint2d rotatedPt(WzGePoint2d p, double angle) { return rotatedPoly({p}, angle)[0]; }

double shoelace(const std::vector<WzGePoint2d>& p)
{
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return 0.5 * a;
}

// Signed area sum of the face list's triangles, and whether all share one sign.
double facesArea(const WzArray<std::int32_t>& faces, const WzArray<WzGePoint3d>& pts, bool& oneOrientation)
{
    double total = 0;
    int pos = 0, neg = 0;
    for (std::uint32_t i = 0; i + 3 < faces.length() + 0; i += 4)
    {
        EXPECT_EQ(faces[i], 3);
        const WzGePoint3d a = pts[std::uint32_t(faces[i + 1])], b = pts[std::uint32_t(faces[i + 2])],
                          c = pts[std::uint32_t(faces[i + 3])];
        const double t = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        total += t;
        (t > 0 ? pos : neg)++;
    }
    oneOrientation = pos == 0 || neg == 0;
    return total;
}
} // namespace

TEST(GePolygonPredicatesTest, PointInPolygonBoundaryAndCrossings)
{
    const double a = 0.61;
    // A square with a notch; horizontal top edge to test the line-beyond case.
    const auto poly = rotatedPoly({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}, a);
    struct Case
    {
        WzGePoint2d p;
        int expect;
    } cases[] = {
        {{1, 1}, 1},        {{3, 1}, 1},      {{2, 3}, 0},        {{5, 1}, 0},   {{2, 0}, 2},
        {{2, -5e-7}, 2},    {{2, -2e-6}, 0},  {{4, 4}, 2},        {{3, 3}, 2},   {{1, 2.999}, 1},
        {{-1, 0}, 0},       {{1e9, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInPolygon(rotatedPt(c.p, a), poly.data(), std::int64_t(poly.size()), kPredTol), c.expect)
            << c.p.x << "," << c.p.y;
    // Unrotated: a point on the line of the horizontal edge y = 4 but outside it
    // is decided by the other edges.
    const std::vector<WzGePoint2d> sq{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(pointInPolygon({6, 4}, sq.data(), 4, kPredTol), 0);
    EXPECT_EQ(pointInPolygon({2, 4}, sq.data(), 4, kPredTol), 2);
    EXPECT_EQ(pointInPolygon({2, 2}, sq.data(), 0, kPredTol), 0);
}

TEST(GePolygonPredicatesTest, SelfIntersectionTable)
{
    const double a = 1.1;
    struct Case
    {
        const char* name;
        std::vector<WzGePoint2d> pts;
        bool expect;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, true},
        {"collinear overlap", {{0, 0}, {3, 0}, {3, 1}, {2, 0}, {1, 0}, {1, -1}}, true},
        {"touching vertex", {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}, true},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, false},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, false},
    };
    for (const Case& c : cases)
    {
        const auto p = rotatedPoly(c.pts, a);
        EXPECT_EQ(isPolygonSelfIntersecting(p.data(), std::int64_t(p.size()), kPredTol), c.expect) << c.name;
        std::vector<WzGePoint3d> p3;
        for (const auto& q : p) p3.emplace_back(q.x, q.y, 7.0);
        EXPECT_EQ(isPolygonSelfIntersecting3d(p3.data(), std::int64_t(p3.size()), kPredTol), c.expect) << c.name;
    }
}

TEST(GePolygonPredicatesTest, SegmentsIntersectAndNearSegment)
{
    WzGePoint3d x;
    EXPECT_TRUE(segmentsIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}, kPredTol, &x));
    EXPECT_NEAR(x.x, 1, 1e-15);
    EXPECT_NEAR(x.y, 1, 1e-15);
    EXPECT_EQ(x.z, 0);
    // Touching at an end point meets.
    EXPECT_TRUE(segmentsIntersect({0, 0}, {1, 1}, {1, 1}, {2, 0}, kPredTol));
    // Parallel overlapping: meets, but has no single point.
    EXPECT_TRUE(segmentsIntersect({0, 0}, {2, 1}, {1, 0.5}, {3, 1.5}, kPredTol));
    EXPECT_FALSE(segmentsIntersect({0, 0}, {2, 1}, {1, 0.5}, {3, 1.5}, kPredTol, &x));
    EXPECT_FALSE(segmentsIntersect({0, 0}, {1, 1}, {2, 0}, {3, -1}, kPredTol));

    EXPECT_TRUE(isPointNearSegment({0, 0}, {3, 4}, {1.5 - 4e-7, 2 + 3e-7}, kPredTol));
    EXPECT_FALSE(isPointNearSegment({0, 0}, {3, 4}, {1.5 - 4e-6, 2 + 3e-6}, kPredTol));
    EXPECT_FALSE(isPointNearSegment({0, 0}, {3, 4}, {3.6, 4.8}, kPredTol)); // beyond the end
    EXPECT_TRUE(isPointNearSegment({1, 1}, {1, 1}, {1, 1 + 1e-7}, kPredTol)); // degenerate segment
}

TEST(GePolygonPredicatesTest, InsertCrossingsIntoBowTieOnce)
{
    WzArray<WzGePoint3d> pts;
    pts.append(WzGePoint3d(99, 99, 99)); // before the outline
    for (const auto& p : rotatedPoly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 0.3)) pts.append(WzGePoint3d(p.x, p.y, 0));
    pts.append(WzGePoint3d(-1, -1, -1)); // after it
    const std::int64_t n = insertSelfCrossings(pts, 1, 4, kPredTol);
    ASSERT_EQ(n, 6);
    ASSERT_EQ(pts.length(), 8u);
    EXPECT_EQ(pts[0].x, 99);
    EXPECT_EQ(pts[7].x, -1);
    const WzGePoint2d c = rotatedPt({1, 1}, 0.3);
    int hits = 0;
    for (std::uint32_t i = 1; i <= 6; ++i)
        if (std::hypot(pts[i].x - c.x, pts[i].y - c.y) < 1e-12) ++hits;
    EXPECT_EQ(hits, 2);
    // The outline is now two touching loops: no proper crossing is left.
    const WzArray<WzGePoint3d> before = pts;
    EXPECT_EQ(insertSelfCrossings(pts, 1, 6, kPredTol), 6);
    EXPECT_EQ(pts.length(), 8u);
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(pts[i].x, before[i].x);
    // Ends that only touch are not inserted; small counts come back as given.
    WzArray<WzGePoint3d> touch;
    for (const auto& p : std::vector<WzGePoint2d>{{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}})
        touch.append(WzGePoint3d(p.x, p.y, 0));
    EXPECT_EQ(insertSelfCrossings(touch, 0, 5, kPredTol), 5);
    EXPECT_EQ(insertSelfCrossings(touch, 0, 3, kPredTol), 3);
    EXPECT_THROW(insertSelfCrossings(touch, 3, 4, kPredTol), WzError);
}

TEST(GePolygonPredicatesTest, NearCollinearStarEnds)
{
    // A star whose edges cross at tiny angles: insertions stay bounded by the
    // pairs of original edges.
    WzArray<WzGePoint3d> pts;
    const int n = 41;
    for (int i = 0; i < n; ++i)
    {
        const double t = 2 * 3.141592653589793 * (i * 20 % n) / n;
        pts.append(WzGePoint3d(std::cos(t), std::sin(t) * 1e-9, 0));
    }
    const std::int64_t out = insertSelfCrossings(pts, 0, n, kPredTol);
    EXPECT_GE(out, n);
    EXPECT_LE(out, n + n * (n - 1));
    EXPECT_EQ(std::int64_t(pts.length()), out);
}

TEST(GePolygonPredicatesTest, StripsKeepAreaAndOneOrientation)
{
    struct Case
    {
        const char* name;
        std::vector<WzGePoint2d> pts;
        double area;
    } cases[] = {
        {"convex quad", {{0, 0}, {3, 0}, {4, 2}, {1, 3}}, 0},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 0},
        // A bow-tie by the even-odd rule: two triangles of area 1 each.
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2},
        // A square with a square hole drawn as one outline through a slit.
        {"slit ring", {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {2, 3}, {2, 4}, {0, 4}}, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto p = rotatedPoly(c.pts, 0.83);
        const double expect = c.area ? c.area : std::fabs(shoelace(p));
        WzArray<std::int32_t> faces;
        WzArray<WzGePoint3d> out;
        const std::int64_t n = triangulateByStrips(p.data(), std::int64_t(p.size()), faces, out, WzGeMatrix3d::kIdentity);
        ASSERT_GT(n, 0);
        EXPECT_EQ(faces.length(), std::uint32_t(4 * n));
        for (std::int32_t f : faces) EXPECT_LT(std::uint32_t(f), std::max<std::uint32_t>(out.length(), 4u));
        bool one = false;
        const double area = facesArea(faces, out, one);
        EXPECT_TRUE(one);
        EXPECT_NEAR(std::fabs(area), expect, 1e-9);
        if (std::string(c.name) == "convex quad")
        {
            EXPECT_EQ(n, 2);
            EXPECT_GE(out.length(), 4u);
        }
    }
    // Degenerate input: nothing, and the outputs are emptied.
    const std::vector<WzGePoint2d> line{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    WzArray<std::int32_t> faces;
    WzArray<WzGePoint3d> out;
    faces.append(9);
    out.append(WzGePoint3d(1, 2, 3));
    EXPECT_EQ(triangulateByStrips(line.data(), 4, faces, out, WzGeMatrix3d::kIdentity), 0);
    EXPECT_TRUE(faces.isEmpty());
    EXPECT_TRUE(out.isEmpty());
    // The matrix is applied to every output point.
    const std::vector<WzGePoint2d> tri{{0, 0}, {1, 0}, {0, 1}};
    triangulateByStrips(tri.data(), 3, faces, out, WzGeMatrix3d::translation({0, 0, 5}));
    ASSERT_EQ(out.length(), 3u);
    for (const auto& q : out) EXPECT_EQ(q.z, 5);
}

// A rotated pentagram (even-odd: the five points without the centre pentagon)
// with a duplicate point and a collinear extra point, at tiny, unit and huge
// scales far from the origin: the strips' area is the closed form and every
// triangle is counter-clockwise and outside the centre pentagon.
TEST(GePolygonPredicatesTest, PentagramStripsAtEveryScale)
{
    const double pi = 3.141592653589793, R = 1;
    // Pentagon inner radius r = R cos(72)/cos(36); area of the star's points
    // = area of the star outline minus the pentagon.
    const double r = R * std::cos(2 * pi / 5) / std::cos(pi / 5);
    const double starArea = 5 * R * r * std::sin(pi / 5);                 // 10 triangles centre-tip-notch
    const double pentagon = 2.5 * r * r * std::sin(2 * pi / 5);
    const double want = starArea - pentagon;
    for (double s : {1e-7, 1.0, 1e8})
        for (double shift : {0.0, 3e3})
        {
            std::vector<WzGePoint2d> p;
            for (int i = 0; i < 5; ++i)
            {
                const double t = 0.4 + i * 4 * pi / 5;
                p.emplace_back(s * (R * std::cos(t) + shift), s * (R * std::sin(t) - shift));
                if (i == 1) p.push_back(p.back()); // duplicate
            }
            // A point in the middle of the closing edge.
            p.emplace_back(0.5 * (p.back().x + p[0].x), 0.5 * (p.back().y + p[0].y));
            WzArray<std::int32_t> faces;
            WzArray<WzGePoint3d> out;
            const std::int64_t n = triangulateByStrips(p.data(), std::int64_t(p.size()), faces, out, WzGeMatrix3d());
            ASSERT_GT(n, 0) << s << " " << shift;
            double area = 0;
            const WzGePoint2d centre(s * shift, -s * shift);
            for (std::uint32_t f = 0; f + 3 < faces.length(); f += 4)
            {
                const WzGePoint3d& a = out[std::uint32_t(faces[f + 1])];
                const WzGePoint3d& b = out[std::uint32_t(faces[f + 2])];
                const WzGePoint3d& c = out[std::uint32_t(faces[f + 3])];
                const double cr = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                EXPECT_GE(cr, -1e-12 * s * s);
                area += 0.5 * std::fabs(cr);
                const double gx = (a.x + b.x + c.x) / 3 - centre.x, gy = (a.y + b.y + c.y) / 3 - centre.y;
                EXPECT_GT(std::hypot(gx, gy), 0.5 * r * s) << "triangle inside the centre pentagon";
            }
            EXPECT_NEAR(area, want * s * s, 1e-7 * want * s * s) << s << " " << shift;
        }
}

namespace
{
// Vertex i joined to vertex i + step of n on a circle: n * (step - 1) proper
// crossings for 2 * step < n.
std::vector<WzGePoint2d> crossingStarOutline(int n, int step)
{
    std::vector<WzGePoint2d> out;
    for (int i = 0; i < n; ++i)
    {
        const double t = 2 * 3.141592653589793 * double((std::int64_t(i) * step) % n) / n + 0.37;
        out.emplace_back(40 * std::cos(t) + 7, 40 * std::sin(t) - 3);
    }
    return out;
}
} // namespace

// An outline crossing itself more often than the budget gets no strips (the
// caller draws the outline), one just under it is still cut whole.
TEST(GePolygonPredicatesTest, StripsStopAtTheCrossingBudget)
{
    struct Case
    {
        int n, step;
        bool cut;
    };
    static_assert(91 * 44 < kWzGeMaxStripCrossings && 93 * 45 > kWzGeMaxStripCrossings);
    for (const Case& c : {Case{91, 45, true}, Case{93, 46, false}, Case{10001, 4999, false}})
    {
        SCOPED_TRACE(c.n);
        const std::vector<WzGePoint2d> p = crossingStarOutline(c.n, c.step);
        WzArray<std::int32_t> faces;
        WzArray<WzGePoint3d> out;
        faces.append(3);
        out.append(WzGePoint3d(1, 2, 3));
        const std::int64_t n = triangulateByStrips(p.data(), std::int64_t(p.size()), faces, out, WzGeMatrix3d());
        if (!c.cut)
        {
            EXPECT_EQ(n, 0);
            EXPECT_TRUE(faces.isEmpty());
            EXPECT_TRUE(out.isEmpty());
            continue;
        }
        // Every tip of the star is inside by the even-odd rule: a triangle at
        // least each; all lie inside the circle and cover less than it.
        EXPECT_GT(n, c.n);
        bool one = false;
        const double area = std::fabs(facesArea(faces, out, one));
        EXPECT_GT(area, 0.0);
        EXPECT_LT(area, 3.141592653589793 * 40 * 40);
        for (const WzGePoint3d& q : out) EXPECT_LE(std::hypot(q.x - 7, q.y + 3), 40 * (1 + 1e-9));
    }
}
