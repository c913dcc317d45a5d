// Clipping and splitting polygons by planes and lines, and cutting segments by
// polygons: edge-case tables and area bookkeeping.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/tess/WzGePlaneClip.h"
#include "geometry/tess/WzGePolygonSplit.h"

namespace
{
const WzGeTolerance kClipTol(1e-10, 1e-10);

WzGePolygon3d poly3(std::initializer_list<WzGePoint3d> pts)
{
    WzGePolygon3d a;
    for (const auto& p : pts) a.append(p);
    return a;
}
WzGePolygon2d poly2(std::initializer_list<WzGePoint2d> pts)
{
    WzGePolygon2d a;
    for (const auto& p : pts) a.append(p);
    return a;
}

// Area of a planar 3D polygon (half the norm of the summed cross products).
double area3(const WzGePolygon3d& p)
{
    double x = 0, y = 0, z = 0;
    for (std::uint32_t i = 0; i < p.length(); ++i)
    {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.length()];
        x += a.y * b.z - a.z * b.y;
        y += a.z * b.x - a.x * b.z;
        z += a.x * b.y - a.y * b.x;
    }
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}
double area2(const WzGePolygon2d& p)
{
    double a = 0;
    for (std::uint32_t i = 0; i < p.length(); ++i)
        a += p[i].x * p[(i + 1) % p.length()].y - p[(i + 1) % p.length()].x * p[i].y;
    return 0.5 * std::fabs(a);
}
} // namespace

TEST(GePlaneClipTest, SegmentByPlaneTable)
{
    const WzGePoint3d o(1, 2, 3);
    const WzGeVector3d n(0.6, 0, 0.8);
    // Points by their signed value s along n from o (n has length 1 here).
    auto at = [&](double s, double t) { return WzGePoint3d(o.x + 0.6 * s - 0.8 * t, o.y + t, o.z + 0.8 * s + 0.6 * t); };
    struct Case
    {
        double sp, tp, sq, tq;
        WzGeSegmentClip expect;
    } cases[] = {
        {1, 0, 2, 1, WzGeSegmentClip::kKept},
        {-5e-11, 0, 2, 1, WzGeSegmentClip::kKept},    // touching within the tolerance
        {0, 0, 0, 3, WzGeSegmentClip::kKept},         // in the plane
        {-1, 0, -2, 1, WzGeSegmentClip::kRemoved},
        {-1, 0, 3, 4, WzGeSegmentClip::kClipped},
        {2, 0, -2, 4, WzGeSegmentClip::kClipped},
    };
    for (const Case& c : cases)
    {
        WzGePoint3d p = at(c.sp, c.tp), q = at(c.sq, c.tq);
        const WzGePoint3d p0 = p, q0 = q;
        EXPECT_EQ(clipSegmentByPlane(p, q, o, n, kClipTol), c.expect);
        if (c.expect == WzGeSegmentClip::kKept)
        {
            EXPECT_TRUE(p.isEqualTo(p0));
            EXPECT_TRUE(q.isEqualTo(q0));
        }
        if (c.expect == WzGeSegmentClip::kRemoved)
        {
            EXPECT_TRUE(p.isEqualTo(WzGePoint3d()));
            EXPECT_TRUE(q.isEqualTo(WzGePoint3d()));
        }
        if (c.expect == WzGeSegmentClip::kClipped)
        {
            // The moved end is where the segment crosses the plane.
            const WzGePoint3d& moved = c.sp < 0 ? p : q;
            const double s = (moved.x - o.x) * 0.6 + (moved.z - o.z) * 0.8;
            EXPECT_NEAR(s, 0, 1e-12);
            const double t = c.sp / (c.sp - c.sq);
            EXPECT_NEAR(moved.y, o.y + c.tp + t * (c.tq - c.tp), 1e-12);
        }
    }
}

TEST(GePlaneClipTest, PolygonByPlaneAndHalfPlane)
{
    const WzGePoint3d o(0.5, 0, 0);
    const WzGeVector3d n(1, 0, 0);
    // A square crossing the plane through two opposite edges.
    WzGePolygon3d out;
    clipPolygonByPlane(poly3({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), out, o, n, kClipTol);
    ASSERT_EQ(out.length(), 4u);
    EXPECT_NEAR(area3(out), 0.5, 1e-15);
    // Wholly on the positive side, with a vertex at the origin: unchanged.
    WzGePolygon3d out2;
    const auto whole = poly3({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    clipPolygonByPlane(whole, out2, WzGePoint3d(-1, 0, 0), n, kClipTol);
    ASSERT_EQ(out2.length(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_TRUE(out2[i].isEqualTo(whole[i]));
    // Wholly on the other side: empty.
    WzGePolygon3d out3;
    clipPolygonByPlane(whole, out3, WzGePoint3d(5, 0, 0), n, kClipTol);
    EXPECT_TRUE(out3.isEmpty());

    // Half-plane through (1, 1) keeping x + y >= 2 of a 2 x 2 square: a triangle
    // with the duplicated corner points written once.
    const std::vector<WzGePoint2d> sq{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    WzGePolygon2d h;
    clipPolygonByHalfPlane(sq.data(), 4, h, {1, 1}, {1, 1}, kClipTol);
    ASSERT_EQ(h.length(), 3u);
    EXPECT_NEAR(area2(h), 2, 1e-15);
    for (std::uint32_t i = 0; i < h.length(); ++i)
        EXPECT_FALSE(h[i].isEqualTo(h[(i + 1) % h.length()], kClipTol));
}

TEST(GePlaneClipTest, LiftAndProjectSelection)
{
    // A box given by two corners lifted onto z = 0 with the identity.
    const std::vector<WzGePoint2d> box{{1, 2}, {3, 5}};
    WzGePolygon2d out;
    liftPolygonToPlane(box.data(), 2, out, WzGePlane(), WzGeMatrix3d::kIdentity);
    ASSERT_EQ(out.length(), 4u);
    const WzGePoint2d expect[] = {{1, 2}, {1, 5}, {3, 5}, {3, 2}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(out[std::uint32_t(i)].isEqualTo(expect[i]));
    // A tilted plane: points move along z onto it; the matrix is applied after.
    const WzGePlane tilted(WzGePoint3d(0, 0, 1), WzGeVector3d(0, 1, 1));
    WzGePolygon2d lifted;
    const std::vector<WzGePoint2d> tri{{0, 0}, {1, 0}, {0, 1}};
    liftPolygonToPlane(tri.data(), 3, lifted, tilted, WzGeMatrix3d::rotation(3.141592653589793 / 2, WzGeVector3d(1, 0, 0)));
    ASSERT_EQ(lifted.length(), 3u);
    // (0, 1) lies on the plane at z = 0; turned about x by 90 degrees its y is -z.
    EXPECT_NEAR(lifted[2].y, 0, 1e-12);
    EXPECT_NEAR(lifted[0].y, -1, 1e-12);

    // Face plane facing the view with front z above it: nothing.
    WzGePolygon2d none;
    projectSelectionToPlane(tri.data(), 3, none, WzGePlane(WzGePoint3d(0, 0, 1), WzGeVector3d(0, 0, 1)),
                            WzGeMatrix3d::kIdentity, true, 2, false, 0, kClipTol);
    EXPECT_TRUE(none.isEmpty());
    WzGePolygon2d all;
    projectSelectionToPlane(tri.data(), 3, all, WzGePlane(WzGePoint3d(0, 0, 1), WzGeVector3d(0, 0, 1)),
                            WzGeMatrix3d::kIdentity, true, 0.5, true, 1.5, kClipTol);
    EXPECT_EQ(all.length(), 3u);
    // A plane z = y: the front plane z = 0.5 cuts the selection at y = 0.5 and
    // keeps the side the view direction (+z) points to.
    const std::vector<WzGePoint2d> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    WzGePolygon2d cut;
    projectSelectionToPlane(square.data(), 4, cut, WzGePlane(WzGePoint3d(0, 0, 0), WzGeVector3d(0, -1, 1)),
                            WzGeMatrix3d::rotation(0.4, WzGeVector3d(1, 0, 0)), true, 0.5, false, 0, kClipTol);
    EXPECT_FALSE(cut.isEmpty());
    EXPECT_LT(cut.length(), 6u);
}

TEST(GePolygonSplitTest, SplitByPlaneAndLineTable)
{
    const WzGeVector3d up(0, 0, 1);
    const WzGePoint3d o(0, 0, 0.5);
    // Wholly kept: the same buffer comes back.
    const auto cube = poly3({{0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {0, 1, 2}});
    WzArray<WzGePolygon3d> out;
    EXPECT_EQ(splitPolygonByPlane(cube, out, o, up), 0);
    ASSERT_EQ(out.length(), 1u);
    EXPECT_EQ(std::as_const(out)[0].asArrayPtr(), cube.asArrayPtr());
    // Wholly dropped.
    WzArray<WzGePolygon3d> dropped;
    EXPECT_EQ(splitPolygonByPlane(cube, dropped, WzGePoint3d(0, 0, 5), up), 1);
    EXPECT_TRUE(dropped.isEmpty());
    // Cut through two opposite edges: four points, two on the plane.
    const auto wall = poly3({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    WzArray<WzGePolygon3d> cut;
    EXPECT_EQ(splitPolygonByPlane(wall, cut, o, up), 1);
    ASSERT_EQ(cut.length(), 1u);
    ASSERT_EQ(cut[0].length(), 4u);
    int onPlane = 0;
    for (const auto& p : cut[0]) onPlane += std::fabs(p.z - 0.5) < 1e-15;
    EXPECT_EQ(onPlane, 2);
    EXPECT_NEAR(area3(cut[0]), 0.5, 1e-15);

    // A U: arms up to y = 3, base from y = 0 to 1. Keeping the tips (y >= 2)
    // gives two pieces; keeping the base (y <= 2) one joined piece.
    const auto u = poly2({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    WzArray<WzGePolygon2d> tips, base;
    EXPECT_EQ(splitPolygonByLine(u, tips, {0, 2}, {0, 1}), 1);
    EXPECT_EQ(tips.length(), 2u);
    double tipArea = 0;
    for (const auto& p : tips) tipArea += area2(p);
    EXPECT_NEAR(tipArea, 2, 1e-12);
    EXPECT_EQ(splitPolygonByLine(u, base, {0, 2}, {0, -1}), 1);
    ASSERT_EQ(base.length(), 1u);
    EXPECT_NEAR(area2(base[0]), 5, 1e-12);

    // A diamond with two vertices on the line: one piece, not closed early.
    const auto diamond = poly2({{-1, 0}, {0, -1}, {1, 0}, {0, 1}});
    WzArray<WzGePolygon2d> half;
    splitPolygonByLine(diamond, half, {0, 0}, {1, 0});
    ASSERT_EQ(half.length(), 1u);
    EXPECT_NEAR(area2(half[0]), 1, 1e-15);

    // Two polygons, one kept whole and one cut, into one list.
    WzArray<WzGePolygon2d> list, both;
    list.append(poly2({{0, 3}, {1, 3}, {1, 4}}));
    list.append(u);
    EXPECT_EQ(splitPolygonsByLine(list, both, {0, 2}, {0, 1}), 1);
    EXPECT_EQ(both.length(), 3u);
}

TEST(GePolygonSplitTest, SplitByPlaneAndItsOppositeAddsUp)
{
    // A non-convex polygon in a tilted plane, cut at several offsets.
    std::vector<WzGePoint2d> star;
    for (int i = 0; i < 14; ++i)
    {
        const double r = i % 2 ? 1.0 : 2.5, t = i * 3.141592653589793 / 7;
        star.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    WzGePolygon3d p;
    for (const auto& q : star) p.append(WzGePoint3d(q.x, q.y, 0.3 * q.x - 0.2 * q.y));
    const double whole = area3(p);
    const WzGeVector3d n(0.7, -0.4, 0.2);
    for (double off : {-2.0, -0.9, 0.0, 0.35, 1.7})
    {
        const WzGePoint3d o(off, 0, 0);
        WzArray<WzGePolygon3d> a, b;
        splitPolygonByPlane(p, a, o, n);
        splitPolygonByPlane(p, b, o, -n);
        double sum = 0;
        for (const auto& q : a) sum += area3(q);
        for (const auto& q : b) sum += area3(q);
        EXPECT_NEAR(sum, whole, 1e-9) << off;
    }
}

TEST(GePolygonSplitTest, SegmentByPolygonTable)
{
    const auto square = poly2({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    struct Case
    {
        const char* name;
        WzGePoint2d e, f;
        int result;
        std::vector<std::pair<WzGePoint2d, WzGePoint2d>> pieces;
    } cases[] = {
        {"crossing", {-1, 1}, {5, 3}, 1, {{{0, 4.0 / 3}, {4, 8.0 / 3}}}},
        {"inside", {1, 1}, {3, 2}, 0, {{{1, 1}, {3, 2}}}},
        {"outside", {5, 5}, {7, 1}, 1, {}},
        {"from inside out", {2, 2}, {6, 2}, 1, {{{2, 2}, {4, 2}}}},
        {"through a vertex", {-1, -1}, {5, 5}, 1, {{{0, 0}, {4, 4}}}},
        {"too short", {1, 1}, {1, 1 + 1e-12}, 0, {}},
        // Touching a corner from outside, in either direction: nothing.
        {"touching a corner", {2, 6}, {6, 2}, 1, {}},
        {"touching a corner backwards", {6, 2}, {2, 6}, 1, {}},
        {"along an edge and beyond", {-3, 4}, {2, 4}, 1, {{{0, 4}, {2, 4}}}},
        {"from a corner outwards", {4, 4}, {7, 5}, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzArray<WzGeLineSeg2d> out;
        EXPECT_EQ(clipSegmentByPolygon(WzGeLineSeg2d(c.e, c.f), square, out, WzGeTolerance(1e-10, 1e-9)), c.result);
        ASSERT_EQ(out.length(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_TRUE(out[std::uint32_t(i)].startPoint().isEqualTo(c.pieces[i].first, WzGeTolerance(1e-9, 1e-9)));
            EXPECT_TRUE(out[std::uint32_t(i)].endPoint().isEqualTo(c.pieces[i].second, WzGeTolerance(1e-9, 1e-9)));
        }
    }
    // Touch at a reflex vertex of a notched polygon: the piece continues across
    // it because the stretch after the touch is inside.
    const auto notch = poly2({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}});
    WzArray<WzGeLineSeg2d> out;
    EXPECT_EQ(clipSegmentByPolygon(WzGeLineSeg2d({-1, 2}, {5, 2}), notch, out, WzGeTolerance(1e-10, 1e-9)), 1);
    ASSERT_EQ(out.length(), 1u);
    EXPECT_NEAR(out[0].startPoint().x, 0, 1e-12);
    EXPECT_NEAR(out[0].endPoint().x, 4, 1e-12);
    // Touches at two reflex vertices, and a line across the teeth.
    const auto teeth = poly2({{0, 0}, {6, 0}, {6, 4}, {5, 4}, {4, 2}, {3, 4}, {2, 2}, {1, 4}, {0, 4}});
    out.setLogicalLength(0);
    EXPECT_EQ(clipSegmentByPolygon(WzGeLineSeg2d({-1, 2}, {7, 2}), teeth, out, WzGeTolerance(1e-10, 1e-9)), 1);
    ASSERT_EQ(out.length(), 1u);  // both touches have inside on each side
    EXPECT_NEAR(out[0].startPoint().x, 0, 1e-12);
    EXPECT_NEAR(out[0].endPoint().x, 6, 1e-12);
    out.setLogicalLength(0);
    EXPECT_EQ(clipSegmentByPolygon(WzGeLineSeg2d({-1, 3}, {7, 3}), teeth, out, WzGeTolerance(1e-10, 1e-9)), 1);
    const double ends[3][2] = {{0, 1.5}, {2.5, 3.5}, {4.5, 6}};
    ASSERT_EQ(out.length(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(out[i].startPoint().x, ends[i][0], 1e-12);
        EXPECT_NEAR(out[i].endPoint().x, ends[i][1], 1e-12);
    }
}

// Cuts through vertices and along edges of polygons in a tilted plane: the two
// sides' areas add up, for splitting and for clipping.
TEST(GePolygonSplitTest, CutsThroughVerticesAndAlongEdgesAddUp)
{
    // A frame (u, v) of a tilted plane through c.
    const WzGeVector3d u = WzGeVector3d(0.6, 0.64, 0.48).normal();
    const WzGeVector3d v = WzGeVector3d(-0.8, 0.48, 0.36).crossProduct(u).normal();
    const WzGeVector3d w = u.crossProduct(v);
    const WzGePoint3d c(3.5, -2, 7);
    auto at = [&](double s, double t) { return c + u * s + v * t; };
    // A U shape whose prong tips and inner corners lie on common lines.
    const std::vector<std::pair<double, double>> shape{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    WzGePolygon3d p;
    for (auto [s, t] : shape) p.append(at(s, t));
    const double whole = 7;
    ASSERT_NEAR(area3(p), whole, 1e-12);
    struct Cut
    {
        const char* name;
        std::pair<double, double> o, dir; // in (u, v)
    };
    const Cut cuts[] = {
        {"through prong tips (along top edges)", {0, 3}, {1, 0}},
        {"through inner corners (along inner edge)", {1, 1}, {1, 0}},
        {"along bottom edge", {0, 0}, {1, 0}},
        {"diagonal through two vertices", {0, 0}, {1, 1}},
        {"along an inner side", {1, 0}, {0, 1}},
        {"through one vertex only", {3, 0}, {1, 2}},
    };
    for (const Cut& cut : cuts)
    {
        SCOPED_TRACE(cut.name);
        const WzGeVector3d d = u * cut.dir.first + v * cut.dir.second;
        const WzGeVector3d n = w.crossProduct(d);
        const WzGePoint3d o = at(cut.o.first, cut.o.second);
        WzArray<WzGePolygon3d> a, b;
        splitPolygonByPlane(p, a, o, n);
        splitPolygonByPlane(p, b, o, -n);
        double sum = 0;
        for (const auto& q : a)
        {
            sum += area3(q);
            for (std::uint32_t i = 0; i < q.length(); ++i) EXPECT_GE((q[i] - o).dotProduct(n), -1e-9);
        }
        for (const auto& q : b)
        {
            sum += area3(q);
            for (std::uint32_t i = 0; i < q.length(); ++i) EXPECT_LE((q[i] - o).dotProduct(n), 1e-9);
        }
        EXPECT_NEAR(sum, whole, 1e-9);
        WzGePolygon3d ca, cb;
        clipPolygonByPlane(p, ca, o, n, kClipTol);
        clipPolygonByPlane(p, cb, o, -n, kClipTol);
        EXPECT_NEAR(area3(ca) + area3(cb), whole, 1e-9);
    }
}
