// Shells and meshes into faces and edges: the fill rule, face lists from
// files refused before anything is drawn, mesh normals, the four ways of mesh
// edges, per-face traits and silhouette edges.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ShellRecorder.h"
#include "SimplifierFixture.h"
#include "database/objectmodel/WzDbStub.h"
#include "gi/simplifier/WzGiTraitsApplier.h"
#include "runtime/errors/WzError.h"

using namespace simplifier_test;

namespace shells_test
{
WzResult shellErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

WzGsView::RenderMode modeOf(int m)
{
    return static_cast<WzGsView::RenderMode>(m);
}

// Three triangles side by side in a tilted plane.
const WzGePoint3d kStrip[5] = {{0, 0, 0}, {1, 0, 0.5}, {0, 1, 0.25}, {1, 1, 0.75}, {2, 0.5, 1}};
const std::int32_t kStripList[12] = {3, 0, 1, 2, 3, 2, 1, 3, 3, 1, 4, 3};
}  // namespace shells_test

using namespace shells_test;

class SimplifierShellTest : public ::testing::Test
{
protected:
    void attach(WzGsView::RenderMode mode)
    {
        context.view.mode = mode;
        shells.pContext = &context;
        shells.setDrawContext(&context);
    }
    KeepingTraits& traits() { return context.traitsObject; }
    FakeConveyorContext context;
    ShellRecorder shells;
};

// Render modes x draw flags x fill type x fill mode: faces, edges and the
// secondary colour, against the rule of shells written out case by case.
TEST_F(SimplifierShellTest, FillDecisionTable)
{
    const std::uint32_t drawFlagRows[] = {0x0, 0x8, 0x10, 0x18, 0x1000000, 0x8000, 0x908000};
    int checked = 0;
    for (int mode = -1; mode <= 7; ++mode)
        for (std::uint32_t flags : drawFlagRows)
            for (std::int32_t fillType : {1, 2})
                for (bool fillMode : {true, false})
                {
                    bool faces = false, edges = true, secondary = false;
                    if ((flags & 0x908000) && mode != -1)
                    {
                        faces = fillType == 1;
                        secondary = faces;
                        edges = true;  // the own colour's edges follow the secondary faces
                    }
                    else if (flags & 0x908000)
                    {
                        faces = false;
                        edges = true;
                    }
                    else if (mode == 0)
                    {
                        faces = fillType == 1 && fillMode;
                        edges = !faces;
                    }
                    else if (mode == 1)
                    {
                        faces = flags & 0x10;
                        edges = !(flags & 0x8);
                    }
                    else if (mode == 2)
                    {
                        faces = !(flags & 0x10);
                        edges = !(flags & 0x8) && !(flags & 0x1000000);
                    }
                    else if (mode == 3 || mode == 4)
                    {
                        faces = true;
                        edges = (flags & 0x10) && !(flags & 0x8);
                    }
                    else if (mode == 5 || mode == 6)
                    {
                        faces = true;
                        edges = !(flags & 0x8);
                    }

                    FakeConveyorContext ctx;
                    ctx.view.mode = modeOf(mode);
                    ctx.giContextObject.fill = fillMode;
                    ctx.traitsObject.fill = fillType;
                    ctx.traitsObject.flagsValue = flags;
                    ShellRecorder s;
                    s.pContext = &ctx;
                    s.setDrawContext(&ctx);
                    s.shell(5, kStrip, 12, kStripList);
                    const std::string where = "mode " + std::to_string(mode) + " flags " + std::to_string(flags) +
                                              " fill type " + std::to_string(fillType) + " fill mode " +
                                              std::to_string(fillMode);
                    EXPECT_EQ(s.count(ShellOut::kFace), faces ? 3u : 0u) << where;
                    EXPECT_EQ(s.count(ShellOut::kEdge) > 0, edges) << where;
                    for (const ShellOut& o : s.of(ShellOut::kFace))
                        EXPECT_EQ(o.color, secondary ? 0xC2000005u : 0xC2000001u) << where;
                    for (const ShellOut& o : s.of(ShellOut::kEdge))
                        EXPECT_EQ(o.color, 0xC2000001u) << where;
                    EXPECT_EQ(ctx.traitsObject.trueColorValue.color(), 0xC2000001u) << where;
                    ++checked;
                }
    EXPECT_EQ(checked, 9 * 7 * 2 * 2);
}

// Draw flag 0x2000000 fills in render mode 0 although the fill mode is off.
TEST_F(SimplifierShellTest, FillModeOverrideInModeZero)
{
    context.giContextObject.fill = false;
    traits().fill = 1;
    traits().flagsValue = 0x2000000;
    attach(WzGsView::k2DOptimized);
    shells.shell(5, kStrip, 12, kStripList);
    EXPECT_EQ(shells.count(ShellOut::kFace), 3u);
    EXPECT_EQ(shells.count(ShellOut::kEdge), 0u);
}

// Face lists and mesh sizes from files: refused with 28 before anything is
// drawn, or nothing drawn for counts below 1.
TEST_F(SimplifierShellTest, HostileFaceListsAndMeshSizes)
{
    const WzGePoint3d v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    struct Row
    {
        const char* what;
        std::vector<std::int32_t> list;
    };
    const Row rows[] = {
        {"zero count", {3, 0, 1, 2, 0, 3, 0, 1, 2}},
        {"loop past the list", {3, 0, 1, 2, 4, 1, 2, 3}},
        {"hole past the list", {3, 0, 1, 2, -3, 1, 2}},
        {"index equal to the vertex count", {3, 0, 1, 2, 3, 1, 2, 4}},
        {"negative index", {3, 0, -1, 2}},
        {"hole first", {-3, 0, 1, 2}},
        {"lowest count", {3, 0, 1, 2, std::numeric_limits<std::int32_t>::min(), 1}},
        {"huge count", {0x7FFFFFFF, 0, 1, 2}},
    };
    for (WzGsView::RenderMode mode : {WzGsView::k2DOptimized, WzGsView::kFlatShaded})
        for (const Row& row : rows)
        {
            ShellRecorder s;
            FakeConveyorContext ctx;
            ctx.view.mode = mode;
            s.pContext = &ctx;
            s.setDrawContext(&ctx);
            EXPECT_EQ(shellErrorOf([&] {
                          s.shell(4, v, std::int32_t(row.list.size()), row.list.data());
                      }),
                      eInvalidIndex)
                << row.what;
            EXPECT_TRUE(s.out.empty()) << row.what;
            EXPECT_EQ(s.vertexCount(), 0u) << row.what;
        }
    attach(WzGsView::kFlatShaded);
    const std::int32_t good[4] = {3, 0, 1, 2};
    EXPECT_EQ(shellErrorOf([&] { shells.shell(4, v, -4, good); }), eInvalidIndex);
    EXPECT_EQ(shellErrorOf([&] { shells.shell(4, v, 4, nullptr); }), eInvalidIndex);
    EXPECT_EQ(shellErrorOf([&] { shells.shell(4, nullptr, 4, good); }), eInvalidIndex);
    EXPECT_EQ(shellErrorOf([&] { shells.shell(4, v, 0, good); }), eOk);
    EXPECT_TRUE(shells.out.empty());

    // Meshes: a count below 1 (two negative ones too) draws nothing; a
    // product past 32 bits is refused.
    const std::uint32_t minus1 = std::uint32_t(-1), minus2 = std::uint32_t(-2);
    const std::pair<std::uint32_t, std::uint32_t> nothing[] = {{0, 2}, {2, 0}, {minus1, 2}, {2, minus2}, {minus1, minus2}};
    for (const auto& rc : nothing)
    {
        const std::uint32_t r = rc.first, c = rc.second;
        EXPECT_EQ(shellErrorOf([&] { shells.mesh(r, c, v); }), eOk) << r << " x " << c;
        EXPECT_TRUE(shells.out.empty()) << r << " x " << c;
    }
    EXPECT_EQ(shellErrorOf([&] { shells.mesh(65536, 32768, v); }), eInvalidIndex);
    EXPECT_EQ(shellErrorOf([&] { shells.mesh(2, 2, nullptr); }), eInvalidIndex);
    EXPECT_TRUE(shells.out.empty());
    EXPECT_EQ(shells.vertexCount(), 0u);
}

// A hidden face keeps the numbering of the faces after it; a face with two
// holes is one face with all its loops.
TEST_F(SimplifierShellTest, FaceNumberingHolesAndHiddenFaces)
{
    attach(WzGsView::kFlatShaded);
    const WzGePoint3d v[12] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {1, 1, 0}, {3, 1, 0},
                               {2, 3, 0}, {6, 6, 0}, {8, 6, 0}, {7, 8, 0},  {20, 0, 0}, {20, 5, 0}};
    const std::int32_t list[] = {4, 0, 1, 2, 3, -3, 4, 5, 6, -3, 7, 8, 9, 3, 1, 10, 11, 3, 10, 11, 2};
    const WzCmEntityColor colors[3] = {WzCmEntityColor(0xC2000100u), WzCmEntityColor(0xC2000200u),
                                       WzCmEntityColor(0xC2000300u)};
    const std::uint8_t visibility[3] = {1, 0, 1};
    const WzGeVector3d normals[3] = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
    WzGiFaceData faces;
    faces.setTrueColors(colors);
    faces.setVisibility(visibility);
    faces.setNormals(normals);
    shells.shell(12, v, std::int32_t(std::size(list)), list, nullptr, &faces);
    const std::vector<ShellOut> out = shells.of(ShellOut::kFace);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].indices, std::vector<std::int32_t>(list, list + 13));
    EXPECT_EQ(out[0].color, 0xC2000100u);
    EXPECT_DOUBLE_EQ(out[0].normal.z, 1.0);
    EXPECT_EQ(out[1].indices, std::vector<std::int32_t>(list + 17, list + 21));
    EXPECT_EQ(out[1].color, 0xC2000300u);
    EXPECT_DOUBLE_EQ(out[1].normal.z, 3.0);
}

// Per-face colours: render mode 0 leaves the last face's colour (the
// vectorizer sets traits per entity), the shaded modes put the own back.
TEST_F(SimplifierShellTest, FaceColoursRestoredOutsideModeZero)
{
    const WzCmEntityColor colors[3] = {WzCmEntityColor(0xC2000100u), WzCmEntityColor(0xC2000200u),
                                       WzCmEntityColor(0xC2000300u)};
    WzGiFaceData faces;
    faces.setTrueColors(colors);
    for (int mode : {0, 3})
    {
        FakeConveyorContext ctx;
        ctx.view.mode = modeOf(mode);
        ctx.traitsObject.fill = 1;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        s.shell(5, kStrip, 12, kStripList, nullptr, &faces);
        const std::vector<ShellOut> out = s.of(ShellOut::kFace);
        ASSERT_EQ(out.size(), 3u) << mode;
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(out[std::size_t(f)].color, colors[f].color()) << mode;
        EXPECT_EQ(ctx.traitsObject.trueColorValue.color(), mode == 0 ? 0xC2000300u : 0xC2000001u);
    }
}

// Edge numbers run over every loop of every face, also over the loops of a
// hidden face with one or two vertices.
TEST_F(SimplifierShellTest, EdgeCounterAcrossSkippedShortLoops)
{
    attach(WzGsView::k2DOptimized);
    const WzGePoint3d v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 3}};
    // Face 0 (hidden): a two-vertex loop and a one-vertex hole; face 1 a
    // triangle; face 2 (hidden) one vertex; face 3 a triangle.
    const std::int32_t list[] = {2, 0, 1, -1, 3, 3, 0, 1, 2, 1, 3, 3, 1, 2, 3};
    const std::uint8_t faceVisibility[4] = {0, 1, 0, 1};
    std::int64_t markers[10];
    for (int e = 0; e < 10; ++e)
        markers[e] = 100 + e;
    WzGiFaceData faces;
    faces.setVisibility(faceVisibility);
    WzGiEdgeData edges;
    edges.setSelectionMarkers(markers);
    shells.shell(4, v, std::int32_t(std::size(list)), list, &edges, &faces);
    const std::vector<ShellOut> out = shells.of(ShellOut::kEdge);
    ASSERT_EQ(out.size(), 6u);
    const std::int64_t expected[6] = {103, 104, 105, 107, 108, 109};
    const std::int32_t ends[6][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 2}, {2, 3}, {3, 1}};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(out[std::size_t(k)].marker, expected[k]) << k;
        ASSERT_EQ(out[std::size_t(k)].points.size(), 2u);
        EXPECT_TRUE(out[std::size_t(k)].points[0].isEqualTo(v[ends[k][0]])) << k;
        EXPECT_TRUE(out[std::size_t(k)].points[1].isEqualTo(v[ends[k][1]])) << k;
    }
}

// Loops without edge data: a triangle and a quad closed in one polyline,
// other loops open plus their closing segment.
TEST_F(SimplifierShellTest, PlainLoopsAsPolylines)
{
    attach(WzGsView::k2DOptimized);
    const WzGePoint3d v[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 2, 0}};
    const std::int32_t list[] = {3, 0, 1, 2, 4, 0, 1, 2, 3, 5, 0, 1, 2, 4, 3};
    shells.shell(5, v, std::int32_t(std::size(list)), list);
    const std::vector<ShellOut> out = shells.of(ShellOut::kEdge);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].points.size(), 4u);
    EXPECT_TRUE(out[0].points[3].isEqualTo(v[0]));
    EXPECT_EQ(out[1].points.size(), 5u);
    EXPECT_TRUE(out[1].points[4].isEqualTo(v[0]));
    EXPECT_EQ(out[2].points.size(), 5u);
    EXPECT_TRUE(out[2].points[4].isEqualTo(v[3]));
    ASSERT_EQ(out[3].points.size(), 2u);
    EXPECT_TRUE(out[3].points[0].isEqualTo(v[3]));
    EXPECT_TRUE(out[3].points[1].isEqualTo(v[0]));
}

// A triangular prism as a mesh of 3 rows and 4 columns whose last column is
// its first: in render mode 4 every vertex gets the normalised sum of the
// quads around it, across the seam; orientation -1. None in mode 3.
TEST_F(SimplifierShellTest, MeshNormalsAcrossTheSeam)
{
    const double pi = std::acos(-1.0);
    const WzGeVector3d axis = WzGeVector3d(0.2, -0.3, 1).normal();
    const WzGeVector3d u = axis.perpVector().normal();
    const WzGeVector3d w = axis.crossProduct(u);
    std::vector<WzGePoint3d> closed, open;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const double a = 2 * pi * (j % 3) / 3;
            closed.push_back(WzGePoint3d(1, 2, 3) + u * std::cos(a) + w * std::sin(a) + axis * i);
            const double b = 2 * pi * j / 3.5;  // not closed: the last column stops short
            open.push_back(WzGePoint3d(1, 2, 3) + u * std::cos(b) + w * std::sin(b) + axis * i);
        }
    attach(WzGsView::kGouraudShaded);
    shells.mesh(3, 4, closed.data());
    EXPECT_EQ(shells.count(ShellOut::kQuad), 6u);
    ASSERT_EQ(shells.normalsSeen.size(), 12u);
    EXPECT_EQ(shells.orientationSeen, -1);
    // Seam vertices of the middle row: the sum of the faces at 60 and 300
    // degrees points along u; both ends of the seam alike.
    for (std::size_t k : {std::size_t(4), std::size_t(7)})
    {
        EXPECT_NEAR(shells.normalsSeen[k].dotProduct(u), 1.0, 1e-12) << k;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shells.normalsSeen[std::size_t(i * 4)].isEqualTo(shells.normalsSeen[std::size_t(i * 4 + 3)]));
    // A middle vertex: the faces at 60 and 180 degrees on either side.
    EXPECT_NEAR(shells.normalsSeen[5].dotProduct(u * std::cos(2 * pi / 3) + w * std::sin(2 * pi / 3)), 1.0, 1e-12);

    ShellRecorder plain;
    FakeConveyorContext ctx;
    ctx.view.mode = WzGsView::kGouraudShaded;
    plain.pContext = &ctx;
    plain.setDrawContext(&ctx);
    plain.mesh(3, 4, open.data());
    ASSERT_EQ(plain.normalsSeen.size(), 12u);
    EXPECT_FALSE(plain.normalsSeen[4].isEqualTo(plain.normalsSeen[7]));

    ShellRecorder flat;
    FakeConveyorContext flatCtx;
    flatCtx.view.mode = WzGsView::kFlatShaded;
    flat.pContext = &flatCtx;
    flat.setDrawContext(&flatCtx);
    flat.mesh(3, 4, closed.data());
    ASSERT_EQ(flat.count(ShellOut::kQuad), 6u);
    EXPECT_EQ(flat.of(ShellOut::kQuad)[0].pVertexData, nullptr);
}

// The four ways of mesh edges on a 3 x 3 mesh.
TEST_F(SimplifierShellTest, MeshEdgesFourWays)
{
    std::vector<WzGePoint3d> v;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v.push_back(WzGePoint3d(j + 0.1 * i, i, 0.3 * j * i));
    auto vertexOf = [&v](const WzGePoint3d& p) {
        for (std::size_t k = 0; k < v.size(); ++k)
            if (v[k].isEqualTo(p)) return int(k);
        return -1;
    };
    // 1. Edge data: each edge with its number (as its marker): row edges
    // first, then column edges column by column.
    {
        FakeConveyorContext ctx;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        std::int64_t markers[12];
        for (int e = 0; e < 12; ++e)
            markers[e] = e;
        WzGiEdgeData edges;
        edges.setSelectionMarkers(markers);
        s.mesh(3, 3, v.data(), &edges);
        const std::vector<ShellOut> out = s.of(ShellOut::kEdge);
        ASSERT_EQ(out.size(), 12u);
        const std::int64_t order[12] = {0, 6, 1, 8, 2, 7, 3, 9, 10, 11, 4, 5};
        // Edge e joins these vertices.
        const int ends[12][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {6, 7}, {7, 8},
                                 {0, 3}, {3, 6}, {1, 4}, {4, 7}, {2, 5}, {5, 8}};
        for (std::size_t k = 0; k < 12; ++k)
        {
            EXPECT_EQ(out[k].marker, order[k]) << k;
            const std::int64_t e = out[k].marker;
            EXPECT_EQ(vertexOf(out[k].points[0]), ends[e][0]) << k;
            EXPECT_EQ(vertexOf(out[k].points[1]), ends[e][1]) << k;
        }
    }
    // 2. Face visibility: each visible quad as a closed outline.
    {
        FakeConveyorContext ctx;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        const std::uint8_t visibility[4] = {1, 0, 1, 1};
        WzGiFaceData faces;
        faces.setVisibility(visibility);
        s.mesh(3, 3, v.data(), nullptr, &faces);
        const std::vector<ShellOut> out = s.of(ShellOut::kEdge);
        ASSERT_EQ(out.size(), 3u);
        const int firsts[3] = {0, 3, 4};
        for (std::size_t k = 0; k < 3; ++k)
        {
            ASSERT_EQ(out[k].points.size(), 5u);
            EXPECT_EQ(vertexOf(out[k].points[0]), firsts[k]);
            EXPECT_EQ(vertexOf(out[k].points[2]), firsts[k] + 4);
            EXPECT_TRUE(out[k].points[4].isEqualTo(out[k].points[0]));
        }
    }
    // 3. Face markers: each quad with its marker, only the sides not drawn
    // before (5, 4, 4 and 3 points); context flag 0x80 announces each.
    for (std::uint32_t flags : {0u, 0x80u})
    {
        FakeConveyorContext ctx;
        ctx.flags = flags;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        const std::int64_t markers[4] = {10, 11, 12, 13};
        WzGiFaceData faces;
        faces.setSelectionMarkers(markers);
        s.mesh(3, 3, v.data(), nullptr, &faces);
        const std::vector<ShellOut> out = s.of(ShellOut::kEdge);
        ASSERT_EQ(out.size(), 4u);
        const std::size_t sizes[4] = {5, 4, 4, 3};
        for (std::size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(out[k].points.size(), sizes[k]);
            EXPECT_EQ(out[k].marker, markers[k]);
        }
        EXPECT_EQ(ctx.traitsModified, flags ? 4 : 0);
    }
    // 4. Plain: column pieces of each row, then the row; the last row alone.
    {
        FakeConveyorContext ctx;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        s.mesh(3, 3, v.data());
        const std::vector<ShellOut> out = s.of(ShellOut::kEdge);
        const std::size_t sizes[9] = {2, 2, 2, 3, 2, 2, 2, 3, 3};
        ASSERT_EQ(out.size(), 9u);
        for (std::size_t k = 0; k < 9; ++k)
            EXPECT_EQ(out[k].points.size(), sizes[k]) << k;
        EXPECT_EQ(vertexOf(out[8].points[0]), 6);
    }
    // One row: one polyline through all its vertices, no faces even shaded.
    {
        FakeConveyorContext ctx;
        ctx.view.mode = WzGsView::kFlatShadedWithWireframe;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        s.mesh(1, 3, v.data());
        ASSERT_EQ(s.out.size(), 1u);
        EXPECT_EQ(s.out[0].points.size(), 3u);
    }
}

// Lineweight 0 for the edges in render mode 0 under the text flag, and back.
TEST_F(SimplifierShellTest, EdgeLineWeightOverride)
{
    traits().weight = 35;
    traits().flagsValue = 0x100000;
    attach(WzGsView::k2DOptimized);
    shells.mesh(1, 3, kStrip);
    ASSERT_EQ(shells.count(ShellOut::kEdge), 1u);
    EXPECT_EQ(shells.out[0].lineWeight, 0);
    EXPECT_EQ(traits().weight, 35);
    EXPECT_EQ(context.traitsModified, 2);
}

// An abort ends the walk at once and still restores the traits.
TEST_F(SimplifierShellTest, AbortEndsTheWalk)
{
    const WzCmEntityColor colors[3] = {WzCmEntityColor(0xC2000100u), WzCmEntityColor(0xC2000200u),
                                       WzCmEntityColor(0xC2000300u)};
    WzGiFaceData faces;
    faces.setTrueColors(colors);
    context.abortAfter = 1;
    attach(WzGsView::kFlatShaded);
    shells.shell(5, kStrip, 12, kStripList, nullptr, &faces);
    EXPECT_EQ(shells.count(ShellOut::kFace), 1u);
    EXPECT_EQ(traits().trueColorValue.color(), 0xC2000001u);
}

namespace
{
// Two triangles sharing the edge A-B (the second with its own copies of A
// and B, welded back together), the shared edge marked as a silhouette in
// both; the second triangle's far corner is `d`.
struct FoldedPair
{
    explicit FoldedPair(const WzGePoint3d& d)
    {
        points[5] = d;
    }
    WzGePoint3d points[6] = {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {2, 1, 0}, {0, 0, 0}, {0, 0, 0}};
    const std::int32_t list[8] = {3, 0, 1, 2, 3, 3, 4, 5};
    // Edges: 0 A-B, 1 B-C, 2 C-A, 3 B-A (copies), 4 A-D, 5 D-B.
    const std::uint8_t visibility[6] = {2, 1, 1, 2, 1, 1};
};

std::size_t sharedEdgesDrawn(const ShellRecorder& s)
{
    std::size_t n = 0;
    for (const ShellOut& o : s.of(ShellOut::kEdge))
    {
        const bool ab = o.points.size() == 2 &&
                        ((o.points[0].isEqualTo({0, 0, 0}) && o.points[1].isEqualTo({2, 1, 0})) ||
                         (o.points[1].isEqualTo({0, 0, 0}) && o.points[0].isEqualTo({2, 1, 0})));
        n += ab;
    }
    return n;
}
}  // namespace

// Silhouette edges in hidden-line mode with the drawing context's bit: drawn
// only where the faces meeting there do not face the same way.
TEST_F(SimplifierShellTest, SilhouetteCases)
{
    struct Case
    {
        const char* what;
        WzGePoint3d d;
        std::uint32_t silhouetteBit;
        bool selectionGeom;
        bool bothFaces;
        std::size_t drawn;
    };
    const Case cases[] = {
        {"both faces towards the eye", {2, -1, 0}, 1, false, true, 0},
        {"one folded away", {0.5, 1.5, 0.01}, 1, false, true, 2},
        {"one edge-on", {1, 0.5, 1}, 1, false, true, 2},
        {"single-face edge", {2, -1, 0}, 1, false, false, 1},
        {"flags off: drawn like visible edges", {2, -1, 0}, 0, false, true, 2},
        {"selection geometry defers too", {2, -1, 0}, 0, true, true, 0},
    };
    for (const Case& c : cases)
    {
        FoldedPair pair(c.d);
        FakeConveyorContext ctx;
        ctx.view.mode = WzGsView::kHiddenLine;
        ctx.giContextObject.silhouette = c.silhouetteBit;
        ctx.traitsObject.selectionGeomValue = c.selectionGeom;
        ctx.traitsObject.flagsValue = 0x10;  // edges only
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        WzGiEdgeData edges;
        edges.setVisibility(pair.visibility);
        s.shell(6, pair.points, c.bothFaces ? 8 : 4, pair.list, &edges);
        EXPECT_EQ(sharedEdgesDrawn(s), c.drawn) << c.what;
        EXPECT_EQ(s.count(ShellOut::kFace), 0u) << c.what;
        // The plainly visible edges are drawn in every case.
        EXPECT_EQ(s.count(ShellOut::kEdge) - sharedEdgesDrawn(s), c.bothFaces ? 4u : 2u) << c.what;
    }
}

// A vertex that is not a number sits between the copies of the shared
// edge's ends: the copies still weld, so two triangles facing the eye draw
// no silhouette, and the unusable vertex welds to nothing.
TEST_F(SimplifierShellTest, SilhouetteWeldSkipsNonFiniteVertices)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // A, B, C, a NaN vertex, B', A', D; then an infinite one.
    const WzGePoint3d points[8] = {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {nan, nan, nan},
                                   {2, 1, 0}, {0, 0, 0}, {2, -1, 0}, {inf, 0, 0}};
    const std::int32_t list[12] = {3, 0, 1, 2, 3, 4, 5, 6, 3, 3, 7, 2};
    const std::uint8_t visibility[9] = {2, 1, 1, 2, 1, 1, 1, 1, 1};
    FakeConveyorContext ctx;
    ctx.view.mode = WzGsView::kHiddenLine;
    ctx.giContextObject.silhouette = 1;
    ctx.traitsObject.flagsValue = 0x10;
    ShellRecorder s;
    s.pContext = &ctx;
    s.setDrawContext(&ctx);
    WzGiEdgeData edges;
    edges.setVisibility(visibility);
    s.shell(8, points, 12, list, &edges);
    EXPECT_EQ(sharedEdgesDrawn(s), 0u);
}

// A flat fan of many triangles around one vertex, every spoke a silhouette
// edge shared by two faces that both face the eye. Each triangle has its
// own copies of the corners; a triangle's copy of its second spoke's end
// sits a little apart from its neighbour's. Within the silhouette weld every
// spoke pairs with its neighbour's and none is drawn; beyond it those spokes
// find no partner and each copy is drawn alone.
TEST_F(SimplifierShellTest, SilhouetteFanPairsEverySpoke)
{
    constexpr int kFaces = 96;
    const struct
    {
        double spread;
        std::size_t spokesDrawn;
    } cases[] = {{0.0, 0}, {1e-6, 0}, {1e-3, 2 * (kFaces - 1)}};
    for (const auto& c : cases)
    {
        std::vector<WzGePoint3d> points;
        std::vector<std::int32_t> list;
        std::vector<std::uint8_t> visibility;
        auto spoke = [](int i) {
            const double a = 2 * 3.141592653589793 * i / kFaces + 0.3;
            return WzGePoint3d(5 * std::cos(a) + 1, 5 * std::sin(a) - 2, 0);
        };
        for (int i = 0; i < kFaces; ++i)
        {
            const std::int32_t base = std::int32_t(points.size());
            points.emplace_back(1, -2, 0);
            points.push_back(spoke(i));
            const double t = 0.7 * i, spread = i + 1 < kFaces ? c.spread : 0.0;
            points.push_back(spoke(i + 1) + WzGeVector3d(spread * std::cos(t), spread * std::sin(t), 0));
            list.insert(list.end(), {3, base, base + 1, base + 2});
            visibility.insert(visibility.end(), {2, 1, 2});
        }
        FakeConveyorContext ctx;
        ctx.view.mode = WzGsView::kHiddenLine;
        ctx.giContextObject.silhouette = 1;
        ctx.traitsObject.flagsValue = 0x10;
        ShellRecorder s;
        s.pContext = &ctx;
        s.setDrawContext(&ctx);
        WzGiEdgeData edges;
        edges.setVisibility(visibility.data());
        s.shell(std::uint32_t(points.size()), points.data(), std::int32_t(list.size()), list.data(), &edges);
        EXPECT_EQ(s.count(ShellOut::kEdge), kFaces + c.spokesDrawn) << c.spread;
    }
}

// Face normals from the face data decide instead of the loops' own.
TEST_F(SimplifierShellTest, SilhouettesByGivenFaceNormals)
{
    FoldedPair pair({2, -1, 0});
    const WzGeVector3d normals[2] = {{0, 0.6, 0.8}, {0.3, 0, -0.9}};
    WzGiFaceData faces;
    faces.setNormals(normals);
    WzGiEdgeData edges;
    edges.setVisibility(pair.visibility);
    context.giContextObject.silhouette = 1;
    traits().flagsValue = 0x10;
    attach(WzGsView::kHiddenLine);
    shells.shell(6, pair.points, 8, pair.list, &edges, &faces);
    EXPECT_EQ(sharedEdgesDrawn(shells), 2u);
    // Looking along -Z (the hidden-line node's simplifier) two normals that
    // both point up face the same way: not drawn.
    ShellRecorder down;
    FakeConveyorContext ctx;
    ctx.view.mode = WzGsView::kHiddenLine;
    ctx.giContextObject.silhouette = 1;
    ctx.traitsObject.flagsValue = 0x10;
    down.pContext = &ctx;
    down.setDrawContext(&ctx);
    down.setFlags(down.flags() | WzGiGeometrySimplifier::kEdgesAlongMinusZ);
    const WzGeVector3d same[2] = {{0, 0.6, 0.8}, {0.3, 0, 0.9}};
    faces.setNormals(same);
    down.shell(6, pair.points, 8, pair.list, &edges, &faces);
    EXPECT_EQ(sharedEdgesDrawn(down), 0u);
}

// --- traits appliers -------------------------------------------------------------------------

class TraitsApplierTest : public ::testing::Test
{
protected:
    KeepingTraits& traits() { return context.traitsObject; }
    FakeConveyorContext context;
};

TEST_F(TraitsApplierTest, VisibilityOnly)
{
    const std::uint8_t visibility[3] = {1, 0, 1};
    WzGiFaceData faces;
    faces.setVisibility(visibility);
    for (bool visible : {true, false})
    {
        context.visible = visible;
        WzGiFaceTraitsApplier applier(&faces, &traits(), &context, 3, false);
        EXPECT_EQ(applier.applyFace(0), visible);
        EXPECT_FALSE(applier.applyFace(1));
        EXPECT_EQ(applier.applyFace(2), visible);
        applier.end();
    }
    EXPECT_EQ(traits().colorSets, 0);
    EXPECT_EQ(traits().layerSets, 0);
    EXPECT_EQ(context.traitsModified, 0);
}

TEST_F(TraitsApplierTest, MarkersWithAndWithoutContextFlag)
{
    const std::int64_t markers[3] = {7, 8, 9};
    WzGiFaceData faces;
    faces.setSelectionMarkers(markers);
    for (std::uint32_t flags : {0u, 0x80u})
    {
        context.flags = flags;
        context.traitsModified = 0;
        WzGiFaceTraitsApplier applier(&faces, &traits(), &context, 0, false);
        for (std::uint32_t f = 0; f < 3; ++f)
        {
            EXPECT_TRUE(applier.applyFace(f));
            EXPECT_EQ(traits().marker, markers[f]);
        }
        EXPECT_EQ(context.traitsModified, flags ? 3 : 0);
    }
}

TEST_F(TraitsApplierTest, MappersSetEveryFaceAndComeBack)
{
    WzGiMapper own;
    own.m_projection = 2;
    traits().hasMapper = true;
    traits().mapperValue = own;
    WzGiMapper mappers[2];
    mappers[0].m_uTiling = 3;
    mappers[1].m_uTiling = 3;  // equal to the first: set and announced all the same
    WzGiFaceData faces;
    faces.setMappers(mappers);
    {
        WzGiFaceTraitsApplier applier(&faces, &traits(), &context, 3, false);
        EXPECT_TRUE(applier.applyFace(0));
        EXPECT_TRUE(applier.applyFace(1));
        EXPECT_EQ(traits().mapperSets, 2);
        EXPECT_EQ(context.traitsModified, 2);
        EXPECT_EQ(traits().mapperValue.m_uTiling, 3);
    }
    EXPECT_EQ(traits().mapperSets, 3);
    EXPECT_EQ(traits().mapperValue.m_projection, 2);
    EXPECT_EQ(traits().mapperValue.m_uTiling, 1);
    // Skipped for shell edges.
    WzGiFaceTraitsApplier skipping(&faces, &traits(), &context, 3, true);
    EXPECT_EQ(skipping.flags(), 0u);
}

TEST_F(TraitsApplierTest, SharedColourRestoredOnce)
{
    const WzCmEntityColor faceColors[2] = {WzCmEntityColor(0xC2000100u), WzCmEntityColor(0xC2000200u)};
    const WzCmEntityColor edgeColors[3] = {WzCmEntityColor(0xC2000300u), WzCmEntityColor(0xC2000300u),
                                           WzCmEntityColor(0xC2000400u)};
    WzGiFaceData faces;
    faces.setTrueColors(faceColors);
    WzGiEdgeData edges;
    edges.setTrueColors(edgeColors);
    WzDbStub layerStubs[2] = {WzDbStub(nullptr, WzDbHandle(1)), WzDbStub(nullptr, WzDbHandle(2))};
    const WzDbObjectId edgeLayers[3] = {WzDbObjectId(&layerStubs[0]), WzDbObjectId(&layerStubs[1]),
                                        WzDbObjectId(&layerStubs[1])};
    edges.setLayers(edgeLayers);
    {
        WzGiShellTraitsApplier applier(&faces, &edges, &traits(), &context, 3);
        EXPECT_TRUE(applier.applyFace(0));
        EXPECT_TRUE(applier.applyEdge(0));
        EXPECT_EQ(traits().trueColorValue.color(), 0xC2000300u);
        EXPECT_TRUE(applier.applyEdge(1));  // same colour: not set again
        EXPECT_TRUE(applier.applyFace(1));
        EXPECT_TRUE(applier.applyEdge(2));
        EXPECT_EQ(traits().colorSets, 4);
        EXPECT_EQ(traits().layerSets, 2);
        applier.end();
        EXPECT_EQ(traits().colorSets, 5);
        EXPECT_EQ(traits().layerSets, 3);
        applier.end();
        EXPECT_EQ(traits().colorSets, 5);
    }
    EXPECT_EQ(traits().colorSets, 5);
    EXPECT_EQ(traits().trueColorValue.color(), 0xC2000001u);
    EXPECT_TRUE(traits().layerValue.isNull());
}

TEST_F(TraitsApplierTest, ModeZeroKeepsTheLastFacesTraits)
{
    const std::uint32_t transparency[2] = {0x02000010u, 0x02000020u};
    WzGiFaceData faces;
    faces.setTransparency(transparency);
    {
        WzGiFaceTraitsApplier applier(&faces, &traits(), &context, 0, false);
        applier.applyFace(0);
        applier.applyFace(1);
    }
    EXPECT_EQ(traits().transparencyValue, 0x02000020u);
    {
        WzGiFaceTraitsApplier applier(&faces, &traits(), &context, 5, false);
        applier.applyFace(0);
    }
    EXPECT_EQ(traits().transparencyValue, 0x02000020u);
}

// Colour indexes become colours; one no colour has (from a damaged file)
// leaves the colour as it was instead of failing the shell.
TEST_F(TraitsApplierTest, ColourIndexes)
{
    const std::int16_t colors[3] = {1, 1, -5};
    WzGiEdgeData edges;
    edges.setColors(colors);
    WzGiEdgeTraitsApplier applier(&edges, &traits(), &context, 3);
    EXPECT_TRUE(applier.applyEdge(0));
    EXPECT_EQ(traits().trueColorValue.colorIndex(), 1);
    EXPECT_TRUE(applier.applyEdge(1));
    EXPECT_TRUE(applier.applyEdge(2));
    EXPECT_EQ(traits().colorSets, 1);
    EXPECT_EQ(context.traitsModified, 1);
    applier.end();
    EXPECT_EQ(traits().trueColorValue.color(), 0xC2000001u);
}
