// Clip engine records: pools and their reuse order, cached chain properties,
// the loop predicates, attribute interpolation, crossing lists, intervals and
// the small geometric helpers.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/clip/HvClipGeom.h"
#include "geometry/clip/HvClipIntervals.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"

namespace ClipPoolsChainsTests
{
using namespace HvClip;

namespace
{
// The comparison is exact on purpose of its callers: it is applied to coordinates that are copied
// through unchanged or come out of the same arithmetic on both sides. Computed points that may
// differ by rounding are compared by distance instead.
bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Appending hands each vertex's reference to the chain, so nothing here releases the vertices. The
// caller owns the returned chain and must release it or pass it to a list that does.
ClipChain* chainOf(ClipContext& ctx, const std::vector<WzGePoint3d>& pts)
{
    ClipChain* c = ctx.newChain();
    for (const WzGePoint3d& p : pts) c->appendVertex(ctx.newVertex(p));
    return c;
}

std::vector<WzGePoint3d> pointsOf(const ClipChain& c)
{
    std::vector<WzGePoint3d> v;
    for (const ClipVertex* p = c.pFirst; p; p = p->m_pNext) v.push_back(p->point);
    return v;
}

// A point of the plane through `o` spanned by the unit vectors a and b.
WzGePoint3d inPlane(const WzGePoint3d& o, const WzGeVector3d& a, const WzGeVector3d& b, double s, double t)
{
    return o + a * s + b * t;
}

// The plane of kA and kB is parallel to no coordinate axis: kA x kB = (2, -2, 1) / 3, so code that
// drops or ignores one coordinate shows up in the results. The dot product is (2 + 2 - 4) / 9 = 0.
const WzGeVector3d kA = WzGeVector3d(2, 1, -2) / 3.0;  // unit
const WzGeVector3d kB = WzGeVector3d(1, 2, 2) / 3.0;   // unit, orthogonal to kA
// An origin off the plane through (0, 0, 0) gives the plane constant a real value: n . kO = (7 +
// 2.5 + 7) / 3 = 5.5.
const WzGePoint3d kO(3.5, -1.25, 7.0);
}  // namespace

// ------------------------------------------------------------------- pools

TEST(ClipPoolsTest, The257thVertexComesFromTheSecondPage)
{
    ClipContext ctx;
    std::vector<ClipVertex*> v;
    // One more record than the 256 a page holds: index 255 fills the last slot of page 0 and index
    // 256 opens page 1, which leaves the cursor on slot 1 of page 1.
    for (int i = 0; i < 257; ++i) v.push_back(ctx.newVertex(WzGePoint3d(i, 0, 0)));
    EXPECT_EQ(ctx.m_vertices.pageCount(), 2u);
    EXPECT_EQ(v[255], ctx.m_vertices.page(0) + 255);
    EXPECT_EQ(v[256], ctx.m_vertices.page(1));
    EXPECT_EQ(ctx.m_vertices.cursorPage(), 1u);
    EXPECT_EQ(ctx.m_vertices.cursorSlot(), 1u);
    // Released records go to the free list while their pages stay allocated, so the free count
    // becomes 257 and the loop below can be served without a third page.
    for (ClipVertex* p : v) clipRelease(p);
    EXPECT_EQ(ctx.m_vertices.usedCount(), 0u);
    EXPECT_EQ(ctx.m_vertices.freeCount(), 257u);
    // Reuse takes no new page.
    for (int i = 0; i < 257; ++i) v[i] = ctx.newVertex(WzGePoint3d());
    EXPECT_EQ(ctx.m_vertices.pageCount(), 2u);
    for (ClipVertex* p : v) clipRelease(p);
}

TEST(ClipPoolsTest, ReleasedRecordsAreReusedFirstInFirstOut)
{
    ClipContext ctx;
    ClipParam* a = ctx.newParam(1, 0, true);
    ClipParam* b = ctx.newParam(2, 0, true);
    ClipParam* c = ctx.newParam(3, 0, true);
    // The release order b, a, c differs from both the creation order and its reverse. A stack
    // would hand back c, a, b, so the three checks below can pass only for a queue.
    clipRelease(b);
    clipRelease(a);
    clipRelease(c);
    EXPECT_EQ(ctx.newParam(0, 0, true), b);
    EXPECT_EQ(ctx.newParam(0, 0, true), a);
    EXPECT_EQ(ctx.newParam(0, 0, true), c);
    // Page records start zero except the entering flag.
    ClipParam* fresh = ctx.newParam(0, 0, false);
    // The three recycled records are in use again by now, so the free list is empty and this one
    // comes from the page, as the fourth used record.
    EXPECT_NE(fresh, a);
    EXPECT_EQ(ctx.m_params.usedCount(), 4u);
    // The pages go although four parameters are still in use, so a, b, c and fresh must not be
    // touched after this call.
    ctx.clearPools();
    EXPECT_EQ(ctx.m_params.pageCount(), 0u);
}

TEST(ClipPoolsTest, CountedReferencesReturnRecordsWhenTheLastOneGoes)
{
    ClipContext ctx;
    ClipVertex* v = ctx.newVertex(WzGePoint3d(1, 2, 3));
    ClipVertexData* d = ctx.newVertexData();
    d->id0 = 4;
    d->flags = ClipVertexData::kColor;
    // A plain assignment passes on the reference that newVertexData gave to d; it does not add
    // one. That is why the count is 2 after the copy: one for v and one for copy.
    v->pData = d;
    ClipVertex* copy = ctx.copyVertex(*v);
    EXPECT_EQ(copy->pData, d);
    EXPECT_EQ(d->m_nRefs, 2);
    clipRelease(v);
    EXPECT_EQ(d->m_nRefs, 1);
    clipRelease(copy);
    // Released vertex data loses its identifiers and flags.
    EXPECT_EQ(ctx.m_vertexData.usedCount(), 0u);
    // Reading d after its last release works because the record's page still belongs to the pool;
    // only its contents have been reset.
    EXPECT_EQ(d->id0, -1);
    EXPECT_EQ(d->flags, 0);
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so keep the suffix when
// renaming this one.
TEST(ClipPoolsDeathTest, ClearWithALiveReferenceStopsDebugBuilds)
{
    ClipSpace space;
    ClipChain* c = chainOf(space, {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0)});
    // In debug builds the call runs in a child process, which has to die with this message. With
    // NDEBUG the macro simply executes the call here, so the pools really are emptied and c
    // dangles.
    EXPECT_DEBUG_DEATH(space.clear(), "still referenced");
#ifndef NDEBUG
    clipRelease(c);  // the parent still holds it in debug builds
#else
    (void)c;         // cleared with the pools
#endif
}

// ------------------------------------------------------------------ chains

TEST(ClipChainTest, PropertiesOfSmallChains)
{
    struct Case
    {
        const char* name;
        std::vector<WzGePoint3d> pts;
        bool convex;
        // Expected return value of computeNormal, the length of the normal before it is scaled to
        // unit length. For the triangle that is 3 * 4 = 12, for the square 2 * (2 * 2) = 8. Zero
        // selects the degenerate branch of the checks.
        double twiceArea;
    };
    // In the last case the turns run left, straight, right, straight, left from (6, 0) on, so
    // multiplying neighbouring turns would give zero at each change and miss it; a turn has to be
    // compared with the last nonzero one. Its shoelace sum is 12 + 12 - 2 - 2 + 60 = 80.
    const Case cases[] = {
        // No turn is negative against another: convex by the rule.
        {"coincident", {WzGePoint3d(1, 1, 1), WzGePoint3d(1, 1, 1), WzGePoint3d(1, 1, 1), WzGePoint3d(1, 1, 1)}, true,
         0.0},
        {"triangle", {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(0, 4, 0)}, true, 12.0},
        {"two vertices", {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 0, 0)}, false, 0.0},
        // The reflex corner first: its turn must be compared too.
        {"reflex first", {WzGePoint3d(2, 1, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(2, 4, 0), WzGePoint3d(0, 0, 0)},
         false, 12.0},
        {"square", {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(2, 2, 0), WzGePoint3d(0, 2, 0)}, true, 8.0},
        // Every change of turn passes through a collinear vertex.
        {"collinear at flips",
         {WzGePoint3d(0, 0, 0), WzGePoint3d(6, 0, 0), WzGePoint3d(6, 2, 0), WzGePoint3d(6, 4, 0), WzGePoint3d(8, 5, 0),
          WzGePoint3d(10, 6, 0), WzGePoint3d(0, 6, 0)},
         false, 80.0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ClipContext ctx;
        ClipChain* c = chainOf(ctx, k.pts);
        const double len = c->computeNormal();
        if (k.twiceArea > 0)
        {
            EXPECT_NEAR(len, k.twiceArea, 1e-12);
        }
        else
        {
            // A chain without area returns exactly zero and falls back to +z as its normal, so
            // later code still finds a unit vector there.
            EXPECT_EQ(len, 0.0);
            EXPECT_EQ(c->normal, WzGeVector3d(0, 0, 1));
        }
        EXPECT_EQ(c->isConvex(), k.convex);
        // The answer is cached in the chain's flags. Code that changes the points of a chain has
        // to keep these known bits in mind.
        EXPECT_TRUE(c->flags & ClipChain::kConvexKnown);
        clipRelease(c);
    }
}

TEST(ClipChainTest, AStarThatTurnsOneWayTwiceRoundIsNotConvex)
{
    // A pentagram turns the same way at every vertex but winds round twice;
    // the pentagon through the same points turns once.
    std::vector<WzGePoint3d> star, pentagon;
    for (int k = 0; k < 5; ++k)
    {
        const double a = std::numbers::pi / 2 + 2 * std::numbers::pi * k / 5;
        pentagon.emplace_back(std::cos(a), std::sin(a), 0.0);
    }
    // Stepping by two visits the points 0, 2, 4, 1, 3. Each turn is then 144 degrees, 720 in all,
    // against 72 and 360 for the pentagon. Comparing turn signs alone would accept both, so the
    // convexity test must also notice the second round.
    for (int k = 0; k < 5; ++k) star.push_back(pentagon[(2 * k) % 5]);
    ClipContext ctx;
    ClipChain* s = chainOf(ctx, star);
    ClipChain* p = chainOf(ctx, pentagon);
    EXPECT_FALSE(s->isConvex());
    EXPECT_TRUE(p->isConvex());
    clipRelease(s);
    clipRelease(p);
}

TEST(ClipChainTest, NormalAreaAndOrientationInATiltedPlane)
{
    ClipContext ctx;
    // A 3 x 2 rectangle in the plane of kA, kB: normal kA x kB, twice the area 12.
    ClipChain* c = chainOf(ctx, {inPlane(kO, kA, kB, 0, 0), inPlane(kO, kA, kB, 3, 0), inPlane(kO, kA, kB, 3, 2),
                                 inPlane(kO, kA, kB, 0, 2)});
    EXPECT_NEAR(c->computeNormal(), 12.0, 1e-9);
    const WzGeVector3d n = kA.crossProduct(kB);
    EXPECT_NEAR((c->normal - n).length(), 0.0, 1e-12);
    // Orientation is judged against a reference direction from the caller: the chain's own normal
    // gives false and its opposite gives true. The call also sets the orientation-known flag
    // checked below.
    EXPECT_FALSE(c->orientationReversed(&n));
    const WzGeVector3d m = -n;
    EXPECT_TRUE(c->orientationReversed(&m));
    EXPECT_TRUE(c->flags & ClipChain::kOrientationKnown);
    // Inner point: the midpoint of the first and third vertex, the centre.
    EXPECT_NEAR(c->chainInnerPoint().distanceTo(inPlane(kO, kA, kB, 1.5, 1)), 0.0, 1e-12);
    // Extents.
    c->computeExtents();
    // The smallest x is found again from the vertices and compared exactly, since extents are
    // picked from stored coordinates and need no rounding allowance.
    double lo = 1e300;
    for (const WzGePoint3d& p : pointsOf(*c)) lo = std::min(lo, p.x);
    EXPECT_EQ(c->extMin.x, lo);
    // Reversal flips the normal and the reversed flag.
    c->reverse();
    EXPECT_TRUE(c->flags & ClipChain::kReversed);
    EXPECT_NEAR((c->normal + n).length(), 0.0, 1e-12);
    EXPECT_TRUE(samePoint(c->pFirst->point, inPlane(kO, kA, kB, 0, 2)));
    clipRelease(c);
}

// The reflex corner (2, 1) comes first. The midpoint of the first and third vertices is (2, 2.5),
// inside, while that of the second and fourth is (2, 0), outside. The test fixes no particular
// point, only that the result is strictly inside.
TEST(ClipChainTest, InnerPointOfADartLiesInside)
{
    ClipContext ctx;
    ClipChain* c = chainOf(ctx, {WzGePoint3d(2, 1, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(2, 4, 0), WzGePoint3d(0, 0, 0)});
    const WzGePoint3d ip = c->chainInnerPoint();
    EXPECT_EQ(c->classifyPoint(ip, 1e-10), 1);
    EXPECT_TRUE(c->flags & ClipChain::kInnerPointValid);
    clipRelease(c);
}

TEST(ClipChainTest, PointTestsInPlaneAndIn2d)
{
    ClipContext ctx;
    ClipChain* c = chainOf(ctx, {inPlane(kO, kA, kB, 0, 0), inPlane(kO, kA, kB, 2, 0), inPlane(kO, kA, kB, 2, 2),
                                 inPlane(kO, kA, kB, 0, 2)});
    // The points are given in the tilted plane and no normal has been computed beforehand, so
    // containsPoint has to cope with a freshly built chain.
    EXPECT_TRUE(c->containsPoint(inPlane(kO, kA, kB, 1, 1)));
    EXPECT_FALSE(c->containsPoint(inPlane(kO, kA, kB, 2.5, 1)));
    EXPECT_FALSE(c->containsPoint(inPlane(kO, kA, kB, 1, -0.01)));
    clipRelease(c);

    ClipChain* s = chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(2, 2, 0), WzGePoint3d(0, 2, 0)});
    struct Case
    {
        WzGePoint3d p;
        // Result of classifyPoint: 1 inside, 0 outside, -1 on the boundary within the tolerance.
        // With 1e-10, a point 5e-11 off an edge counts as on it, on either side, while one 1e-9
        // outside does not.
        int expected;
    };
    const Case cases[] = {{WzGePoint3d(1, 1, 0), 1},        {WzGePoint3d(2, 2, 0), -1},
                          {WzGePoint3d(1, 2 + 5e-11, 0), -1}, {WzGePoint3d(1, 2 + 1e-9, 0), 0},
                          {WzGePoint3d(-1e-9, 1, 0), 0},    {WzGePoint3d(5e-11, 1, 0), -1}};
    for (const Case& k : cases) EXPECT_EQ(s->classifyPoint(k.p, 1e-10), k.expected) << k.p.x << "," << k.p.y;
    clipRelease(s);
}

TEST(ClipChainTest, ContainmentRegionsAndHolePlacement)
{
    ClipContext ctx;
    ClipChain* outer =
        chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), WzGePoint3d(10, 10, 0), WzGePoint3d(0, 10, 0)});
    // The hole runs clockwise, opposite to the outer loop, and the flag below marks it as a hole;
    // the chain does not get that flag by being built this way round.
    ClipChain* hole =
        chainOf(ctx, {WzGePoint3d(2, 2, 0), WzGePoint3d(2, 4, 0), WzGePoint3d(4, 4, 0), WzGePoint3d(4, 2, 0)});
    hole->flags |= ClipChain::kHole;
    ClipChain* far =
        chainOf(ctx, {WzGePoint3d(20, 0, 0), WzGePoint3d(22, 0, 0), WzGePoint3d(22, 2, 0), WzGePoint3d(20, 2, 0)});
    EXPECT_TRUE(outer->containsChain(*hole, 1e-10));
    EXPECT_FALSE(hole->containsChain(*outer, 1e-10));

    // Unlike the crossing lists further down, a chain list takes over the caller's reference. The
    // test releases no chain itself, and releaseAll at the end leaves no live record.
    ClipChainList list;
    list.append(outer);
    list.append(hole);
    // Inside the outer loop and its hole: one against one.
    EXPECT_FALSE(regionCovers(list.pFirst, list.pLast, WzGePoint3d(3, 3, 0), 1e-10));
    // The point (6, 6) lies in the outer loop but not in the hole, so the count stays at one and
    // the region covers it. The range passed in includes its last chain.
    EXPECT_TRUE(regionCovers(list.pFirst, list.pLast, WzGePoint3d(6, 6, 0), 1e-10));

    // A hole listed before its outer loop moves behind it; one that no loop
    // holds becomes an outer loop of reversed orientation.
    ClipChainList l2;
    // Splicing moves the chains and their references, which leaves the source list empty. The hole
    // is then unlinked and put in front, so the list reads hole, outer, far, stray once the other
    // two are appended.
    l2.splice(list);
    l2.unlink(hole);
    l2.insertFront(hole);
    ClipChain* stray =
        chainOf(ctx, {WzGePoint3d(30, 0, 0), WzGePoint3d(30, 2, 0), WzGePoint3d(32, 2, 0), WzGePoint3d(32, 0, 0)});
    stray->flags |= ClipChain::kHole;
    l2.append(far);
    l2.append(stray);
    // This has to be saved before renestHoles, which turns the stray loop round: its old first
    // vertex is expected as the last one afterwards.
    const WzGePoint3d strayFirst = stray->pFirst->point;
    l2.renestHoles(1e-10);
    std::vector<ClipChain*> order;
    for (ClipChain* c = l2.pFirst; c; c = c->m_pNext) order.push_back(c);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], outer);
    EXPECT_EQ(order[1], hole);
    EXPECT_EQ(order[2], far);
    EXPECT_EQ(order[3], stray);
    EXPECT_FALSE(stray->flags & ClipChain::kHole);
    // The vertex order has been turned, yet the reversed flag stays clear, unlike after the direct
    // reverse() call in the tilted-plane test.
    EXPECT_FALSE(stray->flags & ClipChain::kReversed);
    EXPECT_TRUE(samePoint(stray->pLast->point, strayFirst));
    l2.releaseAll();
    EXPECT_FALSE(ctx.hasLiveRecords());
}

TEST(ClipChainTest, InterpolationSharesTheCommonIdentifier)
{
    ClipContext ctx;
    ClipVertex* a = ctx.newVertex(WzGePoint3d(0, 0, 0));
    ClipVertex* b = ctx.newVertex(WzGePoint3d(4, 8, 12));
    a->pData = ctx.newVertexData();
    b->pData = ctx.newVertexData();
    // The identifiers are {5, 7} and {7, 9}. The one both ends share, 7, is what a vertex between
    // them must carry.
    a->pData->id1 = 5;
    a->pData->id2 = 7;
    b->pData->id1 = 7;
    b->pData->id2 = 9;
    a->pData->flags = ClipVertexData::kColor | ClipVertexData::kNormal | ClipVertexData::kThirdVector;
    // Both ends carry the same attribute bits, so colour, normal and third vector are all
    // available for blending.
    b->pData->flags = a->pData->flags;
    for (int k = 0; k < 4; ++k)
    {
        a->pData->color[k] = 0.f;
        b->pData->color[k] = 200.f;
    }
    a->pData->normal = WzGeVector3d(1, 0, 0);
    b->pData->normal = WzGeVector3d(0, 1, 0);
    a->pData->third = WzGeVector3d(0, 0, 0);
    b->pData->third = WzGeVector3d(4, 0, 0);

    // At 0.25 the blend gives x = 1, y = 2 and colour 200 * 0.25 = 50. The normal mixes to (0.75,
    // 0.25, 0) and is scaled back to unit length, so its x becomes about 0.949. The last argument
    // asks for the attributes; the call with false below yields no vertex data.
    ClipVertex* v = ctx.interpolateVertex(*a, *b, 0.25, true, false, true);
    EXPECT_TRUE(samePoint(v->point, WzGePoint3d(1, 2, 0)));  // z kept from a without the height flag
    ASSERT_NE(v->pData, nullptr);
    EXPECT_EQ(v->pData->id1, 7);
    EXPECT_FLOAT_EQ(v->pData->color[2], 50.f);
    EXPECT_NEAR(v->pData->normal.length(), 1.0, 1e-15);
    EXPECT_NEAR(v->pData->normal.x, 0.75 / std::hypot(0.75, 0.25), 1e-15);
    EXPECT_EQ(v->pData->third, WzGeVector3d(1, 0, 0));
    ClipVertex* w = ctx.interpolateVertex(*a, *b, 0.5, true, true, false);
    EXPECT_TRUE(samePoint(w->point, WzGePoint3d(2, 4, 6)));
    EXPECT_EQ(w->pData, nullptr);
    for (ClipVertex* p : {a, b, v, w}) clipRelease(p);
    EXPECT_FALSE(ctx.hasLiveRecords());
}

// --------------------------------------------------------- crossings, intervals

TEST(ClipIntervalTest, CrossingListsKeepOrderAndEqualsGoAfter)
{
    ClipContext ctx;
    ClipParamList list;
    for (double t : {3.0, 1.0, 2.0})
    {
        ClipParam* p = ctx.newParam(t, 0, true);
        // The list takes its own reference, so the test drops its own straight away and the
        // parameter lives on in the list.
        insertCrossing(list, p);
        clipRelease(p);
    }
    ClipParam* dup = ctx.newParam(2.0, 0, false);
    insertCrossing(list, dup);
    ClipParam* seg = ctx.newParam(0.5, 1, true);  // a later segment sorts after every t of segment 0
    insertCrossing(list, seg);
    std::vector<double> ts;
    for (ClipParam* p = list.pFirst; p; p = p->m_pNext) ts.push_back(p->t);
    EXPECT_EQ(ts, (std::vector<double>{1.0, 2.0, 2.0, 3.0, 0.5}));
    // The older 2.0 stays second and dup lands behind it. Keeping insertion order among equals
    // matters where an entering and a leaving crossing share one parameter. The count of 2 on dup
    // is the test's reference plus the list's.
    EXPECT_EQ(list.pFirst->m_pNext->m_pNext, dup);
    EXPECT_EQ(dup->m_nRefs, 2);
    clipRelease(dup);
    clipRelease(seg);
    releaseCrossings(list);
    EXPECT_FALSE(ctx.hasLiveRecords());

    ClipLinkList marks;
    for (double t : {3.0, 1.0, 2.0})
    {
        ClipVertexLink* m = ctx.newVertexLink();
        m->param = t;
        insertCrossingMark(marks, m);
        clipRelease(m);
    }
    EXPECT_EQ(marks.pFirst->param, 1.0);
    EXPECT_EQ(marks.pFirst->m_pNext->param, 2.0);
    EXPECT_EQ(marks.pLast->param, 3.0);
    marks.releaseAll();
}

namespace
{
struct Crossing
{
    double t;
    // True where the curve passes into the region at t, false where it leaves.
    bool entering;
};

// Interval bounds as (t or NaN for none) pairs.
std::vector<std::pair<double, double>> boundsOf(const ClipIntervalList& list)
{
    std::vector<std::pair<double, double>> v;
    for (const ClipInterval* i = list.pFirst; i; i = i->m_pNext)
        v.emplace_back(i->pStart ? i->pStart->t : NAN, i->pEnd ? i->pEnd->t : NAN);
    return v;
}

void expectBounds(const ClipIntervalList& list, const std::vector<std::pair<double, double>>& expected)
{
    const auto got = boundsOf(list);
    // A failed ASSERT returns from this helper, not from the calling test. It keeps the loop from
    // reading past the shorter vector.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        // NaN compares unequal to itself, so an open end needs its own check and cannot go through
        // the numeric comparison.
        if (std::isnan(expected[i].first))
        {
            EXPECT_TRUE(std::isnan(got[i].first));
        }
        else EXPECT_DOUBLE_EQ(got[i].first, expected[i].first);
        if (std::isnan(expected[i].second))
        {
            EXPECT_TRUE(std::isnan(got[i].second));
        }
        else EXPECT_DOUBLE_EQ(got[i].second, expected[i].second);
    }
}
}  // namespace

TEST(ClipIntervalTest, CrossingsBecomeInsideIntervals)
{
    struct Case
    {
        const char* name;
        std::vector<Crossing> crossings;
        std::vector<std::pair<double, double>> expected;
    };
    // The direction of the first crossing tells where the curve began. If it leaves at 4, the
    // curve started inside and the interval is [0, 4]; if it enters at 4, the part before is
    // outside and [4, 10] remains. With no crossing the whole range is kept, and entering and
    // leaving at 3 still yields an interval of length zero.
    const Case cases[] = {
        {"none", {}, {{0, 10}}},
        {"leaving first", {{4, false}}, {{0, 4}}},
        {"entering first", {{4, true}}, {{4, 10}}},
        {"in and out", {{2, true}, {5, false}}, {{2, 5}}},
        {"zero length", {{3, true}, {3, false}}, {{3, 3}}},
        {"out, in, out", {{1, false}, {4, true}, {6, false}}, {{0, 1}, {4, 6}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ClipContext ctx;
        ClipParam* s = ctx.newParam(0, 0, true);
        ClipParam* e = ctx.newParam(10, 0, false);
        ClipParamList list;
        for (const Crossing& c : k.crossings)
        {
            ClipParam* p = ctx.newParam(c.t, 0, c.entering);
            insertCrossing(list, p);
            clipRelease(p);
        }
        ClipIntervalList out;
        intervalsFromCrossings(ctx, s, e, list, out);
        expectBounds(out, k.expected);
        out.releaseAll();
        releaseCrossings(list);
        clipRelease(s);
        clipRelease(e);
        // Intervals share the bounds s and e and the crossing parameters by counted reference.
        // This check fails if any holder forgets to give one back.
        EXPECT_FALSE(ctx.hasLiveRecords());
    }
}

TEST(ClipIntervalTest, SplittingClipsPiecesToTheInterval)
{
    ClipContext ctx;
    ClipParam* s = ctx.newParam(0, 0, true);
    ClipParam* e = ctx.newParam(10, 0, false);
    ClipParam* a = ctx.newParam(3, 0, true);
    ClipParam* b = ctx.newParam(8, 0, false);
    ClipIntervalList list;
    ClipInterval* before = ctx.newInterval();
    setIntervalStart(*before, s);
    // A zero-length interval at 0 in front of the one being split shows that the other entries of
    // the list are left alone.
    setIntervalEnd(*before, s);
    appendInterval(list, before);
    ClipInterval* I = ctx.newInterval();
    setIntervalStart(*I, a);
    setIntervalEnd(*I, b);
    appendInterval(list, I);
    // Inside: [0,1], [2,4], [5,6], [7,9] and touching [8,8.5] ... cut to [3,8].
    ClipParamList cr;
    // The first crossing leaves, so the inside pieces over [0, 10] are [0, 1], [2, 4], [5, 6], [7,
    // 8.5] and [9.5, 10]. Cut to [3, 8], the first and last vanish, [2, 4] becomes [3, 4] and [7,
    // 8.5] becomes [7, 8].
    for (Crossing c : std::vector<Crossing>{{1, false}, {2, true}, {4, false}, {5, true}, {6, false}, {7, true},
                                            {8.5, false}, {9.5, true}})
    {
        ClipParam* p = ctx.newParam(c.t, 0, c.entering);
        insertCrossing(cr, p);
        clipRelease(p);
    }
    ClipInterval* next = splitInterval(ctx, list, I, cr, s, e);
    // The return value is the interval that follows the split one, so a loop over the list can go
    // on without visiting the new pieces. Here the split interval was the last.
    EXPECT_EQ(next, nullptr);
    expectBounds(list, {{0, 0}, {3, 4}, {5, 6}, {7, 8}});
    list.releaseAll();
    releaseCrossings(cr);
    for (ClipParam* p : {s, e, a, b}) clipRelease(p);
    EXPECT_FALSE(ctx.hasLiveRecords());
}

TEST(ClipIntervalTest, LinePiecesAndCurveKinds)
{
    ClipContext ctx;
    const WzGeLine3d line(WzGePoint3d(1, 2, 3), WzGeVector3d(0.6, 0, 0.8));
    // Linear curves are reported under their common base kind, not as the concrete line type,
    // whereas an arc keeps its own kind.
    EXPECT_EQ(classifyCurve(line), kLinearEnt3d);
    const WzGeCircArc3d arc(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), 2.0);
    EXPECT_EQ(classifyCurve(arc), kCircArc3d);
    EXPECT_FALSE(isSupportedCurve(nullptr));

    ClipInterval* i = ctx.newInterval();
    ClipParam* s = ctx.newParam(-1, 0, true);
    ClipParam* e = ctx.newParam(2, 0, false);
    struct Case
    {
        ClipParam* start;
        ClipParam* end;
        WzGeEntityKind kind;
    };
    // A null bound means the piece is open at that end: two bounds give a segment, one gives a
    // ray, none gives the full line.
    for (const Case& k : {Case{s, e, kLineSeg3d}, Case{s, nullptr, kRay3d}, Case{nullptr, e, kRay3d},
                          Case{nullptr, nullptr, kLine3d}})
    {
        setIntervalStart(*i, k.start);
        setIntervalEnd(*i, k.end);
        WzGeCurve3d* piece = makeCurvePiece(line, *i);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->type(), k.kind);
        if (k.kind == kLineSeg3d)
        {
            // The segment is parametrised from 0 to 1, not by the line's parameter. Its ends are
            // the line at -1, x = 1 - 0.6 = 0.4, and at 2, x = 1 + 1.2 = 2.2.
            EXPECT_TRUE(piece->evalPoint(0).isEqualTo(WzGePoint3d(0.4, 2, 2.2)));
            EXPECT_TRUE(piece->evalPoint(1).isEqualTo(WzGePoint3d(2.2, 2, 4.6)));
        }
        if (k.kind == kRay3d && !k.start)
        {
            // From the end point backwards.
            EXPECT_TRUE(piece->evalPoint(0).isEqualTo(WzGePoint3d(2.2, 2, 4.6)));
            EXPECT_TRUE(piece->evalPoint(1).isEqualTo(WzGePoint3d(1.6, 2, 3.8)));
        }
        // The piece belongs to the caller and goes back through deleteCurvePiece, once per pass of
        // the loop.
        deleteCurvePiece(piece);
    }
    // Arcs need both bounds.
    setIntervalEnd(*i, nullptr);
    setIntervalStart(*i, s);
    EXPECT_EQ(makeCurvePiece(arc, *i), nullptr);
    clipRelease(i);
    clipRelease(s);
    clipRelease(e);
}

// ------------------------------------------------------------------ helpers

TEST(ClipGeomTest, LineAndSegmentCrossings)
{
    const double tau = 1e-10;
    // The plane through kO with unit normal n (an arbitrary direction).
    const WzGeVector3d n = kA.crossProduct(kB);
    // The constant is minus the normal's dot product with a point of the plane, so n . p + d is
    // the signed distance of p; here d is -5.5.
    const ClipPlaneRecord plane{kO, n, -n.dotProduct(kO - WzGePoint3d(0, 0, 0))};
    double t = 0;
    bool side = false;
    // A line lying in the plane is parallel even though it is on the plane.
    EXPECT_FALSE(intersectLinePlane(plane, kO, kA * 3.0, nullptr, t, &side, tau));
    EXPECT_TRUE(side);
    WzGePoint3d x;
    // Starting two units above the plane and moving by -0.5 n per unit of t, the line meets it
    // where 2 - 0.5 t = 0, at t = 4.
    ASSERT_TRUE(intersectLinePlane(plane, kO + n * 2.0, n * -0.5, &x, t, &side, tau));
    EXPECT_NEAR(t, 4.0, 1e-12);
    EXPECT_NEAR(x.distanceTo(kO), 0.0, 1e-12);
    // A segment ending just short of the plane, within tau of reaching it.
    const WzGePoint3d a = kO - n;
    EXPECT_TRUE(intersectSegmentPlane(plane, a, kO - n * (tau / 2), nullptr, t, nullptr, tau));
    // The parameter is not clamped to the segment: the accepted crossing lies at 1 / (1 - tau /
    // 2), just past 1. Callers that index or interpolate with t must allow for that.
    EXPECT_GT(t, 1.0);
    EXPECT_FALSE(intersectSegmentPlane(plane, a, kO - n * (10 * tau), nullptr, t, nullptr, tau));
}

TEST(ClipGeomTest, AxisClassesFramesBoxesAndSpacing)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    struct Case
    {
        WzGeVector3d n;
        int code;
    };
    // Opposite directions have different codes, for instance 3 for +z and 12 for -z. The tilt of
    // 1e-12 is below the tolerance and still counts as +z, while a direction along no axis gives
    // 0.
    for (const Case& k : {Case{{0, 0, -1}, 12}, Case{{1e-12, 0, 1}, 3}, Case{{1, 1, 0}, 0}, Case{{1, 0, 0}, 4},
                          Case{{-1, 0, 0}, 1}, Case{{0, 1, 0}, 13}, Case{{0, -1, 0}, 7}})
        EXPECT_EQ(classifyAxis(k.n, tol), k.code) << k.n.x << "," << k.n.y << "," << k.n.z;
    // The codes depend on which extent is zero, and they are not the classifyAxis codes of that
    // axis: a box flat in z gives 4, which classifyAxis returns for +x. With no flat side the
    // result is 0.
    EXPECT_EQ(classifyDiagonal(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0), tol), 4);
    EXPECT_EQ(classifyDiagonal(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 1), tol), 3);
    EXPECT_EQ(classifyDiagonal(WzGePoint3d(0, 0, 0), WzGePoint3d(0, 1, 1), tol), 13);
    EXPECT_EQ(classifyDiagonal(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), tol), 0);

    ClipFrame f;
    const WzGeVector3d n = WzGeVector3d(1, -2, 2) / 3.0;
    frameFromNormal(f, n, kO);
    EXPECT_NEAR(f.x.dotProduct(n), 0.0, 1e-15);
    // y is n x x, so the three axes form a right-handed frame with the normal as z.
    EXPECT_NEAR((f.y - n.crossProduct(f.x)).length(), 0.0, 1e-15);
    const WzGePoint3d p(4, -7, 0.5);
    EXPECT_NEAR(applyFrame(f, toFrame(f, p, false)).distanceTo(p), 0.0, 1e-12);
    // With the last argument true the point is only shifted to the frame's origin and not rotated;
    // with false it gets both steps, which applyFrame undoes.
    EXPECT_TRUE(samePoint(toFrame(f, p, true), WzGePoint3d(p.x - kO.x, p.y - kO.y, p.z - kO.z)));
    EXPECT_NEAR(rotateToFrame(f, n, false).z, 1.0, 1e-15);
    const WzGeMatrix3d m = frameToMatrix(f);
    WzGePoint3d q(1, 2, 3);
    q.transformBy(m);
    EXPECT_NEAR(q.distanceTo(applyFrame(f, WzGePoint3d(1, 2, 3))), 0.0, 1e-12);

    // A unit cube whose centre lies 0.5 + tau from the plane touches it.
    const double tau = 1e-10;
    const ClipPlaneRecord px{WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), 0.0};
    ClipBox cube{WzGePoint3d(tau, -3, 2), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1)};
    double l = 0;
    EXPECT_TRUE(planeCutsBox(px, cube, &l, tau));
    // The cube reaches 0.5 from its centre along the normal, so the gap to the plane is tau, still
    // accepted. Moving the corner to 3 * tau makes the gap three times the tolerance.
    EXPECT_NEAR(l, 0.5 + tau, 1e-15);
    cube.corner.x = 3 * tau;
    EXPECT_FALSE(planeCutsBox(px, cube, nullptr, tau));
    WzGePoint3d c[8];
    boxCorners(cube, c);
    // The corners go round the far face instead of counting in binary, which would put (1, 1, 1)
    // at index 7. Code that picks corners by index depends on this.
    EXPECT_TRUE(samePoint(c[6], cube.corner + WzGeVector3d(1, 1, 1)));
    EXPECT_TRUE(samePoint(c[7], cube.corner + WzGeVector3d(0, 1, 1)));
    // Farthest and nearest corners along a tilted normal.
    const ClipPlaneRecord tilt{WzGePoint3d(0, 0, 0), WzGeVector3d(1, -1, 0) / std::sqrt(2.0), -0.5};
    // Corner (1, 0, 0) gives 0.707 - 0.5 = 0.207, beyond the plane. Swapping the two box points
    // makes the call test the opposite corner, (0, 1, 1), which gives -0.707 - 0.5 = -1.207.
    EXPECT_TRUE(boxReachesPlane(tilt, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), tau));  // corner (1, 0, 0)
    EXPECT_FALSE(boxReachesPlane(tilt, WzGePoint3d(1, 1, 1), WzGePoint3d(0, 0, 0), tau));  // corner (0, 1, 1)

    EXPECT_EQ(doubleSpacing(0.0), DBL_MIN);
    // The spacing is the machine epsilon times two to the binary exponent, with the mantissa taken
    // in [0.5, 1): 1.0 is 0.5 * 2^1 and gives 2 epsilon, 0.75 gives 1 epsilon, and 1000 lies below
    // 2^10. The sign is ignored, and zero yields DBL_MIN so that the result stays positive.
    EXPECT_EQ(doubleSpacing(1.0), 2 * DBL_EPSILON);
    EXPECT_EQ(doubleSpacing(0.75), DBL_EPSILON);
    EXPECT_EQ(doubleSpacing(-1000.0), std::ldexp(DBL_EPSILON, 10));
    ToleranceSet set;
    double mirror = 0;
    set.pMirror = &mirror;
    // Without an override, t is the factor 10 times the spacing at 1000, and the product tolerance
    // uses the spacing at 1000 * 1000 = 1e6, not the square of t. The mirror receives a copy of t.
    computeToleranceSet(set, 1000.0, nullptr, 10.0);
    EXPECT_EQ(set.t, 10 * std::ldexp(DBL_EPSILON, 10));
    EXPECT_EQ(set.t4x, 4 * set.t);
    EXPECT_EQ(set.product, 10 * doubleSpacing(1e6));
    EXPECT_EQ(set.productClamped, set.product);
    EXPECT_EQ(mirror, set.t);
    // Mode 1 replaces the computed tolerance by the given value, whatever the size and factor, and
    // the product becomes its square.
    const ToleranceOverride fixed{1e-3, 1};
    computeToleranceSet(set, 5.0, &fixed, 10.0);
    EXPECT_EQ(set.t, 1e-3);
    EXPECT_EQ(set.product, 1e-6);
    // Mode 3 adds the given value to the computed one. At 1e18 the spacing is 2^60 * 2^-52 = 256,
    // so the product is about 65536 and the clamped version is held at 0.001.
    const ToleranceOverride plus{1e-6, 3};
    computeToleranceSet(set, 1e18, &plus, 1.0);
    EXPECT_EQ(set.t, doubleSpacing(1e18) + 1e-6);
    EXPECT_EQ(set.product, set.t * set.t);
    EXPECT_EQ(set.productClamped, 0.001);
}
}  // namespace ClipPoolsChainsTests
