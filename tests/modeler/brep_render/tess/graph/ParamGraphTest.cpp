// The parameter-plane graph: pools that grow by 30, 30, 60 and hand out
// reset records after a rewind, direction angles and fan order, the walks
// around a node, edge splits reusing existing edges, the seam twins, loop
// classes and the packing of the mesh output.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "modeler/brep_render/packedFlagsImpl.h"
#include "modeler/brep_render/packedIndicesImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/graph/stPackingImpl.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

namespace param_graph_test
{
constexpr double kPi = 3.14159265358979323846;

stNode* nodeAt(stNodePool& pool, double u, double v)
{
    stNode* n = pool.allocate();
    n->u = u;
    n->v = v;
    return n;
}

TEST(ParamGraphTest, PoolsGrowByBlocksAndRewindToResetRecords)
{
    stNodePool pool;
    std::set<stNode*> seen;
    for (int i = 0; i < 121; ++i) seen.insert(pool.allocate());
    EXPECT_EQ(seen.size(), 121u);
    ASSERT_EQ(pool.blockCount(), 4u);
    EXPECT_EQ(pool.blockSize(0), 30u);
    EXPECT_EQ(pool.blockSize(1), 30u);
    EXPECT_EQ(pool.blockSize(2), 60u);
    EXPECT_EQ(pool.blockSize(3), 120u);

    pool.rewind();
    stNode* again = pool.allocate();
    EXPECT_TRUE(seen.count(again)); // the same records again
    // A record a previous face left behind comes back in its default state.
    again->u = 7;
    again->vertexIndex = 3;
    again->visited = true;
    stEdgePool edges;
    stEdge* e = edges.allocate();
    again->fan.append(e);
    pool.rewind();
    stNode* reset = pool.allocate();
    EXPECT_EQ(reset, again);
    EXPECT_EQ(reset->u, 0.0);
    EXPECT_EQ(reset->vertexIndex, kNoVertex);
    EXPECT_FALSE(reset->visited);
    EXPECT_EQ(reset->fanCount(), 0u);

    e->kind = 3;
    e->angle = 1.0;
    e->triangle1 = 4;
    edges.rewind();
    stEdge* e2 = edges.allocate();
    EXPECT_EQ(e2, e);
    EXPECT_EQ(e2->kind, 0);
    EXPECT_EQ(e2->angle, 500.0);
    EXPECT_EQ(e2->triangle1, -1);
    EXPECT_EQ(e2->start, nullptr);

    stNode* a = nodeAt(pool, 0, 0);
    try
    {
        edges.createEdgeBetween(a, nullptr, 1);
        FAIL();
    }
    catch (const WzError& x)
    {
        EXPECT_EQ(x.code(), eNullObjectPointer);
    }

    // A face past the pool's budget fails with code 9; the records handed
    // out before stay valid.
    stNodePool small(100);
    for (int i = 0; i < 60; ++i) small.allocate();
    try
    {
        small.allocate();
        FAIL();
    }
    catch (const WzError& x)
    {
        EXPECT_EQ(x.code(), eOutOfMemory);
    }
    EXPECT_EQ(small.blockCount(), 2u);
}

TEST(ParamGraphTest, NodePointsAreEvaluatedOnce)
{
    const WzGePlane plane(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0.6, 0.8));
    stNodePool pool;
    WzArray<WzGePoint3d> points;
    points.append(WzGePoint3d(9, 9, 9));
    stNode* a = nodeAt(pool, 0.5, 2.0);
    const WzGePoint3d pa = a->vertex(plane, points);
    EXPECT_EQ(a->vertexIndex, 1);
    EXPECT_LT(pa.distanceTo(WzGePoint3d(1.5, 3.2, 4.6)), 1e-12);
    a->vertex(plane, points);
    EXPECT_EQ(points.length(), 2u); // not appended again
    // Nodes at the same 3D point on either side coincide; others do not.
    stNode* b = nodeAt(pool, 0.5 + 1e-9, 2.0);
    stNode* c = nodeAt(pool, 0.7, 2.0);
    const WzGeTolerance tol(1e-8, 1e-8);
    EXPECT_TRUE(a->coincides(*b, plane, points, tol));
    EXPECT_FALSE(a->coincides(*c, plane, points, tol));
    EXPECT_FALSE(nodesDistinct(*a, *nodeAt(pool, 0.5, 2.0)));
    EXPECT_TRUE(nodesDistinct(*a, *c));
    WzArray<WzGePoint3d> added;
    added.append(WzGePoint3d(1, 1, 1));
    added.append(WzGePoint3d(2, 2, 2));
    WzArray<std::int32_t> indices;
    const std::uint32_t before = points.length();
    appendPointsWithIndices(points, added, indices);
    ASSERT_EQ(indices.length(), 2u);
    EXPECT_EQ(indices[0], std::int32_t(before));
    EXPECT_EQ(indices[1], std::int32_t(before) + 1);
}

TEST(ParamGraphTest, DirectionAnglesAndFanOrder)
{
    struct Case
    {
        double du, dv, angle;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, kPi}, {0, 1, kPi / 2}, {0, -1, 3 * kPi / 2},
                          {-1, -1e-11, kPi}, {1, -1, 7 * kPi / 4}};
    for (const Case& c : cases)
        EXPECT_NEAR(directionAngle(WzGePoint2d(3 + c.du, 2 + c.dv), WzGePoint2d(3, 2)), c.angle, 1e-12)
            << c.du << " " << c.dv;

    stNodePool nodes;
    stEdgePool edges;
    stNode* centre = nodeAt(nodes, 0, 0);
    // From the centre: edges towards +u, +v, -u, -v, inserted out of order.
    stNode* east = nodeAt(nodes, 1, 0);
    stNode* north = nodeAt(nodes, 0, 1);
    stNode* west = nodeAt(nodes, -1, 0);
    stNode* south = nodeAt(nodes, 0, -1);
    stEdge* toWest = edges.newEdge(west, centre, 1);
    stEdge* toSouth = edges.newEdge(centre, south, 1);
    stEdge* toEast = edges.newEdge(east, centre, 1);
    stEdge* toNorth = edges.newEdge(centre, north, 1);
    ASSERT_EQ(centre->fanCount(), 4u);
    // Sorted by the direction from the other end towards the centre.
    EXPECT_EQ(centre->fanEdgeAt(0), toWest);
    EXPECT_EQ(centre->fanEdgeAt(1), toSouth);
    EXPECT_EQ(centre->fanEdgeAt(2), toEast);
    EXPECT_EQ(centre->fanEdgeAt(3), toNorth);
    EXPECT_EQ(toEast->angleFrom(centre), kPi);
    EXPECT_EQ(toEast->angleFrom(north), 500.0);
    EXPECT_EQ(centre->previousFanEdge(toWest), toNorth);
    EXPECT_EQ(centre->previousFanEdge(toEast), toSouth);
    stEdge* stray = edges.newEdge(north, east, 1);
    EXPECT_EQ(centre->previousFanEdge(stray), nullptr);
    // Equal angles keep insertion order; the unique insert returns the first.
    stNode* farEast = nodeAt(nodes, 2, 0);
    stEdge* second = edges.createEdgeBetween(farEast, centre, 1);
    centre->insertFanEdge(second);
    EXPECT_EQ(centre->fanEdgeAt(3), second);
    stEdge* third = edges.createEdgeBetween(farEast, centre, 1);
    EXPECT_EQ(centre->insertFanEdgeUnique(third), toEast);
    EXPECT_EQ(centre->fanCount(), 5u);
    EXPECT_TRUE(centre->removeFanEdgeTo(farEast));
    EXPECT_FALSE(centre->hasFanEdgeTo(farEast));

    // Triangle slots and the edge classes.
    stEdge* t = edges.newEdge(east, north, 0);
    t->addTriangle(0);
    t->addTriangle(1);
    t->addTriangle(2);
    EXPECT_EQ(t->triangle1, 0);
    EXPECT_EQ(t->triangle2, 2);
    WzArray<WzGeVector3d> normals;
    normals.append(WzGeVector3d(0, 0, 1));
    normals.append(WzGeVector3d(0, 0, -2));
    normals.append(WzGeVector3d(0, 1, 0));
    t->setTriangles(0, 1);
    t->classify(normals);
    EXPECT_EQ(t->kind, 2);
    t->setTriangles(0, 2);
    t->classify(normals);
    EXPECT_EQ(t->kind, 3);
    t->setTriangles(-1, 2);
    t->classify(WzArray<WzGeVector3d>()); // reads no normal
    EXPECT_EQ(t->kind, 1);
}

TEST(ParamGraphTest, SplitsReuseTheEdgesOfTheSplitNode)
{
    // a --- p --- b on the u axis; p has edges to a and/or b already.
    struct Case
    {
        bool toA, toB;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        SCOPED_TRACE(std::to_string(c.toA) + std::to_string(c.toB));
        stNodePool nodes;
        stEdgePool edges;
        stNode* a = nodeAt(nodes, 0, 0);
        stNode* b = nodeAt(nodes, 2, 0);
        stNode* p = nodeAt(nodes, 1, 0);
        stEdge* ab = edges.newEdge(a, b, 3);
        if (c.toA) edges.newEdge(p, a, 1);
        if (c.toB) edges.newEdge(b, p, 1);
        ab->splitAt(p, edges);
        // Whatever was there: a-p and p-b are joined, of the split edge's kind,
        // and a and b are no longer joined directly.
        stEdge* pa = p->findFanEdge(a);
        stEdge* pb = p->findFanEdge(b);
        ASSERT_NE(pa, nullptr);
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pa->kind, 3);
        EXPECT_EQ(pb->kind, 3);
        EXPECT_FALSE(a->hasFanEdgeTo(b));
        EXPECT_FALSE(b->hasFanEdgeTo(a));
        EXPECT_EQ(a->findFanEdge(p), pa);
        EXPECT_EQ(b->findFanEdge(p), pb);
        EXPECT_EQ(p->fanCount(), 2u);
        EXPECT_EQ(a->fanCount(), 1u);
        EXPECT_EQ(b->fanCount(), 1u);
        EXPECT_EQ(ab->removed, c.toA);
    }
}

TEST(ParamGraphTest, SeamTwinsMergesQuadsAndCycles)
{
    stNodePool nodes;
    stEdgePool edges;
    // n-p on one side of a seam, o-f their twins on the other.
    stNode* n = nodeAt(nodes, 0, 0);
    stNode* p = nodeAt(nodes, 0, 1);
    stNode* o = nodeAt(nodes, 6.28, 0);
    stNode* f = nodeAt(nodes, 6.28, 1);
    stEdge* np = edges.newEdge(n, p, 1);
    stEdge* of = edges.newEdge(o, f, 1);
    stEdge* twinN = edges.createEdgeBetween(n, o, 0);
    stEdge* twinP = edges.createEdgeBetween(p, f, 0);
    n->addLink(twinN);
    o->addLink(twinN);
    p->addLink(twinP);
    f->addLink(twinP);
    stEdge *e1 = nullptr, *e2 = nullptr;
    ASSERT_TRUE(n->findLinkedQuad(p, e1, e2));
    EXPECT_EQ(e1, np);
    EXPECT_EQ(e2, of);
    EXPECT_FALSE(n->findLinkedQuad(o, e1, e2));

    // A fan cycle from n over the edge n-p: n-c-o ... r=p, f-s with a twin to o.
    stEdge *c = nullptr, *fe = nullptr;
    stNode *r = nullptr, *s = nullptr;
    stNode* q = nodeAt(nodes, 1, 0);
    stEdge* nq = edges.newEdge(n, q, 1);
    stNode* t = nodeAt(nodes, 1, 1);
    stEdge* pt = edges.newEdge(p, t, 1);
    stEdge* link = edges.createEdgeBetween(t, q, 0);
    t->addLink(link);
    ASSERT_TRUE(n->findFanCycle(np, c, fe, r, s));
    EXPECT_EQ(r, p);
    EXPECT_EQ(c, nq);
    EXPECT_EQ(fe, pt);
    EXPECT_EQ(s, t);

    // Merging q into n: n takes q's twins unless it has one to that node.
    stNode* m = nodeAt(nodes, 5, 5);
    stEdge* qm = edges.createEdgeBetween(q, m, 0);
    q->addLink(qm);
    stEdge* qo = edges.createEdgeBetween(q, o, 0);
    q->addLink(qo); // n already has a twin to o
    n->mergeLinksFrom(q);
    EXPECT_EQ(q->linkCount(), 0u);
    EXPECT_TRUE(n->hasLinkTo(m));
    EXPECT_EQ(n->linkCount(), 2u);
    EXPECT_EQ(qm->start, n);
    nq->replaceNode(q, t);
    EXPECT_TRUE(nq->isIncident(t));
    q->detach();
    EXPECT_TRUE(q->removed);
    EXPECT_EQ(q->fanCount(), 0u);
}

TEST(ParamGraphTest, LoopClassesAndPacking)
{
    stNodePool nodes;
    auto loopOf = [&](std::initializer_list<std::pair<double, double>> pts) {
        stLoop l;
        for (const auto& [u, v] : pts) l.nodes.append(nodeAt(nodes, u, v));
        return l;
    };
    struct Case
    {
        stLoop loop;
        double tol;
        std::int32_t kind;
        double area2;
    };
    const Case cases[] = {
        {loopOf({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), 1e-10, 1, 4.0},
        {loopOf({{0, 0}, {0, 1}, {2, 1}, {2, 0}}), 1e-10, 2, -4.0},
        {loopOf({{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}), 1e-10, 1, 4.0}, // closed by its first node
        {loopOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 1e-10, 2 | 4, 0.0},
        {loopOf({{0, 0}, {1e-6, 0}, {1e-6, 1e-6}, {0, 1e-6}}), 1e-8, 1 | 4, 2e-12},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(loopSignedArea2(c.loop), c.area2, 1e-15);
        EXPECT_EQ(classifyLoop(c.loop, c.tol), c.kind);
    }
    // Triangles use their halved area: 0.5 here.
    const stLoop tri = loopOf({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(classifyLoop(tri, 0.6), 1 | 4);
    EXPECT_EQ(classifyLoop(tri, 0.4), 1);
    // The same triangle closed by its first node counts twice the area.
    EXPECT_EQ(classifyLoop(loopOf({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), 0.6), 1);
    EXPECT_THROW(loopSignedArea2(stLoop()), WzError);

    packedFlags flags;
    WzArray<std::uint8_t> v;
    for (std::uint8_t x : {2, 1, 1, 0, 3}) v.append(x);
    packFlags(flags, v);
    EXPECT_EQ(flags.packing, 1);
    ASSERT_EQ(flags.bytes.length(), 2u);
    EXPECT_EQ(flags.bytes[0], 0x16);
    EXPECT_EQ(flags.bytes[1], 0x03);
    WzArray<std::uint8_t> w;
    for (std::uint8_t x : {0, 0, 0, 1, 1, 0, 0, 0, 1}) w.append(x);
    packFlags(flags, w);
    EXPECT_EQ(flags.packing, 2);
    ASSERT_EQ(flags.bytes.length(), 2u);
    EXPECT_EQ(flags.bytes[0], 0x18);
    EXPECT_EQ(flags.bytes[1], 0x01);

    packedIndices idx;
    idx.width = 2;
    idx.bytes.resize(6, 0);
    WzArray<std::uint32_t> three;
    for (std::uint32_t x : {7u, 0x12345u, 9u}) three.append(x);
    storeIndices(idx, three);
    EXPECT_EQ(idx.at(0), 7u);
    EXPECT_EQ(idx.at(1), 0x2345u); // truncated to the width
    WzArray<std::uint32_t> two;
    two.append(1), two.append(2);
    storeIndices(idx, two); // count differs: nothing written
    EXPECT_EQ(idx.at(0), 7u);
}
} // namespace param_graph_test
