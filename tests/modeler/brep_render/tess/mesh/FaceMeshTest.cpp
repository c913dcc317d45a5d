// The grid path on whole faces of mock bodies (a cylinder band, a sphere, a
// cone to its apex, a torus) and on a trimmed NURBS patch: the loops come
// from the body's wires through the boundary steps, then the refinement,
// the grid lines, crossings, regions and triangles. Every vertex lies on
// its surface, triangles stay within the chord error, closed surfaces close
// (every mesh edge between two triangles) and areas and volumes meet their
// closed forms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"
#include "modeler/brep_render/tess/mesh/GridPathSupport.h"
#include "modeler/brep_render/tess/mesh/GridTestSupport.h"
#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"
#include "modeler/brep_render/tess/mesh/wrTrimGridImpl.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace face_mesh_test
{
using namespace brep_mock;
constexpr double kPi = 3.14159265358979323846;

// The mesh of one face in 3D: triangles over evaluated points.
struct Mesh
{
    std::vector<std::array<WzGePoint3d, 3>> triangles;
    std::vector<std::array<WzGePoint2d, 3>> params;

    double area() const
    {
        double a = 0.0;
        for (const auto& t : triangles) a += (t[1] - t[0]).crossProduct(t[2] - t[0]).length() * 0.5;
        return a;
    }
    // The volume the triangles enclose, signed by their turn.
    double signedVolume() const
    {
        double v = 0.0;
        for (const auto& t : triangles)
            v += (t[0] - WzGePoint3d::kOrigin)
                     .dotProduct((t[1] - WzGePoint3d::kOrigin).crossProduct(t[2] - WzGePoint3d::kOrigin)) /
                 6.0;
        return v;
    }
    // How many triangles use each edge, edges keyed by their rounded ends.
    std::map<std::pair<std::tuple<long long, long long, long long>, std::tuple<long long, long long, long long>>, int>
    edgeUses() const
    {
        const auto key = [](const WzGePoint3d& p) {
            return std::make_tuple(std::llround(p.x * 1e7), std::llround(p.y * 1e7), std::llround(p.z * 1e7));
        };
        std::map<std::pair<std::tuple<long long, long long, long long>, std::tuple<long long, long long, long long>>,
                 int>
            uses;
        for (const auto& t : triangles)
        {
            // Triangles of no area (two corners on one pole) are not drawn.
            if ((t[1] - t[0]).crossProduct(t[2] - t[0]).length() <= 1e-12) continue;
            for (int k = 0; k < 3; ++k)
            {
                auto a = key(t[std::size_t(k)]), b = key(t[std::size_t((k + 1) % 3)]);
                if (b < a) std::swap(a, b);
                ++uses[{a, b}];
            }
        }
        return uses;
    }
};

// The first face of a mock body meshed on the general grid path.
struct MeshedBody
{
    explicit MeshedBody(wrRenderSettings s = wrRenderSettings()) : settings(s) {}

    ::testing::AssertionResult mesh()
    {
        brep.setImplementation(&body);
        table.buildFaceTable(brep, &settings);
        if (!wires.buildWires(brep, table, settings, nullptr)) return ::testing::AssertionFailure() << "wires";
        WzBrFace face;
        face.setImplementation(body.faceList[0]);
        wrFaceInfo* info = table.findFaceInfo(face);
        if (!info) return ::testing::AssertionFailure() << "no face info";
        adapter = info->surface.get();
        wrFaceTess tess(adapter, &pool, &edges, &nodes);
        WzArray<stLoop> triangles(0, -100);
        const int failed = grid_path::meshGridFace(tess, face, wires, edges, nodes, triangles);
        if (failed) return ::testing::AssertionFailure() << "failed at step " << failed;
        const WzGeSurface& s = adapter->geSurface();
        for (const stLoop& t : triangles)
        {
            std::array<WzGePoint3d, 3> p;
            std::array<WzGePoint2d, 3> q;
            for (int k = 0; k < 3; ++k)
            {
                p[std::size_t(k)] = t.nodes[std::uint32_t(k)]->vertex(s, pool);
                q[std::size_t(k)] = t.nodes[std::uint32_t(k)]->point();
            }
            result.triangles.push_back(p);
            result.params.push_back(q);
        }
        return ::testing::AssertionSuccess();
    }

    MockBody body;
    WzBrBrep brep;
    wrRenderSettings settings;
    wrFaceTable table;
    WzArray<WzGePoint3d> pool;
    wrEdgeWires wires{pool};
    stNodePool nodes;
    stEdgePool edges;
    wrSurface* adapter = nullptr;
    Mesh result;
};

// Vertices on the surface; every triangle's centre within the chord error
// of it (the distance to the surface point its inversion finds).
void expectOnSurface(const Mesh& m, const WzGeSurface& s, double chord)
{
    for (std::size_t i = 0; i < m.triangles.size(); ++i)
    {
        const auto& t = m.triangles[i];
        const auto& q = m.params[i];
        for (int k = 0; k < 3; ++k)
        {
            WzGePoint3d x;
            evalSurfacePoint(x, s, q[std::size_t(k)]);
            ASSERT_LT(x.distanceTo(t[std::size_t(k)]), 1e-9);
        }
        const WzGePoint3d c((t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3,
                            (t[0].z + t[1].z + t[2].z) / 3);
        WzGePoint3d on;
        evalSurfacePoint(on, s, s.paramOf(c));
        ASSERT_LT(on.distanceTo(c), chord) << "triangle " << i;
    }
}

// The chord error of cells on a surface whose largest radius of curvature
// is r, split by the default normal angle in both directions.
double chordOf(double r, double angleDegrees = 15.0)
{
    return 2.0 * r * (1.0 - std::cos(angleDegrees * kPi / 180.0 / 2.0)) + 1e-9;
}

// Edges of no length (a pole's copies) are no mesh edges.
void expectClosed(const Mesh& m)
{
    for (const auto& [edge, n] : m.edgeUses())
    {
        if (edge.first == edge.second) continue;
        ASSERT_EQ(n, 2) << "an edge of the closed mesh";
    }
}

TEST(FaceMeshTest, ACylinderBandMeetsItsAreaAndEveryInnerEdgeHasTwoTriangles)
{
    const double r = 1.5, h = 4.0;
    MeshedBody b;
    buildCylinderBand(b.body, r, h);
    b.body.faceList[0]->makeSurface = [=] {
        return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, h), 0, 2 * kPi);
    };
    b.body.faceList[0]->kindValue = kCylinder;
    ASSERT_TRUE(b.mesh());
    const Mesh& m = b.result;
    ASSERT_GT(m.triangles.size(), 20u);
    expectOnSurface(m, b.adapter->geSurface(), chordOf(r));
    // Inscribed in the cylinder: a little less than 2 pi r h.
    const double exact = 2 * kPi * r * h;
    EXPECT_LE(m.area(), exact + 1e-9);
    EXPECT_GT(m.area(), exact * (1.0 - 0.012));
    int open = 0;
    for (const auto& [edge, n] : m.edgeUses())
    {
        ASSERT_LE(n, 2);
        if (n == 1)
        {
            ++open;
            EXPECT_TRUE(std::get<2>(edge.first) == std::get<2>(edge.second)) << "an open edge off the end circles";
        }
    }
    EXPECT_GT(open, 0);
}

TEST(FaceMeshTest, ClosedSurfacesWithoutLoopsCloseWithTheirVolume)
{
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        WzGeEntityKind kind;
        double area, volume, radius;
    };
    const double R = 5, r = 1, s = 3;
    const Case cases[] = {
        {"sphere",
         [=] {
             return new WzGeSphere(s, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi / 2,
                                   kPi / 2, -kPi, kPi);
         },
         kSphere, 4 * kPi * s * s, 4.0 / 3.0 * kPi * s * s * s, s},
        {"torus",
         [=] {
             return new WzGeTorus(R, r, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi, kPi,
                                  -kPi, kPi);
         },
         kTorus, 4 * kPi * kPi * R * r, 2 * kPi * kPi * R * r * r, R + r},
        // Seams away from the parameter origin.
        {"sphere, seam at 0.7",
         [=] {
             return new WzGeSphere(s, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi / 2,
                                   kPi / 2, 0.7 - kPi, 0.7 + kPi);
         },
         kSphere, 4 * kPi * s * s, 4.0 / 3.0 * kPi * s * s * s, s},
        {"torus, seams at 2.3 and -1",
         [=] {
             return new WzGeTorus(R, r, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 2.3,
                                  2.3 + 2 * kPi, -1.0, -1.0 + 2 * kPi);
         },
         kTorus, 4 * kPi * kPi * R * r, 2 * kPi * kPi * R * r * r, R + r},
        {"torus, seams at 1000 pi + 0.1",
         [=] {
             return new WzGeTorus(R, r, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                  1000 * kPi + 0.1, 1002 * kPi + 0.1, 1000 * kPi + 0.1, 1002 * kPi + 0.1);
         },
         kTorus, 4 * kPi * kPi * R * r, 2 * kPi * kPi * R * r * r, R + r},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshedBody b;
        b.body.addFace();
        b.body.faceList[0]->makeSurface = c.make;
        b.body.faceList[0]->kindValue = c.kind;
        ASSERT_TRUE(b.mesh());
        const Mesh& m = b.result;
        ASSERT_GT(m.triangles.size(), 50u);
        expectOnSurface(m, b.adapter->geSurface(), chordOf(c.radius));
        expectClosed(m);
        EXPECT_LE(m.area(), c.area * (1.0 + 1e-9));
        EXPECT_GT(m.area(), c.area * (1.0 - 0.025));
        EXPECT_NEAR(std::fabs(m.signedVolume()), c.volume, c.volume * 0.04);
        // One turn for all triangles: the mesh does not fold over itself.
        double pos = 0, neg = 0;
        for (const auto& q : m.params)
        {
            const double a = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
            (a > 0 ? pos : neg) += std::fabs(a);
        }
        EXPECT_TRUE(pos == 0.0 || neg == 0.0) << pos << " " << neg;
    }
}

TEST(FaceMeshTest, AConeToItsApexMeetsItsLateralArea)
{
    // Half angle 30 degrees, base radius 1 at height 0, the apex sqrt 3 below.
    const double r = 1.0, apex = std::sqrt(3.0);
    MeshedBody b;
    const int v = b.body.addVertex(WzGePoint3d(r, 0, 0));
    auto circle =
        std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), r, r);
    const int e = b.body.addEdge(v, v, kEllipArc3d, circle);
    const int f = b.body.addFace();
    b.body.addLoop(f, {{e, true}});
    b.body.linkPartners();
    b.body.faceList[0]->makeSurface = [=] {
        return new WzGeCone(std::cos(kPi / 6), std::sin(kPi / 6), WzGePoint3d(0, 0, 0), r, WzGeVector3d(0, 0, 1),
                            WzGeVector3d(1, 0, 0), WzGeInterval(-apex, 0), -kPi, kPi);
    };
    b.body.faceList[0]->kindValue = kCone;
    ASSERT_TRUE(b.mesh());
    const Mesh& m = b.result;
    ASSERT_GT(m.triangles.size(), 10u);
    expectOnSurface(m, b.adapter->geSurface(), chordOf(r));
    const double slant = std::hypot(r, apex);
    const double exact = kPi * r * slant;
    EXPECT_LE(m.area(), exact * (1.0 + 1e-9));
    EXPECT_GT(m.area(), exact * (1.0 - 0.02));
}

// A quarter cylinder of radius 2 and height 3 as a rational NURBS patch
// (degree 2 around, 1 along), trimmed to its whole parameter rectangle.
WzGeNurbSurface* quarterCylinder()
{
    const double w = std::sqrt(0.5);
    WzArray<WzGePoint3d> pts;
    WzArray<double> weights;
    const WzGePoint3d ring[3] = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const double ringWeights[3] = {1, w, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
        {
            pts.append(ring[i] + WzGeVector3d(0, 0, 3.0 * j));
            weights.append(ringWeights[i]);
        }
    const double ku[] = {0, 0, 0, 1, 1, 1};
    const double kv[] = {0, 0, 1, 1};
    return new WzGeNurbSurface(2, 1, 0, 0, 3, 2, pts, weights, WzGeKnotVector(6, ku), WzGeKnotVector(4, kv));
}

TEST(FaceMeshTest, ATrimmedNurbsPatchMeetsItsAreaOnBothGrids)
{
    const double exact = 2.0 * kPi / 2.0 * 3.0;
    // The knot grid of the general path, over a hand-made loop of the
    // parameter rectangle with a hole.
    grid_test::GraphFixture fx;
    wrNurbSurface nurbs(quarterCylinder());
    wrRenderSettings settings;
    settings.linesPerKnotSpan = 8;
    nurbs.renderSettings = &settings;
    fx.tess.surface = &nurbs;
    fx.loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    fx.meshGrid();
    Mesh general;
    for (const stLoop& t : fx.triangles)
    {
        std::array<WzGePoint3d, 3> p;
        std::array<WzGePoint2d, 3> q;
        for (int k = 0; k < 3; ++k)
        {
            q[std::size_t(k)] = t.nodes[std::uint32_t(k)]->point();
            evalSurfacePoint(p[std::size_t(k)], nurbs.geSurface(), q[std::size_t(k)]);
        }
        general.triangles.push_back(p);
        general.params.push_back(q);
    }
    ASSERT_GT(general.triangles.size(), 16u);
    expectOnSurface(general, nurbs.geSurface(), 2.0 * (1 - std::cos(kPi / 2 / 9 / 2)) * 1.5);
    EXPECT_LE(general.area(), exact + 1e-9);
    EXPECT_GT(general.area(), exact * (1 - 0.01));
    EXPECT_NEAR(fx.triangleArea(), 1.0, 1e-12);
    // Trimmed by a hole: the triangles cover the rectangle less the hole.
    grid_test::GraphFixture holed;
    holed.tess.surface = &nurbs;
    holed.loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    holed.loop({{0.3, 0.3}, {0.62, 0.3}, {0.62, 0.5}, {0.3, 0.5}}, 1);
    holed.meshGrid();
    EXPECT_NEAR(holed.triangleArea(), 1.0 - 0.32 * 0.2, 1e-12);

    // The trimmed grid of the NURBS grid switch: split until flat within 0.1.
    wrTrimGrid grid(nurbs.geSurface());
    wrRenderSettings gridSettings;
    gridSettings.maxEdgeLength = 10000.0;
    gridSettings.surfaceDeviation = 0.1;
    grid.build(WzGeInterval(0, 1, 1e-12), WzGeInterval(0, 1, 1e-12), gridSettings);
    WzArray<WzArray<WzGePoint2d>> loops;
    WzArray<WzGePoint2d> outer;
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(1, 0), WzGePoint2d(1, 1), WzGePoint2d(0, 1)})
        outer.append(p);
    loops.append(outer);
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        wrGridPoint a, c;
        a.uv = outer[(k + 1) % 4];
        c.uv = outer[k];
        a.onBoundary = c.onBoundary = true;
        grid.addBoundarySegment(a, c, false, 0);
    }
    WzArray<std::int32_t> faces;
    WzArray<wrGridPoint> points;
    grid.output(faces, points, loops);
    Mesh trimmed;
    for (std::uint32_t k = 0; k + 3 < faces.length(); k += 4)
    {
        std::array<WzGePoint3d, 3> p;
        std::array<WzGePoint2d, 3> q;
        for (int j = 0; j < 3; ++j)
        {
            q[std::size_t(j)] = points[std::uint32_t(faces[k + 1 + std::uint32_t(j)])].uv;
            evalSurfacePoint(p[std::size_t(j)], nurbs.geSurface(), q[std::size_t(j)]);
        }
        trimmed.triangles.push_back(p);
        trimmed.params.push_back(q);
    }
    ASSERT_GT(trimmed.triangles.size(), 4u);
    expectOnSurface(trimmed, nurbs.geSurface(), 0.1 * 1.5);
    EXPECT_LE(trimmed.area(), exact + 1e-9);
    EXPECT_GT(trimmed.area(), exact * (1 - 0.05));
}
} // namespace face_mesh_test
