// Inputs the clipper was not written around: points that are not numbers,
// extrusions across the prism, coordinates far from the origin or tiny,
// boundaries with repeated or collinear points, both orientations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/gi/clip/WzGiOrthoClipper.h"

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
