// The explode collectors against hand-made drawables: which entity each
// primitive becomes, with closed forms for points, planes and angles.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbRay.h"
#include "database/curves/WzDbSpline.h"
#include "database/hatch/WzDbHatch.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbSubDMesh.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "tests/render/dbcontext/DbContextFixture.h"
#include "tests/support/WzTestSupport.h"

namespace
{
// A drawable that draws what the test gives it.
class ScriptedDrawable : public WzGiDrawable
{
public:
    // The script is stored by value, but what its lambda captures by reference must live until the
    // explode returns. The tests keep to this by exploding in the same scope that holds the points
    // and styles.
    explicit ScriptedDrawable(std::function<void(WzGiWorldDraw*)> script) : m_script(std::move(script)) {}
    // The drawable lives on the stack in explode(), so references are not counted and releasing
    // one can never delete it. The count below is a fixed 1 for the same reason.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        m_script(pWd);
        return true;
    }

private:
    std::function<void(WzGiWorldDraw*)> m_script;
};

// Collects the vertex positions of a 2D or a 3D polyline and gives an empty list for any other
// entity and for null, so a wrong entity type shows as a wrong count. Positions of a 2D polyline
// are in the polyline's own plane frame, without the elevation; those of a 3D polyline are world
// points. Callers must not compare the two kinds in the same way.
std::vector<WzGePoint3d> verticesOf(WzDbEntity* pEntity)
{
    std::vector<WzGePoint3d> points;
    WzDbObjectIteratorPtr it;
    auto* p2d = dynamic_cast<WzDb2dPolyline*>(pEntity);
    if (p2d) it = p2d->vertexIterator();
    if (auto* p3d = dynamic_cast<WzDb3dPolyline*>(pEntity)) it = p3d->vertexIterator();
    if (!it) return points;
    for (; !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead, false);
        if (auto* pVertex = dynamic_cast<WzDb2dVertex*>(pObject.get())) points.push_back(pVertex->position());
        if (auto* pVertex = dynamic_cast<WzDb3dPolylineVertex*>(pObject.get())) points.push_back(pVertex->position());
    }
    return points;
}

// The tolerance is absolute and applies to each coordinate by itself, not to the distance between
// the points.
void expectPoint(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class ExplodeCollectorTest : public DbContextEngineTest
{
protected:
    // Without a registered factory no test here can run, so the check is fatal and keeps the test
    // body from starting. Every test gets a database of its own, so styles and blocks made by one
    // test cannot be found by another.
    void SetUp() override
    {
        DbContextEngineTest::SetUp();
        ASSERT_NE(WzGiDrawObjectForExplode::factory(), nullptr) << "the root module registers the collectors";
        m_db = newDatabase();
        ASSERT_TRUE(m_db);
    }
    void TearDown() override
    {
        // The database is let go before the base teardown, while the classes its objects need are
        // still registered.
        m_db = nullptr;
        DbContextEngineTest::TearDown();
    }

    // The entities the script's primitives make, and the explode's result.
    WzResult explode(std::function<void(WzGiWorldDraw*)> script, WzArray<WzRxObjectPtr>& out,
                     WzGiDrawObjectForExplode::Kind kind = WzGiDrawObjectForExplode::kPlain)
    {
        ScriptedDrawable drawable(std::move(script));
        auto pCollector = WzGiDrawObjectForExplode::create(kind, m_db.get());
        // A kind without a collector becomes a result code, so the test fails on its result check
        // and not on a null pointer.
        if (!pCollector) return eNotImplementedYet;
        return pCollector->explodeEntity(&drawable, out);
    }

    WzDbDatabasePtr m_db;
};

// One polyline call per case, checked against the entity its points call for. Two points make a
// line, points in one plane a 2D polyline with its own normal and elevation, and points that fix
// no single plane a 3D polyline. A single point makes nothing, and the explode reports that it
// could not.
TEST_F(ExplodeCollectorTest, PolylinesBecomeLinesAndPlanarOrSpacePolylines)
{
    // A tilted plane through the origin: normal (0, -1, 1) / sqrt 2.
    const WzGeVector3d tilted = WzGeVector3d(0.0, -1.0, 1.0) / std::sqrt(2.0);
    struct Case
    {
        const char* name;
        std::vector<WzGePoint3d> points;
        const char* kind;  // "line", "2d", "3d", "" for nothing
        bool closed;
        // The count expected in the result, which is one less than the points given when the last
        // point repeats the first. It is not looked at for lines.
        std::size_t vertices;
    };
    // In "closed square" the fourth point equals the first, so it is dropped and turned into the
    // closed flag, leaving three vertices. In "tilted" y equals z at every point, which puts them
    // all in the plane with the normal (0, -1, 1). The collinear points lie in many planes at
    // once, so none is chosen and they stay in space. Two equal points still make a line, one of
    // no length.
    const std::vector<Case> cases = {
        {"one point", {{1, 2, 3}}, "", false, 0},
        {"two equal points", {{1, 2, 3}, {1, 2, 3}}, "line", false, 0},
        {"closed square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, "2d", true, 3},
        {"height 5", {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}}, "2d", false, 3},
        {"tilted", {{0, 0, 0}, {3, 0, 0}, {3, 1, 1}, {0, 2, 2}}, "2d", false, 4},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, "3d", false, 3},
        {"skew", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, "3d", false, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzArray<WzRxObjectPtr> out;
        const WzResult result = explode(
            [&](WzGiWorldDraw* pWd) {
                pWd->geometry().polyline(std::uint32_t(c.points.size()), c.points.data(), nullptr, -1);
            },
            out);
        if (*c.kind == 0)
        {
            // A failed explode must also leave the array empty, not just return an error.
            EXPECT_EQ(result, eCanNotExplodeEntity);
            EXPECT_EQ(out.length(), 0u);
            continue;
        }
        ASSERT_EQ(result, eOk);
        ASSERT_EQ(out.length(), 1u);
        WzDbEntity* pEntity = dynamic_cast<WzDbEntity*>(out[0].get());
        ASSERT_TRUE(pEntity);
        if (std::string(c.kind) == "line")
        {
            auto* pLine = dynamic_cast<WzDbLine*>(pEntity);
            ASSERT_TRUE(pLine);
            expectPoint(pLine->startPoint(), c.points[0]);
            expectPoint(pLine->endPoint(), c.points[1]);
            continue;
        }
        const std::vector<WzGePoint3d> vertices = verticesOf(pEntity);
        ASSERT_EQ(vertices.size(), c.vertices);
        if (std::string(c.kind) == "3d")
        {
            auto* p3d = dynamic_cast<WzDb3dPolyline*>(pEntity);
            ASSERT_TRUE(p3d);
            EXPECT_EQ(p3d->isClosed(), c.closed);
            for (std::size_t i = 0; i < vertices.size(); ++i) expectPoint(vertices[i], c.points[i]);
            continue;
        }
        auto* p2d = dynamic_cast<WzDb2dPolyline*>(pEntity);
        ASSERT_TRUE(p2d);
        EXPECT_EQ(p2d->isClosed(), c.closed);
        // Vertices lie in the plane (third coordinate 0) and map back onto
        // the points through the polyline's own frame.
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_NEAR(vertices[i].z, 0.0, 1e-12);
            // The stored vertex has no height, so the elevation is put in as the third coordinate
            // before turning the point into world space. For "height 5" the vertex (4, 3) becomes
            // (4, 3, 5), which is the point drawn.
            WzGePoint3d back(vertices[i].x, vertices[i].y, p2d->elevation());
            back.transformBy(WzGeMatrix3d::planeToWorld(p2d->normal()));
            expectPoint(back, c.points[i]);
        }
        if (std::string(c.name) == "height 5")
        {
            // Compared exactly: a polyline parallel to the XY plane must get the Z axis itself,
            // without rounding left over from a computed normal.
            EXPECT_EQ(p2d->normal().x, 0.0);
            EXPECT_EQ(p2d->normal().y, 0.0);
            EXPECT_EQ(p2d->normal().z, 1.0);
            EXPECT_DOUBLE_EQ(p2d->elevation(), 5.0);
        }
        if (std::string(c.name) == "tilted")
        {
            const WzGeVector3d n = p2d->normal();
            // The absolute value leaves the side open: either of the two opposite normals
            // describes the plane, and the loop above has already checked that the vertices fit
            // the one chosen.
            EXPECT_NEAR(std::fabs(n.dotProduct(tilted)), 1.0, 1e-12);
        }
    }
}

// The same primitive becomes a different entity by fill type: with 1 a filled solid, with 2 just
// the closed outline. The fill type has to be set on the traits before the polygon is drawn, since
// that is when the collector needs it.
TEST_F(ExplodeCollectorTest, PolygonsFollowTheFillType)
{
    const WzGePoint3d triangle[3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    const WzGePoint3d pentagon[5] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}};
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->subEntityTraits().setFillType(1);
                          pWd->geometry().polygon(3, triangle);
                      },
                      out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pSolid = dynamic_cast<WzDbSolid*>(out[0].get());
        ASSERT_TRUE(pSolid);
        expectPoint(pSolid->getPointAt(0), triangle[0]);
        expectPoint(pSolid->getPointAt(1), triangle[1]);
        expectPoint(pSolid->getPointAt(2), triangle[2]);
        // A solid has four corners, so a triangle repeats its last one.
        expectPoint(pSolid->getPointAt(3), triangle[2]);
    }
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->subEntityTraits().setFillType(2);
                          pWd->geometry().polygon(5, pentagon);
                      },
                      out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* p2d = dynamic_cast<WzDb2dPolyline*>(out[0].get());
        ASSERT_TRUE(p2d);
        EXPECT_TRUE(p2d->isClosed());
        // The polygon names each corner once, so here the outline is closed without dropping a
        // vertex.
        EXPECT_EQ(verticesOf(p2d).size(), 5u);
    }
}

// Arcs are given by a centre, a start direction and a signed sweep, but an arc entity runs
// anticlockwise from a start to an end angle about its normal. The cases check that conversion; a
// circle then checks thickness and the normal.
TEST_F(ExplodeCollectorTest, ArcsAndCirclesKeepTheirCurve)
{
    struct Case
    {
        WzGeVector3d normal;
        WzGeVector3d start;
        double sweep;
        // The expected angles are measured in the arc entity's own frame, about the case's normal.
        double startAngle, endAngle;
    };
    const double pi = M_PI;
    // In the first case the sweep starts at 0 and runs clockwise to -pi/2, which is 3 pi/2. The
    // entity must run anticlockwise, so the ends change places and it goes from 3 pi/2 to 0. In
    // the second the start direction lies at pi/2 and the sweep of pi/4 ends it at 3 pi/4, with no
    // exchange.
    const std::vector<Case> cases = {
        {{0, 0, 1}, {1, 0, 0}, -pi / 2, 3 * pi / 2, 0.0},
        {{0, 0, 1}, {0, 1, 0}, pi / 4, pi / 2, 3 * pi / 4},
        // Clockwise about -Z is anticlockwise about Z seen from below; the
        // arbitrary-axis X of -Z is -X.
        {{0, 0, -1}, {-1, 0, 0}, pi / 3, 0.0, pi / 3},
    };
    for (const Case& c : cases)
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->geometry().circularArc(WzGePoint3d(1, 2, 0), 2.0, c.normal, c.start, c.sweep, 0);
                      },
                      out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pArc = dynamic_cast<WzDbArc*>(out[0].get());
        ASSERT_TRUE(pArc);
        EXPECT_DOUBLE_EQ(pArc->radius(), 2.0);
        EXPECT_NEAR(pArc->startAngle(), c.startAngle, 1e-12);
        EXPECT_NEAR(pArc->endAngle(), c.endAngle, 1e-12);
    }
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode(
                  [&](WzGiWorldDraw* pWd) {
                      pWd->subEntityTraits().setThickness(3.0);
                      // The normal is given with length 2 on purpose; the entity must come back
                      // with a unit normal.
                      pWd->geometry().circle(WzGePoint3d(5, 5, 5), 1.5, WzGeVector3d(0, 0, 2));
                  },
                  out),
              eOk);
    ASSERT_EQ(out.length(), 1u);
    auto* pCircle = dynamic_cast<WzDbCircle*>(out[0].get());
    ASSERT_TRUE(pCircle);
    EXPECT_DOUBLE_EQ(pCircle->thickness(), 3.0);
    expectPoint(pCircle->center(), WzGePoint3d(5, 5, 5));
    EXPECT_NEAR(pCircle->normal().z, 1.0, 1e-15);
}

// The size of the grid and the presence of face data decide the entity: a single cell gives a
// face, a single row a polyline, a larger grid with face colours a polyface mesh, and one without
// face data a polygon mesh.
TEST_F(ExplodeCollectorTest, MeshesBecomeFacesOrMeshes)
{
    // 2 by 2: one 3D face, vertices 0, 1, 3, 2.
    {
        const WzGePoint3d grid[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().mesh(2, 2, grid, nullptr, nullptr, nullptr); }, out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pFace = dynamic_cast<WzDbFace*>(out[0].get());
        ASSERT_TRUE(pFace);
        // Grid vertices come row by row, so 2 and 3 are swapped to walk around the cell. Taken in
        // the order 0, 1, 2, 3 the outline would cross itself.
        const int order[4] = {0, 1, 3, 2};
        for (std::uint16_t i = 0; i < 4; ++i)
        {
            WzGePoint3d p;
            ASSERT_EQ(pFace->getVertexAt(i, p), eOk);
            expectPoint(p, grid[order[i]]);
        }
    }
    // 1 by 5: a polyline of five points.
    {
        // A single row has no cells, so there is no face to make and the points themselves are the
        // result.
        const WzGePoint3d row[5] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 3, 0}};
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().mesh(1, 5, row, nullptr, nullptr, nullptr); }, out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        EXPECT_EQ(verticesOf(dynamic_cast<WzDbEntity*>(out[0].get())).size(), 5u);
    }
    // 3 by 3 with per-face colours: a polyface mesh whose first face is
    // 1, 2, 5, 4.
    {
        // Vertex (r, c) has the index 3 * r + c. The first cell is therefore 0, 1, 4, 3, or 1, 2,
        // 5, 4 when counted from one. The height 0.1 * r * c bends the grid, so the vertices do
        // not lie in one plane.
        std::vector<WzGePoint3d> grid;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) grid.emplace_back(c, r, 0.1 * r * c);
        // One colour per cell: (3 - 1) * (3 - 1) = 4.
        const std::int16_t colors[4] = {1, 2, 3, 4};
        WzGiFaceData faces;
        faces.setColors(colors);
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().mesh(3, 3, grid.data(), nullptr, &faces, nullptr); },
                          out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pMesh = dynamic_cast<WzDbPolyFaceMesh*>(out[0].get());
        ASSERT_TRUE(pMesh);
        EXPECT_EQ(pMesh->numVertices(), 9);
        EXPECT_EQ(pMesh->numFaces(), 4);
        WzArray<WzRxObjectPtr> pieces;
        // The mesh is exploded once more because its faces then come out as entities whose corners
        // can be read directly, which checks the vertex order stored in the mesh.
        ASSERT_EQ(pMesh->explode(pieces), eOk);
        ASSERT_EQ(pieces.length(), 4u);
        auto* pFirst = dynamic_cast<WzDbFace*>(pieces[0].get());
        ASSERT_TRUE(pFirst);
        const int first[4] = {0, 1, 4, 3};
        for (std::uint16_t i = 0; i < 4; ++i)
        {
            WzGePoint3d p;
            ASSERT_EQ(pFirst->getVertexAt(i, p), eOk);
            expectPoint(p, grid[first[i]]);
        }
    }
    // 4 by 3 without face data: a polygon mesh of M 4 and N 3.
    {
        std::vector<WzGePoint3d> grid;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) grid.emplace_back(c, r, 0.0);
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().mesh(4, 3, grid.data(), nullptr, nullptr, nullptr); },
                          out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pMesh = dynamic_cast<WzDbPolygonMesh*>(out[0].get());
        ASSERT_TRUE(pMesh);
        // M is the number of rows and N that of columns. Unequal sizes show a swap, and the mesh
        // explodes into (4 - 1) * (3 - 1) = 6 faces.
        EXPECT_EQ(pMesh->mSize(), 4);
        EXPECT_EQ(pMesh->nSize(), 3);
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(pMesh->explode(pieces), eOk);
        EXPECT_EQ(pieces.length(), 6u);
    }
}

// A shell's face list holds a corner count followed by that many vertex indices, face after face.
// One triangle makes a single face entity, while several faces together make one polyface mesh, in
// which a face of more than four corners has to be split.
TEST_F(ExplodeCollectorTest, ShellsBecomeFacesOrPolyfaceMeshes)
{
    // A triangle: one face whose fourth vertex repeats the third.
    {
        const WzGePoint3d v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        // The length passed with the list counts its integers and not its faces: one triangle
        // takes 1 + 3 = 4.
        const std::int32_t faces[4] = {3, 0, 1, 2};
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().shell(3, v, 4, faces, nullptr, nullptr, nullptr); }, out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pFace = dynamic_cast<WzDbFace*>(out[0].get());
        ASSERT_TRUE(pFace);
        WzGePoint3d third, fourth;
        pFace->getVertexAt(2, third);
        pFace->getVertexAt(3, fourth);
        expectPoint(third, v[2]);
        expectPoint(fourth, v[2]);
    }
    // A cube: eight vertices, six faces of four.
    {
        std::vector<WzGePoint3d> v;
        // The three low bits of the index are the coordinates: vertex 5, binary 101, is (1, 0, 1).
        // Each of the six faces takes 1 + 4 integers, 30 in all.
        for (int i = 0; i < 8; ++i) v.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        const std::vector<std::int32_t> faces = {4, 0, 1, 3, 2, 4, 4, 6, 7, 5, 4, 0, 4, 5, 1,
                                                 4, 2, 3, 7, 6, 4, 0, 2, 6, 4, 4, 1, 5, 7, 3};
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->geometry().shell(8, v.data(), std::uint32_t(faces.size()), faces.data(), nullptr,
                                                nullptr, nullptr);
                      },
                      out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pMesh = dynamic_cast<WzDbPolyFaceMesh*>(out[0].get());
        ASSERT_TRUE(pMesh);
        EXPECT_EQ(pMesh->numVertices(), 8);
        EXPECT_EQ(pMesh->numFaces(), 6);
    }
    // A hexagon with a square beside it: four triangles whose inner edges
    // are hidden, and the square as it is.
    {
        std::vector<WzGePoint3d> v;
        for (int i = 0; i < 6; ++i) v.emplace_back(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0.0);
        v.emplace_back(3, 0, 0);
        v.emplace_back(4, 0, 0);
        v.emplace_back(4, 1, 0);
        v.emplace_back(3, 1, 0);
        // The hexagon uses vertices 0 to 5 and the square 6 to 9. Six corners give 6 - 2 = 4
        // triangles, so the mesh has five faces with the square.
        const std::vector<std::int32_t> faces = {6, 0, 1, 2, 3, 4, 5, 4, 6, 7, 8, 9};
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->geometry().shell(10, v.data(), std::uint32_t(faces.size()), faces.data(), nullptr,
                                                nullptr, nullptr);
                      },
                      out),
                  eOk);
        ASSERT_EQ(out.length(), 1u);
        auto* pMesh = dynamic_cast<WzDbPolyFaceMesh*>(out[0].get());
        ASSERT_TRUE(pMesh);
        EXPECT_EQ(pMesh->numFaces(), 5);
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(pMesh->explode(pieces), eOk);
        ASSERT_EQ(pieces.length(), 5u);
        // Visible edges over the triangles: the hexagon's six sides only.
        int visible = 0;
        // The first four pieces are the triangles. Only their edges 0 to 2 are counted, since the
        // fourth corner repeats the third. They have 12 edges in all; the three cuts through the
        // hexagon appear twice each and are hidden, which leaves 12 - 6 = 6.
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            auto* pFace = dynamic_cast<WzDbFace*>(pieces[i].get());
            ASSERT_TRUE(pFace);
            for (std::uint16_t e = 0; e < 3; ++e)
            {
                bool shown = false;
                pFace->isEdgeVisibleAt(e, shown);
                visible += shown ? 1 : 0;
            }
        }
        EXPECT_EQ(visible, 6);
    }
}

// A polyface mesh can hold only so many vertices and faces, so a large shell must come out as
// several meshes. The test checks the bound on each mesh and that the faces add up to those drawn.
TEST_F(ExplodeCollectorTest, LargeShellsAreCutIntoMeshesOfBoundedSize)
{
    // 40,000 vertices in a strip of triangles.
    const std::uint32_t n = 40000;
    std::vector<WzGePoint3d> v;
    // The integer division and remainder make a zigzag of two rows: vertex 4 is (2, 0) and vertex
    // 5 is (2, 1). Any three neighbouring vertices therefore form a triangle.
    for (std::uint32_t i = 0; i < n; ++i) v.emplace_back(i / 2, i % 2, 0.0);
    std::vector<std::int32_t> faces;
    // Written as i + 2 < n because the counter is unsigned, where n - 2 would wrap for a tiny n.
    // It runs n - 2 = 39998 times.
    for (std::uint32_t i = 0; i + 2 < n; ++i)
    {
        faces.push_back(3);
        faces.push_back(std::int32_t(i));
        faces.push_back(std::int32_t(i + 1));
        faces.push_back(std::int32_t(i + 2));
    }
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode(
                  [&](WzGiWorldDraw* pWd) {
                      pWd->geometry().shell(n, v.data(), std::uint32_t(faces.size()), faces.data(), nullptr, nullptr,
                                            nullptr);
                  },
                  out),
              eOk);
    // Four follows from the bound checked below: 3 * faces < 32767 allows at most 10922 faces in a
    // mesh, and 39998 / 10922 is more than 3.
    ASSERT_GE(out.length(), 4u);
    std::uint32_t totalFaces = 0;
    for (std::uint32_t i = 0; i < out.length(); ++i)
    {
        auto* pMesh = dynamic_cast<WzDbPolyFaceMesh*>(out[i].get());
        ASSERT_TRUE(pMesh);
        EXPECT_LT(3 * pMesh->numFaces(), 32767);
        EXPECT_GT(pMesh->numVertices(), 0);
        totalFaces += std::uint32_t(pMesh->numFaces());
    }
    // Triangles next to a cut must land in exactly one mesh; one lost or taken twice would change
    // this sum.
    EXPECT_EQ(totalFaces, n - 2);
}

// Two texts are drawn and one entity is expected: the second consists of blanks only, and once
// trailing blanks are dropped nothing is left of it. The first shows how the size, the upside-down
// flag and the direction of a style reach a single-line text.
TEST_F(ExplodeCollectorTest, TextTakesTheStyleAndDropsTrailingBlanks)
{
    WzGiTextStyle style;
    style.setTextSize(2.5);
    style.setUpsideDown(true);
    const std::u16string raw = u"50%%d   ";
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode(
                  [&](WzGiWorldDraw* pWd) {
                      // The raw flag is true, so "%%d" stands for three characters and not for a
                      // degree sign.
                      pWd->geometry().text(WzGePoint3d(1, 1, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0),
                                           raw.c_str(), -1, true, style);
                      pWd->geometry().text(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 1.0, 1.0,
                                           0.0, WzString(u"   "));
                  },
                  out),
              eOk);
    ASSERT_EQ(out.length(), 1u);
    auto* pText = dynamic_cast<WzDbText*>(out[0].get());
    ASSERT_TRUE(pText);
    EXPECT_TRUE(pText->isMirroredInY());
    EXPECT_FALSE(pText->isMirroredInX());
    EXPECT_DOUBLE_EQ(pText->height(), 2.5);
    // The text runs along (0, 1, 0), a quarter turn from the X axis.
    EXPECT_NEAR(pText->rotation(), M_PI / 2, 1e-12);
    // A text entity reads percent codes in its string, so each percent sign of the raw text is
    // doubled to keep "%%d" from turning into a degree sign.
    EXPECT_EQ(pText->textString(), WzString(u"50%%%%d"));
}

// A solid stores a normal, which must follow from the order of the drawn corners. The cases cover
// both directions of turning, a tilted plane, outlines that cross themselves and corners that
// share no plane.
TEST_F(ExplodeCollectorTest, SolidsFaceAlongTheirCorners)
{
    const double r = 1.0 / std::sqrt(2.0);
    struct Case
    {
        const char* name;
        std::vector<WzGePoint3d> points;
        WzGeVector3d normal;
    };
    // For the tilted quad, (1, 0, 0) x (1, 1, 1) = (0, -1, 1), which is (0, -r, r) at unit length.
    // In the first bow tie the cross products seen from the first corner are 8 and -6, so the sum
    // 2 agrees with +Z. In the second they are 4 and -4 and cancel, so the area decides nothing
    // and the case fixes which side is taken. Corners in no plane get the Z axis.
    const Case cases[] = {
        {"counter-clockwise triangle", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise triangle", {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {0, 0, -1}},
        {"quad tilted about x", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}, {0, -r, r}},
        {"bow tie, larger side first", {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {3, 1, 0}}, {0, 0, 1}},
        {"bow tie of equal halves takes the turning-back sum", {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0}}, {0, 0, -1}},
        {"corners in no plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->subEntityTraits().setFillType(1);
                          pWd->geometry().polygon(std::uint32_t(c.points.size()), c.points.data());
                      },
                      out),
                  eOk)
            << c.name;
        ASSERT_EQ(out.length(), 1u) << c.name;
        auto* pSolid = dynamic_cast<WzDbSolid*>(out[0].get());
        ASSERT_TRUE(pSolid) << c.name;
        const WzGeVector3d n = pSolid->normal();
        EXPECT_NEAR(n.x, c.normal.x, 1e-12) << c.name;
        EXPECT_NEAR(n.y, c.normal.y, 1e-12) << c.name;
        EXPECT_NEAR(n.z, c.normal.z, 1e-12) << c.name;
        // The corners stay where they were drawn.
        expectPoint(pSolid->getPointAt(0), c.points[0]);
        // A solid numbers its corners in a zigzag, 0, 1, 3, 2 around the outline, so the third
        // polygon corner is found at index 3. For a triangle the same holds because the last
        // corner is repeated.
        expectPoint(pSolid->getPointAt(3), c.points[2]);
    }
}

// A style with a font can say more than a single-line text holds, so the collector writes the
// font, width, tracking, oblique angle and lines into multiline text codes in front of the
// characters. The drawing's own text style is left as it is and the entity refers to the current
// one.
TEST_F(ExplodeCollectorTest, StyledTextBecomesMultilineTextCarryingItsStyle)
{
    struct Case
    {
        const char* name;
        std::function<void(WzGiTextStyle&)> setUp;
        std::u16string text;
        std::u16string contents;
    };
    // Braces and backslashes of the text are codes in multiline text, so they come out with a
    // backslash before them: a{b}\c becomes a\{b\}\\c. The capital O and L switch the overline and
    // underline on, the small letters switch them off. In the second case "txt" gains its
    // extension, and the two trailing blanks are gone.
    const Case cases[] = {
        {"TrueType, obliqued, braces and a backslash",
         [](WzGiTextStyle& s) {
             s.setTrueTypeDescription(WzString(u"Arial"), 0x03000022u);
             s.setObliquingAngle(15.0 * M_PI / 180.0);
         },
         u"a{b}\\c",
         u"\\fArial|b1|i1|c0|p34;\\W1.0000000000;\\T1.0000000000;\\Q15.0000000000;\\o\\la\\{b\\}\\\\c"},
        {"shape font with a big font, underlined and overlined",
         [](WzGiTextStyle& s) {
             s.setFileName(WzString(u"txt"));
             s.setBigFontFileName(WzString(u"big.shx"));
             s.setUnderlined(true);
             s.setOverlined(true);
         },
         u"AB  ", u"\\Ftxt.shx,big.shx;\\W1.0000000000;\\T1.0000000000;\\O\\LAB"},
    };
    for (const Case& c : cases)
    {
        // A new style for each case, so the fonts and flags set by one cannot reach the next.
        WzGiTextStyle style;
        style.setTextSize(2.0);
        c.setUp(style);
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->geometry().text(WzGePoint3d(1, 2, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                               c.text.c_str(), -1, false, style);
                      },
                      out),
                  eOk)
            << c.name;
        ASSERT_EQ(out.length(), 1u) << c.name;
        auto* pText = dynamic_cast<WzDbMText*>(out[0].get());
        ASSERT_TRUE(pText) << c.name;
        EXPECT_EQ(pText->contents(), WzString(c.contents.c_str())) << c.name;
        EXPECT_EQ(pText->attachment(), 1) << c.name;
        EXPECT_DOUBLE_EQ(pText->textHeight(), 2.0) << c.name;
        EXPECT_EQ(pText->textStyle(), m_db->getTEXTSTYLE()) << c.name;
        // Hung from the top of the text, above the baseline.
        EXPECT_GE(pText->location().y, 2.0 + 2.0 - 1e-9) << c.name;
    }
    // The version code 16 kind knows no multiline text.
    WzGiTextStyle plain;
    plain.setTextSize(1.0);
    WzArray<WzRxObjectPtr> out;
    // The same text call must fall back to a single-line text here.
    ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) {
                  pWd->geometry().text(WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), u"x", -1, false, plain);
              },
                      out, WzGiDrawObjectForExplode::kAsR12),
              eOk);
    ASSERT_EQ(out.length(), 1u);
    EXPECT_TRUE(dynamic_cast<WzDbText*>(out[0].get()));
}

// One string is drawn twice, once raw and once with its codes read. What counts is what a reader
// of the multiline text sees, so the test compares text(), the characters after decoding, and not
// contents(), which may hold escapes.
TEST_F(ExplodeCollectorTest, RawStyledTextStaysRawAsMultilineText)
{
    WzGiTextStyle style;
    style.setTextSize(1.0);
    style.setFileName(WzString(u"txt"));
    struct Case
    {
        // Passed straight on as the raw flag of the text call.
        bool raw;
        const char16_t* shown;
    };
    // "%%%d": the percent signs overlap, "%%d" must not come of the last two.
    for (const Case c : {Case{true, u"90%%d 5%%%d"}, Case{false, u"90\u00b0 5%%d"}})
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->geometry().text(WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                               u"90%%d 5%%%d", -1, c.raw, style);
                      },
                      out),
                  eOk)
            << c.raw;
        ASSERT_EQ(out.length(), 1u) << c.raw;
        auto* pText = dynamic_cast<WzDbMText*>(out[0].get());
        ASSERT_TRUE(pText) << c.raw;
        // With codes read, "90%%d" shows 90 and the degree sign, while in "5%%%d" the three
        // percent signs make one and the following "d" would then stand alone; the expected string
        // keeps a second percent sign before it because only two of the three are consumed.
        EXPECT_EQ(wztest::narrow(pText->text()), wztest::narrow(WzString(c.shown))) << c.raw;
    }
}

TEST_F(ExplodeCollectorTest, GeometryKindsMakeATextStyleTheDrawingLacks)
{
    WzGiTextStyle style;
    style.setTextSize(1.0);
    style.setFileName(WzString(u"nosuchfont.shx"));
    style.setBackward(true);
    // Shared by both kinds, so the difference in the result comes from the kind alone and not from
    // what is drawn.
    const auto script = [&](WzGiWorldDraw* pWd) {
        pWd->geometry().text(WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), u"x", -1, false, style);
    };
    // The plain kind looks the style up only, and takes the current style.
    WzArray<WzRxObjectPtr> plain;
    ASSERT_EQ(explode(script, plain), eOk);
    ASSERT_EQ(plain.length(), 1u);
    // The drawing has no style with this font file, so the lookup finds nothing and the entity
    // falls back on the current style.
    EXPECT_EQ(static_cast<WzDbText*>(plain[0].get())->textStyle(), m_db->getTEXTSTYLE());
    // The geometry kind makes "EXPLODED0" once and then finds it.
    WzDbObjectId made;
    // The second round draws the same text again and must get the id made in round 0. A second
    // record for the same font would have a different id.
    for (int round = 0; round < 2; ++round)
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(script, out, WzGiDrawObjectForExplode::kGeometry), eOk);
        ASSERT_EQ(out.length(), 1u);
        const WzDbObjectId id = static_cast<WzDbText*>(out[0].get())->textStyle();
        const WzDbObjectPtr pStyle = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(static_cast<WzDbSymbolTableRecord*>(pStyle.get())->getName(), WzString(u"EXPLODED0")) << round;
        if (round == 0) made = id;
        EXPECT_EQ(id, made);
    }
}

// The geometry and block reference kinds honour a pushed clip boundary, while the plain kind
// ignores it. Each run draws the same line twice, inside the push and after the pop, so the second
// line shows that the clip ends where it should.
TEST_F(ExplodeCollectorTest, GeometryKindsClipWhatTheyDraw)
{
    WzGiClipBoundary box;
    // Two points stand for opposite corners of a rectangle, here the unit square.
    box.m_Points.append(WzGePoint2d(0, 0));
    box.m_Points.append(WzGePoint2d(1, 1));
    // Crosses the square from x = -1 to x = 2 at half height, so a clip leaves 0 to 1 and no clip
    // leaves -1 to 2.
    const WzGePoint3d across[2] = {{-1, 0.5, 0}, {2, 0.5, 0}};
    const auto script = [&](WzGiWorldDraw* pWd) {
        pWd->geometry().pushClipBoundary(&box);
        pWd->geometry().polyline(2, across);
        pWd->geometry().popClipBoundary();
        // After the pop nothing clips.
        pWd->geometry().polyline(2, across);
    };
    struct Case
    {
        WzGiDrawObjectForExplode::Kind kind;
        double firstStart, firstEnd;
    };
    for (const Case c : {Case{WzGiDrawObjectForExplode::kPlain, -1.0, 2.0}, Case{WzGiDrawObjectForExplode::kGeometry, 0.0, 1.0},
                         Case{WzGiDrawObjectForExplode::kBlockRefGeometry, 0.0, 1.0}})
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(script, out, c.kind), eOk) << int(c.kind);
        // No frame: the boundary does not ask for one.
        ASSERT_EQ(out.length(), 2u) << int(c.kind);
        auto* pFirst = dynamic_cast<WzDbLine*>(out[0].get());
        auto* pSecond = dynamic_cast<WzDbLine*>(out[1].get());
        ASSERT_TRUE(pFirst && pSecond) << int(c.kind);
        // The smaller and larger x are compared because the direction of a clipped line is not
        // part of what is tested.
        EXPECT_NEAR(std::min(pFirst->startPoint().x, pFirst->endPoint().x), c.firstStart, 1e-9) << int(c.kind);
        EXPECT_NEAR(std::max(pFirst->startPoint().x, pFirst->endPoint().x), c.firstEnd, 1e-9) << int(c.kind);
        expectPoint(pSecond->startPoint(), across[0]);
        expectPoint(pSecond->endPoint(), across[1]);
    }
}

// Builds a block and a reference to it, explodes the reference without a clip, then hangs a
// spatial filter on it and explodes it again at two scales. An entity wholly inside the clip must
// stay an exact ellipse; one across the edge may come back as pieces, and one outside must leave
// nothing.
TEST_F(ExplodeCollectorTest, AClippedBlockReferenceKeepsWhatLiesInsideItsClipExact)
{
    // A block of an ellipse inside the clip, one across it and one outside.
    // Through the clip an ellipse would come back sampled.
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"CLIPPED"));
    {
        // The block goes into the table before its entities are added and before the reference
        // asks for its id. The inner scope closes the table again at once.
        const WzDbObjectPtr pTable = m_db->blockTableId().open(WzDb::kForWrite);
        ASSERT_TRUE(pTable);
        checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
    // The radii are 2 and 1. The first ellipse spans x 3 to 7 and is inside the 10 by 10 clip, the
    // second spans 8 to 12 and crosses x = 10, and the third lies well outside.
    for (const WzGePoint3d& c : {WzGePoint3d(5, 5, 0), WzGePoint3d(10, 5, 0), WzGePoint3d(30, 30, 0)})
    {
        const WzDbEllipsePtr pEllipse = WzDbEllipse::createObject();
        pEllipse->set(c, WzGeVector3d::kZAxis, WzGeVector3d(2, 0, 0), 0.5);
        pBlock->appendEntity(pEllipse.get());
    }
    const WzDbBlockReferencePtr pRef = WzDbBlockReference::createObject();
    pRef->setBlockTableRecord(pBlock->objectId());
    {
        const WzDbObjectPtr pSpace = m_db->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pRef.get());
    }
    WzArray<WzRxObjectPtr> unclipped;
    ASSERT_EQ(pRef->explodeGeometry(unclipped), eOk);
    EXPECT_EQ(unclipped.length(), 3u);

    const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> corners;
    corners.append(WzGePoint2d(0, 0));
    corners.append(WzGePoint2d(10, 10));
    pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
    pRef->ensureExtensionDictionary();
    {
        const WzDbObjectPtr pExt = pRef->extensionDictionary().open(WzDb::kForWrite);
        const WzDbDictionaryPtr pFilters = WzDbDictionary::createObject();
        // The filter is found through the reference's extension dictionary under these two names.
        // The inner dictionary is added to its owner first, so it already belongs to the drawing
        // when the filter is put into it.
        checkedCast<WzDbDictionary>(pExt.get())->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
        pFilters->setAt(WzString(u"SPATIAL"), pFilter.get());
    }
    // No frame, so every piece is the block's. The clip follows the block
    // wherever the reference puts it.
    m_db->setXCLIPFRAME(0);
    for (const double scale : {1.0, 2.0})
    {
        // At scale 1 the offset is zero and the block lies at the origin; at scale 2 it is (100,
        // 50, 0). The inner ellipse's centre then moves from (5, 5) to (5 * 2 + 100, 5 * 2 + 50) =
        // (110, 60).
        const WzGeVector3d offset = (scale - 1.0) * WzGeVector3d(100, 50, 0);
        pRef->setPosition(WzGePoint3d::kOrigin + offset);
        pRef->setScaleFactors(WzGeScale3d(scale));
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(pRef->explodeGeometry(out), eOk);
        int ellipses = 0, pieces = 0;
        for (std::uint32_t i = 0; i < out.length(); ++i)
        {
            auto* pEntity = dynamic_cast<WzDbEntity*>(out[i].get());
            ASSERT_TRUE(pEntity);
            WzGeExtents3d box;
            ASSERT_EQ(pEntity->getGeomExtents(box), eOk);
            if (auto* pEllipse = dynamic_cast<WzDbEllipse*>(pEntity))
            {
                ++ellipses;
                expectPoint(pEllipse->center(), WzGePoint3d(5 * scale, 5 * scale, 0) + offset);
                EXPECT_NEAR(pEllipse->majorAxis().x, 2.0 * scale, 1e-12);
                continue;
            }
            // The ellipse across the boundary comes out cut at x = 10.
            ++pieces;
            // At scale 2 the cut ellipse must lie between 8 * 2 + 100 = 116 and 10 * 2 + 100 =
            // 120. A piece of the ellipse outside the clip would break the upper bound.
            EXPECT_GE(box.minPoint().x, 8.0 * scale + offset.x - 1e-6) << scale;
            EXPECT_LE(box.maxPoint().x, 10.0 * scale + offset.x + 1e-6) << scale;
        }
        EXPECT_EQ(ellipses, 1) << scale;
        EXPECT_GE(pieces, 1) << scale;
    }
}

// A test against the bounds of the polygon alone would be wrong for a boundary with a notch.
// Entities are placed in the solid parts, in the notch and across its edges, to see which are kept
// whole, dropped or cut.
TEST_F(ExplodeCollectorTest, BlockKindsTellEntitiesInsideAHollowClipFromThoseAcrossIt)
{
    // A U-shaped boundary: a box inside the polygon's bounds may still lie
    // in its notch, or across the notch's edges.
    WzGiClipBoundary u;
    // The notch is the strip from x = 4 to 6 above y = 4, open at the top; the whole boundary
    // spans 0 to 10 both ways.
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(10, 0), WzGePoint2d(10, 10), WzGePoint2d(6, 10),
                                 WzGePoint2d(6, 4), WzGePoint2d(4, 4), WzGePoint2d(4, 10), WzGePoint2d(0, 10)})
        u.m_Points.append(p);
    struct Case
    {
        const char* name;
        WzGePoint3d center;
        double major;
        // Says that the ellipse must come out as one ellipse entity; the next field says whether
        // anything comes out at all.
        bool exact;
        bool anything;
    };
    // The minor radius is half the major one. In the notch the ellipse spans x 4.5 to 5.5 and y
    // 6.75 to 7.25, which is inside the bounds but outside the polygon. The last one spans x 2.5
    // to 7.5 and y 3.75 to 6.25, so it reaches into both prongs and the bar, and must be cut.
    const Case cases[] = {{"in the bottom bar", WzGePoint3d(5, 2, 0), 1.0, true, true},
                          {"in the left prong", WzGePoint3d(2, 7, 0), 1.0, true, true},
                          {"in the notch", WzGePoint3d(5, 7, 0), 0.5, false, false},
                          {"across the notch", WzGePoint3d(5, 5, 0), 2.5, false, true}};
    for (const Case& c : cases)
    {
        const WzDbEllipsePtr pEllipse = WzDbEllipse::createObject();
        pEllipse->set(c.center, WzGeVector3d::kZAxis, WzGeVector3d(c.major, 0, 0), 0.5);
        WzArray<WzRxObjectPtr> out;
        // The result is not checked, because with the ellipse in the notch nothing is left to
        // collect.
        explode(
            [&](WzGiWorldDraw* pWd) {
                pWd->geometry().pushClipBoundary(&u);
                pWd->geometry().draw(pEllipse.get());
                pWd->geometry().popClipBoundary();
            },
            out, WzGiDrawObjectForExplode::kBlockRefGeometry);
        EXPECT_EQ(out.length() > 0, c.anything) << c.name;
        bool exact = false;
        for (std::uint32_t i = 0; i < out.length(); ++i) exact |= dynamic_cast<WzDbEllipse*>(out[i].get()) != nullptr;
        EXPECT_EQ(exact, c.exact) << c.name;
        if (exact)
        {
            // An ellipse kept whole must not be accompanied by cut pieces of itself.
            EXPECT_EQ(out.length(), 1u) << c.name;
        }
    }
}

// Scaling x and y by different factors would turn a rounded segment into something this polyline
// cannot hold, so under such a transform the polyline is taken apart into its segments.
TEST_F(ExplodeCollectorTest, GeometryKindsTakeALightweightPolylineUnderASkewingTransformApart)
{
    const WzSmartPtr<WzDbPolyline> pLight = WzDbPolyline::createObject();
    pLight->addVertexAt(0, WzGePoint2d(0, 0));
    pLight->addVertexAt(1, WzGePoint2d(1, 0));
    pLight->addVertexAt(2, WzGePoint2d(1, 1));
    // Only y is stretched, so the corner (1, 1) ends up at (1, 3). Three open vertices give two
    // lines.
    const WzGeMatrix3d stretch = WzGeMatrix3d().setToScaling(WzGeScale3d(1.0, 3.0, 1.0));
    const auto script = [&](WzGiWorldDraw* pWd) {
        pWd->geometry().pushModelTransform(stretch);
        pLight->worldDraw(pWd);
        pWd->geometry().popModelTransform();
    };
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode(script, out, WzGiDrawObjectForExplode::kGeometry), eOk);
    ASSERT_EQ(out.length(), 2u);
    auto* pFirst = dynamic_cast<WzDbLine*>(out[0].get());
    auto* pSecond = dynamic_cast<WzDbLine*>(out[1].get());
    ASSERT_TRUE(pFirst && pSecond);
    expectPoint(pFirst->startPoint(), WzGePoint3d(0, 0, 0));
    expectPoint(pFirst->endPoint(), WzGePoint3d(1, 0, 0));
    expectPoint(pSecond->startPoint(), WzGePoint3d(1, 0, 0));
    expectPoint(pSecond->endPoint(), WzGePoint3d(1, 3, 0));
}

// An inline height can be absolute, as in \H3;, or relative, as in \H0.5x;. When the entity is
// scaled its text height changes, and an absolute inline height left alone would no longer fit.
// The geometry kind therefore rewrites it as a factor, while the plain kind leaves the string
// alone.
TEST_F(ExplodeCollectorTest, GeometryKindsKeepAScaledMultilineTextsInlineHeightsInProportion)
{
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    pText->setTextHeight(2.0);
    // The double backslash before H7 is an escaped backslash, so "H7;" is ordinary text there and
    // must not be rewritten.
    pText->setContents(WzString(u"a\\H3;b\\H0.5x;c\\\\H7;d"));
    const WzGeMatrix3d twice = WzGeMatrix3d().setToScaling(2.0);
    const auto script = [&](WzGiWorldDraw* pWd) {
        pWd->geometry().pushModelTransform(twice);
        pWd->geometry().draw(pText.get());
        pWd->geometry().popModelTransform();
    };
    struct Case
    {
        WzGiDrawObjectForExplode::Kind kind;
        const char16_t* contents;
    };
    // The text height is 2, so the absolute height 3 becomes the factor 3 / 2 = 1.5. At the scaled
    // height 4 that gives 6, twice the 3 it had before. The relative 0.5x already follows the
    // scale.
    for (const Case c : {Case{WzGiDrawObjectForExplode::kGeometry, u"a\\H1.50000x;b\\H0.5x;c\\\\H7;d"},
                         Case{WzGiDrawObjectForExplode::kPlain, u"a\\H3;b\\H0.5x;c\\\\H7;d"}})
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(script, out, c.kind), eOk) << int(c.kind);
        ASSERT_EQ(out.length(), 1u) << int(c.kind);
        auto* pCopy = dynamic_cast<WzDbMText*>(out[0].get());
        ASSERT_TRUE(pCopy) << int(c.kind);
        EXPECT_DOUBLE_EQ(pCopy->textHeight(), 4.0) << int(c.kind);
        EXPECT_EQ(pCopy->contents(), WzString(c.contents)) << int(c.kind);
    }
}

// The leader kind keeps a curve as a spline entity, where the plain kind breaks the same curve
// down into simpler entities.
TEST_F(ExplodeCollectorTest, LeaderKindKeepsNurbsCurvesAsSplines)
{
    WzArray<WzGePoint3d> fit;
    fit.append(WzGePoint3d(0, 0, 0));
    fit.append(WzGePoint3d(1, 2, 0));
    fit.append(WzGePoint3d(3, 1, 0));
    fit.append(WzGePoint3d(4, 3, 0));
    WzGeNurbCurve3d curve;
    curve.setFitData(fit, WzGeVector3d(), WzGeVector3d());
    const auto script = [&](WzGiWorldDraw* pWd) { pWd->geometry().nurbs(curve); };
    WzArray<WzRxObjectPtr> leader;
    ASSERT_EQ(explode(script, leader, WzGiDrawObjectForExplode::kLeader), eOk);
    ASSERT_EQ(leader.length(), 1u);
    auto* pSpline = dynamic_cast<WzDbSpline*>(leader[0].get());
    ASSERT_TRUE(pSpline);
    WzGePoint3d start, end;
    ASSERT_EQ(pSpline->getStartPoint(start), eOk);
    ASSERT_EQ(pSpline->getEndPoint(end), eOk);
    // A curve through fit points starts at the first and ends at the last, so the ends can be
    // checked without knowing the control points.
    expectPoint(start, fit[0]);
    expectPoint(end, fit[3]);
    // The plain kind reduces the curve.
    WzArray<WzRxObjectPtr> plain;
    ASSERT_EQ(explode(script, plain), eOk);
    ASSERT_GE(plain.length(), 1u);
    // Just the type is checked, since how many pieces the reduction makes is not fixed here.
    EXPECT_FALSE(dynamic_cast<WzDbSpline*>(plain[0].get()));
}

TEST_F(ExplodeCollectorTest, LinesWithoutEndFollowTheVersion)
{
    const WzGePoint3d base(1, 2, 3), through(4, 6, 3);
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().xline(base, through); }, out), eOk);
    ASSERT_EQ(out.length(), 1u);
    EXPECT_TRUE(dynamic_cast<WzDbXline*>(out[0].get()));
    // A version code 16 drawing holds none: a line of no length at the base.
    out.setLogicalLength(0);
    ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().xline(base, through); }, out,
                      WzGiDrawObjectForExplode::kAsR12),
              eOk);
    ASSERT_EQ(out.length(), 1u);
    auto* pLine = dynamic_cast<WzDbLine*>(out[0].get());
    ASSERT_TRUE(pLine);
    expectPoint(pLine->startPoint(), base);
    expectPoint(pLine->endPoint(), base);
    // Coinciding points are no line: the explode fails and adds nothing.
    out.setLogicalLength(0);
    EXPECT_EQ(explode(
                  [&](WzGiWorldDraw* pWd) {
                      // The temporary vector lives until the end of the whole polyline call, so
                      // its data is valid while the primitive is drawn. This line is good by
                      // itself; it is the ray after it that fails, and the empty array shows that
                      // the line already made is not handed out.
                      pWd->geometry().polyline(2, std::vector<WzGePoint3d>{base, through}.data(), nullptr, -1);
                      pWd->geometry().ray(base, base);
                  },
                  out),
              eCanNotExplodeEntity);
    EXPECT_EQ(out.length(), 0u);
}

// An ellipse drawn for this kind comes out as a polyline whose vertices are checked against the
// equation of the ellipse.
TEST_F(ExplodeCollectorTest, VersionSixteenSamplesEllipsesIntoPolylines)
{
    // A full ellipse: 8 segments a quadrant, 33 points, the first repeated
    // last, so a closed polyline of 32 vertices on the ellipse.
    const WzGeEllipArc3d ellipse(WzGePoint3d(1, 2, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 4.0, 1.5);
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().ellipArc(ellipse, nullptr, 0); }, out,
                      WzGiDrawObjectForExplode::kAsR12),
              eOk);
    ASSERT_EQ(out.length(), 1u);
    auto* p2d = dynamic_cast<WzDb2dPolyline*>(out[0].get());
    ASSERT_TRUE(p2d);
    EXPECT_TRUE(p2d->isClosed());
    const std::vector<WzGePoint3d> vertices = verticesOf(p2d);
    // 4 quadrants of 8 segments give 32 corners; the 33rd point became the closed flag.
    ASSERT_EQ(vertices.size(), 32u);
    for (const WzGePoint3d& v : vertices)
    {
        // Moves the centre to the origin and divides by the two radii, which maps the ellipse onto
        // the unit circle.
        const double x = (v.x - 1.0) / 4.0, y = (v.y - 2.0) / 1.5;
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-12);
    }
}

// The viewport kind keeps an elliptical arc as the simplest entity that holds it exactly: an
// ellipse, an arc when the radii are equal, or a circle when it is also whole. The other kinds
// tried, and a filled arc on this one, give something else.
TEST_F(ExplodeCollectorTest, ViewportKindKeepsEllipticalArcs)
{
    const WzGePoint3d center(1, 2, 0);
    const WzGeVector3d x(1, 0, 0), y(0, 1, 0);
    const WzGeEllipArc3d elliptical(center, x, y, 4.0, 1.5, 0.3, 2.0);
    const WzGeEllipArc3d quarter(center, x, y, 2.0, 2.0, 0.0, M_PI / 2.0);
    const WzGeEllipArc3d round(center, x, y, 2.0, 2.0);
    // Uses non-fatal checks because a function that returns a value cannot contain gtest's fatal
    // ones. When not exactly one entity came out it returns null, and the caller's check fails on
    // that.
    const auto drawn = [this](const WzGeEllipArc3d& arc, WzGiDrawObjectForExplode::Kind kind, std::uint32_t arcType) {
        WzArray<WzRxObjectPtr> out;
        EXPECT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().ellipArc(arc, nullptr, arcType); }, out, kind),
                  eOk);
        EXPECT_EQ(out.length(), 1u);
        return out.length() == 1u ? out[0] : WzRxObjectPtr();
    };
    const WzRxObjectPtr pKept = drawn(elliptical, WzGiDrawObjectForExplode::kViewportGeometry, 0);
    auto* pEllipse = dynamic_cast<WzDbEllipse*>(pKept.get());
    ASSERT_TRUE(pEllipse);
    expectPoint(pEllipse->center(), center);
    EXPECT_NEAR(pEllipse->majorAxis().x, 4.0, 1e-9);
    // The ratio is the minor radius over the major one, 1.5 / 4 = 0.375.
    EXPECT_NEAR(pEllipse->radiusRatio(), 1.5 / 4.0, 1e-12);
    WzGePoint3d start, end;
    ASSERT_EQ(pEllipse->getStartPoint(start), eOk);
    ASSERT_EQ(pEllipse->getEndPoint(end), eOk);
    // The ends are compared as points, which is free of the question in which frame or range the
    // angles are stored.
    expectPoint(start, elliptical.startPoint());
    expectPoint(end, elliptical.endPoint());
    // A circular one is an arc, or a circle when whole.
    const WzRxObjectPtr pQuarter = drawn(quarter, WzGiDrawObjectForExplode::kViewportGeometry, 0);
    auto* pArc = dynamic_cast<WzDbArc*>(pQuarter.get());
    ASSERT_TRUE(pArc);
    EXPECT_NEAR(pArc->radius(), 2.0, 1e-12);
    EXPECT_NEAR(pArc->startAngle(), 0.0, 1e-12);
    EXPECT_NEAR(pArc->endAngle(), M_PI / 2.0, 1e-12);
    const WzRxObjectPtr pRound = drawn(round, WzGiDrawObjectForExplode::kViewportGeometry, 0);
    EXPECT_TRUE(dynamic_cast<WzDbCircle*>(pRound.get()));
    // Other kinds, and a filled arc on this one, are reduced.
    for (const WzRxObjectPtr& pReduced : {drawn(elliptical, WzGiDrawObjectForExplode::kGeometry, 0),
                                          drawn(elliptical, WzGiDrawObjectForExplode::kPlain, 0),
                                          drawn(elliptical, WzGiDrawObjectForExplode::kViewportGeometry, 1)})
    {
        // Needed before the cast: a null object would also fail to be an ellipse, and the next
        // check would then pass for the wrong reason.
        EXPECT_TRUE(pReduced);
        EXPECT_FALSE(dynamic_cast<WzDbEllipse*>(pReduced.get()));
    }
}

// Primitives are given in local coordinates, and the entities must come out in those outside the
// pushed transform. Both a primitive made of points and one with a centre are tried.
TEST_F(ExplodeCollectorTest, PrimitivesUnderAModelTransformAreTransformed)
{
    // Moves everything by 10 along x, so the line's ends (0, 0) and (1, 1) become (10, 0) and (11,
    // 1), and the circle's centre (10, 0).
    WzGeMatrix3d xform = WzGeMatrix3d::translation(WzGeVector3d(10, 0, 0));
    const WzGePoint3d pair[2] = {{0, 0, 0}, {1, 1, 0}};
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode(
                  [&](WzGiWorldDraw* pWd) {
                      pWd->geometry().pushModelTransform(xform);
                      pWd->geometry().polyline(2, pair, nullptr, -1);
                      pWd->geometry().circle(WzGePoint3d(0, 0, 0), 1.0, WzGeVector3d(0, 0, 1));
                      pWd->geometry().popModelTransform();
                  },
                  out),
              eOk);
    ASSERT_EQ(out.length(), 2u);
    auto* pLine = dynamic_cast<WzDbLine*>(out[0].get());
    ASSERT_TRUE(pLine);
    expectPoint(pLine->startPoint(), WzGePoint3d(10, 0, 0));
    expectPoint(pLine->endPoint(), WzGePoint3d(11, 1, 0));
    auto* pCircle = dynamic_cast<WzDbCircle*>(out[1].get());
    ASSERT_TRUE(pCircle);
    expectPoint(pCircle->center(), WzGePoint3d(10, 0, 0));
}

TEST_F(ExplodeCollectorTest, NothingDrawnIsNoExplode)
{
    WzArray<WzRxObjectPtr> out;
    // An empty result counts as a failure, so callers can tell an entity that cannot be exploded
    // by the result alone.
    EXPECT_EQ(explode([](WzGiWorldDraw*) {}, out), eCanNotExplodeEntity);
    EXPECT_EQ(out.length(), 0u);
}
// A subdivision mesh explodes into the 3D faces of the surface it draws: a
// cube's six faces at level 0, its 24 quads at level 1, a lone triangle's
// one face; at level 6 it draws nothing, which does not explode.
TEST_F(ExplodeCollectorTest, ASubdivisionMeshExplodesIntoTheFacesOfItsSurface)
{
    struct Case
    {
        bool cube;
        int level;
        WzResult result;
        std::uint32_t faces;
    };
    // One level of subdivision splits a face into one quad per corner: the cube's 6 faces give 6 *
    // 4 = 24, and the triangle gives 3. At level 0 the faces are those of the list itself.
    for (const Case& k : {Case{true, 0, eOk, 6}, Case{true, 1, eOk, 24}, Case{false, 1, eOk, 3},
                          Case{true, 6, eCanNotExplodeEntity, 0}})
    {
        SCOPED_TRACE(k.level);
        const WzDbSubDMeshPtr pMesh = WzDbSubDMesh::createObject();
        // The mesh data is written straight into the implementation object, so completeRead must
        // follow once all fields are set, as it would after reading from a file.
        auto* p = static_cast<WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
        for (int i = 0; i < 8; ++i) p->m_vertices.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        // The triangle uses three of the eight vertices; the others stay in the list unused. For
        // the cube the next statement replaces this list.
        p->m_faceList = {3, 0, 1, 3};
        if (k.cube)
            p->m_faceList = {4, 0, 1, 3, 2, 4, 4, 6, 7, 5, 4, 0, 4, 5, 1, 4, 2, 3, 7, 6, 4, 0, 2, 6, 4, 4, 1, 5, 7, 3};
        p->m_subdivisionLevel = std::uint8_t(k.level);
        p->completeRead(nullptr);
        WzArray<WzRxObjectPtr> pieces;
        EXPECT_EQ(pMesh->explode(pieces), k.result);
        ASSERT_EQ(pieces.length(), k.faces);
        for (std::uint32_t i = 0; i < pieces.length(); ++i) EXPECT_TRUE(dynamic_cast<WzDbFace*>(pieces[i].get()));
    }
}

// Multiline text explodes into one single-line text per fragment in the
// text's style; fraction bars become lines, underlines go into the strings.
class MTextExplodeTest : public ExplodeCollectorTest
{
protected:
    // Makes a text of height 2 at (10, 20) that belongs to the model space of the test's database.
    // It has to be in the database because the explode works with text styles, which are looked up
    // there. The defaults are set first, so the values given afterwards are the ones that stay.
    WzDbMTextPtr addText(const char16_t* contents, double rotation = 0.0)
    {
        const WzDbMTextPtr p = WzDbMText::createObject();
        p->subSetDatabaseDefaults(m_db.get(), false);
        p->setContents(WzString(contents));
        p->setTextHeight(2.0);
        p->setLocation(WzGePoint3d(10.0, 20.0, 0.0));
        p->setRotation(rotation);
        const WzDbObjectPtr pBlock = m_db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(p.get());
        return p;
    }
    // The pointers are borrowed from the array, which must outlive them. The order of the pieces
    // is kept, and the tests rely on it.
    static std::vector<WzDbText*> textsOf(const WzArray<WzRxObjectPtr>& out)
    {
        std::vector<WzDbText*> texts;
        for (std::uint32_t i = 0; i < out.length(); ++i)
            if (auto* pText = dynamic_cast<WzDbText*>(out[i].get())) texts.push_back(pText);
        return texts;
    }
    static std::size_t linesOf(const WzArray<WzRxObjectPtr>& out)
    {
        std::size_t n = 0;
        for (std::uint32_t i = 0; i < out.length(); ++i) n += dynamic_cast<WzDbLine*>(out[i].get()) != nullptr;
        return n;
    }
};

// A paragraph break gives two fragments, and each becomes a text that carries the height, style
// and rotation of the whole.
TEST_F(MTextExplodeTest, FragmentsBecomeSingleLineTextsOfTheTextsStyle)
{
    const double angle = 0.5;
    const WzDbMTextPtr p = addText(u"one\\Ptwo", angle);
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(p->explode(out), eOk);
    const std::vector<WzDbText*> texts = textsOf(out);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->textString(), WzString(u"one"));
    EXPECT_EQ(texts[1]->textString(), WzString(u"two"));
    for (WzDbText* pText : texts)
    {
        EXPECT_EQ(pText->textStyle(), p->textStyle());
        EXPECT_DOUBLE_EQ(pText->height(), 2.0);
        EXPECT_NEAR(pText->rotation(), angle, 1e-12);
    }
    // The second line lies below the first, across the turned direction
    // (along it only the glyphs' side bearings differ).
    const WzGeVector3d step = texts[1]->position() - texts[0]->position();
    // The step between the two texts is turned back by the angle: this is its part along the
    // writing direction, and the next line its part across it. Across must be below -2, more than
    // one text height down.
    EXPECT_NEAR(step.x * std::cos(angle) + step.y * std::sin(angle), 0.0, 0.2);
    EXPECT_LT(-step.x * std::sin(angle) + step.y * std::cos(angle), -2.0);
}

// Formatting codes have no place in a single-line text, so they are turned into percent codes in
// the string or into separate entities.
TEST_F(MTextExplodeTest, CodesBecomeStringCodesAndBars)
{
    struct Case
    {
        const char* name;
        const char16_t* contents;
        std::vector<std::u16string> texts;
        // The number of line entities expected beside the texts, such as the bar between the parts
        // of a fraction.
        std::size_t lines;
    } cases[] = {
        {"percent signs doubled", u"50%%", {u"50%%%%"}, 0},
        {"underline in the string", u"\\Lab\\l", {u"%%Uab"}, 0},
        {"fraction parts and bar", u"\\S1/2;", {u"1", u"2"}, 1},
    };
    for (const Case& c : cases)
    {
        const WzDbMTextPtr p = addText(c.contents);
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(p->explode(out), eOk) << c.name;
        std::vector<std::u16string> texts;
        for (WzDbText* pText : textsOf(out))
            texts.emplace_back(pText->textString().chars(), std::size_t(pText->textString().getLength()));
        // The whole list is compared, so an additional fragment or a changed order fails as well.
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(linesOf(out), c.lines) << c.name;
    }
    // Blanks alone make nothing; a background fill makes no solid.
    WzArray<WzRxObjectPtr> none;
    EXPECT_EQ(addText(u"   ")->explode(none), eCanNotExplodeEntity);
    EXPECT_EQ(none.length(), 0u);
    const WzDbMTextPtr filled = addText(u"ab");
    filled->setBackgroundFill(true);
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(filled->explode(out), eOk);
    // The fill is switched on only to show that it leaves no trace among the pieces.
    for (std::uint32_t i = 0; i < out.length(); ++i) EXPECT_FALSE(dynamic_cast<WzDbSolid*>(out[i].get()));
}

// The braces limit the font change to "b", so the two fragments need different styles. The second
// round must find the style made in the first by its fonts.
TEST_F(MTextExplodeTest, GeometryExplodeFindsOrMakesAStyleOfTheFragmentsFonts)
{
    const WzDbMTextPtr p = addText(u"a{\\fDejaVu Sans|b1;b}");
    for (int round = 0; round < 2; ++round)
    {
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(p->explodeGeometry(out), eOk);
        const std::vector<WzDbText*> texts = textsOf(out);
        ASSERT_EQ(texts.size(), 2u);
        // "a" keeps the text's own style; "b" takes a new one, made once.
        EXPECT_EQ(texts[0]->textStyle(), p->textStyle());
        const WzDbObjectPtr pStyle = texts[1]->textStyle().openOrThrow(WzDb::kForRead);
        EXPECT_EQ(static_cast<WzDbSymbolTableRecord*>(pStyle.get())->getName(), WzString(u"EXPLODED0")) << round;
    }
}
} // namespace

namespace
{
// The area of a 2D solid's outline (corners 0, 1, 3, 2) in its plane.
double solidArea(const WzDbSolid* pSolid)
{
    // Puts the zigzag numbering of a solid into the order around the outline; without it a square
    // would be measured as a bow tie.
    const WzGePoint3d p[4] = {pSolid->getPointAt(0), pSolid->getPointAt(1), pSolid->getPointAt(3),
                              pSolid->getPointAt(2)};
    // Adds the cross products of the two triangles that start at corner 0; half the length of the
    // sum is the area in any plane. For a unit square that is (1 + 1) / 2 = 1. For a triangle the
    // last two corners are equal, the second product is zero and the area is still right.
    WzGeVector3d sum(0, 0, 0);
    for (int i = 1; i < 3; ++i) sum += (p[i] - p[0]).crossProduct(p[i + 1] - p[0]);
    return sum.length() / 2.0;
}

// The corners run anticlockwise and the first is not repeated at the end.
WzArray<WzGePoint2d> hatchSquare(double x0, double y0, double size)
{
    WzArray<WzGePoint2d> p;
    p.append(WzGePoint2d(x0, y0));
    p.append(WzGePoint2d(x0 + size, y0));
    p.append(WzGePoint2d(x0 + size, y0 + size));
    p.append(WzGePoint2d(x0, y0 + size));
    return p;
}
} // namespace

// The hatch kind fills with solids, which have at most four corners. Larger faces and faces with
// holes must be cut up, and comparing the summed area with the closed form shows that the cuts
// leave no gap and no overlap.
TEST_F(ExplodeCollectorTest, HatchShellsBecomeSolids)
{
    // A triangle, a square, a hexagon and a square with a square hole: the
    // first two whole, the others as triangles covering the same area.
    std::vector<WzGePoint3d> v;
    // All cases share one vertex list: 0 to 5 are the hexagon, 6 to 9 the small square, 10 to 13
    // the outer square and 14 to 17 the hole, which runs the other way round.
    for (int i = 0; i < 6; ++i) v.emplace_back(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0.0);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{3, 0}, {4, 0}, {4, 1}, {3, 1}})
        v.emplace_back(x, y, 0.0);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{10, 0}, {14, 0}, {14, 4}, {10, 4}, {11, 1},
                                                                     {11, 3}, {13, 3}, {13, 1}})
        v.emplace_back(x, y, 0.0);
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> faces;
        std::size_t solids;
        double area;
    };
    // The area of a regular hexagon with side 1, about 2.598.
    const double hexagon = 3.0 * std::sqrt(3.0) / 2.0;
    // A negative count marks a loop as a hole in the face before it. The hexagon needs 6 - 2 = 4
    // triangles. The square with the hole has 8 corners, and joining the hole to the outline adds
    // two more, so it needs 8 + 2 - 2 = 8; its area is 16 - 4 = 12.
    const Case cases[] = {
        {"triangle", {3, 6, 7, 8}, 1, 0.5},
        {"square", {4, 6, 7, 8, 9}, 1, 1.0},
        {"hexagon", {6, 0, 1, 2, 3, 4, 5}, 4, hexagon},
        {"square with a hole", {4, 10, 11, 12, 13, -4, 14, 15, 16, 17}, 8, 12.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(explode(
                      [&](WzGiWorldDraw* pWd) {
                          pWd->geometry().shell(std::uint32_t(v.size()), v.data(), std::uint32_t(c.faces.size()),
                                                c.faces.data(), nullptr, nullptr, nullptr);
                      },
                      out, WzGiDrawObjectForExplode::kHatch),
                  eOk);
        ASSERT_EQ(out.length(), c.solids);
        double area = 0.0;
        for (const WzRxObjectPtr& p : out)
        {
            auto* pSolid = dynamic_cast<WzDbSolid*>(p.get());
            ASSERT_TRUE(pSolid);
            EXPECT_NEAR(std::fabs(pSolid->normal().z), 1.0, 1e-12);
            area += solidArea(pSolid);
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
    // Four points out of one plane keep the default normal.
    const WzGePoint3d bent[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const std::int32_t quad[5] = {4, 0, 1, 2, 3};
    WzArray<WzRxObjectPtr> out;
    ASSERT_EQ(explode([&](WzGiWorldDraw* pWd) { pWd->geometry().shell(4, bent, 5, quad, nullptr, nullptr, nullptr); },
                      out, WzGiDrawObjectForExplode::kHatch),
              eOk);
    ASSERT_EQ(out.length(), 1u);
    auto* pSolid = dynamic_cast<WzDbSolid*>(out[0].get());
    ASSERT_TRUE(pSolid);
    // The fourth drawn corner sits at index 2, again because of the zigzag numbering.
    expectPoint(pSolid->getPointAt(2), bent[3]);
    EXPECT_EQ(pSolid->normal(), WzGeVector3d(0, 0, 1));
}

// Runs whole hatch entities through their own explode. Solid and gradient fills must cover the
// hatched area with solids, a line pattern must fill it with lines, and every piece must carry the
// hatch's colour.
TEST_F(ExplodeCollectorTest, HatchesExplodeIntoLinesOrSolids)
{
    struct Case
    {
        const char* what;
        const char16_t* pattern; // null for a gradient
        WzGeVector3d normal;
        bool lines;
        double measure; // total length of the lines, or area of the solids
        double tolerance;
    };
    // A square of 10 with a hole of 2; ANSI31's lines lie 0.125 apart.
    const Case cases[] = {
        {"solid", u"SOLID", WzGeVector3d(0, 0, 1), false, 96.0, 1e-9},
        {"solid on a plane facing x", u"SOLID", WzGeVector3d(1, 0, 0), false, 96.0, 1e-9},
        {"pattern", u"ANSI31", WzGeVector3d(0, 0, 1), true, 96.0 / 0.125, 2 * 10.0 * std::sqrt(2.0)},
        {"gradient", nullptr, WzGeVector3d(0, 0, 1), false, 96.0, 1e-9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since the pattern, the gradient and the transform all stay with
        // the entity.
        WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
        {
            // Predefined patterns come from the database's pattern files.
            const WzDbObjectPtr pBlock = m_db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            static_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(p.get());
        }
        if (c.pattern)
            p->setPattern(WzDbHatch::kPreDefined, WzString(c.pattern));
        else
        {
            p->setHatchObjectType(1);
            p->setGradientName(WzString(u"LINEAR"));
            WzCmColor colors[2];
            colors[0].setRGB(255, 0, 0);
            colors[1].setRGB(0, 0, 255);
            const double values[2] = {0.0, 1.0};
            p->setGradientColors(2, colors, values);
        }
        p->setColorIndex(3);
        const WzArray<double> noBulges;
        // The first loop is the outer boundary. The second lies inside it and is not marked
        // external, which makes it a hole. The empty array means that all edges are straight.
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, hatchSquare(0, 0, 10), noBulges);
        p->appendLoop(WzDbHatchLoop::kPolyline, hatchSquare(4, 4, 2), noBulges);
        // A quarter turn about y takes the plane's normal to x.
        if (c.normal.x != 0.0)
        {
            // Turned only after the loops are in, so that the boundary goes with the plane.
            ASSERT_EQ(p->transformBy(WzGeMatrix3d::rotation(M_PI / 2, WzGeVector3d(0, 1, 0))), eOk);
        }
        WzArray<WzRxObjectPtr> out;
        ASSERT_EQ(p->explode(out), eOk);
        ASSERT_FALSE(out.isEmpty());
        double measure = 0.0;
        for (const WzRxObjectPtr& piece : out)
        {
            auto* pEntity = dynamic_cast<WzDbEntity*>(piece.get());
            ASSERT_TRUE(pEntity);
            EXPECT_EQ(pEntity->colorIndex(), 3);
            if (c.lines)
            {
                auto* pLine = dynamic_cast<WzDbLine*>(pEntity);
                ASSERT_TRUE(pLine);
                measure += pLine->startPoint().distanceTo(pLine->endPoint());
                continue;
            }
            auto* pSolid = dynamic_cast<WzDbSolid*>(pEntity);
            ASSERT_TRUE(pSolid);
            // Solids may face either way, but must be parallel to the hatch plane; the loop below
            // checks that each corner also lies in it, since the plane still passes through the
            // origin.
            EXPECT_NEAR(std::fabs(pSolid->normal().dotProduct(c.normal)), 1.0, 1e-9);
            for (std::uint16_t k = 0; k < 4; ++k)
                EXPECT_NEAR((pSolid->getPointAt(k) - WzGePoint3d(0, 0, 0)).dotProduct(c.normal), 0.0, 1e-9);
            measure += solidArea(pSolid);
        }
        EXPECT_NEAR(measure, c.measure, c.tolerance);
        // The hatch itself is as it was: a gradient keeps its colours.
        EXPECT_EQ(p->isGradient(), c.pattern == nullptr);
    }
}
