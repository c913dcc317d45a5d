// Inputs the clipper was not written around: points that are not numbers,
// extrusions across the prism, coordinates far from the origin or tiny,
// boundaries with repeated or collinear points, both orientations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/clip/WzGiOrthoClipper.h"

namespace
{
WzArray<WzGePoint2d> hostilePoints(std::initializer_list<WzGePoint2d> pts)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : pts) a.append(p);
    return a;
}

bool hostileFinite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

class PrismHostileTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        WzRxObjectPtr p = WzGiOrthoClipper::desc()->createObject();
        m_pClipper = WzGiOrthoClipperPtr(dynamic_cast<WzGiOrthoClipper*>(p.get()));
        ASSERT_TRUE(m_pClipper);
        m_pClipper->input().addSource(m_entry);
        m_pClipper->output().setDestination(m_sink);
        WzArray<double> devs;
        for (int i = 0; i < 5; ++i) devs.append(0.01);
        m_pClipper->setDeviationValues(devs);
    }
    void TearDown() override { m_pClipper = nullptr; }
    WzGiConveyorGeometry& in() { return m_entry.geometry(); }
    double keptLength() const
    {
        double s = 0;
        for (const ConveyorCall& c : m_sink.calls)
            if (c.op == "polyline") s += prismTestLength(c.points);
        return s;
    }

    WzGiConveyorEntryPoint m_entry;
    PrismSink m_sink;
    WzGiOrthoClipperPtr m_pClipper;
};

// A point that is not a number breaks a polyline there and never reaches the
// output; the finite rest is clipped as usual. Boundaries: a rectangle, a
// pentagon, and planes alone.
TEST_F(PrismHostileTest, PointsThatAreNotNumbersNeverPassOn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGePoint3d line[5] = {{1, 1, 0}, {2, 1, 0}, {2, nan, 0}, {3, 2, 0}, {3, 3, 0}};
    const WzArray<WzGePoint2d> boundaries[3] = {hostilePoints({{0, 0}, {10, 10}}),
                                                hostilePoints({{0, 0}, {10, 0}, {12, 6}, {5, 11}, {-2, 6}}),
                                                WzArray<WzGePoint2d>()};
    for (int b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        m_pClipper->setBoundary(boundaries[b], true, -5, b == 2, 5);
        m_sink.calls.clear();
        in().polylineProc(5, line, nullptr, nullptr, -1);
        in().polylineProc(1, line + 2, nullptr, nullptr, -1);
        for (const ConveyorCall& c : m_sink.calls)
            for (const WzGePoint3d& p : prismUsedPoints(c)) EXPECT_TRUE(hostileFinite(p)) << c.op;
        // The two finite segments, each whole.
        EXPECT_NEAR(keptLength(), 2, 1e-12);
        m_sink.calls.clear();
        const WzGePoint3d square[4] = {{1, 1, 0}, {nan, 1, 0}, {3, 3, 0}, {1, 3, 0}};
        in().polygonProc(4, square, nullptr, nullptr);
        const std::int32_t faces[5] = {4, 0, 1, 2, 3};
        in().shellProc(4, square, 5, faces, nullptr, nullptr, nullptr);
        in().xlineProc({1, 1, 0}, {nan, 2, 0});
        for (const ConveyorCall& c : m_sink.calls)
            for (const WzGePoint3d& p : prismUsedPoints(c)) EXPECT_TRUE(hostileFinite(p)) << c.op;
    }
}

namespace
{
// The area of everything a call fills: polygons, shell faces (holes taken
// off), mesh cells as two triangles each are not expected here.
double hostileFilledArea(const ConveyorCall& c)
{
    if (c.op == "polygon") return prismTestArea(c.points);
    if (c.op != "shell") return 0;
    double area = 0;
    for (std::size_t i = 0; i < c.faces.size();)
    {
        const std::int32_t count = c.faces[i];
        const std::size_t m = std::size_t(std::abs(count));
        std::vector<WzGePoint3d> loop;
        for (std::size_t k = 1; k <= m && i + k < c.faces.size(); ++k) loop.push_back(c.points[std::size_t(c.faces[i + k])]);
        area += (count < 0 ? -1 : 1) * prismTestArea(loop);
        i += m + 1;
    }
    return area;
}
}  // namespace

// Extrusions carry a primitive beyond its points: a sideways one sweeps cut
// pieces out of the boundary, one along Z reaches past the planes while its
// base lies outside them. Everything drawn, swept by the extrusion it comes
// with, stays in the prism; what stays has the area of the solid's walls
// within the prism.
TEST_F(PrismHostileTest, ExtrusionsStayInThePrism)
{
    const WzArray<WzGePoint2d> pentagon = hostilePoints({{0, 0}, {10, 0}, {12, 6}, {5, 11}, {-2, 6}});
    const std::vector<WzGePoint2d> region(pentagon.begin(), pentagon.end());
    auto checkInside = [&](double lowerZ, double upperZ) {
        for (const ConveyorCall& c : m_sink.calls)
            for (const WzGePoint3d& p : prismUsedPoints(c))
            {
                EXPECT_TRUE(prismTestInside(region, p.x, p.y, 1e-9)) << c.op << " " << p.x << ", " << p.y;
                EXPECT_GE(p.z, lowerZ - 1e-9) << c.op;
                EXPECT_LE(p.z, upperZ + 1e-9) << c.op;
                if (c.extrusion)
                {
                    const WzGePoint3d q = p + *c.extrusion;
                    EXPECT_TRUE(prismTestInside(region, q.x, q.y, 1e-9)) << c.op << " swept " << q.x << ", " << q.y;
                    EXPECT_GE(q.z, lowerZ - 1e-9) << c.op;
                    EXPECT_LE(q.z, upperZ + 1e-9) << c.op;
                }
            }
    };
    // A flat polyline inside, swept across the slanted edge (10, 0)-(12, 6).
    m_pClipper->setBoundary(pentagon, false, 0, false, 0);
    const WzGePoint3d line[3] = {{6, 1, 2}, {8, 3, 2}, {9, 5, 2}};
    const WzGeVector3d sideways(4, -1, 0);
    in().polylineProc(3, line, nullptr, &sideways, -1);
    EXPECT_FALSE(m_sink.calls.empty());
    checkInside(-1e300, 1e300);

    // A square swept sideways out of the pentagon.
    m_sink.calls.clear();
    const WzGePoint3d square[4] = {{8, 1, 0}, {9, 1, 0}, {9, 2, 0}, {8, 2, 0}};
    in().polygonProc(4, square, nullptr, &sideways);
    EXPECT_FALSE(m_sink.calls.empty());
    checkInside(-1e300, 1e300);

    // A unit square at z = 0 extruded by 10 between the planes 2 and 5: the
    // four walls from 2 to 5 remain, 3 each.
    m_sink.calls.clear();
    m_pClipper->setBoundary(pentagon, true, 2, true, 5);
    const WzGePoint3d unit[4] = {{3, 3, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}};
    const WzGeVector3d up(0, 0, 10);
    in().polygonProc(4, unit, nullptr, &up);
    double area = 0;
    for (const ConveyorCall& c : m_sink.calls) area += hostileFilledArea(c);
    EXPECT_NEAR(area, 4 * 3, 1e-9);
    checkInside(2, 5);
}

// Faces resting on the boundary: all vertices on it and no edge crossing it
// says nothing about the inside. A triangle in the notch of a concave
// boundary, two sides along boundary edges, lies outside and keeps nothing,
// flat or steep; its mirror image below the edge lies inside and passes as
// it came.
TEST_F(PrismHostileTest, FacesRestingOnTheBoundary)
{
    m_pClipper->setBoundary(hostilePoints({{0, 0}, {4, 0}, {4, 4}, {9, 1}, {0, -15.875}}), false, 0, false, 0);
    const WzGePoint3d flat[3] = {{2.75, 0, 0}, {4, 0, 0}, {4, 1, 0}};
    const WzGePoint3d steep[3] = {{2.75, 0, 0}, {4, 0, 4}, {4, 1, -15.875}};
    const std::int32_t face[4] = {3, 0, 1, 2};
    for (const WzGePoint3d* tri : {flat, steep})
    {
        m_sink.calls.clear();
        in().polygonProc(3, tri, nullptr, nullptr);
        in().shellProc(3, tri, 4, face, nullptr, nullptr, nullptr);
        in().meshProc(2, 2, std::vector<WzGePoint3d>{tri[0], tri[1], tri[2], tri[2]}.data(), nullptr, nullptr, nullptr);
        double area = 0;
        for (const ConveyorCall& c : m_sink.calls) area += hostileFilledArea(c);
        EXPECT_NEAR(area, 0, 1e-9) << m_sink.calls.size() << " calls";
    }
    m_sink.calls.clear();
    const WzGePoint3d below[3] = {{1, 0, 0}, {4, 0, 0}, {4, -1, 0}};
    in().polygonProc(3, below, nullptr, nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "polygon");
    ASSERT_EQ(m_sink.calls[0].points.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_sink.calls[0].points[std::size_t(i)].x, below[i].x);
        EXPECT_EQ(m_sink.calls[0].points[std::size_t(i)].y, below[i].y);
    }
}

// A polygon leaning off the vertical by 1e-7 is cut in its own plane, where
// the boundary projects ten million times longer: the cut keeps to the
// boundary as closely as for any other plane, and keeps the area over the
// inside part of the trace.
TEST_F(PrismHostileTest, NearlyVerticalPolygonsKeepToTheBoundary)
{
    const WzArray<WzGePoint2d> pentagon = hostilePoints({{0, 0}, {10, 0}, {12, 6}, {5, 11}, {-2, 6}});
    const std::vector<WzGePoint2d> region(pentagon.begin(), pentagon.end());
    m_pClipper->setBoundary(pentagon, false, 0, false, 0);
    const double a = 0.3, lean = 1e-7;
    const WzGeVector3d u(std::cos(a), std::sin(a), 0), v(-lean * std::sin(a), lean * std::cos(a), 1);
    const WzGePoint3d base(5, 5, 0);
    auto at = [&](double s, double t) { return base + u * s + v * t; };
    const WzGePoint3d quad[4] = {at(-20, -10), at(20, -10), at(20, 10), at(-20, 10)};
    in().polygonProc(4, quad, nullptr, nullptr);
    double area = 0;
    for (const ConveyorCall& c : m_sink.calls)
    {
        area += hostileFilledArea(c);
        for (const WzGePoint3d& p : prismUsedPoints(c))
            EXPECT_TRUE(prismTestInside(region, p.x, p.y, 1e-9)) << p.x << ", " << p.y << ", " << p.z;
    }
    // The trace through (5, 5) along u: where it leaves the pentagon on
    // either side, by an independent search along the line.
    auto inside = [&](double s) { return prismTestInside(region, 5 + s * u.x, 5 + s * u.y, 0); };
    auto edge = [&](double lo, double hi) {
        for (int i = 0; i < 200; ++i)
        {
            const double mid = (lo + hi) / 2;
            (inside(mid) == inside(lo) ? lo : hi) = mid;
        }
        return lo;
    };
    const double length = edge(0, 20) - edge(0, -20);
    EXPECT_NEAR(area, length * 20 * v.length(), 1e-4);
}

// Infinite lines against a boundary far smaller than the clipper's
// tolerance at its distance from the origin: the boundary is closed, so what
// comes out is bounded, never a ray or a line. Also at ordinary sizes, in
// both directions and through vertices.
TEST_F(PrismHostileTest, LinesThroughAClosedBoundaryComeOutBounded)
{
    const WzGePoint2d shape[5] = {{0, 0}, {10, 0}, {12, 6}, {5, 11}, {-2, 6}};
    for (const double s : {1.0, 1e-3, 1.5e-9})
    {
        SCOPED_TRACE(s);
        const WzGePoint2d c(-768, -768);
        WzArray<WzGePoint2d> boundary;
        for (const WzGePoint2d& p : shape) boundary.append(WzGePoint2d(c.x + s * p.x, c.y + s * p.y));
        m_pClipper->setBoundary(boundary, false, 0, false, 0);
        m_sink.calls.clear();
        auto at = [&](double x, double y) { return WzGePoint3d(c.x + s * x, c.y + s * y, 0); };
        in().xlineProc(at(0, 5), at(1, 5.3));
        in().xlineProc(at(1, 5.3), at(0, 5));
        in().xlineProc(at(10, 0), at(5, 11));  // through two vertices
        in().rayProc(at(5, 5), at(6, 4));
        in().xlineDirProc(at(-2, 6), WzGeVector3d(s, 0, 0));  // along a vertex row
        for (const ConveyorCall& c2 : m_sink.calls)
        {
            EXPECT_EQ(c2.op, "polyline");
            for (const WzGePoint3d& p : c2.points)
            {
                EXPECT_GE(p.x, c.x - 3 * s - 1e-6);
                EXPECT_LE(p.x, c.x + 13 * s + 1e-6);
            }
        }
        if (s == 1.0)
        {
            // The first line from (-1.4.., ...) to the far edge: both
            // directions give the same length; the ray from (5, 5) inside.
            ASSERT_EQ(m_sink.calls.size(), 5u);
            EXPECT_NEAR(prismTestLength(m_sink.calls[0].points), prismTestLength(m_sink.calls[1].points), 1e-12);
            EXPECT_NEAR(prismTestLength(m_sink.calls[2].points), std::hypot(5, 11), 1e-9);
        }
    }
}

// One region, many spellings: clockwise or counter-clockwise, starting
// anywhere, with a repeated vertex or an extra vertex in the middle of an
// edge, a rectangle by two corners or by four. The same primitives keep the
// same lengths and areas under each spelling.
TEST_F(PrismHostileTest, BoundarySpellingsKeepTheSame)
{
    std::mt19937 rng(5301);
    std::uniform_real_distribution<double> coord(-3, 15), height(-2, 2);
    struct Prim
    {
        int kind;
        std::vector<WzGePoint3d> p;
    };
    std::vector<Prim> prims;
    for (int i = 0; i < 300; ++i)
    {
        Prim q{i % 4, {}};
        const int n = q.kind == 0 ? 3 : q.kind == 3 ? 2 : q.kind == 1 ? 3 : 4;
        // Points on the eighths grid so that vertices and edges meet exactly.
        for (int k = 0; k < n; ++k)
            q.p.emplace_back(std::round(coord(rng) * 8) / 8, std::round(coord(rng) * 8) / 8,
                             q.kind == 2 ? 0.0 : std::round(height(rng) * 8) / 8);
        if (q.kind == 2) q.p[3] = q.p[0] + (q.p[2] - q.p[1]);  // a parallelogram
        prims.push_back(std::move(q));
    }
    auto measure = [&](const WzArray<WzGePoint2d>& boundary) {
        m_pClipper->setBoundary(boundary, true, -1, true, 1.5);
        m_sink.calls.clear();
        const std::int32_t quadFace[5] = {4, 0, 1, 2, 3};
        for (const Prim& q : prims)
        {
            switch (q.kind)
            {
            case 0: in().polylineProc(3, q.p.data(), nullptr, nullptr, -1); break;
            case 1: in().polygonProc(3, q.p.data(), nullptr, nullptr); break;
            case 2: in().shellProc(4, q.p.data(), 5, quadFace, nullptr, nullptr, nullptr); break;
            default: in().xlineProc(q.p[0], q.p[1]); break;
            }
        }
        double length = 0, area = 0;
        for (const ConveyorCall& c : m_sink.calls)
        {
            if (c.op == "polyline") length += prismTestLength(c.points);
            area += hostileFilledArea(c);
        }
        return std::make_pair(length, area);
    };
    auto spell = [](std::vector<WzGePoint2d> pts, bool reverse, std::size_t start, int repeat, int split) {
        if (split >= 0)
        {
            const WzGePoint2d a = pts[std::size_t(split)], b = pts[(std::size_t(split) + 1) % pts.size()];
            pts.insert(pts.begin() + split + 1, WzGePoint2d((a.x + b.x) / 2, (a.y + b.y) / 2));
        }
        if (repeat >= 0) pts.insert(pts.begin() + repeat, pts[std::size_t(repeat)]);
        if (reverse) std::reverse(pts.begin(), pts.end());
        std::rotate(pts.begin(), pts.begin() + std::ptrdiff_t(start % pts.size()), pts.end());
        WzArray<WzGePoint2d> a;
        for (const WzGePoint2d& p : pts) a.append(p);
        return a;
    };
    const std::vector<WzGePoint2d> star = {{0, 0}, {6, 2}, {12, 0}, {10, 6}, {12, 12}, {6, 8}, {0, 12}, {2, 6}};
    const auto base = measure(spell(star, false, 0, -1, -1));
    EXPECT_GT(base.first, 10);
    EXPECT_GT(base.second, 10);
    const struct
    {
        bool reverse;
        std::size_t start;
        int repeat, split;
    } variants[] = {{true, 0, -1, -1}, {false, 3, -1, -1}, {true, 5, -1, -1}, {false, 0, 2, -1},
                    {true, 1, 7, -1},  {false, 0, -1, 1},  {true, 4, 3, 6},   {false, 6, 0, 0}};
    for (const auto& v : variants)
    {
        SCOPED_TRACE(testing::Message() << v.reverse << " " << v.start << " " << v.repeat << " " << v.split);
        const auto m = measure(spell(star, v.reverse, v.start, v.repeat, v.split));
        EXPECT_NEAR(m.first, base.first, 1e-9 * base.first);
        EXPECT_NEAR(m.second, base.second, 1e-9 * base.second);
    }
    // A rectangle by two corners (either pair of opposite corners) and by
    // its four corners either way round.
    const auto rect = measure(hostilePoints({{1, 2}, {9, 10}}));
    const WzArray<WzGePoint2d> rects[] = {
        hostilePoints({{9, 10}, {1, 2}}), hostilePoints({{1, 2}, {9, 2}, {9, 10}, {1, 10}}),
        hostilePoints({{1, 10}, {9, 10}, {9, 2}, {1, 2}}), hostilePoints({{1, 2}, {9, 2}, {9, 2}, {9, 10}, {1, 10}}),
        hostilePoints({{1, 2}, {5, 2}, {9, 2}, {9, 10}, {1, 10}})};
    for (const WzArray<WzGePoint2d>& r : rects)
    {
        SCOPED_TRACE(r.length());
        const auto m = measure(r);
        EXPECT_NEAR(m.first, rect.first, 1e-9 * rect.first);
        EXPECT_NEAR(m.second, rect.second, 1e-9 * rect.second);
    }
}

// A face with more than four vertices far from the origin, tilted, cut by
// an upper plane through its middle: the cut runs at the plane's height
// (within the clipper's tolerance there) and keeps half the face.
TEST_F(PrismHostileTest, FarComplexFacesAreCutAtThePlanesHeight)
{
    const double r = 1e8;
    const WzGePoint3d centre(1.7e10, 1.71e10, 1.72e10);
    const WzGeVector3d u = WzGeVector3d(0.6, 0.8, 0).normal(), v = WzGeVector3d(-0.8 * 0.5, 0.6 * 0.5, 0.866).normal();
    std::vector<WzGePoint3d> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.push_back(centre + u * (r * std::cos(i * M_PI / 3)) + v * (r * std::sin(i * M_PI / 3 + 0.1)));
    const std::int32_t face[7] = {6, 0, 1, 2, 3, 4, 5};
    m_pClipper->setBoundary(hostilePoints({{1.6e10, 1.6e10}, {1.8e10, 1.8e10}}), false, 0, true, centre.z);
    in().shellProc(6, hexagon.data(), 7, face, nullptr, nullptr, nullptr);
    double area = 0;
    for (const ConveyorCall& c : m_sink.calls)
    {
        area += hostileFilledArea(c);
        for (const WzGePoint3d& p : prismUsedPoints(c)) EXPECT_LE(p.z, centre.z + 1e-9 * centre.z) << p.z - centre.z;
    }
    // The plane through the centre halves the (centrally symmetric) hexagon.
    EXPECT_NEAR(area, prismTestArea(hexagon) / 2, 1e-9 * prismTestArea(hexagon));
}

TEST_F(PrismHostileTest, TinyFacesAreCutAtThePlanesHeight)
{
    // Faces far smaller than a unit, tilted, near and off the origin: the
    // plane through their centre keeps the lower half, as for any size.
    struct Case
    {
        double r;
        WzGePoint3d centre;
        int sides;
    };
    const Case cases[] = {
        {1e-8, {3e-8, 2e-8, 1e-8}, 6}, {1e-8, {3e-8, 2e-8, 1e-8}, 4}, {1e-5, {-2e-5, 1e-5, 3e-5}, 6},
        {1e-5, {-2e-5, 1e-5, 3e-5}, 4}, {1e-8, {1.0, 2.0, 3.0}, 6},
    };
    const WzGeVector3d u = WzGeVector3d(0.6, 0.8, 0).normal(), v = WzGeVector3d(-0.8 * 0.5, 0.6 * 0.5, 0.866).normal();
    for (const Case& c : cases)
    {
        m_sink.calls.clear();
        std::vector<WzGePoint3d> face;
        std::vector<std::int32_t> list = {c.sides};
        for (int i = 0; i < c.sides; ++i)
        {
            const double a = i * 2 * M_PI / c.sides;
            face.push_back(c.centre + u * (c.r * std::cos(a)) + v * (c.r * std::sin(a + 0.1)));
            list.push_back(i);
        }
        m_pClipper->setBoundary(hostilePoints({{c.centre.x - 10 * c.r, c.centre.y - 10 * c.r},
                                               {c.centre.x + 10 * c.r, c.centre.y + 10 * c.r}}),
                                false, 0, true, c.centre.z);
        in().shellProc(std::uint32_t(face.size()), face.data(), std::int32_t(list.size()), list.data(), nullptr,
                       nullptr, nullptr);
        double area = 0;
        for (const ConveyorCall& call : m_sink.calls)
        {
            area += hostileFilledArea(call);
            for (const WzGePoint3d& p : prismUsedPoints(call))
                EXPECT_LE(p.z, c.centre.z + 1e-6 * c.r) << "r " << c.r << " sides " << c.sides << " above by "
                                                        << p.z - c.centre.z;
        }
        // Each face is centrally symmetric (even sides): the plane halves it.
        EXPECT_NEAR(area, prismTestArea(face) / 2, 1e-6 * prismTestArea(face)) << "r " << c.r << " sides " << c.sides;
    }
}

TEST_F(PrismHostileTest, PolylineVertexAboveABoundaryVertexIsCut)
{
    // A concave boundary with notches, and a polyline one of whose vertices
    // lies straight above a notch corner (same x) but outside: found by the
    // fuzz harness at a size of 1e-5, checked here at that size and at 1.
    const double bx[8] = {1.6689300537109375e-05, 3.0279159545898438e-05, -4.291534423828125e-06,
                          -1.0251998901367188e-05, -7.8678131103515625e-06, -1.1682510375976562e-05,
                          -1.2636184692382812e-05, -1.3113021850585938e-05};
    const double by[8] = {9.5367431640625e-06, -6.4373016357421875e-06, -7.8678131103515625e-06,
                          -1.0728836059570312e-05, -1.1444091796875e-05, -1.0728836059570312e-05,
                          -1.4066696166992188e-05, -1.0728836059570312e-05};
    const double px[6] = {-1.430511474609375e-06, -1.1682510375976562e-05, -6.4373016357421875e-06,
                          -4.76837158203125e-06, -1.9073486328125e-05, -3.814697265625e-06};
    const double py[6] = {-1.4781951904296875e-05, -7.152557373046875e-06, -1.9073486328125e-05,
                          -1.8835067749023438e-05, -3.0040740966796875e-05, -3.814697265625e-06};
    for (const double s : {1.0, 1e5})
    {
        m_sink.calls.clear();
        std::vector<WzGePoint2d> region;
        WzArray<WzGePoint2d> boundary;
        for (int i = 0; i < 8; ++i)
        {
            region.emplace_back(bx[i] * s, by[i] * s);
            boundary.append(region.back());
        }
        m_pClipper->setBoundary(boundary, false, 0, false, 0);
        std::vector<WzGePoint3d> line;
        for (int i = 0; i < 6; ++i) line.emplace_back(px[i] * s, py[i] * s, 0.0);
        in().polylineProc(6, line.data(), nullptr, nullptr, -1);
        for (const ConveyorCall& c : m_sink.calls)
            for (const WzGePoint3d& p : prismUsedPoints(c))
                EXPECT_TRUE(prismTestInside(region, p.x, p.y, 1e-9 * s)) << "size " << s << ": " << p.x << ", " << p.y;
    }
}

// Small triangles away from the origin, in both orientations (their
// orientation summed about the origin comes out 0 or of either sign): a
// string through one keeps exactly the chord inside it.
TEST_F(PrismHostileTest, SmallFarBoundariesInBothOrientations)
{
    for (const double offset : {0.0, 1e4, -3e3})
        for (const double size : {1e-3, 1e-4})
            for (const bool reversed : {false, true})
            {
                SCOPED_TRACE(testing::Message() << offset << " " << size << " " << reversed);
                const WzGePoint2d a(offset, offset), b(offset + size, offset),
                    c(offset + size * 0.3, offset + size * 0.7);
                const WzArray<WzGePoint2d> boundary = reversed ? hostilePoints({c, b, a}) : hostilePoints({a, b, c});
                m_pClipper->setBoundary(boundary, false, 0, false, 0);
                m_sink.clear();
                // Through the middle height: the chord there is half the base.
                const double y = offset + size * 0.35;
                const WzGePoint3d pts[3] = {{offset - size, y, 0}, {offset + size * 0.5, y, 0},
                                            {offset + size * 2, y, 0}};
                in().polylineProc(3, pts, nullptr, nullptr, -1);
                EXPECT_NEAR(keptLength(), size * 0.5, size * 1e-3);
            }
}

// A pentagon under a millionth of a unit across, 32 units from the origin,
// cutting an eight-point string that runs through it (a fuzz finding): what
// comes out lies in the pentagon.
TEST_F(PrismHostileTest, TinyFarBoundaryCutsAStringThroughIt)
{
    const WzArray<WzGePoint2d> boundary =
        hostilePoints({{-32.00000052899122, -32.000000059604645},
                       {-32.000000052154064, -32.00000033527613},
                       {-32.00000011920929, -32.00000014156103},
                       {-32.00000024586916, -32.00000016391277},
                       {-32.00000091642141, -31.999999821186066}});
    m_pClipper->setBoundary(boundary, false, 0, false, 0);
    const WzGePoint3d pts[8] = {{-32.000000171363354, -32.00000011920929, -32.00000009685755},
                                {-31.99999936670065, -31.99999936670065, -31.99999936670065},
                                {-31.99999936670065, -31.99999936670065, -31.99999936670065},
                                {-32.000000305473804, -31.99999936670065, -31.99999936670065},
                                {-31.99999936670065, -31.99999936670065, -31.99999936670065},
                                {-31.99999936670065, -31.99999936670065, -31.99999936670065},
                                {-31.99999936670065, -32.000000327825546, -32.000000320374966},
                                {-32.000000320374966, -32.000000320374966, -31.999999821186066}};
    in().polylineProc(8, pts, nullptr, nullptr, -1);
    const std::vector<WzGePoint2d> poly(boundary.begin(), boundary.end());
    // Within the clipper's tolerance, 1e-9 of the coordinates.
    for (const ConveyorCall& c : m_sink.calls)
        for (const WzGePoint3d& p : c.points)
            EXPECT_TRUE(prismTestInside(poly, p.x, p.y, 4e-8)) << c.op << " " << p.x << " " << p.y;
}

// Far from the origin (7e14, coordinates on a grid of 2^21): a polygon cut
// by the upper plane alone keeps below it, within the clipper's relative
// tolerance.
TEST_F(PrismHostileTest, FarPolygonCutByTheUpperPlane)
{
    const double o = 721279594266624.0;
    const WzArray<WzGePoint2d> boundary = hostilePoints(
        {{721279598460928.0, 721279619694592.0}, {o, o}, {721279646171136.0, 721279646171136.0},
         {721279646171136.0, 721279646171136.0}, {721279646171136.0, 721279640403968.0},
         {721279599247360.0, 721279604490240.0}, {721279623626752.0, 721279611305984.0},
         {721279625199616.0, 721279594790912.0}});
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.1);
    m_pClipper->setDeviationValues(devs);
    m_pClipper->setBoundary(boundary, false, 0, true, o);
    const WzGePoint3d pts[8] = {{721279606849536.0, 721279594790912.0, 721279595315200.0},
                                {721279623626752.0, 721279627821056.0, 721279623626752.0},
                                {721279646171136.0, 721279638306816.0, 721279661113344.0},
                                {721279595053056.0, 721279594266624.0, 721279594790912.0},
                                {721279625723904.0, 721279652986880.0, 721279629393920.0},
                                {721279629918208.0, 721279629918208.0, 721279627821056.0},
                                {721279636209664.0, 721279646171136.0, 721279646171136.0},
                                {721279646171136.0, 721279613403136.0, 721279646171136.0}};
    const WzGePoint3d before[8] = {{721279632015360.0, 721279594528768.0, 721279640403968.0},
                                   {721279595315200.0, 721279623626752.0, 721279657181184.0},
                                   {721279627821056.0, 721279640403968.0, 721279623626752.0},
                                   {721279627821056.0, 721279646171136.0, 721279607111680.0},
                                   {721279608684544.0, 721279617073152.0, 721279626248192.0},
                                   {721279611568128.0, 721279625723904.0, 721279614976000.0},
                                   {721279619956736.0, 721279622053888.0, 721279620743168.0},
                                   {721279606849536.0, 721279607635968.0, 721279622578176.0}};
    in().polylineProc(8, before, nullptr, nullptr, -1);
    in().polygonProc(8, pts, nullptr, nullptr);
    const double h = 721279661113344.0;
    const WzGePoint3d above[6] = {{721279645646848.0, 721279646171136.0, 721279646171136.0},
                                  {h, h, h}, {h, h, h}, {h, 721279611305984.0, h}, {h, h, h},
                                  {h, h, 721279646171136.0}};
    const WzGeVector3d up = above[1] - above[0];
    in().polygonProc(6, above, nullptr, &up);
    const WzGePoint3d at[6] = {{721279640403968.0, 721279632015360.0, 721279627821056.0},
                               {721279623626752.0, 721279611305984.0, 721279627821056.0},
                               {o, o, o}, {o, o, o}, {o, o, o}, {o, o, o}};
    const WzGeVector3d along = at[1] - at[0];
    in().polygonProc(6, at, nullptr, &along);
    for (const ConveyorCall& c : m_sink.calls)
    {
        for (const WzGePoint3d& p : c.points) EXPECT_LE(p.z, o + 1e-8 * o) << c.op << " " << p.z - o;
        if (c.extrusion)
        {
            for (const WzGePoint3d& p : c.points) EXPECT_LE(p.z + c.extrusion->z, o + 1e-8 * o) << c.op;
        }
    }
}

// Lines through boundaries a few times the clipper's tolerance across (1e-9
// of the coordinates: 1.6e-8 at 16 units from the origin), in any direction
// and nearly along an edge: a vertex that close to the line counts as on it,
// so what is kept may pass the boundary's box by that tolerance, never more.
TEST_F(PrismHostileTest, LinesThroughTinyBoundariesStayWithinTheirBox)
{
    std::mt19937 rng(1616);
    std::uniform_real_distribution<double> unit(0, 1), angle(0, 6.283185307179586);
    const double tolerance = 16e-9;
    int checked = 0;
    for (const double size : {1e-6, 1e-7, 3e-8})
    {
        SCOPED_TRACE(size);
        for (int trial = 0; trial < 600; ++trial)
        {
            const WzGePoint2d c(-16, -16);
            // A star-shaped pentagon: vertices at rising angles, random radii.
            WzArray<WzGePoint2d> boundary;
            const double a0 = angle(rng);
            double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
            for (int k = 0; k < 5; ++k)
            {
                const double a = a0 + k * 1.2566370614359172 + 0.4 * (unit(rng) - 0.5);
                const double r = size * (0.2 + 0.8 * unit(rng));
                const WzGePoint2d p(c.x + r * std::cos(a), c.y + r * std::sin(a));
                boundary.append(p);
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
            m_pClipper->setBoundary(boundary, false, 0, false, 0);
            m_sink.calls.clear();
            // Through a point inside, along an edge slightly turned or in any
            // direction, both ways.
            const int e = int(unit(rng) * 5) % 5;
            const double dx = boundary[(e + 1) % 5].x - boundary[e].x, dy = boundary[(e + 1) % 5].y - boundary[e].y;
            const double turn = trial % 2 ? (unit(rng) - 0.5) * 1e-3 : angle(rng);
            WzGeVector3d dir(dx * std::cos(turn) - dy * std::sin(turn), dx * std::sin(turn) + dy * std::cos(turn), 0);
            dir = dir / dir.length();
            const WzGePoint3d through(c.x + (unit(rng) - 0.5) * 0.3 * size, c.y + (unit(rng) - 0.5) * 0.3 * size, 0);
            in().xlineDirProc(through, dir);
            in().xlineDirProc(through, -dir);
            for (const ConveyorCall& call : m_sink.calls)
            {
                ASSERT_EQ(call.op, "polyline");
                for (const WzGePoint3d& p : call.points)
                {
                    ++checked;
                    ASSERT_TRUE(p.x >= minX - tolerance && p.x <= maxX + tolerance && p.y >= minY - tolerance &&
                                p.y <= maxY + tolerance)
                        << "trial " << trial << ": (" << p.x + 16 << ", " << p.y + 16 << ")";
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

// Lines, rays and segments along every boundary edge, both ways, level and
// sloped through the Z planes: where the boundary turns away at the end of
// the edge the line leaves the region, and nothing beyond may arrive (an
// infinite line along a notch's side ran on past the notch's corner).
TEST_F(PrismHostileTest, LinesAlongBoundaryEdgesStopWhereTheBoundaryTurns)
{
    const std::vector<std::vector<WzGePoint2d>> boundaries = {
        {{-15.875, -15}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}},
        {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}},
        {{0, 0}, {4, 1}, {8, 0}, {7, 4}, {8, 8}, {4, 7}, {0, 8}, {1, 4}},
    };
    const double lower = -0.5, upper = 1.5;
    for (std::size_t k = 0; k < boundaries.size(); ++k)
    {
        const std::vector<WzGePoint2d>& poly = boundaries[k];
        WzArray<WzGePoint2d> boundary;
        for (const WzGePoint2d& p : poly) boundary.append(p);
        m_pClipper->setBoundary(boundary, true, lower, true, upper);
        for (std::size_t e = 0; e < poly.size(); ++e)
        {
            const WzGePoint2d a = poly[e], b = poly[(e + 1) % poly.size()];
            for (int form = 0; form < 12; ++form)
            {
                SCOPED_TRACE(testing::Message() << "boundary " << k << " edge " << e << " form " << form);
                // Level at z = 1 or sloped from z = 3 at a to z = 0 at b.
                const bool sloped = form & 1;
                const WzGePoint3d pa(a.x, a.y, sloped ? 3.0 : 1.0), pb(b.x, b.y, sloped ? 0.0 : 1.0);
                m_sink.clear();
                switch (form / 2)
                {
                case 0: in().xlineProc(pa, pb); break;
                case 1: in().xlineProc(pb, pa); break;
                case 2: in().rayProc(pa, pb); break;
                case 3: in().rayProc(pb, pa); break;
                case 4:
                {
                    // Past both ends.
                    const WzGeVector3d d = pb - pa;
                    const WzGePoint3d seg[2] = {pa - d * 0.5, pb + d * 0.5};
                    in().polylineProc(2, seg, nullptr, nullptr, -1);
                    break;
                }
                default:
                {
                    const WzGeVector3d d = pb - pa;
                    const WzGePoint3d seg[2] = {pb + d * 0.5, pa - d * 0.5};
                    in().polylineProc(2, seg, nullptr, nullptr, -1);
                    break;
                }
                }
                for (const ConveyorCall& c : m_sink.calls)
                {
                    ASSERT_EQ(c.op, "polyline");
                    for (const WzGePoint3d& p : c.points)
                    {
                        EXPECT_TRUE(prismTestInside(poly, p.x, p.y, 1e-9)) << p.x << ", " << p.y;
                        EXPECT_GE(p.z, lower - 1e-9);
                        EXPECT_LE(p.z, upper + 1e-9);
                    }
                }
            }
        }
    }
}
