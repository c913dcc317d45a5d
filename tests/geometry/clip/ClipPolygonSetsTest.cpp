// Polygon sets of the clip space: loops rebuilt in their best-fit plane,
// holes bridged into their loop and the bridges undone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/HvClipWorkers.h"
#include "geometry/clip/ClipRegionArea.h"

namespace ClipPolygonSetsTests
{
using namespace HvClip;

namespace
{
using Pts = std::vector<WzGePoint3d>;

ClipChain* chainOf(ClipContext& ctx, const Pts& pts, bool bHole = false)
{
    ClipChain* c = ctx.newChain();
    for (const WzGePoint3d& p : pts) c->appendVertex(ctx.newVertex(p));
    if (bHole) c->flags |= ClipChain::kHole;
    return c;
}

Pts square(double x0, double y0, double x1, double y1)
{
    return {WzGePoint3d(x0, y0, 0), WzGePoint3d(x1, y0, 0), WzGePoint3d(x1, y1, 0), WzGePoint3d(x0, y1, 0)};
}

// The square in the plane y = 5 (x, z), counter-clockwise about -Y.
Pts squareXZ(double x0, double z0, double x1, double z1)
{
    return {WzGePoint3d(x0, 5, z0), WzGePoint3d(x1, 5, z0), WzGePoint3d(x1, 5, z1), WzGePoint3d(x0, 5, z1)};
}
}  // namespace

TEST(ClipPolygonSetsTest, NormalizeCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<Pts, bool>> loops;
        int mode;
        double area;
        int chains;
    };
    const Case cases[] = {
        {"single square keeps its orientation class", {{square(0, 0, 2, 2), false}}, 1, 4.0, 1},
        {"bowtie into two triangles",
         {{{WzGePoint3d(0, 0, 0), WzGePoint3d(2, 2, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(0, 2, 0)}, false}},
         1, 2.0, 2},
        {"hole subtracted", {{square(0, 0, 4, 4), false}, {square(1, 1, 3, 3), true}}, 1, 12.0, 2},
        {"overlap united", {{square(0, 0, 2, 2), false}, {square(1, 1, 3, 3), false}}, 1, 7.0, 1},
        {"overlap under exclusive-or", {{square(0, 0, 2, 2), false}, {square(1, 1, 3, 3), false}}, 0, 6.0, 2},
        {"XZ plane united", {{squareXZ(0, 0, 2, 2), false}, {squareXZ(1, 1, 3, 3), false}}, 1, 7.0, 1},
    };
    for (const Case& c : cases)
    {
        ClipSpace space;
        ClipChainList list;
        for (const auto& [pts, bHole] : c.loops) list.append(chainOf(space, pts, bHole));
        ASSERT_TRUE(space.normalizePolygons(list, c.mode, true, nullptr, nullptr)) << c.name;
        EXPECT_NEAR(ClipRegionArea::regionArea(list), c.area, 1e-9) << c.name;
        EXPECT_EQ(list.size(), c.chains) << c.name;
        // Outer loops wind like the input's first loop, holes the other way.
        if (c.loops.size() == 1 && c.chains == 1)
        {
            const WzGeVector3d n = list.pFirst->chainNormal();
            EXPECT_GT(n.z, 0.5) << c.name;
        }
        list.releaseAll();
        EXPECT_FALSE(space.hasLiveRecords()) << c.name;
    }
    // An empty list fails and a degenerate normal fails, leaving the list.
    ClipSpace space;
    ClipChainList empty;
    EXPECT_FALSE(space.normalizePolygons(empty, 1, false, nullptr, nullptr));
    // Two loops of opposite normals average to nothing.
    ClipChainList opposite;
    Pts cw = square(0, 0, 2, 2);
    std::reverse(cw.begin(), cw.end());
    opposite.append(chainOf(space, square(0, 0, 2, 2)));
    opposite.append(chainOf(space, cw));
    EXPECT_FALSE(space.normalizePolygons(opposite, 1, false, nullptr, nullptr));
    EXPECT_EQ(opposite.size(), 2);
    EXPECT_EQ(opposite.pFirst->pFirst->point.x, 0.0);
    opposite.releaseAll();
}

TEST(ClipPolygonSetsTest, BridgeThenSplitGivesTheLoopsBack)
{
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    ClipSpace space;
    ClipChainList list;
    list.append(chainOf(space, square(0, 0, 10, 10)));
    // Holes wind the other way.
    Pts h1 = square(2, 2, 4, 4);
    Pts h2 = square(6, 5, 8, 8);
    std::reverse(h1.begin(), h1.end());
    std::reverse(h2.begin(), h2.end());
    list.append(chainOf(space, h1, true));
    list.append(chainOf(space, h2, true));
    const double before = ClipRegionArea::regionArea(list);
    ASSERT_TRUE(space.bridgeHoles(list, tol));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pFirst->vertexCount(), 4 + 2 * (4 + 2));
    ASSERT_TRUE(space.splitBridges(list, tol));
    ASSERT_EQ(list.size(), 3);
    EXPECT_NEAR(ClipRegionArea::regionArea(list), before, 1e-9);
    int nHoles = 0;
    for (ClipChain* c = list.pFirst; c; c = c->m_pNext)
    {
        EXPECT_EQ(c->vertexCount(), 4);
        if (c->flags & ClipChain::kHole) ++nHoles;
    }
    EXPECT_EQ(nHoles, 2);
    EXPECT_FALSE(list.pFirst->flags & ClipChain::kHole);
    list.releaseAll();
}

TEST(ClipPolygonSetsTest, SpikeIsRemovedWithoutANewChain)
{
    ClipSpace space;
    ClipChainList list;
    list.append(chainOf(space, {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 4, 0),
                                WzGePoint3d(6, 4, 0), WzGePoint3d(4, 4, 0), WzGePoint3d(0, 4, 0)}));
    ASSERT_TRUE(space.splitBridges(list, WzGeSettings::defaultTolerance));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pFirst->vertexCount(), 4);
    EXPECT_NEAR(ClipRegionArea::regionArea(list), 16.0, 1e-12);
    list.releaseAll();
}
}  // namespace ClipPolygonSetsTests
namespace ClipPolygonSetsTests
{
TEST(ClipPolygonSetsTest, LargeLoopsComeBackWholeAndBridgesStillSplit)
{
    // 20,000 vertices without a bridge: the search must not be quadratic.
    ClipSpace space;
    ClipChainList chains;
    Pts ring;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        ring.push_back(WzGePoint3d(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n), 0));
    chains.append(chainOf(space, ring));
    const WzGeTolerance tol(1e-10, 1e-10);
    EXPECT_TRUE(space.splitBridges(chains, tol));
    ASSERT_EQ(chains.size(), 1);
    EXPECT_EQ(chains.pFirst->vertexCount(), n);
    // The same ring with a square hole bridged in from its first vertex.
    chains.releaseAll();
    Pts bridged;
    for (int i = 0; i < 500; ++i) bridged.push_back(WzGePoint3d(std::cos(2 * M_PI * i / 500), std::sin(2 * M_PI * i / 500), 0));
    ring = bridged;
    const Pts hole = {WzGePoint3d(0.5, 0, 0), WzGePoint3d(0, -0.5, 0), WzGePoint3d(-0.5, 0, 0), WzGePoint3d(0, 0.5, 0)};
    bridged.insert(bridged.begin() + 1, hole.begin(), hole.end());
    bridged.insert(bridged.begin() + 5, {hole[0], ring[0]});
    chains.append(chainOf(space, bridged));
    EXPECT_TRUE(space.splitBridges(chains, tol));
    ASSERT_EQ(chains.size(), 2);
    EXPECT_NEAR(ClipRegionArea::regionArea(chains), 250 * std::sin(2 * M_PI / 500) - 0.5, 1e-9);
    chains.releaseAll();
    EXPECT_FALSE(space.hasLiveRecords());
}
}  // namespace ClipPolygonSetsTests
namespace ClipPolygonSetsTests
{
TEST(ClipPolygonSetsTest, BridgingGivesUpOnHugeLoopsAndKeepsThemSeparate)
{
    // A ring of 30,000 vertices with a hole of 30,000: 9 * 10^8 candidate
    // pairs lie beyond the budget, so the loops stay as they are.
    ClipSpace space;
    ClipChainList chains;
    const int n = 30000;
    for (double r : {10.0, -5.0})
    {
        Pts p;
        for (int i = 0; i < n; ++i)
            p.push_back(WzGePoint3d(std::abs(r) * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0));
        chains.append(chainOf(space, p, r < 0));
    }
    EXPECT_FALSE(space.bridgeHoles(chains, WzGeTolerance(1e-10, 1e-10)));
    ASSERT_EQ(chains.size(), 2);
    EXPECT_EQ(chains.pFirst->vertexCount(), n);
    EXPECT_EQ(chains.pLast->vertexCount(), n);
    chains.releaseAll();
    EXPECT_FALSE(space.hasLiveRecords());
}
}  // namespace ClipPolygonSetsTests
namespace ClipPolygonSetsTests
{
namespace
{
ClipVertex* next(const ClipChain& c, ClipVertex* v)
{
    return v->m_pNext ? v->m_pNext : c.pFirst;
}

// The splitting as its rule reads: after every split the scan of the chain
// starts again from its first vertex.
bool splitByRestarts(ClipSpace& space, ClipChainList& chains, double eps)
{
    const WzGeTolerance same(eps, eps);
    bool bSplit = false;
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
    {
        bool bAgain = true;
        while (bAgain && c->pFirst && c->pFirst->m_pNext)
        {
            bAgain = false;
            for (ClipVertex* r = c->pFirst; r && !bAgain; r = r->m_pNext)
            {
                ClipVertex* s = next(*c, r);
                for (ClipVertex* p = s; p != r; p = next(*c, p))
                {
                    ClipVertex* q = next(*c, p);
                    if (!q->point.isEqualTo(r->point, same) || !p->point.isEqualTo(s->point, same)) continue;
                    if (q == r) break;
                    if (p != s)
                    {
                        ClipChain* piece = space.newChain();
                        for (ClipVertex* v = s; v != p;)
                        {
                            ClipVertex* n = next(*c, v);
                            c->detachVertex(v);
                            piece->appendVertex(v);
                            v = n;
                        }
                        chains.append(piece);
                    }
                    c->removeVertex(q);
                    c->removeVertex(p);
                    bSplit = bAgain = true;
                    break;
                }
            }
        }
    }
    return bSplit;
}

std::vector<std::vector<std::pair<int, int>>> layout(const ClipChainList& chains)
{
    std::vector<std::vector<std::pair<int, int>>> out;
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
    {
        out.emplace_back();
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) out.back().push_back({int(v->point.x), int(v->point.y)});
    }
    return out;
}
}  // namespace

TEST(ClipPolygonSetsTest, SplitsComeOutAsRestartsFromTheStartGiveThem)
{
    // Random closed walks over a 2 x 2 or 3 x 3 grid retrace their edges all the time:
    // spikes, bridges and bridges within bridges in every order. The split
    // pieces (before the final ordering) equal those of the rule's restarts.
    std::mt19937 rng(9623);
    const double eps = 1e-10;
    for (int k = 0; k < 2000; ++k)
    {
        Pts walk;
        const int n = 4 + int(rng() % 40);
        const unsigned side = 2 + k % 2;
        for (int i = 0; i < n; ++i) walk.push_back(WzGePoint3d(double(rng() % side), double(rng() % side), 0));
        ClipSpace space;
        ClipChainList a;
        ClipChainList b;
        a.append(chainOf(space, walk));
        b.append(chainOf(space, walk));
        // The same clean-up after the splits as the engine's: chains of
        // fewer than three vertices go, the rest are ordered by containment.
        bool bRef = true;
        if (splitByRestarts(space, a, eps))
        {
            for (ClipChain* c = a.pFirst; c;)
            {
                ClipChain* pNext = c->m_pNext;
                if (c->vertexCount() < 3)
                {
                    a.unlink(c);
                    clipRelease(c);
                }
                c = pNext;
            }
            bRef = orderChainsByContainment(a, space, eps);
        }
        EXPECT_EQ(space.splitBridges(b, WzGeTolerance(eps, eps)), bRef) << k;
        ASSERT_EQ(layout(a), layout(b)) << k;
        a.releaseAll();
        b.releaseAll();
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolygonSetsTest, ManyBridgesSplitInLinearWorkPerSplit)
{
    // 300 square holes bridged into a ring of 1,200 vertices: every split
    // goes on from where it was found (restarts from the start took about
    // 10^10 point tests for 1,000 bridges in 5,000 vertices).
    ClipSpace space;
    ClipChainList chains;
    Pts bridged;
    for (int i = 0; i < 1200; ++i)
    {
        const WzGePoint3d r(100 * std::cos(2 * M_PI * i / 1200), 100 * std::sin(2 * M_PI * i / 1200), 0);
        bridged.push_back(r);
        if (i % 4) continue;
        // Out to a hole, round it (clockwise) and back.
        const double x = -60 + (i / 4 % 20) * 6.0;
        const double y = -45 + (i / 4 / 20) * 6.0;
        Pts sq = square(x, y, x + 2, y + 2);
        std::reverse(sq.begin(), sq.end());
        bridged.insert(bridged.end(), sq.begin(), sq.end());
        bridged.push_back(sq[0]);
        bridged.push_back(r);
    }
    chains.append(chainOf(space, bridged));
    const double before = ClipRegionArea::regionArea(chains);
    ASSERT_TRUE(space.splitBridges(chains, WzGeSettings::defaultTolerance));
    EXPECT_EQ(chains.size(), 301);
    EXPECT_NEAR(ClipRegionArea::regionArea(chains), before, 1e-6);
    chains.releaseAll();
    EXPECT_FALSE(space.hasLiveRecords());
}
}  // namespace ClipPolygonSetsTests
namespace ClipPolygonSetsTests
{
TEST(ClipPolygonSetsTest, BridgesAreFoundAmongManyEdgesFromOneX)
{
    // A comb whose 4,000 teeth all start at x = 0: 16,000 edges with one
    // lowest x, where the check for bridges compared every pair of edges
    // that start at one x (1.15 s). And a smaller comb with a bridge down to
    // a hole below the spine (the split itself is quadratic); the bridge
    // runs nearly along y, its ends within the tolerance on both sides of
    // x = -0.5, so that its two edges take their lower ends from different
    // points.
    for (const bool bBridge : {false, true})
    {
        const int teeth = bBridge ? 100 : 4000;
        Pts loop = {WzGePoint3d(-1, 0, 0)};
        if (bBridge)
        {
            const WzGePoint3d a(-0.5, 0, 0);
            loop.insert(loop.end(), {a, WzGePoint3d(-0.5 + 1e-11, -5, 0), WzGePoint3d(-0.5, -7, 0), WzGePoint3d(1.5, -7, 0),
                                     WzGePoint3d(1.5, -5, 0), WzGePoint3d(-0.5 - 1e-11, -5, 0), a});
        }
        loop.push_back(WzGePoint3d(0, 0, 0));
        for (int i = 0; i < teeth; ++i)
        {
            const double y = 2.0 * i + 0.5;
            loop.insert(loop.end(), {WzGePoint3d(0, y, 0), WzGePoint3d(10, y, 0), WzGePoint3d(10, y + 1, 0), WzGePoint3d(0, y + 1, 0)});
        }
        loop.insert(loop.end(), {WzGePoint3d(0, 2.0 * teeth, 0), WzGePoint3d(-1, 2.0 * teeth, 0)});
        ClipSpace space;
        ClipChainList chains;
        chains.append(chainOf(space, loop));
        const double before = ClipRegionArea::regionArea(chains);
        ASSERT_TRUE(space.splitBridges(chains, WzGeTolerance(1e-10, 1e-10)));
        EXPECT_EQ(chains.size(), bBridge ? 2 : 1);
        EXPECT_NEAR(ClipRegionArea::regionArea(chains), before, 1e-6);
        chains.releaseAll();
        EXPECT_FALSE(space.hasLiveRecords());
    }
}
}  // namespace ClipPolygonSetsTests
namespace ClipPolygonSetsTests
{
TEST(ClipPolygonSetsTest, ALargeLoopWithOneBridgeSplitsInLinearWork)
{
    // 20,000 edges round a circle, and at the end a bridge into a hole: the
    // split searched round the whole loop from every vertex before it came
    // to the bridge (seconds), now only from the two edges of the bridge.
    const int n = 20000;
    Pts loop;
    for (int i = 0; i < n; ++i)
    {
        const double a = 2 * M_PI * i / n;
        loop.push_back(WzGePoint3d(100 * std::cos(a), 100 * std::sin(a), 0));
    }
    const WzGePoint3d from = loop.front(), to(50, 0, 0);
    loop.insert(loop.end(), {from, to, WzGePoint3d(50, -10, 0), WzGePoint3d(40, -10, 0), WzGePoint3d(40, 0, 0), to});
    ClipSpace space;
    ClipChainList chains;
    chains.append(chainOf(space, loop));
    const double before = ClipRegionArea::regionArea(chains);
    ASSERT_TRUE(space.splitBridges(chains, WzGeTolerance(1e-10, 1e-10)));
    EXPECT_EQ(chains.size(), 2);
    EXPECT_NEAR(ClipRegionArea::regionArea(chains), before, 1e-6);
    chains.releaseAll();
    EXPECT_FALSE(space.hasLiveRecords());
}
}  // namespace ClipPolygonSetsTests
