// The mesh output of a triangulated face: orientation and normals on planes
// (with and without the flip) and on curved faces, shared vertices, side
// codes and neighbours, the narrowest index widths, the degenerate triangles
// that stay in the cache but not in the shell, display flags, and the NURBS
// grid's output with a vertex per corner.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridPointImpl.h"
#include "modeler/brep_render/tess/mesh/wrPlanarTriangulationImpl.h"
#include "modeler/brep_render/wrFaceMeshOutputImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"

namespace face_mesh_output_test
{
using shaded_test::ShadedDraw;
using shaded_test::Shell;

// Owns what one mesh output run needs: a mock body with a single face, the adapter made from it,
// the node and edge pools, the triangle list and the cache. A test fills tris, by the planar
// triangulation or by triangle(), then calls output() and reads element() or the logged shell.
// Members are destroyed in reverse order, so tess goes before the pools and the points it was
// given pointers to, and the adapter before the body.
struct MeshFixture
{
    // The kind is stored apart from the surface maker, so a test with a curved surface passes
    // both; the default suits planes.
    explicit MeshFixture(std::function<WzGeSurface*()> make, WzGeEntityKind kind = kPlane)
    {
        const int f = body.addFace();
        // The surface maker and the kind must be in place before createWrSurface runs, as the
        // adapter is created from this face. pFace does not own the face; the body does.
        pFace = body.faceList[std::size_t(f)];
        pFace->makeSurface = std::move(make);
        pFace->kindValue = kind;
        face.setImplementation(pFace);
        adapter.reset(createWrSurface(face));
        adapter->orientToSurface = true;
        tess = std::make_unique<wrFaceTess>(adapter.get(), &points, &edges, &nodes);
    }
    // Nodes get parameter coordinates but no vertex index here; a test that wants a corner to
    // stand for a body point sets vertexIndex itself.
    stNode* node(double u, double v)
    {
        stNode* n = nodes.allocate();
        n->u = u;
        n->v = v;
        return n;
    }
    // A triangle whose sides become graph edges knowing it.
    void triangle(stNode* a, stNode* b, stNode* c)
    {
        // Taken before the append, so it is the triangle's own zero-based index: the first call
        // gives 0, the second 1.
        const std::int32_t g = std::int32_t(tris.length());
        stLoop& t = tris[tris.append()];
        for (stNode* n : {a, b, c}) t.nodes.append(n);
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
        {
            // A side that an earlier triangle already made is reused, so the one edge ends up
            // knowing both triangles. That is how the output can tell neighbours: for (a, b, c)
            // and (a, c, d) the side (c, a) of the first is met again as (a, c). A second edge for
            // the same side would leave both triangles without a neighbour there.
            stEdge* e = p->findFanEdge(q);
            if (!e) e = edges.newEdge(p, q, 0);
            e->addTriangle(g);
        }
    }
    void output(WzGiCommonDraw* pDraw, bool withCache = true, double areaTolerance = 1e-9)
    {
        // The marker 13 is what the plane test later expects as the element's selectionMarker. The
        // cache is optional and is passed as a null pointer when a test wants the shell alone.
        wrFaceMeshOutput::outputFaceTriangles(pDraw, tris, face, *adapter, points, withCache ? &cache : nullptr, 13,
                                              areaTolerance);
    }
    // Valid only after an output() with the cache; before that there is no last element to refer
    // to.
    const wrRenderCacheElement& element() const { return cache.elements.back(); }

    brep_mock::MockBody body;
    brep_mock::MockFace* pFace;
    WzBrFace face;
    std::unique_ptr<wrSurface> adapter;
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    stEdgePool edges;
    std::unique_ptr<wrFaceTess> tess;
    WzArray<stLoop> tris;
    wrRenderCache cache;
};

double paramArea(const stLoop& t)
{
    // Signed area by half the cross product of the two sides leaving a: positive when a, b, c run
    // counter-clockwise in (u, v). For (0,0), (1,0), (0,1) it is (1 * 1 - 0 * 0) / 2 = 0.5, and
    // with b and c exchanged -0.5.
    const stNode *a = t.nodes[0], *b = t.nodes[1], *c = t.nodes[2];
    return ((b->u - a->u) * (c->v - a->v) - (c->u - a->u) * (b->v - a->v)) / 2.0;
}

std::vector<std::uint32_t> unpackedCodes(const wrRenderCacheElement& e)
{
    // One code for each triangle side, three to a triangle, so side k of triangle t is at 3 * t +
    // k. The neighbour list is read with the same index.
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < 3 * e.triangleCount(); ++i) out.push_back(e.visibilityCode(i));
    return out;
}

TEST(FaceMeshOutputTest, APlaneFaceHasOneNormalAndTurnsWithTheFlip)
{
    for (const bool flipped : {false, true})
    {
        MeshFixture fx([] { return adapter_test::plane(); });
        // The rectangle runs clockwise in (u, v): up at u = -1, right at v = 2, then down. It
        // measures 2.5 by 2.5, which gives the area checked at the end.
        stLoop& l = fx.tess->appendLoop();
        for (const WzGePoint2d p : {WzGePoint2d(-1, -0.5), WzGePoint2d(-1, 2), WzGePoint2d(1.5, 2), WzGePoint2d(1.5, -0.5)})
            l.nodes.append(fx.node(p.x, p.y));
        // The first node is repeated to close the loop; without it the last side, from (1.5, -0.5)
        // back to (-1, -0.5), would have no pair of consecutive nodes.
        l.nodes.append(l.nodes[0]);
        l.kind = 2;
        fx.tess->connectLoopEdges();
        triangulatePlanarFace(*fx.tess, fx.tris, fx.edges);
        // Set after the triangulation, so the triangles enter the output the same in both runs and
        // the turn happens inside it.
        if (flipped) fx.adapter->setMeshFlipped();
        ShadedDraw draw;
        fx.output(&draw);

        // The output reorders the nodes of tris in place, so the winding is read from the same
        // array that was passed in: clockwise without the flip, counter-clockwise with it.
        for (const stLoop& t : fx.tris) EXPECT_EQ(paramArea(t) > 0, flipped) << flipped;
        const WzGeVector3d planeNormal = std::unique_ptr<WzGePlane>(adapter_test::plane())->normal();
        const WzGeVector3d expected = flipped ? planeNormal : -planeNormal;
        const wrRenderCacheElement& e = fx.element();
        // One normal stands for both triangles and no vertex normals are kept, since the face is
        // flat. The four corners are shared rather than stored six times.
        ASSERT_EQ(e.faceNormals.length(), 1u);
        EXPECT_TRUE(e.faceNormals[0].isEqualTo(expected));
        EXPECT_TRUE(e.vertexNormals.isEmpty());
        EXPECT_EQ(e.vertices.length(), 4u);
        EXPECT_EQ(e.selectionMarker, 13);
        // The diagonal is hidden and joins the two triangles; the border is drawn.
        const std::vector<std::uint32_t> codes = unpackedCodes(e);
        int hidden = 0;
        for (std::uint32_t s = 0; s < 6; ++s)
        {
            // Neighbours are stored as triangle index plus one, with 0 for none. Sides 0 to 2
            // belong to triangle 0, whose partner is triangle 1, stored as 2; sides 3 to 5 belong
            // to triangle 1, whose partner is stored as 1.
            const std::uint32_t g = e.neighbours.at(s);
            if (codes[s] == 0)
            {
                ++hidden;
                EXPECT_EQ(g, s < 3 ? 2u : 1u);
            }
            else
            {
                EXPECT_EQ(codes[s], 1u);
                EXPECT_EQ(g, 0u);
            }
        }
        // The one diagonal is met twice, once from each triangle.
        EXPECT_EQ(hidden, 2);

        ASSERT_EQ(draw.geometry_.shells.size(), 1u);
        const Shell& s = draw.geometry_.shells[0];
        EXPECT_FALSE(s.hadVertexData);
        // The face has no per-face values: the face data gives visibility
        // and normals only.
        EXPECT_TRUE(s.hadFaceData);
        EXPECT_EQ(s.faceVisibility.size(), 2u);
        EXPECT_FALSE(s.otherFaceArrays);
        // The shell repeats the single cached normal for each of its two faces.
        ASSERT_EQ(s.faceNormals.size(), 2u);
        for (const WzGeVector3d& n : s.faceNormals) EXPECT_TRUE(n.isEqualTo(expected));
        // The drawn winding agrees with the normal.
        const std::vector<shaded_test::Triangle> ts = shaded_test::triangles(draw.geometry_.shells);
        for (const shaded_test::Triangle& t : ts)
            EXPECT_GT((t.p[1] - t.p[0]).crossProduct(t.p[2] - t.p[0]).dotProduct(expected), 0) << flipped;
        EXPECT_NEAR(shaded_test::area(ts), 2.5 * 2.5, 1e-12);
    }
}

TEST(FaceMeshOutputTest, ACurvedFaceSharesVerticesAndTakesEdgePointsFromTheBody)
{
    MeshFixture fx([] { return adapter_test::cylinder(2.0); }, kCylinder);
    // A cylinder of the test's own, equal to the one behind the face, to compute the body point.
    // The copy is made before the temporary owner deletes its object.
    const WzGeCylinder cylinder(*std::unique_ptr<WzGeCylinder>(adapter_test::cylinder(2.0)));
    // Corner (0, 0) is a point of the body's array, as on an edge.
    fx.points.append(WzGePoint3d(100, 100, 100)); // another edge's point
    fx.points.append(cylinder.evalPoint(WzGePoint2d(0, 0)));
    stNode* a = fx.node(0, 0);
    // Marks the node as standing for points[1]. The unrelated point at index 0 makes a mix-up of
    // the body's numbering and the element's own visible.
    a->vertexIndex = 1;
    stNode* b = fx.node(0, 0.4);
    stNode* c = fx.node(0.3, 0.55); // off the rectangle: the two triangles are not coplanar
    stNode* d = fx.node(0.3, 0);
    fx.triangle(a, b, c);
    fx.triangle(a, c, d);
    ShadedDraw draw;
    fx.output(&draw);
    const wrRenderCacheElement& e = fx.element();
    // Four vertices for two triangles: a and c are used by both but stored once, and the unrelated
    // body point is not copied.
    ASSERT_EQ(e.vertices.length(), 4u);
    ASSERT_EQ(e.vertexNormals.length(), 4u);
    ASSERT_EQ(e.faceNormals.length(), 2u);
    // Body point 1 becomes vertex 0 of the element, so indices in the element do not follow those
    // of the points array.
    EXPECT_TRUE(e.vertices[0].isEqualTo(fx.points[1]));
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // On the cylinder, normals of unit length and radial.
        const WzGePoint3d& p = e.vertices[i];
        const WzGeVector3d axis = adapter_test::tiltedAxis().normal();
        // Taking the axial part out of the vector from the centre leaves the radial part, whose
        // length must be the radius. The normal is compared by absolute value, so inward and
        // outward both pass here.
        const WzGeVector3d r = (p - adapter_test::kCentre) - axis * (p - adapter_test::kCentre).dotProduct(axis);
        EXPECT_NEAR(r.length(), 2.0, 1e-9);
        EXPECT_NEAR(std::fabs(e.vertexNormals[i].dotProduct(r.normal())), 1.0, 1e-9);
    }
    // The face's own numbering is undone; the body point keeps its index.
    EXPECT_EQ(a->vertexIndex, 1);
    for (const stNode* n : {b, c, d}) EXPECT_EQ(n->vertexIndex, kNoVertex);
    // Two triangles of different normals: the shared side is a silhouette
    // candidate, seen from both sides.
    const std::vector<std::uint32_t> codes = unpackedCodes(e);
    // The shared side carries the code 2 once in each triangle, hence two entries for one edge.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 2u), 2);
    ASSERT_EQ(draw.geometry_.shells.size(), 1u);
    EXPECT_TRUE(draw.geometry_.shells[0].hadVertexData);
    EXPECT_EQ(draw.geometry_.shells[0].vertexNormals.size(), 4u);
    // The shell shades by vertex normals alone, although the cached element also holds a normal
    // for each of the two triangles.
    EXPECT_TRUE(draw.geometry_.shells[0].faceNormals.empty());
    EXPECT_FALSE(draw.geometry_.shells[0].otherFaceArrays);
}

TEST(FaceMeshOutputTest, ADegenerateTriangleIsCachedButNotDrawn)
{
    MeshFixture fx([] { return adapter_test::plane(); });
    stNode* a = fx.node(0, 0);
    stNode* b = fx.node(0, 1);
    stNode* c = fx.node(1, 1);
    stNode* d = fx.node(1, 0);
    // The triangle a, m, c has an area of about 5e-13, far under the default tolerance of 1e-9,
    // while the two real triangles have 0.5 each.
    stNode* m = fx.node(0.5, 0.5 + 1e-12); // on the diagonal a-c
    fx.triangle(a, b, c);
    fx.triangle(a, m, c);
    fx.triangle(a, c, d);
    ShadedDraw draw;
    fx.output(&draw);
    EXPECT_EQ(fx.element().triangleCount(), 3u);
    ASSERT_EQ(draw.geometry_.shells.size(), 1u);
    const Shell& s = draw.geometry_.shells[0];
    EXPECT_EQ(s.triangles(), 2u);
    // Three sides for each of the two drawn triangles: the skipped one must leave the visibility
    // list too, or the later entries would shift onto the wrong sides.
    EXPECT_EQ(s.edgeVisibility.size(), 6u);
    EXPECT_NEAR(shaded_test::area(shaded_test::triangles(draw.geometry_.shells)), 1.0, 1e-12);
}

TEST(FaceMeshOutputTest, IndicesTakeTheNarrowestWidth)
{
    struct Case
    {
        std::uint32_t count;
        std::int32_t width;
    };
    // The change comes at 255 and 65535 themselves, not one above: 254 still gives 3 and 65534
    // still gives 2.
    for (const Case c : {Case{0, 3}, Case{254, 3}, Case{255, 2}, Case{65534, 2}, Case{65535, 1}, Case{1u << 20, 1}})
        EXPECT_EQ(wrFaceMeshOutput::indexWidthFor(c.count), c.width) << c.count;
    // A fan of n vertices: the face list at n, the neighbours at three times
    // the triangles.
    for (const Case c : {Case{84, 3}, Case{85, 3}, Case{254, 3}, Case{255, 2}})
    {
        // The centre and n - 1 rim points make n - 1 triangles. With 254 vertices that is 253
        // triangles and 759 sides, so the neighbours already need width 2 while the face list
        // stays at 3; with 85 vertices the 252 sides still fit width 3.
        MeshFixture fx([] { return adapter_test::plane(); });
        stNode* centre = fx.node(0, 0);
        std::vector<stNode*> rim;
        for (std::uint32_t i = 0; i + 1 < c.count; ++i)
        {
            const double t = 2 * 3.141592653589793 * i / (c.count - 1);
            rim.push_back(fx.node(std::cos(t), std::sin(t)));
        }
        // Rim point i + 1 comes before i, which makes the triangles clockwise in (u, v), the
        // winding that a plane without the flip has after the output. The modulo closes the fan.
        for (std::size_t i = 0; i < rim.size(); ++i) fx.triangle(centre, rim[(i + 1) % rim.size()], rim[i]);
        // With no draw context the cache is still filled.
        fx.output(nullptr);
        const wrRenderCacheElement& e = fx.element();
        EXPECT_EQ(e.vertices.length(), c.count);
        EXPECT_EQ(e.faceList.width, c.width) << c.count;
        EXPECT_EQ(e.neighbours.width, wrFaceMeshOutput::indexWidthFor(3 * e.triangleCount())) << c.count;
        // Side 0 (centre to the next rim point) joins the next triangle.
        for (std::uint32_t t = 0; t < e.triangleCount(); ++t)
        {
            const std::uint32_t across = e.neighbours.at(3 * t);
            // Must hold before the subtraction below, where an unsigned 0 would wrap round. In a
            // closed fan the spokes all have a triangle on both sides.
            ASSERT_NE(across, 0u);
            EXPECT_EQ(across - 1, (t + 1) % e.triangleCount());
        }
    }
}

TEST(FaceMeshOutputTest, DisplayFlagsHideTheFaceAndSwapTheDrawFlags)
{
    struct Case
    {
        // Face flags 8 and 4 hide the face, 1 and 0 leave it visible. Flag 8 also turns the draw
        // flags from 1 to 4 and flag 1 turns them from 4 to 1; with face flags 0 the value 5
        // passes through unchanged.
        std::uint32_t faceFlags, drawBefore, drawAfter;
        std::int32_t visible;
    };
    for (const Case c : {Case{8, 1, 4, 0}, Case{4, 0, 0, 0}, Case{1, 4, 1, 1}, Case{0, 5, 5, 1}})
    {
        MeshFixture fx([] { return adapter_test::plane(); });
        fx.pFace->flags = c.faceFlags;
        fx.triangle(fx.node(0, 0), fx.node(0, 1), fx.node(1, 1));
        ShadedDraw draw;
        draw.traits.flags = c.drawBefore;
        fx.output(&draw);
        EXPECT_EQ(draw.traits.flags, c.drawAfter) << c.faceFlags;
        EXPECT_EQ(fx.element().visible, c.visible) << c.faceFlags;
        // A hidden face still reaches the geometry as a shell; it is the face visibility inside
        // that says 0.
        ASSERT_EQ(draw.geometry_.shells.size(), 1u);
        ASSERT_EQ(draw.geometry_.shells[0].faceVisibility.size(), 1u);
        EXPECT_EQ(draw.geometry_.shells[0].faceVisibility[0], c.visible) << c.faceFlags;
    }
}

TEST(FaceMeshOutputTest, TheCacheKeepsTheTraitsMapperAndMaterialAndTheFaceColour)
{
    MeshFixture fx([] { return adapter_test::plane(); });
    fx.pFace->colorIndexValue = 3;
    fx.triangle(fx.node(0, 0), fx.node(0, 1), fx.node(1, 1));
    ShadedDraw draw;
    WzGiMapper mapper;
    mapper.m_projection = 3;
    draw.traits.setMapper(&mapper);
    // Copied, because the output changes the traits' colour for the shell and then puts it back.
    const WzCmEntityColor before = draw.traits.color;
    fx.output(&draw);
    const wrRenderCacheElement& e = fx.element();
    ASSERT_TRUE(e.mapper);
    EXPECT_EQ(e.mapper->m_projection, 3);
    EXPECT_EQ(e.color.colorIndex(), 3);
    EXPECT_EQ(draw.traits.color.color(), before.color()); // restored after the shell
    ASSERT_EQ(draw.geometry_.shells.size(), 1u);
    // The shell logs the colour in force when it was drawn, which here is the face's own and not
    // the one set before.
    EXPECT_NE(draw.geometry_.shells[0].color, before.color());
    // Without a cache nothing is kept, the shell is the same.
    MeshFixture bare([] { return adapter_test::plane(); });
    bare.triangle(bare.node(0, 0), bare.node(0, 1), bare.node(1, 1));
    ShadedDraw plain;
    bare.output(&plain, false);
    EXPECT_TRUE(bare.cache.elements.empty());
    EXPECT_EQ(plain.geometry_.shells.size(), 1u);
}

TEST(FaceMeshOutputTest, GridTrianglesGetAVertexPerCornerAndTheirNeighboursAcross)
{
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        WzGeEntityKind kind;
        // Code expected on the diagonal, from both triangles: 0 hides it on the plane, 2 marks it
        // on the cylinder, where the two triangles are not coplanar.
        std::uint8_t shared;
    };
    const Case cases[] = {{"plane", [] { return adapter_test::plane(); }, kPlane, 0},
                          {"cylinder", [] { return adapter_test::cylinder(1.5); }, kCylinder, 2}};
    for (const Case& c : cases)
    {
        MeshFixture fx(c.make, c.kind);
        WzArray<wrGridPoint> grid;
        // Not coplanar on the cylinder (a rectangle of its parameters would be).
        for (const WzGePoint2d p : {WzGePoint2d(0, 0), WzGePoint2d(0, 1), WzGePoint2d(0.5, 1.3), WzGePoint2d(0.5, 0)})
        {
            wrGridPoint g;
            g.uv = p;
            g.onBoundary = true;
            grid.append(g);
        }
        // Corner 3 brings its own point along; for the others the test fills in just the
        // parameters.
        grid[3].hasPoint = true;
        grid[3].point = fx.adapter->geSurface().evalPoint(grid[3].uv);
        WzArray<std::int32_t> faces;
        // Each triangle is preceded by its corner count: 3, then 0 1 2, and 3, then 0 2 3. The
        // shared diagonal is 0-2.
        for (const std::int32_t i : {3, 0, 1, 2, 3, 0, 2, 3}) faces.append(i);
        ShadedDraw draw;
        wrFaceMeshOutput::outputGridTriangles(&draw, grid, faces, fx.face, *fx.adapter, &fx.cache, 9, 1e-12);
        const wrRenderCacheElement& e = fx.element();
        // Six vertices from four grid points: corners 0 and 2 are stored once for each triangle,
        // so the face list simply counts from 0 to 5.
        ASSERT_EQ(e.vertices.length(), 6u) << c.name;
        for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(e.faceList.at(i), i);
        EXPECT_EQ(e.vertexNormals.length(), 6u);
        EXPECT_EQ(e.faceNormals.length(), 2u);
        // Sides: (0,1) (1,2) (2,0) | (0,2) (2,3) (3,0).
        const std::vector<std::uint32_t> codes = unpackedCodes(e);
        const std::vector<std::uint32_t> expected = {1, 1, c.shared, c.shared, 1, 1};
        EXPECT_EQ(codes, expected) << c.name;
        // Side 2 of the first triangle and side 0 of the second are the diagonal, each naming the
        // other triangle by index plus one. Neighbours must therefore be found from the grid
        // indices, as the output vertices are not shared.
        const std::uint32_t neighbours[6] = {0, 0, 2, 1, 0, 0};
        for (std::uint32_t s = 0; s < 6; ++s) EXPECT_EQ(e.neighbours.at(s), neighbours[s]) << c.name << s;
        ASSERT_EQ(draw.geometry_.shells.size(), 1u);
        EXPECT_TRUE(draw.geometry_.shells[0].hadVertexData);
    }
}
} // namespace face_mesh_output_test
