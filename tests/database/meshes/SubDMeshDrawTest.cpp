// The smoothed surface of a subdivision mesh against closed forms (a quad,
// a cube under an arbitrary affine map, creases), and its drawing as a shell
// or a wireframe by regeneration type, with face and edge overrides, vertex
// colours, levels beyond four and meshes whose lists do not match their
// vertices.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "../RecordingDraw.h"
#include "database/meshes/WzDbSubDMesh.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/meshes/WzDbSubDSurface.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiShellData.h"

namespace subd_mesh_draw_test
{
using draw_test::Primitive;

// Traits that keep the colour, marker and selection flag the mesh sets, and
// what was current when each polyline was drawn.
class MeshTraits : public WzGiDummySubEntityTraits
{
public:
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    void setSelectionGeom(bool on) override { selection = on; }
    WzCmEntityColor color = WzCmEntityColor(0xC3000003u);
    std::int64_t marker = -1;
    bool selection = false;
};

// One polyline with the traits in force, and every shell.
struct DrawnEdge
{
    WzGePoint3d a, b;
    std::uint32_t color;
    std::int64_t traitsMarker, marker;
    bool selection;
};
struct DrawnShell
{
    std::vector<WzGePoint3d> vertices;
    std::vector<std::int32_t> faces;
    std::vector<std::int64_t> markers;
    std::vector<std::uint32_t> faceColors;
    std::vector<std::uint32_t> vertexColors;
};

class MeshGeometry : public WzGiDummyWorldGeometry
{
public:
    MeshTraits* pTraits = nullptr;
    std::vector<DrawnEdge> edges;
    std::vector<DrawnShell> shells;
    void polyline(std::uint32_t count, const WzGePoint3d* p, const WzGeVector3d*, std::int64_t marker) override
    {
        ASSERT_EQ(count, 2u);
        edges.push_back({p[0], p[1], pTraits->color.color(), pTraits->marker, marker, pTraits->selection});
    }
    void shell(std::uint32_t nv, const WzGePoint3d* pv, std::uint32_t nf, const std::int32_t* pf, const WzGiEdgeData*,
               const WzGiFaceData* pFace, const WzGiVertexData* pVertex) override
    {
        DrawnShell s;
        s.vertices.assign(pv, pv + nv);
        s.faces.assign(pf, pf + nf);
        const std::size_t faces = WzDbSubDSurface::faceCount(s.faces);
        if (pFace && pFace->selectionMarkers()) s.markers.assign(pFace->selectionMarkers(), pFace->selectionMarkers() + faces);
        if (pFace && pFace->trueColors())
            for (std::size_t i = 0; i < faces; ++i) s.faceColors.push_back(pFace->trueColors()[i].color());
        if (pVertex && pVertex->trueColors())
            for (std::size_t i = 0; i < nv; ++i) s.vertexColors.push_back(pVertex->trueColors()[i].color());
        shells.push_back(std::move(s));
    }
};

class MeshDraw : public draw_test::WorldDrawOf<MeshTraits, MeshGeometry>
{
public:
    explicit MeshDraw(int regenType)
    {
        regen = WzGiRegenType(regenType);
        geometry_.pTraits = &traits;
    }
};

bool near(const WzGePoint3d& a, const WzGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

// An affine map that is no similarity, so that a rule weighting the wrong
// points cannot land on the right answer by symmetry.
WzGeMatrix3d skew()
{
    WzGeMatrix3d m;
    m.setCoordSystem(WzGePoint3d(3.5, -2, 7), WzGeVector3d(2, 0.3, -0.1), WzGeVector3d(-0.4, 1.5, 0.2),
                     WzGeVector3d(0.25, -0.3, 0.8));
    return m;
}

WzGePoint3d mapped(double x, double y, double z) { return WzGePoint3d(x, y, z).transformBy(skew()); }

// The cube (+-1)^3 under the skew map, faces outward, no edge list.
void cube(WzDbSubDMeshImpl& m, int level)
{
    for (int i = 0; i < 8; ++i) m.m_vertices.push_back(mapped(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    m.m_faceList = {4, 0, 2, 3, 1, 4, 4, 5, 7, 6, 4, 0, 1, 5, 4, 4, 2, 6, 7, 3, 4, 0, 4, 6, 2, 4, 1, 3, 7, 5};
    m.m_subdivisionLevel = std::uint8_t(level);
    m.completeRead(nullptr);
}

// The edge of the derived list joining two vertices.
std::size_t edgeOf(const WzDbSubDMeshImpl& m, std::int32_t a, std::int32_t b)
{
    for (std::size_t k = 0; k + 1 < m.m_edges.size(); k += 2)
        if ((m.m_edges[k] == a && m.m_edges[k + 1] == b) || (m.m_edges[k] == b && m.m_edges[k + 1] == a)) return k / 2;
    ADD_FAILURE() << "no edge " << a << "-" << b;
    return 0;
}

bool hasPoint(const std::vector<WzGePoint3d>& points, const WzGePoint3d& p)
{
    for (const WzGePoint3d& q : points)
        if (near(p, q)) return true;
    return false;
}

TEST(SubDMeshSurfaceTest, AQuadAtLevelOneKeepsItsCornersAndSplitsAtMidpoints)
{
    WzDbSubDMeshImpl m;
    const WzGePoint3d a = mapped(0, 0, 0), b = mapped(2, 0, 0), c = mapped(2, 1, 0.3), d = mapped(0, 1.2, 0);
    m.m_vertices = {a, b, c, d};
    m.m_faceList = {4, 0, 1, 2, 3};
    m.m_subdivisionLevel = 1;
    m.completeRead(nullptr);
    EXPECT_EQ(m.m_edges, (std::vector<std::int32_t>{0, 1, 1, 2, 2, 3, 0, 3}));
    EXPECT_EQ(m.m_edgeCreases, std::vector<double>(4, 0.0));
    WzDbSubDSurface s;
    s.prepare(m, WzCmEntityColor(), WzDbObjectId(), 0);
    ASSERT_EQ(s.vertices.size(), 9u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(s.vertices[std::size_t(i)], m.m_vertices[std::size_t(i)])) << i;
    const WzGePoint3d centre((a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4, (a.z + b.z + c.z + d.z) / 4);
    EXPECT_TRUE(near(s.vertices[4], centre));
    const auto mid = [](const WzGePoint3d& p, const WzGePoint3d& q) {
        return WzGePoint3d((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
    };
    EXPECT_TRUE(near(s.vertices[5], mid(a, b)));
    EXPECT_TRUE(near(s.vertices[6], mid(b, c)));
    EXPECT_TRUE(near(s.vertices[7], mid(c, d)));
    EXPECT_TRUE(near(s.vertices[8], mid(d, a)));
    EXPECT_EQ(s.faceList, (std::vector<std::int32_t>{4, 5, 1, 6, 4, 4, 6, 2, 7, 4, 4, 7, 3, 8, 4, 4, 8, 0, 5, 4}));
    // Each boundary edge gives both its halves, with the control edge's id.
    ASSERT_EQ(s.edgeData.ids.size(), 8u);
    EXPECT_EQ(s.faceData.markers, (std::vector<std::int64_t>{1, 1, 1, 1}));
}

// The cube's points at level 1 in closed form, before the skew map: vertex
// points (5/9)(+-1)^3, face points the face centres, edge points 3/4 of the
// way along the two axes the edge's faces share.
TEST(SubDMeshSurfaceTest, AClosedCubeAtLevelOneMovesEveryPointByTheSmoothRules)
{
    WzDbSubDMeshImpl m;
    cube(m, 1);
    ASSERT_EQ(m.m_edges.size(), 24u);
    WzDbSubDSurface s;
    s.prepare(m, WzCmEntityColor(), WzDbObjectId(), 0);
    ASSERT_EQ(s.vertices.size(), 26u);
    EXPECT_EQ(WzDbSubDSurface::faceCount(s.faceList), 24u);
    for (int i = 0; i < 8; ++i)
    {
        const double k = 5.0 / 9.0;
        EXPECT_TRUE(near(s.vertices[std::size_t(i)], mapped(i & 1 ? k : -k, i & 2 ? k : -k, i & 4 ? k : -k))) << i;
    }
    const std::vector<WzGePoint3d> rest(s.vertices.begin() + 8, s.vertices.end());
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {-1.0, 1.0})
        {
            double f[3] = {0, 0, 0};
            f[axis] = sign;
            EXPECT_TRUE(hasPoint(rest, mapped(f[0], f[1], f[2]))) << axis << sign;
            for (double other : {-0.75, 0.75})
            {
                double e[3] = {0, 0, 0};
                e[axis] = 0.75 * sign;
                e[(axis + 1) % 3] = other;
                EXPECT_TRUE(hasPoint(rest, mapped(e[0], e[1], e[2]))) << axis << sign << other;
            }
        }
    // Every new edge of the closed surface has exactly one twin: each
    // directed pair of the face list appears once and its reverse once.
    std::map<std::pair<int, int>, int> directed;
    for (std::size_t i = 0; i < s.faceList.size(); i += 5)
        for (int k = 0; k < 4; ++k) ++directed[{s.faceList[i + 1 + std::size_t(k)], s.faceList[i + 1 + std::size_t((k + 1) % 4)]}];
    for (const auto& [pair, n] : directed)
    {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(directed.count({pair.second, pair.first}), 1u);
    }
}

// A crease of 1 holds for one step, then smooths; 0.5 becomes -0.5 and
// stays sharp for ever, as does -1. Sharp means the edge point of the edge
// (of each of its halves later) is its midpoint and its ends follow the
// crease rule.
TEST(SubDMeshSurfaceTest, CreasesLoseOneAStepAndNegativeOnesStaySharp)
{
    struct Case
    {
        double crease;
        std::vector<double> after;  // the halves' crease after each step
        std::vector<bool> sharp;    // whether each step splits the edge at its midpoint
    };
    const Case cases[] = {
        {1.0, {0.0, 0.0}, {true, false}},
        {0.5, {-0.5, -0.5}, {true, true}},
        {-1.0, {-1.0, -1.0}, {true, true}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.crease);
        WzDbSubDMeshImpl m;
        cube(m, 0);
        const std::size_t e = edgeOf(m, 0, 1);
        m.m_edgeCreases[e] = k.crease;
        for (int level = 1; level <= 2; ++level)
        {
            m.m_subdivisionLevel = std::uint8_t(level);
            WzDbSubDSurface s;
            s.prepare(m, WzCmEntityColor(), WzDbObjectId(), 0);
            ASSERT_EQ(s.steps, level);
            // The halves of the creased edge (id e + 1).
            std::vector<std::size_t> halves;
            for (std::size_t h = 0; h < s.edgeData.ids.size(); ++h)
                if (s.edgeData.ids[h] == std::int32_t(e + 1)) halves.push_back(h);
            ASSERT_EQ(halves.size(), std::size_t(2) << (level - 1));
            for (std::size_t h : halves) EXPECT_EQ(s.edgeData.creases[h], k.after[std::size_t(level - 1)]);
            if (level == 1)
            {
                // The edge point is the midpoint, and the creased ends move
                // by the crease rule: 3/4 of the vertex and 1/8 of each
                // neighbour along a crease, here one crease: the smooth rule.
                const WzGePoint3d mid = mapped(0, -1, -1);
                EXPECT_EQ(hasPoint(s.vertices, mid), k.sharp[0]);
            }
            else
            {
                // The halves of the level-1 edge (0, mid) end at the midpoint
                // of its control points when still sharp.
                WzDbSubDSurface one;
                m.m_subdivisionLevel = 1;
                one.prepare(m, WzCmEntityColor(), WzDbObjectId(), 0);
                m.m_subdivisionLevel = 2;
                const WzGePoint3d a = one.vertices[0];
                const WzGePoint3d b = mapped(0, -1, -1);
                const WzGePoint3d quarter((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
                EXPECT_EQ(hasPoint(s.vertices, quarter), k.sharp[1]);
            }
        }
    }
}

TEST(SubDMeshSurfaceTest, TheFaceCapStopsAtTheDeepestLevelUnderIt)
{
    // 20,000 quads: 80,000, 320,000, 1,280,000 faces, then 5,120,000.
    std::vector<std::int32_t> quads;
    for (int i = 0; i < 20000; ++i) quads.insert(quads.end(), {4, 0, 1, 2, 3});
    EXPECT_EQ(WzDbSubDSurface::stepsWithinCap(quads, 4), 3);
    EXPECT_EQ(WzDbSubDSurface::stepsWithinCap(quads, 2), 2);
    // A level of exactly 4,000,000 faces is made, one of a face more not.
    std::vector<std::int32_t> edge;
    for (int i = 0; i < 250000; ++i) edge.insert(edge.end(), {4, 0, 1, 2, 3});
    EXPECT_EQ(WzDbSubDSurface::stepsWithinCap(edge, 4), 2);  // 1e6, 4e6 made; 16e6 not
    edge.insert(edge.end(), {3, 0, 1, 2});
    EXPECT_EQ(WzDbSubDSurface::stepsWithinCap(edge, 4), 1);
    // Lists that name no faces make none.
    EXPECT_EQ(WzDbSubDSurface::stepsWithinCap({}, 4), 4);
    EXPECT_EQ(WzDbSubDSurface::stepsWithinCap({-3, 0, 1, 2}, 4), 4);
}

// --- drawing ----------------------------------------------------------------------------

class SubDMeshDrawTest : public ::testing::Test
{
protected:
    // Two quads side by side sharing the edge 1-2.
    static void strip(WzDbSubDMeshImpl& m, int level)
    {
        m.m_vertices = {mapped(0, 0, 0), mapped(1, 0, 0), mapped(1, 1, 0), mapped(0, 1, 0), mapped(2, 0, 0),
                        mapped(2, 1, 0)};
        m.m_faceList = {4, 0, 1, 2, 3, 4, 1, 4, 5, 2};
        m.m_subdivisionLevel = std::uint8_t(level);
        m.completeRead(nullptr);
    }
    static WzDbSubDMeshOverride red(std::int64_t marker)
    {
        WzCmColor c;
        c.setRGB(255, 0, 0);
        WzDbSubDMeshOverride o;
        o.marker = marker;
        // A mapper first: the colour need not be the first value.
        o.values = {WzDbSubDMeshOverrideValue::ofType(3), WzDbSubDMeshOverrideValue::ofColor(c)};
        return o;
    }
};

// Shell for 3, 4 and 5; wireframe for 2, 6 and 7, with vertex markers only
// for 2; nothing for any other type.
TEST_F(SubDMeshDrawTest, TheRegenerationTypeChoosesShellOrWireframe)
{
    struct Case
    {
        int regen;
        bool shell;
        std::size_t edges;  // 7 edges, then 6 vertices as selection geometry
    };
    const Case cases[] = {{2, false, 13}, {3, true, 0}, {4, true, 0}, {5, true, 0},
                          {6, false, 7},  {7, false, 7}, {1, false, 0}, {8, false, 0}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.regen);
        WzDbSubDMeshImpl m;
        strip(m, 0);
        MeshDraw wd(k.regen);
        EXPECT_FALSE(m.subWorldDraw(&wd));
        const MeshGeometry& g = wd.geometry_;
        EXPECT_EQ(g.shells.size(), k.shell ? 1u : 0u);
        ASSERT_EQ(g.edges.size(), k.edges);
        for (std::size_t i = 0; i < g.edges.size(); ++i)
        {
            const DrawnEdge& e = g.edges[i];
            if (i < 7)
            {
                EXPECT_EQ(e.traitsMarker, std::int64_t(8 * i + 2));
                EXPECT_EQ(e.marker, -1);
                EXPECT_FALSE(e.selection);
            }
            else
            {
                EXPECT_EQ(e.marker, std::int64_t(8 * (i - 7) + 3));
                EXPECT_TRUE(e.selection);
                EXPECT_TRUE(near(e.a, m.m_vertices[i - 7]) && near(e.b, m.m_vertices[i - 7]));
            }
        }
        if (k.shell)
        {
            EXPECT_EQ(g.shells[0].faces, m.m_faceList);
            EXPECT_EQ(g.shells[0].markers, (std::vector<std::int64_t>{1, 9}));
        }
    }
}

// An override of marker 9 makes face 1 red in the shell (whatever level);
// one of marker 10 makes edge 1 red in the wireframe, also once split.
TEST_F(SubDMeshDrawTest, OverridesColourTheirFaceAndTheirEdge)
{
    const std::uint32_t kRed = 0xC2FF0000u;
    for (int level : {0, 2})
    {
        SCOPED_TRACE(level);
        WzDbSubDMeshImpl m;
        strip(m, level);
        m.m_overrides = {red(9), red(10)};
        MeshDraw shaded(5);
        m.subWorldDraw(&shaded);
        ASSERT_EQ(shaded.geometry_.shells.size(), 1u);
        const DrawnShell& s = shaded.geometry_.shells[0];
        const std::size_t perFace = level == 0 ? 1 : 16;
        ASSERT_EQ(s.faceColors.size(), 2 * perFace);
        for (std::size_t f = 0; f < s.faceColors.size(); ++f)
        {
            EXPECT_EQ(s.faceColors[f], f < perFace ? 0xC3000003u : kRed) << f;
            EXPECT_EQ(s.markers[f], f < perFace ? 1 : 9);
        }
        MeshDraw wire(2);
        m.subWorldDraw(&wire);
        std::size_t reds = 0;
        for (const DrawnEdge& e : wire.geometry_.edges)
        {
            EXPECT_EQ(e.color, e.traitsMarker == 10 ? kRed : 0xC3000003u);
            reds += e.traitsMarker == 10;
        }
        EXPECT_EQ(reds, level == 0 ? 1u : 4u);
        EXPECT_EQ(wire.traits.color.color(), 0xC3000003u);  // the traits' colour comes back
    }
}

// Vertex colours keep the control mesh at any level; level 6 draws nothing.
TEST_F(SubDMeshDrawTest, VertexColoursDrawTheControlMeshAndHighLevelsNothing)
{
    WzDbSubDMeshImpl m;
    strip(m, 2);
    for (std::uint32_t i = 0; i < 6; ++i) m.m_vertexColors.push_back(WzCmEntityColor(0xC2000000u | (i * 40)));
    MeshDraw shaded(5);
    m.subWorldDraw(&shaded);
    ASSERT_EQ(shaded.geometry_.shells.size(), 1u);
    EXPECT_EQ(shaded.geometry_.shells[0].vertices.size(), 6u);
    ASSERT_EQ(shaded.geometry_.shells[0].vertexColors.size(), 6u);
    EXPECT_EQ(shaded.geometry_.shells[0].vertexColors[5], 0xC20000C8u);
    MeshDraw wire(2);
    m.subWorldDraw(&wire);
    EXPECT_EQ(wire.geometry_.edges.size(), 13u);

    // Colours for fewer vertices than the level draws are left out.
    m.m_vertexColors.clear();
    m.m_normals.assign(6, WzGeVector3d(0, 0, 1));
    MeshDraw smooth(5);
    m.subWorldDraw(&smooth);
    ASSERT_EQ(smooth.geometry_.shells.size(), 1u);
    EXPECT_GT(smooth.geometry_.shells[0].vertices.size(), 6u);
    EXPECT_TRUE(smooth.geometry_.shells[0].vertexColors.empty());

    m.m_subdivisionLevel = 6;
    for (int regen : {2, 5})
    {
        MeshDraw none(regen);
        m.subWorldDraw(&none);
        EXPECT_TRUE(none.geometry_.edges.empty());
        EXPECT_TRUE(none.geometry_.shells.empty());
    }
}

// Lists that do not match the vertices draw nothing (and are kept as read).
TEST_F(SubDMeshDrawTest, MeshesNamingWhatTheyLackDrawNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> faces;
        std::vector<std::int32_t> edges;
        std::vector<double> creases;
    };
    const Case cases[] = {
        {"a face count of 0", {0, 1, 2, 3}, {}, {}},
        {"a face count of -3", {-3, 0, 1, 2}, {}, {}},
        {"a count past the list", {4, 0, 1, 2}, {}, {}},
        {"index 9 of 4", {4, 0, 1, 9, 3}, {}, {}},
        {"a negative index", {3, 0, -1, 2}, {}, {}},
        {"an edge to index 4 of 4", {3, 0, 1, 2}, {0, 4}, {0.0}},
        {"two creases for one edge", {3, 0, 1, 2}, {0, 1}, {0.0, 1.0}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        for (int level : {0, 1})
        {
            WzDbSubDMeshImpl m;
            m.m_vertices = {mapped(0, 0, 0), mapped(1, 0, 0), mapped(1, 1, 0), mapped(0, 1, 0)};
            m.m_faceList = k.faces;
            m.m_edges = k.edges;
            m.m_edgeCreases = k.creases;
            m.m_subdivisionLevel = std::uint8_t(level);
            m.completeRead(nullptr);
            EXPECT_FALSE(m.isValid());
            EXPECT_EQ(m.m_faceList, k.faces);
            for (int regen : {2, 5})
            {
                MeshDraw wd(regen);
                EXPECT_FALSE(m.subWorldDraw(&wd));
                EXPECT_TRUE(wd.geometry_.edges.empty());
                EXPECT_TRUE(wd.geometry_.shells.empty());
            }
        }
    }
}

// --- the entity ---------------------------------------------------------------------------

TEST(SubDMeshEntityTest, MarkersTransformAndAnEmptyMesh)
{
    const WzDbSubDMeshPtr pMesh = WzDbSubDMesh::createObject();
    WzDbSubentityPathArray paths;
    EXPECT_EQ(pMesh->getSubentPathsAtGsMarker(2, 42, WzGePoint3d(), WzGeMatrix3d(), paths), eOk);
    ASSERT_EQ(paths.length(), 1);
    EXPECT_EQ(paths[0].subentId().type(), 2);
    EXPECT_EQ(paths[0].subentId().index(), 5);
    EXPECT_EQ(pMesh->getSubentPathsAtGsMarker(1, 42, WzGePoint3d(), WzGeMatrix3d(), paths), eWrongSubentityType);
    EXPECT_EQ(pMesh->getSubentPathsAtGsMarker(4, 44, WzGePoint3d(), WzGeMatrix3d(), paths), eWrongSubentityType);
    WzArray<std::int64_t> markers;
    EXPECT_EQ(pMesh->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(3, 7)), markers), eOk);
    ASSERT_EQ(markers.length(), 1);
    EXPECT_EQ(markers[0], 59);
    EXPECT_EQ(pMesh->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(4, 7)), markers),
              eWrongSubentityType);

    // Without vertices: 225 for the transform and the extents, nothing drawn.
    EXPECT_EQ(pMesh->transformBy(skew()), eInvalidContextOfExecution);
    WzGeExtents3d box;
    EXPECT_EQ(pMesh->getGeomExtents(box), eInvalidContextOfExecution);
    MeshDraw wd(2);
    pMesh->worldDraw(&wd);
    EXPECT_TRUE(wd.geometry_.edges.empty());

    auto* p = static_cast<WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    p->m_vertices = {WzGePoint3d(1, 2, 3)};
    p->m_normals = {WzGeVector3d(0, 0, 1)};
    EXPECT_EQ(pMesh->transformBy(skew()), eOk);
    EXPECT_TRUE(near(p->m_vertices[0], mapped(1, 2, 3)));
    EXPECT_TRUE(p->m_normals[0].isEqualTo(WzGeVector3d(0, 0, 1)));
}
} // namespace subd_mesh_draw_test
