// Plane faces without a parameter grid: the loop order the triangulation
// reads (largest loop outer, holes after the outer loop whose box holds
// them) and the triangles cut from the ordered loops, with their sides as
// graph edges that know their triangles.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/wrPlanarLoopOrderImpl.h"
#include "modeler/brep_render/tess/mesh/wrPlanarTriangulationImpl.h"

namespace planar_mesh_test
{
// Builds plane faces from parameter loops on a mock body and checks how the loops are ordered and
// then cut into triangles. The ordering tests append loops in mixed order and look at what
// orderPlanarLoops leaves in the face record. The triangulation tests skip that step and append
// each outer loop ahead of its holes themselves, then join the loop edges and cut. Nodes and edges
// live in pools, so a node pointer still identifies its loop after the loop array has been
// rearranged.
struct PlanarFixture
{
    PlanarFixture()
    {
        // The surface maker has to be in place before the face is handed to createWrSurface, and
        // the adapter has to exist before the face record takes its raw pointer.
        const int f = body.addFace();
        body.faceList[std::size_t(f)]->makeSurface = [] { return adapter_test::plane(); };
        face.setImplementation(body.faceList[std::size_t(f)]);
        adapter.reset(createWrSurface(face));
        tess = std::make_unique<wrFaceTess>(adapter.get(), &points, &edges, &nodes);
    }
    // A closed loop (first node repeated at the end) of the given kind.
    stLoop& loop(std::initializer_list<WzGePoint2d> pts, std::int32_t kind)
    {
        stLoop& l = tess->appendLoop();
        for (const WzGePoint2d& p : pts)
        {
            stNode* n = nodes.allocate();
            n->u = p.x;
            n->v = p.y;
            l.nodes.append(n);
        }
        // The same node pointer goes in twice, not a second node, so a box has five entries over
        // four nodes.
        l.nodes.append(l.nodes[0]);
        l.kind = kind;
        // The reference holds only until the next loop is appended, because that may move the
        // array.
        return l;
    }
    // An axis box loop of width w and height h at (u, v).
    stLoop& box(double u, double v, double w, double h, std::int32_t kind)
    {
        // The corners run clockwise for either kind, so a box of kind 1 is a hole by its kind
        // alone and not by its winding.
        return loop({{u, v}, {u, v + h}, {u + w, v + h}, {u + w, v}}, kind);
    }
    brep_mock::MockBody body;
    WzBrFace face;
    std::unique_ptr<wrSurface> adapter;
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    stEdgePool edges;
    // Declared last so that it is destroyed first, while the adapter, points and pools it points
    // to still exist.
    std::unique_ptr<wrFaceTess> tess;
};

// Signed area, positive for counter-clockwise corners: (0,0), (1,0), (0,1) gives 0.5 and the
// reverse order -0.5. Callers take the absolute value where only the size matters.
double triangleArea(const stLoop& t)
{
    const stNode *a = t.nodes[0], *b = t.nodes[1], *c = t.nodes[2];
    return ((b->u - a->u) * (c->v - a->v) - (c->u - a->u) * (b->v - a->v)) / 2.0;
}

// --- loop order ---

TEST(PlanarLoopOrderTest, TheLargestLoopBecomesAnOuterLoop)
{
    struct Case
    {
        std::int32_t kind;
        bool swapped;
    };
    for (const Case c : {Case{2, false}, Case{1, true}})
    {
        PlanarFixture fx;
        fx.box(0.3, -0.7, 2.5, 1.25, c.kind);
        // The result tells whether the largest loop had to be changed: kind 2 stays and gives
        // false, kind 1 becomes 2 and gives true.
        EXPECT_EQ(orderPlanarLoops(*fx.tess), c.swapped) << c.kind;
        ASSERT_EQ(fx.tess->loops.length(), 1u);
        EXPECT_EQ(fx.tess->loops[0].kind, 2);
    }
}

TEST(PlanarLoopOrderTest, LoopsAreSortedByBoxAreaWithNearTiesLeftToTheWalk)
{
    PlanarFixture fx;
    // The first node of each loop, taken before the next loop may move the array.
    stNode* starts[3];
    // The box areas are 1, 5 and 5 + 5e-11, so the last two differ by far less than either differs
    // from the first.
    starts[0] = fx.box(0, 0, 1, 1, 2).nodes[0];
    starts[1] = fx.box(10, 0, 5, 1, 2).nodes[0];
    starts[2] = fx.box(20, 0, 1, 5 + 5e-11, 2).nodes[0];
    EXPECT_FALSE(orderPlanarLoops(*fx.tess));
    ASSERT_EQ(fx.tess->loops.length(), 3u);
    // The second 5, the first 5, then 1.
    for (const auto& [position, original] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 0}})
        EXPECT_EQ(fx.tess->loops[std::uint32_t(position)].nodes[0], starts[original]) << position;
}

TEST(PlanarLoopOrderTest, HolesFollowTheOuterLoopWhoseBoxHoldsThemStrictly)
{
    PlanarFixture fx;
    // Appended before the loop that holds it, so its later place behind that loop must come from
    // the ordering.
    fx.box(4, 4, 1, 1, 1);           // hole in the big outer loop
    fx.box(0, 0, 10, 10, 2);         // outer
    fx.box(20, 0, 3, 3, 2);          // second, smaller outer
    fx.box(21, 1, 1, 1, 1);          // its hole
    fx.box(9.5, 5, 0.5, 1, 1);       // touches the outer box at u = 10: dropped
    // This box lies strictly inside the big outer one, so its kind, neither 1 nor 2, is what drops
    // it and not its position.
    fx.box(1, 1, 0.5, 0.5, 5);       // no area: dropped
    fx.box(40, 40, 0.5, 0.5, 1);     // inside no outer loop: dropped
    EXPECT_FALSE(orderPlanarLoops(*fx.tess));
    ASSERT_EQ(fx.tess->loops.length(), 4u);
    // Each loop that stays has its own lowest u, so that value is enough to tell which loop stands
    // at which place.
    const double expectedU[4] = {0, 4, 20, 21};
    const std::int32_t expectedKind[4] = {2, 1, 2, 1};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        wrLoopBox b{};
        loopParamBox(b, fx.tess->loops[i]);
        EXPECT_DOUBLE_EQ(b.umin, expectedU[i]) << i;
        EXPECT_EQ(fx.tess->loops[i].kind, expectedKind[i]) << i;
    }
}

TEST(PlanarLoopOrderTest, AHoleInsideTwoOuterBoxesIsListedOnce)
{
    // With one loop dropped the list of outer loops and their holes is as
    // long as the loops were while the hole is still in it twice.
    PlanarFixture fx;
    fx.box(0, 0, 10, 10, 2);
    fx.box(1, 1, 8, 8.5, 2);
    stLoop& hole = fx.box(4, 4, 1, 1, 1);
    // Taken now, because the next box may move the array and leave the reference to the hole
    // dangling.
    stNode* holeStart = hole.nodes[0];
    // Two outer loops, each followed by the same hole, make four entries, and with this box four
    // loops went in. Equal lengths therefore don't prove that the list is free of repeats.
    fx.box(2, 2, 0.5, 0.5, 4);
    orderPlanarLoops(*fx.tess);
    ASSERT_EQ(fx.tess->loops.length(), 3u);
    EXPECT_EQ(fx.tess->loops[2].nodes[0], holeStart);
    EXPECT_NE(fx.tess->loops[0].nodes[0], holeStart);
    EXPECT_NE(fx.tess->loops[1].nodes[0], holeStart);
}

// --- triangulation ---

TEST(PlanarTriangulationTest, ASquareGivesTwoTrianglesJoinedByADiagonal)
{
    PlanarFixture fx;
    fx.loop({{0.25, -1}, {0.25, 1.5}, {2.75, 1.5}, {2.75, -1}}, 2);
    fx.tess->connectLoopEdges();
    WzArray<stLoop> triangles;
    triangulatePlanarFace(*fx.tess, triangles, fx.edges);
    ASSERT_EQ(triangles.length(), 2u);
    double area = 0;
    std::vector<const stEdge*> sides;
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(triangles[i].kind, 0);
        ASSERT_EQ(triangles[i].nodes.length(), 3u);
        // The absolute value is taken per triangle, so two triangles of opposite winding can't
        // cancel each other.
        area += std::fabs(triangleArea(triangles[i]));
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            const stEdge* e = triangles[i].nodes[k]->findFanEdge(triangles[i].nodes[(k + 1) % 3]);
            ASSERT_NE(e, nullptr);
            sides.push_back(e);
        }
    }
    EXPECT_NEAR(area, 2.5 * 2.5, 1e-12);
    int diagonals = 0, borders = 0;
    for (const stEdge* e : sides)
        if (e->kind == 2)
        {
            ++diagonals;
            // An unused slot holds -1 and the only triangle indices here are 0 and 1. A sum of 1
            // thus needs both triangles, while one index beside an empty slot gives at most 0.
            EXPECT_EQ(e->triangle1 + e->triangle2, 1); // slots 0 and 1
        }
        else
        {
            ++borders;
            EXPECT_EQ(e->kind, 1);
            EXPECT_NE(e->triangle1, -1);
            EXPECT_EQ(e->triangle2, -1);
        }
    EXPECT_EQ(diagonals, 2); // one edge, seen from both triangles
    EXPECT_EQ(borders, 4);
}

TEST(PlanarTriangulationTest, TrianglesCoverTheFaceButNotItsHolesNorZeroAreas)
{
    struct Case
    {
        const char* name;
        std::function<void(PlanarFixture&)> loops;
        double area;
        // An upper bound from the node counts: a simple loop of n nodes needs n - 2 triangles, so
        // six nodes give 4. A quadrilateral with a four-sided hole needs 8 + 2 - 2 = 8.
        std::uint32_t maxTriangles;
    };
    const Case cases[] = {
        {"hole",
         [](PlanarFixture& fx) {
             fx.box(-3, -2, 6, 5, 2);
             fx.loop({{-1, -1}, {1, -1}, {1, 1.5}, {-1, 1.5}}, 1);
         },
         30 - 5, 8},
        {"collinear",
         [](PlanarFixture& fx) {
             // Four nodes lie on the line u = 0, and three of those would make a triangle without
             // area. The strip is 1e-3 wide and 3 high, hence 3e-3.
             fx.loop({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1e-3, 3}, {1e-3, 0}}, 2);
         },
         3e-3, 4},
        {"first loop a hole", [](PlanarFixture& fx) { fx.box(0, 0, 1, 1, 1); }, 0, 0},
        {"two outer loops",
         [](PlanarFixture& fx) {
             fx.box(0, 0, 4, 4, 2);
             fx.box(1, 1, 1, 1, 1);
             fx.box(7, 0, 2, 2, 2);
         },
         16 - 1 + 4, 12},
    };
    for (const Case& c : cases)
    {
        PlanarFixture fx;
        c.loops(fx);
        fx.tess->connectLoopEdges();
        WzArray<stLoop> triangles;
        triangulatePlanarFace(*fx.tess, triangles, fx.edges);
        double area = 0;
        for (const stLoop& t : triangles)
        {
            const double s = triangleArea(t);
            EXPECT_GT(std::fabs(s), 1e-20) << c.name;
            area += std::fabs(s);
            // The centroid lies inside its triangle, so one found in the hole shows a wrongly
            // placed triangle even if the total area happens to fit.
            const double cu = (t.nodes[0]->u + t.nodes[1]->u + t.nodes[2]->u) / 3;
            const double cv = (t.nodes[0]->v + t.nodes[1]->v + t.nodes[2]->v) / 3;
            if (std::string(c.name) == "hole")
            {
                EXPECT_FALSE(cu > -1 && cu < 1 && cv > -1 && cv < 1.5) << cu << " " << cv;
            }
        }
        EXPECT_NEAR(area, c.area, 1e-12) << c.name;
        EXPECT_LE(triangles.length(), c.maxTriangles) << c.name;
        // Every side an edge that lists the triangle.
        for (std::uint32_t i = 0; i < triangles.length(); ++i)
            for (std::uint32_t k = 0; k < 3; ++k)
            {
                const stEdge* e = triangles[i].nodes[k]->findFanEdge(triangles[i].nodes[(k + 1) % 3]);
                ASSERT_NE(e, nullptr) << c.name;
                // The edges refer to triangles by their position in the array, so the order of the
                // array must not change after the cut.
                EXPECT_TRUE(e->triangle1 == std::int32_t(i) || e->triangle2 == std::int32_t(i)) << c.name;
            }
    }
}

TEST(PlanarTriangulationTest, LoopCountsCoverTheNonEmptyLoops)
{
    PlanarFixture fx;
    fx.box(0, 0, 1, 1, 2);
    // An empty loop between two filled ones must add nothing to either count.
    fx.tess->appendLoop();
    fx.loop({{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}, 1);
    const wrLoopCounts counts = loopCounts(*fx.tess);
    // A closed loop counts its repeated first node: 5 for the box and 4 for the triangle. The
    // entries add one more for each of the two filled loops, giving 11.
    EXPECT_EQ(counts.points, 5u + 4u);
    EXPECT_EQ(counts.entries, 9u + 2u);
}
} // namespace planar_mesh_test
