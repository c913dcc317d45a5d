// What the extended ortho clipper carries over to the pieces it sends: trait
// changes made while a primitive is broken up (in order, a nested one in its
// own recording), the segment markers of lightweight polylines, and the edge,
// face and vertex data of cut faces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "graphics/simplifier/FakePolyline.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace OrthoClipperExDataTests
{
// What a polyline saw of the traits when it arrived.
struct SeenPolyline
{
    std::vector<WzGePoint3d> points;
    std::int64_t marker = -1;       // the call's own
    std::int64_t traitMarker = -1;  // the traits' selection marker
    std::uint32_t color = 0;
    std::int32_t fill = 0;
    int modified = 0;
};

// A shell with every data array it came with, one entry per edge, face or
// vertex.
struct SeenShell
{
    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faces;
    std::vector<std::uint8_t> edgeVisibility;
    std::vector<std::int16_t> edgeColors;
    std::vector<std::uint32_t> edgeTrueColors;
    std::vector<std::int64_t> edgeMarkers;
    std::vector<bool> edgeLinetypeNull;
    std::vector<std::uint32_t> vertexColors;
    std::vector<WzGeVector3d> vertexNormals;
    // Each edge as its two end points.
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> edges;
};

class DataSink : public PrismSink
{
public:
    simplifier_test::FakeConveyorContext* pContext = nullptr;
    std::vector<SeenPolyline> polylines;
    std::vector<SeenShell> shells;

    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t marker) override
    {
        SeenPolyline s;
        s.points.assign(p, p + n);
        s.marker = marker;
        if (pContext)
        {
            s.traitMarker = pContext->traitsObject.marker;
            s.color = pContext->traitsObject.trueColorValue.color();
            s.fill = pContext->traitsObject.fill;
            s.modified = pContext->traitsModified;
        }
        polylines.push_back(std::move(s));
        PrismSink::polylineProc(n, p, pN, pE, marker);
    }
    void shellProc(std::uint32_t nv, const WzGePoint3d* pv, std::int32_t size, const std::int32_t* pFaces,
                   const WzGiEdgeData* pEdges, const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override
    {
        SeenShell s;
        s.vertices.assign(pv, pv + nv);
        s.faces.assign(pFaces, pFaces + size);
        std::size_t edges = 0;
        for (std::int32_t i = 0; i < size; i += std::abs(pFaces[i]) + 1)
        {
            const std::int32_t m = std::abs(pFaces[i]);
            for (std::int32_t k = 0; k < m; ++k)
                s.edges.emplace_back(pv[pFaces[i + 1 + k]], pv[pFaces[i + 1 + (k + 1) % m]]);
            edges += std::size_t(m);
        }
        if (pEdges)
        {
            for (std::size_t e = 0; e < edges; ++e)
            {
                if (pEdges->visibility()) s.edgeVisibility.push_back(pEdges->visibility()[e]);
                if (pEdges->colors()) s.edgeColors.push_back(pEdges->colors()[e]);
                if (pEdges->trueColors()) s.edgeTrueColors.push_back(pEdges->trueColors()[e].color());
                if (pEdges->selectionMarkers()) s.edgeMarkers.push_back(pEdges->selectionMarkers()[e]);
                if (pEdges->linetypeIds()) s.edgeLinetypeNull.push_back(pEdges->linetypeIds()[e].isNull());
            }
        }
        if (pVertexData)
            for (std::uint32_t v = 0; v < nv; ++v)
            {
                if (pVertexData->trueColors()) s.vertexColors.push_back(pVertexData->trueColors()[v].color());
                if (pVertexData->normals()) s.vertexNormals.push_back(pVertexData->normals()[v]);
            }
        shells.push_back(std::move(s));
        PrismSink::shellProc(nv, pv, size, pFaces, pEdges, pFaceData, pVertexData);
    }
};

// A drawing context that says whether a plot is being generated.
class PlotGiContext : public simplifier_test::FakeGiContext
{
public:
    bool firstFlag() const override { return plotting; }
    bool plotting = false;
};

class PlotConveyorContext : public simplifier_test::FakeConveyorContext
{
public:
    WzGiContext& giContext() const override { return plot; }
    mutable WzStaticRxObject<PlotGiContext> plot;
};

bool near(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.distanceTo(b) < 1e-9;
}

class OrthoClipperExDataTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        m_node.output().setDestination(m_sink);
        WzArray<double> devs;
        for (int i = 0; i < 5; ++i) devs.append(0.01);
        m_node.setDeviationValues(devs);
        m_ctx.plot.addReference();
        m_sink.pContext = &m_ctx;
    }
    void TearDown() override { m_node.setDrawContext(nullptr); }
    void keepRect(double x0, double y0, double x1, double y1)
    {
        const WzGePoint2d p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        m_node.setBoundaryEx(false, 4, p, false, 0, false, 0);
    }
    WzGiConveyorGeometry& in() { return m_node.conveyorTarget(); }

    WzStaticRxObject<WzGiOrthoClipperExImpl> m_node;
    DataSink m_sink;
    PlotConveyorContext m_ctx;
};

// --------------------------------------------------------------- trait changes of a decomposition

// A text crossing the boundary draws a stroke in one colour, then a shape
// (decomposed again, inside the text's decomposition) in another: the pieces
// arrive in order, each with the traits that were set before it was drawn.
// A text whose strokes
// all stay inside goes on whole and none of its trait changes reach the
// drawing's traits.
TEST_F(OrthoClipperExDataTest, TraitChangesArriveInOrderWithTheirPieces)
{
    keepRect(0, 0, 10, 10);
    const WzCmEntityColor red(0xC2FF0000u), blue(0xC20000FFu);
    double strokeLength = 4;
    m_ctx.plot.boxMin = WzGePoint3d(0, 0, 0);
    m_ctx.plot.boxMax = WzGePoint3d(4, 1, 0);
    m_ctx.plot.onShape = [&](WzGiConveyorGeometry* pDest, const WzGePoint3d& pos, const WzGeVector3d&,
                             const WzGeVector3d&) {
        m_node.traits()->setTrueColor(blue);
        const WzGePoint3d stroke[2] = {pos, pos + WzGeVector3d(strokeLength, 0, 0)};
        pDest->polylineProc(2, stroke, nullptr, nullptr, -1);
    };
    m_ctx.plot.onText = [&](WzGiConveyorGeometry* pDest, const WzGePoint3d& pos, const WzGeVector3d& dir,
                            const WzGeVector3d& up, const char16_t*, std::int32_t, bool, const WzGiTextStyle* pStyle,
                            const WzGeVector3d*) {
        m_node.traits()->setTrueColor(red);
        const WzGePoint3d stroke[2] = {pos, pos + WzGeVector3d(strokeLength, 0, 0)};
        pDest->polylineProc(2, stroke, nullptr, nullptr, -1);
        pDest->shapeProc(pos + WzGeVector3d(0, 2, 0), dir, up, 65, pStyle, nullptr);
    };
    m_node.setDrawContext(&m_ctx);
    WzGiTextStyle style;
    style.setShxFont(true);

    in().textProc(WzGePoint3d(8, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"ab", 2, false, &style,
                  nullptr);
    ASSERT_EQ(m_sink.polylines.size(), 2u);
    EXPECT_EQ(m_sink.count("text"), 0u);
    EXPECT_EQ(m_sink.count("shape"), 0u);
    EXPECT_TRUE(near(m_sink.polylines[0].points.back(), WzGePoint3d(10, 1, 0)));
    EXPECT_EQ(m_sink.polylines[0].color, red.color());
    EXPECT_TRUE(near(m_sink.polylines[1].points.front(), WzGePoint3d(8, 3, 0)));
    EXPECT_TRUE(near(m_sink.polylines[1].points.back(), WzGePoint3d(10, 3, 0)));
    EXPECT_EQ(m_sink.polylines[1].color, blue.color());
    // The shape's pieces go unfilled; the fill it set is put back.
    EXPECT_EQ(m_sink.polylines[1].fill, 2);
    EXPECT_EQ(m_node.clipStatus(), 8u);
    EXPECT_EQ(m_node.traits(), &m_ctx.traitsObject);

    // Strokes inside, box across the boundary: the text goes on whole and its
    // trait changes were only recorded.
    m_sink.clear();
    m_sink.polylines.clear();
    m_node.resetClipStatus();
    m_ctx.traitsObject.trueColorValue = WzCmEntityColor(0xC2000001u);
    const int colorSets = m_ctx.traitsObject.colorSets;
    strokeLength = 1;
    in().textProc(WzGePoint3d(7, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"ab", 2, false, &style,
                  nullptr);
    EXPECT_EQ(m_sink.count("text"), 1u);
    EXPECT_TRUE(m_sink.polylines.empty());
    EXPECT_EQ(m_ctx.traitsObject.colorSets, colorSets);
    EXPECT_EQ(m_ctx.traitsObject.trueColorValue.color(), 0xC2000001u);
    EXPECT_EQ(m_node.clipStatus(), 0u);
}

// --------------------------------------------------------------- lightweight polylines by segment

// Vertices (1,1), (5,5), (15,5), (5,8) against x <= 10: the kept stretches of
// segments 1, 2 and 3, one by one when the context asks for it (or there is
// none), else as two polylines marked by their first segment.
TEST_F(OrthoClipperExDataTest, LightweightPolylinesGoOutBySegmentWhenTheContextAsks)
{
    keepRect(0, 0, 10, 10);
    simplifier_test::FakePolyline pl;
    for (const WzGePoint2d& q : {WzGePoint2d(1, 1), WzGePoint2d(5, 5), WzGePoint2d(15, 5), WzGePoint2d(5, 8)})
    {
        simplifier_test::FakePolyline::Vertex v;
        v.p = q;
        pl.verts.push_back(v);
    }
    struct Case
    {
        const char* what;
        bool context;
        std::uint32_t flags;
        bool plotting;
        std::vector<std::int64_t> markers;       // of the calls
        std::vector<std::int64_t> traitMarkers;  // set on the traits before each
        int notices;                             // traits-modified notices per segment
    };
    const Case cases[] = {
        {"no context", false, 0, false, {-1, -1, -1}, {-1, -1, -1}, 0},
        {"segments asked", true, 0x40, false, {-1, -1, -1}, {1, 2, 3}, 0},
        {"segments asked with notices", true, 0xC0, false, {-1, -1, -1}, {1, 2, 3}, 1},
        {"segments asked while plotting", true, 0x40, true, {1, 3}, {-1, -1}, 0},
        {"not asked", true, 0x80, false, {1, 3}, {-1, -1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_sink.polylines.clear();
        m_ctx.traitsObject.marker = -1;
        m_ctx.flags = c.flags;
        m_ctx.plot.plotting = c.plotting;
        m_node.setDrawContext(c.context ? &m_ctx : nullptr);
        const int before = m_ctx.traitsModified;
        in().plineProc(pl, nullptr, 0, 0);
        ASSERT_EQ(m_sink.polylines.size(), c.markers.size());
        double length = 0;
        for (std::size_t i = 0; i < c.markers.size(); ++i)
        {
            const SeenPolyline& s = m_sink.polylines[i];
            EXPECT_EQ(s.marker, c.markers[i]) << i;
            if (c.context)
            {
                EXPECT_EQ(s.traitMarker, c.traitMarkers[i]) << i;
                EXPECT_EQ(s.modified - before, c.notices * int(i + 1)) << i;
            }
            if (c.markers.size() == 3)
            {
                EXPECT_EQ(s.points.size(), 2u);
            }
            length += prismTestLength(s.points);
        }
        EXPECT_NEAR(length, std::hypot(4, 4) + 5 + std::hypot(10, 3) * 0.5, 1e-9);
        if (c.markers.size() == 3)
        {
            EXPECT_TRUE(near(m_sink.polylines[1].points.back(), WzGePoint3d(10, 5, 0)));
            EXPECT_TRUE(near(m_sink.polylines[2].points.front(), WzGePoint3d(10, 6.5, 0)));
        }
    }
}

// An arc segment sends the polyline through the simplifier; by segment its
// pieces are clipped without a pre-test of their own and still end on the
// boundary.
TEST_F(OrthoClipperExDataTest, DecomposedLightweightPolylineBySegmentStaysInside)
{
    keepRect(0, 0, 10, 10);
    simplifier_test::FakePolyline pl;
    for (const WzGePoint2d& q : {WzGePoint2d(1, 1), WzGePoint2d(5, 5), WzGePoint2d(15, 5)})
    {
        simplifier_test::FakePolyline::Vertex v;
        v.p = q;
        pl.verts.push_back(v);
    }
    pl.verts[0].bulge = 0.4;
    m_ctx.flags = 0x40;
    m_node.setDrawContext(&m_ctx);
    in().plineProc(pl, nullptr, 0, 0);
    ASSERT_FALSE(m_sink.polylines.empty());
    double maxX = 0;
    for (const SeenPolyline& s : m_sink.polylines)
        for (const WzGePoint3d& p : s.points)
        {
            EXPECT_LE(p.x, 10 + 1e-9);
            maxX = std::max(maxX, p.x);
        }
    EXPECT_NEAR(maxX, 10, 1e-9);
    EXPECT_EQ(m_node.clipStatus(), 8u);
}

// --------------------------------------------------------------- data of cut faces

// A triangle whose corner x > 6 is cut off: the two shortened edges keep the
// data of the edges they lie on, the new edge along the plane gets the data
// of an edge made by the cut; the two new vertices blend the colours of the
// ends of their edges, the kept ones keep theirs.
TEST_F(OrthoClipperExDataTest, CutEdgesAndVerticesGetTheirData)
{
    WzGiClipPlaneDef plane;
    plane.origin = WzGePoint3d(6, 0, 0);
    plane.normal = WzGeVector3d(-1, 0, 0);
    m_node.pushPlanes(1, &plane, nullptr, false);
    const WzGePoint3d v[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), WzGePoint3d(0, 10, 0)};
    const std::int32_t faces[4] = {3, 0, 1, 2};
    const std::uint8_t vis[3] = {1, 1, 1};
    const std::int16_t colors[3] = {11, 12, 13};
    const WzCmEntityColor trueColors[3] = {WzCmEntityColor(0xC2000011u), WzCmEntityColor(0xC2000012u),
                                           WzCmEntityColor(0xC2000013u)};
    const std::int64_t markers[3] = {21, 22, 23};
    const WzDbObjectId linetypes[3];
    WzGiEdgeData edges;
    edges.setVisibility(vis);
    edges.setColors(colors);
    edges.setTrueColors(trueColors);
    edges.setSelectionMarkers(markers);
    edges.setLinetypes(linetypes);
    const WzCmEntityColor vertexColors[3] = {WzCmEntityColor(0xC2FF0000u), WzCmEntityColor(0xC200FF00u),
                                             WzCmEntityColor(0xC20000FFu)};
    WzGiVertexData vd;
    vd.setTrueColors(vertexColors);
    in().shellProc(3, v, 4, faces, &edges, nullptr, &vd);
    ASSERT_EQ(m_sink.shells.size(), 1u);
    const SeenShell& s = m_sink.shells[0];
    ASSERT_EQ(s.edges.size(), 4u);
    ASSERT_EQ(s.edgeColors.size(), 4u);
    ASSERT_EQ(s.edgeTrueColors.size(), 4u);
    ASSERT_EQ(s.edgeMarkers.size(), 4u);
    ASSERT_EQ(s.edgeLinetypeNull.size(), 4u);
    for (std::size_t e = 0; e < 4; ++e)
    {
        const WzGePoint3d& a = s.edges[e].first;
        const WzGePoint3d& b = s.edges[e].second;
        int input = -1;  // the input edge it lies on
        if (std::fabs(a.y) < 1e-9 && std::fabs(b.y) < 1e-9) input = 0;
        else if (std::fabs(a.x) < 1e-9 && std::fabs(b.x) < 1e-9) input = 2;
        else if (std::fabs(a.x + a.y - 10) < 1e-9 && std::fabs(b.x + b.y - 10) < 1e-9) input = 1;
        SCOPED_TRACE(input);
        if (input < 0)
        {
            EXPECT_EQ(s.edgeVisibility[e], 0);
            EXPECT_EQ(s.edgeColors[e], 7);
            EXPECT_EQ(s.edgeTrueColors[e], 0xC5000007u);
            EXPECT_EQ(s.edgeMarkers[e], 0);
        }
        else
        {
            EXPECT_EQ(s.edgeVisibility[e], 1);
            EXPECT_EQ(s.edgeColors[e], colors[input]);
            EXPECT_EQ(s.edgeTrueColors[e], trueColors[input].color());
            EXPECT_EQ(s.edgeMarkers[e], markers[input]);
        }
        EXPECT_TRUE(s.edgeLinetypeNull[e]);
    }
    ASSERT_EQ(s.vertexColors.size(), s.vertices.size());
    for (std::size_t i = 0; i < s.vertices.size(); ++i)
    {
        const WzGePoint3d& p = s.vertices[i];
        std::uint32_t expected = 0;
        if (near(p, v[0])) expected = 0xC2FF0000u;
        else if (near(p, v[2])) expected = 0xC20000FFu;
        else if (near(p, WzGePoint3d(6, 0, 0))) expected = 0xC2000000u | 102u << 16 | 153u << 8;  // 0.6 of red to green
        else if (near(p, WzGePoint3d(6, 4, 0))) expected = 0xC2000000u | 153u << 8 | 102u;         // 0.4 of green to blue
        EXPECT_EQ(s.vertexColors[i], expected) << p.x << " " << p.y;
    }
}

// A 3 x 3 mesh across x = 10: an edge two cells share is drawn by one and
// carried, not drawn, by the other, both with the data of its number (row
// edges first, then column edges); shaded, the cut shell has the mesh's own
// vertex normals.
TEST_F(OrthoClipperExDataTest, MeshEdgesAreDrawnOnceAndShadedMeshesGetNormals)
{
    keepRect(-100, -100, 10, 100);
    std::vector<WzGePoint3d> mesh;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mesh.emplace_back(8.5 + j, i, 0.5 * (8.5 + j));
    // 12 edges: 6 row edges, 6 column edges.
    std::vector<std::int16_t> colors;
    for (std::int16_t e = 0; e < 12; ++e) colors.push_back(std::int16_t(100 + e));
    WzGiEdgeData edges;
    edges.setColors(colors.data());
    for (WzGsView::RenderMode mode : {WzGsView::k2DOptimized, WzGsView::kGouraudShaded})
    {
        SCOPED_TRACE(int(mode));
        m_sink.shells.clear();
        m_ctx.view.mode = mode;
        m_node.setDrawContext(&m_ctx);
        in().meshProc(3, 3, mesh.data(), &edges, nullptr, nullptr);
        ASSERT_EQ(m_sink.shells.size(), 1u);
        const SeenShell& s = m_sink.shells[0];
        ASSERT_EQ(s.edgeColors.size(), s.edges.size());
        // Every edge drawn at most once; the column edge x = 9.5 of the first
        // row (number 6 + 2 * 1 + 0) is there twice, drawn once.
        std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> drawn;
        int copies = 0, drawnCopies = 0;
        for (std::size_t e = 0; e < s.edges.size(); ++e)
        {
            auto key = std::make_pair(std::make_pair(s.edges[e].first.x, s.edges[e].first.y),
                                      std::make_pair(s.edges[e].second.x, s.edges[e].second.y));
            if (key.second < key.first) std::swap(key.first, key.second);
            if (s.edgeVisibility[e])
            {
                EXPECT_EQ(++drawn[key], 1) << key.first.first << " " << key.first.second;
            }
            if (key == std::make_pair(std::make_pair(9.5, 0.0), std::make_pair(9.5, 1.0)))
            {
                ++copies;
                drawnCopies += s.edgeVisibility[e];
                EXPECT_EQ(s.edgeColors[e], 108);
            }
        }
        EXPECT_EQ(copies, 2);
        EXPECT_EQ(drawnCopies, 1);
        if (mode == WzGsView::k2DOptimized)
        {
            EXPECT_TRUE(s.vertexNormals.empty());
            continue;
        }
        // The plane z = x / 2: every vertex normal is its unit normal.
        ASSERT_EQ(s.vertexNormals.size(), s.vertices.size());
        const WzGeVector3d n = WzGeVector3d(-0.5, 0, 1).normal();
        for (const WzGeVector3d& q : s.vertexNormals) EXPECT_NEAR(std::fabs(q.dotProduct(n)), 1, 1e-9);
    }
}

// Shaded, an extruded polyline's side faces carry vertex normals: the side's
// normal at an end, the mean of the two sides at a corner, the same on top.
TEST_F(OrthoClipperExDataTest, ShadedExtrudedPolylinesGetSideNormals)
{
    keepRect(0, 0, 10, 10);
    m_ctx.view.mode = WzGsView::kGouraudShadedWithWireframe;
    m_node.setDrawContext(&m_ctx);
    const WzGePoint3d p[3] = {WzGePoint3d(2, 2, 0), WzGePoint3d(8, 2, 0), WzGePoint3d(8, 14, 0)};
    const WzGeVector3d up(0, 0, 3);
    in().polylineProc(3, p, nullptr, &up, 5);
    ASSERT_EQ(m_sink.shells.size(), 1u);
    const SeenShell& s = m_sink.shells[0];
    ASSERT_EQ(s.vertexNormals.size(), s.vertices.size());
    const double h = std::sqrt(0.5);
    for (std::size_t i = 0; i < s.vertices.size(); ++i)
    {
        const WzGePoint3d& q = s.vertices[i];
        const WzGeVector3d& n = s.vertexNormals[i];
        EXPECT_NEAR(n.length(), 1, 1e-9);
        EXPECT_NEAR(n.z, 0, 1e-12);
        if (std::fabs(q.x - 2) < 1e-9)
        {
            EXPECT_TRUE(n.isEqualTo(WzGeVector3d(0, -1, 0))) << n.x << " " << n.y;
        }
        if (std::fabs(q.x - 8) < 1e-9 && std::fabs(q.y - 2) < 1e-9)
        {
            EXPECT_TRUE(n.isEqualTo(WzGeVector3d(h, -h, 0))) << n.x << " " << n.y;
        }
    }
}
}  // namespace OrthoClipperExDataTests
