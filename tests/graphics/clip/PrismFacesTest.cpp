// Shells, meshes and polygons cut by the prism with their edge, face and
// vertex data, and the interpolation of vertex data at new vertices.

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/clip/WzGiVertexDataInterpolation.h"

// Keeps the data arrays of every shell it gets.
class PrismDataSink : public PrismSink
{
public:
    struct Shell
    {
        std::vector<WzGePoint3d> vertices;
        std::vector<std::int32_t> faces;
        bool edgeData = false, faceData = false, vertexData = false;
        std::vector<std::uint8_t> visibility;
        std::vector<std::int16_t> edgeColors;
        std::vector<WzGeVector3d> normals;
    };
    std::vector<Shell> shells;

    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t size, const std::int32_t* pFaces,
                   const WzGiEdgeData* pEdges, const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override
    {
        Shell s;
        s.vertices.assign(pv, pv + nv);
        s.faces.assign(pFaces, pFaces + size);
        std::size_t edges = 0;
        for (std::int32_t i = 0; i < size; i += std::abs(pFaces[i]) + 1) edges += std::size_t(std::abs(pFaces[i]));
        s.edgeData = pEdges != nullptr;
        s.faceData = pFaceData != nullptr;
        s.vertexData = pVertexData != nullptr;
        if (pEdges && pEdges->visibility()) s.visibility.assign(pEdges->visibility(), pEdges->visibility() + edges);
        if (pEdges && pEdges->colors()) s.edgeColors.assign(pEdges->colors(), pEdges->colors() + edges);
        if (pVertexData && pVertexData->normals()) s.normals.assign(pVertexData->normals(), pVertexData->normals() + nv);
        shells.push_back(std::move(s));
    }
};


class PrismFacesTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        m_node.output().setDestination(m_sink);
        WzArray<double> devs;
        for (int i = 0; i < 5; ++i) devs.append(0.01);
        m_node.setDeviationValues(devs);
    }
    WzStaticRxObject<WzGiOrthoPrismIntersectorImpl> m_node;
    PrismDataSink m_sink;
};

namespace
{
WzArray<WzGePoint2d> facesPoints(std::initializer_list<WzGePoint2d> pts)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : pts) a.append(p);
    return a;
}
}  // namespace

TEST_F(PrismFacesTest, ShellsAgainstTheZPlanes)
{
    const WzGePoint3d v[4] = {{0, 0, -1}, {4, 0, 1}, {4, 4, 1}, {0, 4, -1}};
    const std::int32_t faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
    // No prism: unchanged.
    m_node.shellProc(4, v, 8, faces, nullptr, nullptr, nullptr);
    ASSERT_EQ(m_sink.shells.size(), 1u);
    EXPECT_EQ(m_sink.shells[0].faces, std::vector<std::int32_t>(faces, faces + 8));
    // Wholly above the upper plane: nothing.
    m_sink.shells.clear();
    m_node.set(WzArray<WzGePoint2d>(), false, 0, true, -5);
    m_node.shellProc(4, v, 8, faces, nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_sink.shells.empty());
    EXPECT_EQ(m_node.clipStatus() & 8u, 8u);
    // The shared edge 0-2 crosses z = 0 once; both faces use that vertex.
    m_sink.shells.clear();
    m_node.set(WzArray<WzGePoint2d>(), true, 0, false, 0);
    m_node.shellProc(4, v, 8, faces, nullptr, nullptr, nullptr);
    ASSERT_EQ(m_sink.shells.size(), 1u);
    const PrismDataSink::Shell& s = m_sink.shells[0];
    int onPlane = 0;
    for (const WzGePoint3d& p : s.vertices)
    {
        EXPECT_GE(p.z, -1e-12);
        onPlane += std::fabs(p.z) < 1e-12 && std::fabs(p.x - 2) < 1e-12 && std::fabs(p.y - 2) < 1e-12;
    }
    EXPECT_EQ(onPlane, 1);
    // Two faces, the cut edges invisible.
    ASSERT_FALSE(s.visibility.empty());
    int invisible = 0;
    for (std::uint8_t b : s.visibility) invisible += b == 0;
    EXPECT_EQ(invisible, 2);
}

TEST_F(PrismFacesTest, QuadCutByBoundaryKeepsEdgeDataAndInterpolatesNormals)
{
    m_node.set(facesPoints({{-10, -10}, {2, 10}}), false, 0, false, 0);
    const WzGePoint3d v[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const std::int32_t faces[5] = {4, 0, 1, 2, 3};
    const std::int16_t colors[4] = {1, 2, 3, 4};
    const std::uint8_t visible[4] = {1, 1, 0, 1};
    WzGiEdgeData edges;
    edges.setColors(colors);
    edges.setVisibility(visible);
    const WzGeVector3d normals[4] = {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    WzGiVertexData vertexData;
    vertexData.setNormals(normals);
    m_node.shellProc(4, v, 5, faces, &edges, nullptr, &vertexData);
    ASSERT_EQ(m_sink.shells.size(), 1u);
    const PrismDataSink::Shell& s = m_sink.shells[0];
    ASSERT_EQ(s.faces.size(), 5u);
    ASSERT_EQ(s.edgeColors.size(), 4u);
    ASSERT_EQ(s.normals.size(), s.vertices.size());
    for (std::size_t k = 0; k < 4; ++k)
    {
        const WzGePoint3d& a = s.vertices[std::size_t(s.faces[1 + k])];
        const WzGePoint3d& b = s.vertices[std::size_t(s.faces[1 + (k + 1) % 4])];
        if (std::fabs(a.x - 2) < 1e-12 && std::fabs(b.x - 2) < 1e-12)
        {
            EXPECT_EQ(s.visibility[k], 0);  // made by the cut
            EXPECT_EQ(s.edgeColors[k], 0);
        }
        else if (std::fabs(a.y) < 1e-12 && std::fabs(b.y) < 1e-12)
        {
            EXPECT_EQ(s.edgeColors[k], 1);
            EXPECT_EQ(s.visibility[k], 1);
        }
        else if (std::fabs(a.y - 4) < 1e-12 && std::fabs(b.y - 4) < 1e-12)
        {
            EXPECT_EQ(s.edgeColors[k], 3);
            EXPECT_EQ(s.visibility[k], 0);
        }
    }
    // New vertices at x = 2 get the normal halfway along their edge.
    for (std::size_t i = 4; i < s.vertices.size(); ++i)
    {
        EXPECT_NEAR(s.vertices[i].x, 2, 1e-12);
        EXPECT_NEAR(s.normals[i].x, 0.5, 1e-12);
        EXPECT_NEAR(s.normals[i].z, 0.5, 1e-12);
    }
}

TEST_F(PrismFacesTest, FiveVertexFaceDropsAllDataAndBadIndicesAreSkipped)
{
    m_node.set(facesPoints({{-10, -10}, {10, 10}}), false, 0, false, 0);
    const WzGePoint3d v[6] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {20, 20, 0}};
    const std::int32_t faces[13] = {5, 0, 1, 2, 3, 4, 3, 0, 1, 9, 3, 0, 1};
    const std::int16_t colors[11] = {};
    WzGiEdgeData edges;
    edges.setColors(colors);
    m_node.shellProc(6, v, 12, faces, &edges, nullptr, nullptr);  // the last entry lies past the size
    ASSERT_EQ(m_sink.shells.size(), 1u);
    EXPECT_FALSE(m_sink.shells[0].edgeData);
    EXPECT_FALSE(m_sink.shells[0].faceData);
    EXPECT_FALSE(m_sink.shells[0].vertexData);
    // The five-vertex face whole; the face naming vertex 9 is skipped; the
    // list's last entry runs past its end and ends the walk.
    EXPECT_EQ(m_node.skippedFaces(), 1u);
    ASSERT_GE(m_sink.shells[0].faces.size(), 6u);
    EXPECT_EQ(m_sink.shells[0].faces[0], 5);
}

TEST_F(PrismFacesTest, MeshCellsAndPolygonWithHole)
{
    m_node.set(facesPoints({{-1, -1}, {11, 8}}), false, 0, false, 0);
    // A mesh drawn unfilled across the boundary: its edges, cut.
    const WzGePoint3d grid[4] = {{9, 0, 0}, {13, 0, 0}, {9, 1, 0}, {13, 1, 0}};
    m_node.meshProc(2, 2, grid, nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_sink.shells.empty());
    ASSERT_FALSE(m_sink.calls.empty());
    for (const ConveyorCall& c : m_sink.calls)
        for (const WzGePoint3d& p : c.points) EXPECT_LE(p.x, 11 + 1e-9);
    // A square with a square hole reached by a slot (even-odd), cut at the
    // top: the result keeps the hole and arrives as a shell.
    m_sink.shells.clear();
    const WzGePoint3d keyhole[12] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0}, {3, 5, 0},
                                     {3, 7, 0}, {7, 7, 0}, {7, 3, 0}, {3, 3, 0}, {3, 5, 0}, {0, 5, 0}};
    m_node.polygonProc(12, keyhole, nullptr, nullptr);
    ASSERT_EQ(m_sink.shells.size(), 1u);
    bool hole = false;
    for (std::size_t f = 0; f < m_sink.shells[0].faces.size(); f += std::size_t(std::abs(m_sink.shells[0].faces[f])) + 1)
        hole = hole || m_sink.shells[0].faces[f] < 0;
    EXPECT_TRUE(hole);
}

TEST(PrismInterpolation, TrianglesQuadsAndColours)
{
    const WzGePoint3d pos[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const WzGeVector3d normals[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const WzCmEntityColor colors[4] = {WzCmEntityColor(0xC2000000u), WzCmEntityColor(0xC2FF0000u),
                                       WzCmEntityColor(0xC2FF00FFu), WzCmEntityColor(0xC200FF00u)};
    WzGiVertexData data;
    data.setNormals(normals);
    data.setTrueColors(colors);
    const std::int32_t tri[3] = {0, 1, 2};
    std::vector<WzGeVector3d> n;
    std::vector<WzCmEntityColor> c;
    std::vector<WzGePoint3d> m;
    // On edge 0-1: halfway between its ends, the third vertex weightless;
    // red halfway between 0 and 255 rounds to 128. Above the plane it is
    // the value at the point's projection.
    interpolateVertexData(n, c, m, &data, pos, tri, 3, {1, 0, 5});
    ASSERT_EQ(n.size(), 1u);
    EXPECT_TRUE(n[0].isEqualTo({0.5, 0.5, 0}));
    EXPECT_EQ(c[0].color(), 0xC2800000u);
    EXPECT_TRUE(m.empty());
    // At a vertex: exactly its value.
    interpolateVertexData(n, c, m, &data, pos, tri, 3, {2, 2, 0});
    EXPECT_TRUE(n[1].isEqualTo({0, 0, 1}));
    EXPECT_EQ(c[1].color(), 0xC2FF00FFu);
    // A quadrilateral: the triangle that holds the point.
    const std::int32_t quad[4] = {0, 1, 2, 3};
    interpolateVertexData(n, c, m, &data, pos, quad, 4, {0, 1, 0});
    EXPECT_TRUE(n[2].isEqualTo({1, 0.5, 0.5}));
    // A face of fewer than three vertices: the nearest vertex's value.
    interpolateVertexData(n, c, m, &data, pos, quad, 2, {1.9, 0.1, 0});
    EXPECT_TRUE(n[3].isEqualTo({0, 1, 0}));
    // No positions: the fixed values.
    interpolateVertexData(n, c, m, &data, nullptr, nullptr, 0, {0, 0, 0});
    EXPECT_TRUE(n[4].isEqualTo({0, 0, 0}));
    EXPECT_EQ(c[4].color(), 0xC2FFFF00u);
    EXPECT_EQ(InterpolateForCmEntityColor::fromComponents(255.5, -1, 300).color(), 0xC200FF2Cu);
}


TEST_F(PrismFacesTest, ClipPolygonTable)
{
    WzGiPolygonList out;
    const WzGePoint3d square[4] = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
    // No prism: the polygon itself, status untouched.
    m_node.clipPolygon(4, square, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(m_node.clipStatus(), 0u);

    // A lifted corner: not planar, nothing.
    out.clear();
    const WzGePoint3d bent[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-3}, {0, 1, 0}};
    m_node.set(facesPoints({{-5, -5}, {5, 5}}), false, 0, false, 0);
    m_node.clipPolygon(4, bent, out);
    EXPECT_TRUE(out.empty());

    // Wholly below the lower plane: nothing, status 8.
    m_node.resetClipStatus();
    m_node.set(facesPoints({{-5, -5}, {5, 5}}), true, 1, false, 0);
    m_node.clipPolygon(4, square, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(m_node.clipStatus(), 8u);

    // A vertical polygon across a triangle boundary: the parts above and
    // below the inside part of its trace, cut by the planes.
    out.clear();
    m_node.resetClipStatus();
    m_node.set(facesPoints({{0, 0}, {4, 0}, {0, 4}}), true, -1, true, 1);
    const WzGePoint3d wall[4] = {{-2, 1, -3}, {6, 1, -3}, {6, 1, 3}, {-2, 1, 3}};
    m_node.clipPolygon(4, wall, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(prismTestArea(out[0]), 3 * 2, 1e-9);  // x from 0 to 3, z from -1 to 1
    for (const WzGePoint3d& p : out[0])
    {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 3 + 1e-9);
        EXPECT_LE(std::fabs(p.z), 1 + 1e-9);
    }
    EXPECT_EQ(m_node.clipStatus(), 8u);

    // Context flag 0x400: one cut contour keeps the input's turn and starts
    // at the first input vertex that survives past the contour's start.
    simplifier_test::FakeConveyorContext context;
    context.flags = 0x400;
    m_node.setDrawContext(&context);
    m_node.set(facesPoints({{2, -5}, {10, 5}}), false, 0, false, 0);
    const WzGePoint3d cw[4] = {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}};
    out.clear();
    m_node.clipPolygon(4, cw, out);
    ASSERT_EQ(out.size(), 1u);
    const std::vector<WzGePoint3d>& c = out[0];
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(c[0].isEqualTo({4, 4, 0}) || c[0].isEqualTo({4, 0, 0}));
    double turn = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        turn += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    EXPECT_LT(turn, 0);  // clockwise, as the input
    m_node.setDrawContext(nullptr);
}

// Polygons in vertical planes: what is kept lies over the inside part of
// their trace on XY. Traces that only touch the boundary at a vertex keep
// nothing; touches at reflex vertices do not break a piece; a sliver at a
// corner keeps exactly the sliver.
TEST_F(PrismFacesTest, EdgeOnPolygonsKeepOnlyWhatLiesOverTheInsideOfTheirTrace)
{
    // Rotations about the origin give directions off the axes.
    auto rot = [](double a, double x, double y) {
        return WzGePoint2d(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
    };
    // A rectangular wall over the trace from `from` along `dir` (unit), for
    // s in [s0, s1] and z in [z0, z1].
    auto wall = [](WzGePoint2d from, WzGeVector2d dir, double s0, double s1, double z0, double z1) {
        const WzGePoint2d a = from + dir * s0, b = from + dir * s1;
        return std::vector<WzGePoint3d>{{a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1}};
    };
    const double th = 0.37;
    const WzGeVector2d ux(std::cos(th), std::sin(th));
    const std::vector<WzGePoint2d> notch = {rot(th, 0, 0), rot(th, 4, 0), rot(th, 4, 4), rot(th, 2, 2),
                                            rot(th, 0, 4)};
    // The sliver: the trace x + y = d cuts the corner (0, 0) of [0, 10]^2.
    const double d = 1e-6;
    const WzGeVector2d diag = WzGeVector2d(1, -1).normal();
    const WzGePoint2d mid(d / 2, d / 2);
    std::vector<WzGePoint3d> sliver = wall(mid, diag, -10, 10, -1, 1);
    // An extra top vertex just past the sliver's end (where y = 0).
    const WzGePoint2d past = mid + diag * (d / std::sqrt(2.0) + 1e-3);
    sliver.insert(sliver.begin() + 3, WzGePoint3d(past.x, past.y, 1));

    struct Case
    {
        const char* name;
        std::vector<WzGePoint2d> boundary;
        std::vector<WzGePoint3d> polygon;
        double area;
    } cases[] = {
        {"trace touching a rectangle's corner (fuzz)",
         {{-4, -4}, {-11.875, -11.875}},
         {{-11.875, -11.875, -11.875}, {-11.875, -11.875, -11.875}, {-11.875, -11.875, -11.625},
          {-11.875, -11.875, -11.875}, {-11.875, -11.875, -11.875}, {-16, 4.625, -16}},
         0},
        {"trace touching a triangle with repeated points at a vertex (fuzz)",
         {{-2.875, -2}, {-1.625, 10.625}, {10.625, 10.625}, {10.625, 10.625}, {10.625, 10.625}},
         {{10.625, 10.625, 10.625}, {10.625, 10.625, -5.5}, {-5.375, -5.375, -5.375}, {-16, -16, -16}},
         0},
        {"trace touching a vertex, slanted",
         {{0, 0}, {4, 1}, {1, 3}},
         wall({4, 1}, WzGeVector2d(1, -3).normal(), -5, 5, -2, 2),
         0},
        {"trace through a reflex vertex", notch, wall(rot(th, 0, 2), ux, -3, 7, -1, 1), 4 * 2},
        {"trace across both prongs", notch, wall(rot(th, 0, 3), ux, -3, 7, -1, 1), 2 * 2},
        {"sliver at a corner", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, sliver, d * std::sqrt(2.0) * 2},
        {"trace along an edge, only its inside part", notch, wall(rot(th, 0, 0), ux, -3, 2, -1, 1), 2 * 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzArray<WzGePoint2d> boundary;
        for (const WzGePoint2d& p : c.boundary) boundary.append(p);
        m_node.set(boundary, false, 0, false, 0);
        m_node.resetClipStatus();
        std::vector<WzGePoint2d> region = c.boundary;
        if (region.size() == 2)
            region = {region[0], {region[0].x, region[1].y}, region[1], {region[1].x, region[0].y}};
        WzGiPolygonList out;
        m_node.clipPolygon(std::int32_t(c.polygon.size()), c.polygon.data(), out);
        double area = 0;
        for (const std::vector<WzGePoint3d>& piece : out)
        {
            area += prismTestArea(piece);
            for (const WzGePoint3d& p : piece)
                EXPECT_TRUE(prismTestInside(region, p.x, p.y, 1e-9)) << p.x << ", " << p.y << ", " << p.z;
        }
        EXPECT_NEAR(area, c.area, 1e-9 * std::max(1.0, c.area)) << out.size() << " pieces";
        if (c.area == 0)
        {
            EXPECT_TRUE(out.empty());
        }
        EXPECT_EQ(m_node.clipStatus(), 8u);
    }
}
