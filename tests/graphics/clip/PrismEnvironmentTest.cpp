// The prism's geometry: boundary set-up, crossings of lines with the
// boundary, point tests and the polyline clipper, against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphics/clip/PrismTestSink.h"
#include "gi/clip/WzGiClipEnvironment.h"
#include "runtime/errors/WzError.h"

using WzGiClip::Environment;

namespace
{
WzArray<WzGePoint2d> envPoints(std::initializer_list<WzGePoint2d> pts)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : pts) a.append(p);
    return a;
}

// Collects the pieces a clip reports.
class PieceReactor : public WzGiClip::Reactor
{
public:
    std::vector<std::vector<WzGePoint3d>> pieces;
    std::vector<std::vector<int>> indices;
    std::vector<WzGePoint3d> current;
    std::vector<int> currentIdx;
    void addVertex(const WzGePoint3d& p, std::int32_t i) override
    {
        current.push_back(p);
        currentIdx.push_back(i);
    }
    void endPiece() override
    {
        pieces.push_back(current);
        indices.push_back(currentIdx);
        current.clear();
        currentIdx.clear();
    }
};

// Cyrus-Beck: the part of segment ab inside a convex ccw polygon, as [t0, t1].
bool convexClip(const std::vector<WzGePoint2d>& poly, const WzGePoint3d& a, const WzGePoint3d& b, double& t0,
                double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (std::size_t i = 0; i < poly.size(); ++i)
    {
        const WzGePoint2d& p = poly[i];
        const WzGePoint2d& q = poly[(i + 1) % poly.size()];
        // Inward normal of a ccw edge.
        const double nx = -(q.y - p.y), ny = q.x - p.x;
        const double num = nx * (a.x - p.x) + ny * (a.y - p.y);
        const double den = nx * dx + ny * dy;
        if (den == 0)
        {
            if (num < 0) return false;
            continue;
        }
        const double t = -num / den;
        if (den > 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    return t0 < t1;
}
}  // namespace

TEST(PrismEnvironment, BoundarySetUp)
{
    Environment env;
    env.set(envPoints({{3, 1}, {0, 4}}), Environment::kNoLower, Environment::kNoUpper, 1e-9);
    const std::vector<WzGePoint2d> expect = {{3, 1}, {3, 4}, {0, 4}, {0, 1}};
    ASSERT_EQ(env.polygon().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(env.polygon()[i].isEqualTo(expect[i])) << i;
    EXPECT_EQ(env.minX(), 0);
    EXPECT_EQ(env.maxX(), 3);
    EXPECT_EQ(env.minY(), 1);
    EXPECT_EQ(env.maxY(), 4);
    EXPECT_DOUBLE_EQ(env.xyTolerance(), 4e-9);
    EXPECT_DOUBLE_EQ(env.zTolerance(), 1e-9);
    // The ring runs clockwise, its twin counter-clockwise.
    auto signedArea = [](const std::vector<WzGiClip::RingNode>& ring) {
        double s = 0;
        const WzGiClip::RingNode* n = &ring[0];
        for (std::size_t i = 0; i < ring.size(); ++i, n = n->next)
            s += n->point->x * n->next->point->y - n->next->point->x * n->point->y;
        return s;
    };
    EXPECT_LT(signedArea(env.ring()), 0);
    EXPECT_GT(signedArea(env.ringCcw()), 0);

    // One point is refused and the prism stays.
    EXPECT_THROW(env.set(envPoints({{1, 1}}), 0, 1, 1e-9), WzError);
    EXPECT_EQ(env.polygon().size(), 4u);
    EXPECT_FALSE(env.hasLower());

    env.set(WzArray<WzGePoint2d>(), -2000, 3, 1e-9);
    EXPECT_FALSE(env.hasPolygon());
    EXPECT_DOUBLE_EQ(env.zTolerance(), 2000 * 1e-9);
    EXPECT_TRUE(env.enabled());
}

TEST(PrismEnvironment, PlaneClipTable)
{
    struct Case
    {
        double p, d, v;
        bool upper;
        bool keep;
        double t0, t1;
    } cases[] = {
        {0, 1, 0.25, false, true, 0.25, 1},   // enters at 0.25
        {0, 1, 0.25, true, true, 0, 0.25},    // leaves at 0.25
        {0, -1, -0.5, true, true, 0.5, 1},    // falling, enters below the upper plane
        {0, 1, 2, false, false, 0, 1},        // reaches the plane past the end
        {1e-11, 0, 0, false, true, 0, 1},     // parallel, on the kept side
        {-1e-3, 0, 0, false, false, 0, 1},    // parallel, outside
        {-5e-10, 0, 0, false, true, 0, 1},    // parallel, within the tolerance
        {0, 1, 1 + 5e-10, false, true, 1 + 5e-10, 1},  // touching the end within tolerance
    };
    for (const Case& c : cases)
    {
        double t0 = 0, t1 = 1;
        const bool keep = Environment::clipToPlane(c.p, c.d, c.v, t0, t1, c.upper, 1e-9);
        EXPECT_EQ(keep, c.keep) << c.p << " " << c.d << " " << c.v;
        if (keep && c.keep)
        {
            EXPECT_NEAR(t0, c.t0, 1e-12);
            EXPECT_NEAR(t1, c.t1, 1e-12);
        }
    }
}

TEST(PrismEnvironment, CrossingsThroughVerticesAndAlongEdges)
{
    Environment env;
    // A square given as a polygon, an L-shaped notch and a triangle.
    struct Case
    {
        WzArray<WzGePoint2d> boundary;
        WzGePoint3d p;
        WzGeVector3d d;
        std::vector<double> xs;  // x of the expected crossings (empty: misses)
    } cases[] = {
        // Diagonal through two opposite vertices: the boundary passes across.
        {envPoints({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), {-1, -1, 0}, {1, 1, 0}, {0, 4}},
        // Touching a convex vertex only.
        {envPoints({{0, 0}, {4, 0}, {2, 3}}), {-1, 3, 0}, {1, 0, 0}, {}},
        // Along the bottom edge: touches, no crossing.
        {envPoints({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), {-3, 0, 0}, {2, 0, 0}, {}},
        // Along an edge after which the boundary turns to the other side:
        // one crossing for the run (at its end in ring order, x = 0 here).
        {envPoints({{0, 0}, {2, 0}, {2, -1}, {4, -1}, {4, 2}, {0, 2}}), {-10, 0, 0}, {1, 0, 0}, {0, 4}},
        // Through a reflex vertex where the boundary passes across.
        {envPoints({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}), {2, -1, 0}, {0, 1, 0}, {0, 2}},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        env.set(c.boundary, Environment::kNoLower, Environment::kNoUpper, 1e-9);
        double t0 = -1e300, t1 = 1e300;
        const int cls = env.classifyLine(c.p, c.d, t0, t1);
        if (c.xs.empty())
        {
            EXPECT_EQ(cls, WzGiClip::kLineHidden) << k;
            continue;
        }
        ASSERT_EQ(cls, int(c.xs.size())) << k;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
        {
            const double t = env.crossings()[i];
            const double coord = std::fabs(c.d.x) > 0 ? c.p.x + t * c.d.x : c.p.y + t * c.d.y;
            EXPECT_NEAR(coord, c.xs[i], 1e-12) << k << " " << i;
        }
    }
}

TEST(PrismEnvironment, PointsOnRectangleEdgesAreOutside)
{
    Environment env;
    env.set(envPoints({{-1, -2}, {3, 5}}), Environment::kNoLower, Environment::kNoUpper, 1e-9);
    EXPECT_TRUE(env.isPointInside({0, 0, 7}));
    EXPECT_FALSE(env.isPointInside({-1, 0, 0}));
    EXPECT_FALSE(env.isPointInside({3, 5, 0}));
    EXPECT_FALSE(env.isPointInside({1, 5, 0}));
    // A segment lying on the rectangle's edge within tolerance is kept.
    PieceReactor r;
    const WzGePoint3d seg[2] = {{3 + 1e-9, -1, 0}, {3 + 1e-9, 4, 0}};
    EXPECT_EQ(env.clipPolyline(2, seg, r), WzGiClip::kPolylineInside);
    ASSERT_EQ(r.pieces.size(), 1u);
}

TEST(PrismEnvironment, ClipPolylineTable)
{
    Environment env;
    const WzArray<WzGePoint2d> pentagon = envPoints({{0, 0}, {4, -1}, {6, 2}, {3, 5}, {-1, 3}});
    env.set(pentagon, Environment::kNoLower, Environment::kNoUpper, 1e-9);

    PieceReactor inside;
    const WzGePoint3d in[3] = {{1, 1, 0}, {3, 1, 1}, {3, 3, 2}};
    EXPECT_EQ(env.clipPolyline(3, in, inside), WzGiClip::kPolylineInside);
    ASSERT_EQ(inside.pieces.size(), 1u);
    ASSERT_EQ(inside.pieces[0].size(), 3u);
    EXPECT_EQ(inside.indices[0], (std::vector<int>{0, 1, 1}));

    PieceReactor outside;
    const WzGePoint3d out[2] = {{10, 10, 0}, {12, 9, 0}};
    EXPECT_EQ(env.clipPolyline(2, out, outside), WzGiClip::kPolylineOutside);
    EXPECT_TRUE(outside.pieces.empty());

    // Crossing once: the piece ends on the edge (4,-1)-(6,2) at y = 0.5.
    PieceReactor once;
    const WzGePoint3d cross[2] = {{2, 0.5, 0}, {9, 0.5, 0}};
    EXPECT_EQ(env.clipPolyline(2, cross, once), WzGiClip::kPolylineCut);
    ASSERT_EQ(once.pieces.size(), 1u);
    ASSERT_EQ(once.pieces[0].size(), 2u);
    EXPECT_NEAR(once.pieces[0][1].x, 4 + 1.5 * 2 / 3.0, 1e-12);
    EXPECT_NEAR(once.pieces[0][1].y, 0.5, 1e-12);

    // A vertical segment between two planes is kept from plane to plane.
    env.set(pentagon, -1, 2, 1e-9);
    PieceReactor vertical;
    const WzGePoint3d up[2] = {{2, 2, -10}, {2, 2, 10}};
    EXPECT_EQ(env.clipPolyline(2, up, vertical), WzGiClip::kPolylineCut);
    ASSERT_EQ(vertical.pieces.size(), 1u);
    EXPECT_NEAR(vertical.pieces[0].front().z, -1, 1e-12);
    EXPECT_NEAR(vertical.pieces[0].back().z, 2, 1e-12);

    // A single point at the lower plane is outside, just above it inside.
    PieceReactor single;
    const WzGePoint3d onPlane{2, 2, -1};
    EXPECT_EQ(env.clipPolyline(1, &onPlane, single), WzGiClip::kPolylineOutside);
    const WzGePoint3d above{2, 2, -0.999};
    EXPECT_EQ(env.clipPolyline(1, &above, single), WzGiClip::kPolylineInside);
    EXPECT_EQ(single.pieces.size(), 1u);

    // A polyline that climbs out exactly at a vertex and comes back: two
    // pieces, every point within the planes.
    PieceReactor bounce;
    const WzGePoint3d zig[4] = {{1, 1, 0}, {2, 1, 2}, {3, 1, 5}, {3, 2, 0}};
    EXPECT_EQ(env.clipPolyline(4, zig, bounce), WzGiClip::kPolylineCut);
    EXPECT_EQ(bounce.pieces.size(), 2u);
    for (const auto& piece : bounce.pieces)
        for (const WzGePoint3d& p : piece) EXPECT_LE(p.z, 2 + 1e-9);
}

TEST(PrismEnvironment, SegmentsAgainstConvexPolygonClosedForm)
{
    // A rotated regular pentagon far from the origin, and segments in
    // arbitrary directions, some tiny, some through vertices.
    std::vector<WzGePoint2d> poly;
    const double cx = 1234.5, cy = -987.25, r = 17.0;
    for (int i = 0; i < 5; ++i)
    {
        const double a = 0.3 + i * 2 * M_PI / 5;
        poly.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    WzArray<WzGePoint2d> boundary;
    for (const WzGePoint2d& p : poly) boundary.append(p);
    Environment env;
    env.set(boundary, Environment::kNoLower, Environment::kNoUpper, 1e-9);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> u(-1.4, 1.4);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int k = 0; k < 4000; ++k)
    {
        WzGePoint3d a(cx + r * u(rng), cy + r * u(rng), 0), b;
        const int kind = pick(rng);
        if (kind == 0) b = WzGePoint3d(a.x + 1e-7 * u(rng), a.y + 1e-7 * u(rng), 0);
        else if (kind == 1) b = WzGePoint3d(poly[k % 5].x, poly[k % 5].y, 0);
        else b = WzGePoint3d(cx + r * u(rng), cy + r * u(rng), 0);
        if (kind == 2) a = WzGePoint3d(poly[(k + 2) % 5].x, poly[(k + 2) % 5].y, 0);
        double t0, t1;
        const bool expectInside = convexClip(poly, a, b, t0, t1);
        PieceReactor rx;
        const WzGePoint3d seg[2] = {a, b};
        env.clipPolyline(2, seg, rx);
        double got = 0;
        for (const auto& piece : rx.pieces)
        {
            got += prismTestLength(piece);
            for (const WzGePoint3d& p : piece) EXPECT_TRUE(prismTestInside(poly, p.x, p.y, 1e-7)) << k;
        }
        const double len = a.distanceTo(b);
        const double expectLen = expectInside ? (t1 - t0) * len : 0.0;
        EXPECT_NEAR(got, expectLen, 1e-8 * std::max(1.0, len)) << k << " kind " << kind;
    }
}

TEST(PrismEnvironment, RectangleIgnoresCrossingsOfAnotherSearch)
{
    // A search along some other line leaves parameters in the list; the
    // rectangle's slab clip must not take them for its own.
    Environment env;
    env.set(envPoints({{-0.5, -2.25}, {2.25, -1.125}}), -1.375, Environment::kNoUpper, 1e-9);
    env.crossings() = {0.25, 0.5};
    PieceReactor r;
    const WzGePoint3d seg[2] = {{1.25, 0.375, 1}, {-0.375, -1.875, -2.5}};
    EXPECT_EQ(env.clipPolyline(2, seg, r), WzGiClip::kPolylineCut);
    ASSERT_EQ(r.pieces.size(), 1u);
    ASSERT_EQ(r.pieces[0].size(), 2u);
    // From y = -1.125 down to z = -1.375: t from 2/3 to 19/28.
    EXPECT_NEAR(r.pieces[0][0].y, -1.125, 1e-12);
    EXPECT_NEAR(r.pieces[0][1].z, -1.375, 1e-12);
}

TEST(PrismEnvironment, CoincidentBoundaryKeepsNothing)
{
    Environment env;
    env.set(envPoints({{1, 1}, {1, 1}, {1, 1}}), Environment::kNoLower, Environment::kNoUpper, 1e-9);
    EXPECT_TRUE(env.isEmptyRegion());
    PieceReactor r;
    const WzGePoint3d seg[2] = {{0, 0, 0}, {2, 2, 0}};
    EXPECT_EQ(env.clipPolyline(2, seg, r), WzGiClip::kPolylineOutside);
    double t0 = -1e300, t1 = 1e300;
    EXPECT_EQ(env.classifyLine(seg[0], WzGeVector3d(1, 1, 0), t0, t1), WzGiClip::kLineHidden);
    EXPECT_FALSE(env.isPointInside({1, 1, 0}));
    // Planes the wrong way round keep nothing either.
    env.set(WzArray<WzGePoint2d>(), -10.125, -12.25, 1e-9);
    EXPECT_TRUE(env.isEmptyRegion());
    const WzGePoint3d down[2] = {{0, 0, 0}, {0, 0, -20}};
    EXPECT_EQ(env.clipPolyline(2, down, r), WzGiClip::kPolylineOutside);
}
