// Section records of clip shapes: claiming and welding section edges,
// chains, nesting by winding numbers, and the emitted loops and polylines.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/clip/HvClipSpace.h"

namespace ClipSectionsTests
{
using namespace HvClip;

namespace
{
using Pts = std::vector<WzGePoint3d>;

// A loop whose vertices carry fresh vertex data (free identifiers).
ClipChain* sectionLoop(ClipContext& ctx, const Pts& pts)
{
    ClipChain* c = ctx.newChain();
    for (const WzGePoint3d& p : pts)
    {
        ClipVertex* v = ctx.newVertex(p);
        v->pData = ctx.newVertexData();
        c->appendVertex(v);
    }
    return c;
}

Pts square(double x0, double y0, double x1, double y1)
{
    return {WzGePoint3d(x0, y0, 0), WzGePoint3d(x1, y0, 0), WzGePoint3d(x1, y1, 0), WzGePoint3d(x0, y1, 0)};
}

// The cut edges of a square as clipping leaves them: each clipped piece
// brings one edge between two crossing vertices, which carry the
// identifiers of the edges they were made on and a free second one.
void sectionEdges(ClipContext& ctx, const Pts& ring, ClipChainList& list)
{
    static int s_id = 100;
    for (std::size_t k = 0; k < ring.size(); ++k)
    {
        ClipChain* c = ctx.newChain();
        for (const WzGePoint3d& p : {ring[k], ring[(k + 1) % ring.size()]})
        {
            ClipVertex* v = ctx.newVertex(p);
            v->pData = ctx.newVertexData();
            v->pData->id1 = s_id++;
            c->appendVertex(v);
        }
        list.append(c);
    }
}

const ClipPlaneRecord kPlane{WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), 0.0};
}  // namespace

TEST(ClipSectionsTest, ASquareSectionBecomesOneLoopOfFour)
{
    ClipContext ctx;
    ClipShapeSections sec;
    ClipChainList list;
    sectionEdges(ctx, square(0, 0, 2, 2), list);
    sec.collectSectionEdges(list);
    EXPECT_EQ(sec.pointCount(), 4u);
    EXPECT_EQ(sec.edgeCount(), 4u);
    // The same edges again are claimed already; a copy within the weld
    // tolerance joins the same points and edges.
    sec.collectSectionEdges(list);
    ClipChainList near;
    Pts shifted = square(0, 0, 2, 2);
    for (WzGePoint3d& p : shifted) p.x += 5e-7;
    sectionEdges(ctx, shifted, near);
    sec.collectSectionEdges(near);
    EXPECT_EQ(sec.pointCount(), 4u);
    EXPECT_EQ(sec.edgeCount(), 4u);
    sec.buildChains(kPlane);
    ASSERT_EQ(sec.chains().size(), 1u);
    EXPECT_TRUE(sec.chains()[0]->closed);
    EXPECT_EQ(sec.chains()[0]->points.size(), 5u);
    ClipChainList out;
    sec.emitPolygons(out, ctx);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.pFirst->vertexCount(), 4);
    EXPECT_FALSE(out.pFirst->flags & ClipChain::kHole);
    ClipPolylineList lines;
    sec.emitPolylines(lines, ctx);
    EXPECT_EQ(lines.pFirst, nullptr);
    out.releaseAll();
    list.releaseAll();
    near.releaseAll();
    sec.reset(true);
    EXPECT_EQ(sec.pointCount(), 0u);
    EXPECT_FALSE(ctx.hasLiveRecords());
}

TEST(ClipSectionsTest, OuterHoleAndIslandGiveTwoPolygons)
{
    ClipContext ctx;
    ClipShapeSections sec;
    ClipChainList list;
    sectionEdges(ctx, square(0, 0, 10, 10), list);
    sectionEdges(ctx, square(2, 2, 8, 8), list);
    sectionEdges(ctx, square(4, 4, 6, 6), list);
    sec.collectSectionEdges(list);
    sec.buildChains(kPlane);
    ClipChainList out;
    sec.emitPolygons(out, ctx);
    ASSERT_EQ(out.size(), 3);
    // The outer loop followed by its hole, then the island alone.
    const ClipChain* c = out.pFirst;
    EXPECT_FALSE(c->flags & ClipChain::kHole);
    EXPECT_DOUBLE_EQ(c->pFirst->point.x, 0.0);
    c = c->m_pNext;
    EXPECT_TRUE(c->flags & ClipChain::kHole);
    EXPECT_DOUBLE_EQ(c->pFirst->point.x, 2.0);
    c = c->m_pNext;
    EXPECT_FALSE(c->flags & ClipChain::kHole);
    EXPECT_DOUBLE_EQ(c->pFirst->point.x, 4.0);
    // Edge identifiers run on through the loops, closing each loop.
    EXPECT_EQ(out.pFirst->pFirst->pData->id1, out.pFirst->pLast->pData->id2);
    out.releaseAll();
    list.releaseAll();
}

TEST(ClipSectionsTest, ASingleEdgeStaysAnOpenPolyline)
{
    ClipContext ctx;
    ClipShapeSections sec;
    ClipChainList list;
    list.append(sectionLoop(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 1, 0)}));
    sec.collectSectionEdges(list);
    EXPECT_EQ(sec.edgeCount(), 1u);
    sec.buildChains(kPlane);
    ASSERT_EQ(sec.chains().size(), 1u);
    EXPECT_FALSE(sec.chains()[0]->closed);
    ClipChainList out;
    sec.emitPolygons(out, ctx);
    EXPECT_TRUE(out.empty());
    ClipPolylineList lines;
    sec.emitPolylines(lines, ctx);
    ASSERT_NE(lines.pFirst, nullptr);
    int n = 0;
    for (ClipVertex* v = lines.pFirst->pFirst; v; v = v->m_pNext) ++n;
    EXPECT_EQ(n, 2);
    lines.releaseAll();
    list.releaseAll();
}
}  // namespace ClipSectionsTests

namespace ClipSectionsTests
{
// A unit cube whose face vertices carry the identifiers of their two edges
// (shared by the two faces of each edge), as a closed body arrives.
TEST(ClipSectionsTest, APlaneThroughACubeCapsItWithOneSquare)
{
    ClipSpace space;
    const WzGePoint3d c[8] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(0, 1, 0),
                              WzGePoint3d(0, 0, 1), WzGePoint3d(1, 0, 1), WzGePoint3d(1, 1, 1), WzGePoint3d(0, 1, 1)};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    auto edgeId = [](int a, int b) { return std::min(a, b) * 8 + std::max(a, b); };
    ClipChainList body;
    for (const auto& f : faces)
    {
        ClipChain* ch = space.newChain();
        for (int k = 0; k < 4; ++k)
        {
            ClipVertex* v = space.newVertex(c[f[k]]);
            v->pData = space.newVertexData();
            v->pData->id1 = edgeId(f[(k + 3) % 4], f[k]);
            v->pData->id2 = edgeId(f[k], f[(k + 1) % 4]);
            ch->appendVertex(v);
        }
        body.append(ch);
    }
    // Keeps z <= 0.5.
    const ClipPlaneRecord below{WzGePoint3d(0, 0, 0.5), WzGeVector3d(0, 0, -1), 0.5};
    ClipPlane* p = space.createPlane(below, true, nullptr, nullptr);
    space.addShape(p);
    space.setSectionsEnabled(true);
    space.clipPolygons(body);
    ClipChainList caps;
    ClipPolylineList lines;
    space.finishSections(true, &caps, &lines, true, true, true);
    ASSERT_EQ(caps.size(), 1);
    EXPECT_EQ(caps.pFirst->vertexCount(), 4);
    for (ClipVertex* v = caps.pFirst->pFirst; v; v = v->m_pNext) EXPECT_NEAR(v->point.z, 0.5, 1e-12);
    EXPECT_EQ(lines.pFirst, nullptr);
    caps.releaseAll();
    body.releaseAll();
    space.removeShape(p, true);
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipSectionsTest, EveryEdgeOfABranchingSectionIsTraced)
{
    // A triangle with its centre joined to every corner: each point has
    // three edges, so a trace can end with an edge between two points that
    // earlier traces have visited already.
    const WzGePoint3d a(0, 0, 0), b(4, 0, 0), c(2, 3, 0), m(2, 1, 0);
    const std::vector<std::pair<WzGePoint3d, WzGePoint3d>> edges = {{a, b}, {b, c}, {c, a},
                                                                    {a, m}, {b, m}, {c, m}};
    ClipContext ctx;
    ClipShapeSections sec;
    ClipChainList list;
    for (const auto& [p, q] : edges) sectionEdges(ctx, {p, q}, list);
    sec.collectSectionEdges(list);
    ASSERT_EQ(sec.edgeCount(), 6u);
    sec.buildChains(kPlane);
    std::size_t traced = 0;
    for (const auto& ch : sec.chains()) traced += ch->points.size() - 1;
    EXPECT_EQ(traced, 6u);
    sec.reset(true);
    list.releaseAll();
}
}  // namespace ClipSectionsTests
