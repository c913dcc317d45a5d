// The clip space with plane shapes: tests and clips through the shape chain,
// section indexes, the plane shape's cases, the plane workers and chain
// ordering, metamorphic checks (what a plane keeps plus what its opposite
// keeps is the whole) and the call log's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/poly/HvClipPoly.h"
#include "geometry/clip/HvClipWorkers.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "runtime/streams/WzStreamBuf.h"
#include "geometry/clip/ClipRegionArea.h"

namespace ClipSpacePlaneTests
{
using namespace HvClip;

namespace
{
constexpr double kPi = 3.14159265358979323846;

ClipPlaneRecord planeThrough(const WzGePoint3d& o, const WzGeVector3d& n)
{
    return ClipPlaneRecord{o, n, -(n.x * o.x + n.y * o.y + n.z * o.z)};
}

ClipPlaneRecord opposite(const ClipPlaneRecord& p)
{
    return ClipPlaneRecord{p.origin, -p.normal, -p.d};
}

ClipChain* chainOf(ClipContext& ctx, const std::vector<WzGePoint3d>& pts)
{
    ClipChain* c = ctx.newChain();
    for (const WzGePoint3d& p : pts) c->appendVertex(ctx.newVertex(p));
    return c;
}

using ClipRegionArea::loopArea;
using ClipRegionArea::regionArea;

// Deterministic pseudo-random numbers in [lo, hi).
struct Lcg
{
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    double next(double lo, double hi)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * double(s >> 11) / double(1ull << 53);
    }
};

WzGeVector3d unitOf(double x, double y, double z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    return WzGeVector3d(x / l, y / l, z / l);
}

// Length of a polyline between two parameters (segment, t).
double polylineLength(const std::vector<WzGePoint3d>& p, const ClipParam* s, const ClipParam* e)
{
    const int s0 = s ? s->segment : 0;
    const double t0 = s ? s->t : 0.0;
    const int s1 = e ? e->segment : int(p.size()) - 2;
    const double t1 = e ? e->t : 1.0;
    double len = 0;
    for (int i = s0; i <= s1; ++i)
    {
        const double a = i == s0 ? t0 : 0.0;
        const double b = i == s1 ? t1 : 1.0;
        len += (p[i + 1] - p[i]).length() * (b - a);
    }
    return len;
}

struct Space1
{
    ClipSpace space;
    ClipPlane* plane;
    explicit Space1(const ClipPlaneRecord& r, const ToleranceOverride* pTol = nullptr)
    {
        plane = space.createPlane(r, false, pTol, nullptr);
        space.addShape(plane);
    }
    ~Space1() { space.removeShape(plane, true); }
};

// An outline and, when given, its hole.
void appendRegion(ClipContext& ctx, ClipChainList& list, const std::vector<WzGePoint3d>& outline,
                  const std::vector<WzGePoint3d>& hole)
{
    list.append(chainOf(ctx, outline));
    if (hole.empty()) return;
    list.append(chainOf(ctx, hole));
    list.pLast->flags |= ClipChain::kHole;
}

// What a plane keeps of an outline (with an optional hole) plus what its
// opposite keeps is the whole region; every kept vertex lies on its side.
void expectKeptAreasAddUp(const ClipPlaneRecord& plane, const std::vector<WzGePoint3d>& outline,
                          const std::vector<WzGePoint3d>& hole, double sideTol)
{
    double whole = 0, kept = 0;
    for (const ClipPlaneRecord& pl : {plane, opposite(plane)})
    {
        Space1 s(pl);
        ClipChainList list;
        appendRegion(s.space, list, outline, hole);
        whole = regionArea(list);
        s.space.clipPolygons(list);
        kept += regionArea(list);
        for (ClipChain* c = list.pFirst; c; c = c->m_pNext)
            for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) EXPECT_GE(pl.value(v->point), -sideTol);
        list.releaseAll();
        EXPECT_FALSE(s.space.hasLiveRecords());
    }
    EXPECT_NEAR(kept, whole, 1e-9 * whole);
}
}  // namespace

// --------------------------------------------------------------- the space

TEST(ClipSpaceTest, WithoutShapesEverythingIsInside)
{
    ClipSpace space;
    EXPECT_EQ(space.checkPoint(WzGePoint3d(1e30, 0, 0)), 1);
    const WzGePoint3d pts[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(2, 0, 0)};
    std::uint8_t flags[3] = {0, 1, 0};
    EXPECT_EQ(space.checkPoints(3, pts, flags), 1);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(space.checkExtents(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), false, false), 1);
    EXPECT_EQ(space.checkSphere(WzGePoint3d(0, 0, 0), 5, false, false), 1);
    ClipPlanarRect rect;
    EXPECT_TRUE(space.checkPlanarRectRecord(rect));
    EXPECT_TRUE(space.checkPlanarRect(nullptr));

    const WzGePoint3d poly[4] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(0, 1, 1)};
    ClipIntervalList list;
    EXPECT_FALSE(space.clipPolyline(3, poly, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pFirst->pStart->segment, 0);
    EXPECT_EQ(list.pFirst->pStart->t, 0.0);
    EXPECT_TRUE(list.pFirst->pStart->entering);
    EXPECT_EQ(list.pFirst->pEnd->segment, 2);
    EXPECT_EQ(list.pFirst->pEnd->t, 1.0);
    EXPECT_FALSE(list.pFirst->pEnd->entering);
    list.releaseAll();
    EXPECT_FALSE(space.clipXLine(pts[0], WzGeVector3d(1, 2, 3), list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pFirst->pStart, nullptr);
    EXPECT_EQ(list.pFirst->pEnd, nullptr);
    list.releaseAll();
    EXPECT_FALSE(space.clipRay(pts[0], WzGeVector3d(1, 2, 3), list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_NE(list.pFirst->pStart, nullptr);
    EXPECT_EQ(list.pFirst->pEnd, nullptr);
    list.releaseAll();
    const WzGeCircArc3d circle(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), 2.0);
    EXPECT_FALSE(space.clipCurve(&circle, true, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_NEAR(list.pFirst->pEnd->t - list.pFirst->pStart->t, 2 * kPi, 1e-12);
    list.releaseAll();
    // An unsupported curve answers false and leaves the list alone.
    const WzGeNurbCurve3d nurb;
    EXPECT_FALSE(space.clipCurve(&nurb, false, list));
    EXPECT_TRUE(list.empty());

    ClipChainList chains;
    chains.append(chainOf(space, {pts[0], pts[1], WzGePoint3d(0, 1, 0)}));
    EXPECT_FALSE(space.clipPolygons(chains));
    EXPECT_EQ(chains.size(), 1);
    chains.releaseAll();
    // A polygon shape starts without contours.
    ClipPoly* shape = space.createPoly();
    EXPECT_EQ(shape->edgeCount(), 0);
    delete shape;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipSpaceTest, SectionIndexesSectionedExtentsAndClear)
{
    ClipSpace space;
    const WzGeVector3d n = unitOf(1, -2, 2);
    std::vector<ClipPlane*> planes;
    for (int i = 0; i < 5; ++i)
    {
        // Shape 0 keeps nothing of the test box, 1 crosses it with sections, 2 keeps it.
        const double off[5] = {50, 0, -50, -60, -70};
        planes.push_back(space.createPlane(planeThrough(WzGePoint3d(0, 0, 0) + n * off[i], n), i >= 1, nullptr, nullptr));
        space.addShape(planes.back());
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(planes[i]->sections().index(), std::uint32_t(i + 2));
    const WzGePoint3d lo(-1, -1, -1), hi(1, 1, 1);
    EXPECT_EQ(space.checkExtents(lo, hi, false, false), 0);
    EXPECT_EQ(space.checkSectionedExtents(lo, hi, false), -1);
    EXPECT_EQ(space.checkExtents(lo, hi, false, true), -1);
    space.removeShape(planes[1], false);
    EXPECT_EQ(planes[1]->useCount(), 0);
    EXPECT_EQ(space.checkSectionedExtents(lo, hi, false), 1);
    space.clear();
    EXPECT_EQ(space.firstShape(), nullptr);
    EXPECT_EQ(planes[0]->useCount(), 1);  // shapes survive with their counts
    EXPECT_EQ(space.checkPoint(WzGePoint3d(1e9, 0, 0)), 1);
    for (ClipPlane* p : planes) delete p;
}

// ------------------------------------------------------------ plane shape

TEST(ClipPlaneTest, ToleranceCasesOfPointsPolylinesSpheresAndBoxes)
{
    const WzGeVector3d n = unitOf(2, -1, 3);
    const WzGePoint3d o(3, 4, -5);
    const ToleranceOverride tol{1e-6, 1};
    Space1 s(planeThrough(o, n), &tol);
    EXPECT_EQ(s.plane->tolerance(), 1e-6);
    const WzGePoint3d near = o - n * 0.5e-6;
    EXPECT_EQ(s.space.checkPoint(near), 1);
    EXPECT_EQ(s.space.checkPoint(o - n * 2e-6), 0);
    // The polyline test has no tolerance: the same point counts as outside.
    const WzGePoint3d seg[2] = {o + n, near};
    ClipIntervalList list;
    EXPECT_TRUE(s.space.clipPolyline(1, seg, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_LT(list.pFirst->pEnd->t, 1.0);
    list.releaseAll();
    // A sphere touching from outside within the tolerance crosses.
    EXPECT_EQ(s.space.checkSphere(o - n * (2.0 + 0.5e-6), 2.0, false, false), -1);
    EXPECT_EQ(s.space.checkSphere(o - n * (2.0 + 2e-6), 2.0, false, false), 0);
    EXPECT_EQ(s.space.checkSphere(o + n * 3.0, 2.0, false, false), 1);
    std::uint8_t flags[3] = {1, 0, 1};
    const WzGePoint3d pts[3] = {o + n, o + n, o - n};
    EXPECT_EQ(s.space.checkPoints(3, pts, flags), -1);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);  // set again by the space before the shapes ask
    EXPECT_EQ(flags[2], 0);
}

TEST(ClipPlaneTest, BoxCornerOnThePlaneIsInside)
{
    const WzGeVector3d n = unitOf(1, 1, 1);
    Space1 s(planeThrough(WzGePoint3d(0, 0, 0), n));
    EXPECT_EQ(s.space.checkExtents(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 3), false, false), 1);
    EXPECT_EQ(s.space.checkExtents(WzGePoint3d(-1, 0, 0), WzGePoint3d(1, 2, 3), false, false), -1);
    EXPECT_EQ(s.space.checkExtents(WzGePoint3d(-3, -3, -3), WzGePoint3d(-1, -1, -1), false, false), 0);
    // A parallelepiped along an arbitrary direction: crossing, inside, outside.
    const ClipBox box{WzGePoint3d(-1, 0, 0), WzGeVector3d(0.5, 0.2, 0), WzGeVector3d(0, 1, 0.3), WzGeVector3d(0.1, 0, 1)};
    EXPECT_EQ(s.space.checkBox(box, false, false), -1);
    ClipBox far = box;
    far.corner = WzGePoint3d(5, 5, 5);
    EXPECT_EQ(s.space.checkBox(far, false, false), 1);
    far.corner = WzGePoint3d(-5, -5, -5);
    EXPECT_EQ(s.space.checkBox(far, false, false), 0);
}

TEST(ClipPlaneTest, LinesAndRays)
{
    const WzGeVector3d n = unitOf(0, 3, 4);
    const WzGePoint3d o(1, 1, 1);
    ClipSpace space;
    ClipPlane* p = space.createPlane(planeThrough(o, n), false, nullptr, nullptr);
    // A line parallel to the plane: no parameter, the side of its point.
    ClipParamList cr;
    const WzGeVector3d along = unitOf(1, 4, -3);
    EXPECT_TRUE(p->clipXLine(o + n, along, cr, nullptr));
    EXPECT_FALSE(p->clipXLine(o - n, along, cr, nullptr));
    EXPECT_TRUE(cr.empty());
    // A ray starting inside and leaving at t = 2.
    EXPECT_TRUE(p->clipRay(o + n * 2.0, n * -1.0, cr, nullptr));
    ASSERT_NE(cr.pFirst, nullptr);
    EXPECT_NEAR(cr.pFirst->t, 2.0, 1e-12);
    EXPECT_EQ(cr.pFirst->segment, 0);
    EXPECT_FALSE(cr.pFirst->entering);
    releaseCrossings(cr);
    // A ray pointing away from the plane: nothing, answered by its start.
    EXPECT_FALSE(p->clipRay(o - n, n * -1.0, cr, nullptr));
    EXPECT_TRUE(cr.empty());
    delete p;

    // Through the space: an infinite line clipped to one side is a ray, by a slab a segment.
    ClipSpace s2;
    ClipPlane* a = s2.createPlane(planeThrough(o, n), false, nullptr, nullptr);
    s2.addShape(a);
    const WzGePoint3d base(4, -2, 7);
    const WzGeVector3d dir = unitOf(1, 1, 1) * 2.5;
    const WzGeLine3d line(base, dir);
    ClipIntervalList list;
    EXPECT_TRUE(s2.clipXLine(base, dir, list));
    ASSERT_EQ(list.size(), 1);
    WzGeCurve3d* piece = makeCurvePiece(line, *list.pFirst);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->type(), kRay3d);
    EXPECT_NEAR(n.dotProduct(piece->evalPoint(0) - o), 0.0, 1e-12);
    EXPECT_GT(n.dotProduct(piece->evalPoint(1) - o), 0.0);
    deleteCurvePiece(piece);
    list.releaseAll();
    ClipPlane* b = s2.createPlane(planeThrough(o + n * 3.0, -n), false, nullptr, nullptr);
    s2.addShape(b);
    EXPECT_TRUE(s2.clipXLine(base, dir, list));
    ASSERT_EQ(list.size(), 1);
    piece = makeCurvePiece(line, *list.pFirst);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->type(), kLineSeg3d);
    WzGeInterval iv;
    piece->getInterval(iv);
    EXPECT_NEAR(n.dotProduct(piece->evalPoint(iv.lowerBound()) - o), 0.0, 1e-12);
    EXPECT_NEAR(n.dotProduct(piece->evalPoint(iv.upperBound()) - o), 3.0, 1e-12);
    deleteCurvePiece(piece);
    list.releaseAll();
    // A line parallel to the slab outside it: nothing.
    EXPECT_FALSE(s2.clipXLine(o - n, along, list));
    EXPECT_TRUE(list.empty());
    s2.removeShape(a, true);
    s2.removeShape(b, true);
}

TEST(ClipPlaneTest, LinesAndRaysStartingOnThePlane)
{
    // The plane -x >= 0 through the origin; rays and lines from the origin.
    Space1 s(planeThrough(WzGePoint3d(0, 0, 0), WzGeVector3d(-1, 0, 0)));
    const WzGePoint3d o(0, 0, 0);
    const WzGeVector3d out(0.25, 0.25, 0.25), in(-0.25, 0.5, 0);
    ClipIntervalList list;
    s.space.clipRay(o, out, list);  // heads out of the kept side: nothing is kept
    EXPECT_TRUE(list.empty());
    s.space.clipRay(o, in, list);  // heads in: all of it
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pFirst->pEnd, nullptr);
    list.releaseAll();
    // The line through the origin keeps the half going into the kept side.
    for (const WzGeVector3d& d : {out, in})
    {
        s.space.clipXLine(o, d, list);
        ASSERT_EQ(list.size(), 1);
        const ClipInterval& i = *list.pFirst;
        const double tKept = i.pStart ? i.pStart->t + 1 : i.pEnd->t - 1;
        EXPECT_GT(-pointOnLine(o, d, tKept).x, 0.0);
        list.releaseAll();
    }
}

TEST(ClipPlaneTest, FullCircleIsJoinedAcrossItsEnds)
{
    Space1 s(planeThrough(WzGePoint3d(0.5, 0, 0), WzGeVector3d(1, 0, 0)));
    const WzGeCircArc3d circle(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), 1.0);
    ClipIntervalList list;
    EXPECT_TRUE(s.space.clipCurve(&circle, false, list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_NEAR(list.pFirst->pStart->t, 0.0, 1e-12);
    EXPECT_NEAR(list.pFirst->pEnd->t, kPi / 3, 1e-12);
    EXPECT_NEAR(list.pLast->pStart->t, 5 * kPi / 3, 1e-12);
    EXPECT_NEAR(list.pLast->pEnd->t, 2 * kPi, 1e-12);
    list.releaseAll();
    EXPECT_TRUE(s.space.clipCurve(&circle, true, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_NEAR(list.pFirst->pStart->t, 5 * kPi / 3, 1e-12);
    EXPECT_NEAR(list.pFirst->pEnd->t, kPi / 3 + 2 * kPi, 1e-12);
    WzGeCurve3d* piece = makeCurvePiece(circle, *list.pFirst);
    ASSERT_NE(piece, nullptr);
    WzGeInterval iv;
    piece->getInterval(iv);
    EXPECT_NEAR(iv.upperBound() - iv.lowerBound(), 2 * kPi / 3, 1e-12);
    EXPECT_NEAR(piece->evalPoint(iv.lowerBound() + kPi / 3).x, 1.0, 1e-12);
    deleteCurvePiece(piece);
    list.releaseAll();
    // A curve that misses the plane is kept or dropped whole.
    const WzGeCircArc3d small(WzGePoint3d(3, 0, 0), WzGeVector3d(0, 1, 0), 1.0);
    EXPECT_FALSE(s.space.clipCurve(&small, true, list));
    EXPECT_EQ(list.size(), 1);
    list.releaseAll();
    const WzGeCircArc3d gone(WzGePoint3d(-3, 0, 0), WzGeVector3d(0, 1, 0), 1.0);
    EXPECT_FALSE(s.space.clipCurve(&gone, true, list));
    EXPECT_TRUE(list.empty());
}

TEST(ClipPlaneTest, ArcsTouchingOrGrazingThePlane)
{
    // The plane y <= 0; arcs in the plane x = 0.5 around (0.5, 0.25, 0.75).
    Space1 s(planeThrough(WzGePoint3d(1, 0, 18), WzGeVector3d(0, -0.25, 0)));
    const WzGePoint3d c(0.5, 0.25, 0.75);
    const WzGeVector3d n(-1, 0, 0);
    ClipIntervalList list;
    // Radius 0.25: the circle touches the plane at one point and is otherwise
    // outside; whichever end or middle touches, nothing is kept.
    for (double a0 : {0.0, 1.0, 2.5, 4.0, 5.5})
    {
        for (double span : {0.1, 1.0, 6.0})
        {
            const WzGeCircArc3d arc(c, n, n.perpVector(), 0.25, a0, a0 + span);
            s.space.clipCurve(&arc, false, list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
                EXPECT_LE(arc.evalPoint((i->pStart->t + i->pEnd->t) / 2).y, 1e-12) << a0 << " " << span;
            list.releaseAll();
        }
    }
    // A radius just over 0.25 grazes through the plane: the short piece kept
    // lies below it, its two ends on it.
    const WzGeCircArc3d graze(c, n, n.perpVector(), 0.25 + 1e-9, 0, 6.283185307179586);
    s.space.clipCurve(&graze, true, list);
    ASSERT_EQ(list.size(), 1);
    const ClipInterval& i = *list.pFirst;
    EXPECT_LT(i.pEnd->t - i.pStart->t, 1e-3);
    EXPECT_LE(graze.evalPoint((i.pStart->t + i.pEnd->t) / 2).y, 0.0);
    list.releaseAll();
}

TEST(ClipPlaneTest, PolygonsWithOverflowingCoordinatesKeepAUnitNormal)
{
    ClipContext ctx;
    ClipChain* c = chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(1e300, 0, 0), WzGePoint3d(0, 1e300, 0)});
    EXPECT_EQ(c->computeNormal(), 0.0);
    EXPECT_EQ(c->normal, WzGeVector3d(0, 0, 1));
    EXPECT_FALSE(c->containsPoint(WzGePoint3d(-1, -1, 0)));
    clipRelease(c);
}

TEST(ClipPlaneTest, PlanarRectangleOffsets)
{
    ClipSpace space;
    ClipPlanarRect base;
    base.center = WzGePoint3d(0, 0, -10);
    base.normal = WzGeVector3d(0, 0, 1);
    base.halfU = WzGeVector3d(1, 0.5, 0);
    base.halfV = WzGeVector3d(-0.5, 1, 0);
    // Parallel to a plane and outside it: cleared.
    ClipPlane* side = space.createPlane(planeThrough(WzGePoint3d(5, 0, 0), WzGeVector3d(1, 0, 0)), false, nullptr, nullptr);
    ClipPlanarRect r = base;
    EXPECT_FALSE(side->checkPlanarRect(r));
    EXPECT_FALSE(r.result);
    delete side;
    // A slab z in [0, 5]: the rectangle moved along its normal meets it.
    ClipPlane* lo = space.createPlane(planeThrough(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1)), false, nullptr, nullptr);
    ClipPlane* hi = space.createPlane(planeThrough(WzGePoint3d(0, 0, 5), WzGeVector3d(0, 0, -1)), false, nullptr, nullptr);
    space.addShape(lo);
    space.addShape(hi);
    r = base;
    EXPECT_TRUE(space.checkPlanarRectRecord(r));
    EXPECT_TRUE(r.nearSet && r.farSet);
    EXPECT_NEAR(r.nearOffset, 10.0, 1e-12);
    EXPECT_NEAR(r.farOffset, 15.0, 1e-12);
    // An empty slab z in [6, 5].
    lo->setPlane(planeThrough(WzGePoint3d(0, 0, 6), WzGeVector3d(0, 0, 1)));
    r = base;
    EXPECT_FALSE(space.checkPlanarRectRecord(r));
    EXPECT_FALSE(r.result);
    space.removeShape(lo, true);
    space.removeShape(hi, true);
}

// --------------------------------------------------------- metamorphic checks

TEST(ClipPlaneTest, KeptLengthsOfAPlaneAndItsOppositeAddUp)
{
    Lcg rng;
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        const WzGeVector3d n = unitOf(rng.next(-1, 1), rng.next(-1, 1), rng.next(-1, 1));
        const WzGePoint3d o(rng.next(-3, 3), rng.next(-3, 3), rng.next(-3, 3));
        std::vector<WzGePoint3d> pts;
        const int count = 2 + round % 9;
        for (int i = 0; i < count; ++i) pts.emplace_back(rng.next(-5, 5), rng.next(-5, 5), rng.next(-5, 5));
        const double whole = polylineLength(pts, nullptr, nullptr);
        double kept = 0;
        for (const ClipPlaneRecord& pl : {planeThrough(o, n), opposite(planeThrough(o, n))})
        {
            Space1 s(pl);
            ClipIntervalList list;
            s.space.clipPolyline(std::uint32_t(count - 1), pts.data(), list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                kept += polylineLength(pts, i->pStart, i->pEnd);
                // Every kept piece lies on the kept side.
                const double mid = i->pStart && i->pEnd && i->pStart->segment == i->pEnd->segment
                                       ? pl.value(pointOnPolyline(pts.data(), i->pStart->segment, (i->pStart->t + i->pEnd->t) / 2))
                                       : 0.0;
                EXPECT_GE(mid, -1e-9);
            }
            list.releaseAll();
        }
        EXPECT_NEAR(kept, whole, 1e-9 * whole);

        // Arcs: kept angle spans add up to the arc's span.
        const WzGeVector3d an = unitOf(rng.next(-1, 1), rng.next(-1, 1), rng.next(-1, 1));
        const double start = rng.next(0, 6), span = rng.next(0.1, 6.2);
        const WzGeCircArc3d arc(WzGePoint3d(rng.next(-1, 1), rng.next(-1, 1), rng.next(-1, 1)), an, an.perpVector(),
                                rng.next(1, 4), start, start + span);
        double angle = 0;
        for (const ClipPlaneRecord& pl : {planeThrough(o, n), opposite(planeThrough(o, n))})
        {
            Space1 s(pl);
            ClipIntervalList list;
            s.space.clipCurve(&arc, false, list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                angle += i->pEnd->t - i->pStart->t;
                EXPECT_GE(pl.value(arc.evalPoint((i->pStart->t + i->pEnd->t) / 2)), -1e-9);
            }
            list.releaseAll();
        }
        EXPECT_NEAR(angle, span, 1e-9);
    }
}

TEST(ClipPlaneTest, KeptAreasOfAPlaneAndItsOppositeAddUp)
{
    Lcg rng;
    const WzGeVector3d ax = unitOf(2, 1, -2), ay = unitOf(1, 2, 2);
    auto at = [&](double s, double t) { return WzGePoint3d(1, -2, 3) + ax * s + ay * t; };
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE(round);
        ClipSpace dummy;
        // Star-shaped (simple, usually concave) outline, sometimes with a hole.
        std::vector<WzGePoint3d> outline;
        const int count = 3 + round % 8;
        for (int i = 0; i < count; ++i)
        {
            const double a = 2 * kPi * i / count;
            const double r = rng.next(2, 5);
            outline.push_back(at(r * std::cos(a), r * std::sin(a)));
        }
        const bool bHole = round % 3 == 0;
        std::vector<WzGePoint3d> hole = {at(-0.5, -0.5), at(-0.5, 0.7), at(0.6, 0.7), at(0.6, -0.5)};
        const WzGeVector3d n = unitOf(rng.next(-1, 1), rng.next(-1, 1), rng.next(-1, 1));
        const WzGePoint3d o = at(rng.next(-2, 2), rng.next(-2, 2));
        expectKeptAreasAddUp(planeThrough(o, n), outline, bHole ? hole : std::vector<WzGePoint3d>(), 1e-9);
    }
}

// ------------------------------------------------------------------ workers

TEST(ClipWorkersTest, ConvexSquareCutThroughItsMiddle)
{
    ClipContext ctx;
    const ClipPlaneRecord pl = planeThrough(WzGePoint3d(1, 0, 0), WzGeVector3d(-1, 0, 0));  // keeps x <= 1
    ClipChain* sq = chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(2, 2, 0), WzGePoint3d(0, 2, 0)});
    sq->index = 17;
    ClipChain* out = ctx.newChain();
    EXPECT_EQ(clipChainByPlaneConvex(ctx, pl, *sq, *out), 0);
    ASSERT_EQ(out->vertexCount(), 4);
    int onPlane = 0;
    for (ClipVertex* v = out->pFirst; v; v = v->m_pNext)
    {
        EXPECT_LE(v->point.x, 1.0);
        if (v->point.x == 1.0) ++onPlane;
    }
    EXPECT_EQ(onPlane, 2);
    EXPECT_EQ(out->index, 17);
    EXPECT_DOUBLE_EQ(loopArea(*out), 2.0);
    clipRelease(out);
    // Wholly on the kept side: 1 and nothing output; wholly off: -1.
    out = ctx.newChain();
    EXPECT_EQ(clipChainByPlaneConvex(ctx, planeThrough(WzGePoint3d(5, 0, 0), WzGeVector3d(-1, 0, 0)), *sq, *out), 1);
    EXPECT_EQ(out->pFirst, nullptr);
    EXPECT_EQ(clipChainByPlaneConvex(ctx, planeThrough(WzGePoint3d(-5, 0, 0), WzGeVector3d(-1, 0, 0)), *sq, *out), -1);
    // A triangle with a vertex exactly on the plane keeps that vertex.
    ClipChain* tri = chainOf(ctx, {WzGePoint3d(1, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(3, 1, 0)});
    EXPECT_EQ(clipChainByPlaneConvex(ctx, pl, *tri, *out), 0);
    ASSERT_NE(out->pFirst, nullptr);
    for (ClipVertex* v = out->pFirst; v; v = v->m_pNext) EXPECT_EQ(v->point.x, 1.0);
    clipRelease(out);
    clipRelease(tri);
    clipRelease(sq);
    EXPECT_FALSE(ctx.hasLiveRecords());
}

TEST(ClipWorkersTest, UShapeCutAcrossBothArmsGivesTwoPieces)
{
    ClipContext ctx;
    // U: arms at x in [0,1] and [2,3], joined at the bottom y in [0,1].
    ClipChain* u = chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(3, 4, 0), WzGePoint3d(2, 4, 0),
                                 WzGePoint3d(2, 1, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(1, 4, 0), WzGePoint3d(0, 4, 0)});
    const ClipPlaneRecord pl = planeThrough(WzGePoint3d(0, 2, 0), WzGeVector3d(0, 1, 0));  // keeps y >= 2
    ClipChainList out;
    EXPECT_EQ(clipChainByPlaneSimple(ctx, pl, *u, out, 1e-10), 0);
    ASSERT_EQ(out.size(), 2);
    for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
    {
        EXPECT_EQ(c->vertexCount(), 4);
        EXPECT_DOUBLE_EQ(loopArea(*c), 2.0);
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) EXPECT_GE(v->point.y, 2.0);
    }
    // Traced from the first kept vertex: the right arm first.
    EXPECT_EQ(out.pFirst->pFirst->point.x, 3.0);
    out.releaseAll();
    clipRelease(u);
    EXPECT_FALSE(ctx.hasLiveRecords());
}

TEST(ClipWorkersTest, HoleKeptWholeGoesToTheTracedLoopThatHoldsIt)
{
    ClipContext ctx;
    ClipChainList in;
    in.append(chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), WzGePoint3d(10, 10, 0), WzGePoint3d(0, 10, 0)}));
    in.append(chainOf(ctx, {WzGePoint3d(6, 2, 0), WzGePoint3d(6, 4, 0), WzGePoint3d(8, 4, 0), WzGePoint3d(8, 2, 0)}));
    in.pLast->flags |= ClipChain::kHole;
    const ClipPlaneRecord pl = planeThrough(WzGePoint3d(5, 0, 0), WzGeVector3d(1, 0, 0));  // keeps x >= 5
    ClipChainList out;
    EXPECT_EQ(clipChainGroupByPlane(ctx, pl, in.pFirst, in.pLast, out, 1e-10), 0);
    ASSERT_EQ(out.size(), 2);
    EXPECT_FALSE(out.pFirst->flags & ClipChain::kHole);
    EXPECT_TRUE(out.pLast->flags & ClipChain::kHole);
    EXPECT_DOUBLE_EQ(regionArea(out), 50.0 - 4.0);
    out.releaseAll();
    in.releaseAll();
    EXPECT_FALSE(ctx.hasLiveRecords());
}

TEST(ClipWorkersTest, CutByAPlaneLeavesPairedCrossings)
{
    ClipContext ctx;
    ClipChain* sq = chainOf(ctx, {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 4, 0), WzGePoint3d(0, 4, 0)});
    // The plane's own point projects onto a crossing: parameters must still order the crossings.
    const ClipPlaneRecord pl = planeThrough(WzGePoint3d(2, 0, 5), WzGeVector3d(1, 0, 0) * -1.0);
    ClipLinkList cr;
    EXPECT_EQ(cutChainsByPlane(ctx, pl, sq, sq, cr, nullptr), 0);
    EXPECT_EQ(sq->vertexCount(), 6);
    ASSERT_NE(cr.pFirst, nullptr);
    ASSERT_EQ(cr.pFirst->m_pNext, cr.pLast);
    EXPECT_NE(cr.pFirst->param, cr.pLast->param);
    EXPECT_EQ(cr.pFirst->pPartner, cr.pLast->pVertex);
    EXPECT_EQ(cr.pLast->pPartner, cr.pFirst->pVertex);
    // The region runs on from the first crossing along the cut and ends at the second.
    EXPECT_EQ(cr.pFirst->flags, ClipVertexLink::kCrossing | ClipVertexLink::kHasParam | ClipVertexLink::kOpens);
    EXPECT_EQ(cr.pLast->flags, ClipVertexLink::kCrossing | ClipVertexLink::kHasParam);
    for (ClipVertex* v = sq->pFirst; v; v = v->m_pNext) v->pMark = nullptr;
    cr.releaseAll();
    EXPECT_EQ(cutChainsByPlane(ctx, planeThrough(WzGePoint3d(9, 0, 0), WzGeVector3d(1, 0, 0)), sq, sq, cr, nullptr), -1);
    clipRelease(sq);
}

TEST(ClipWorkersTest, BoxOutlines)
{
    ClipContext ctx;
    const ClipBox box{WzGePoint3d(1, 2, 3), WzGeVector3d(2, 0, 0), WzGeVector3d(0, 3, 0), WzGeVector3d(0, 0, 4)};
    // Viewed along its w edges: a rectangle of four corners.
    ClipFrame f;
    ClipChain* out = ctx.newChain();
    EXPECT_TRUE(projectBoxOutline(ctx, box, f, true, *out, 1e-10));
    EXPECT_EQ(out->vertexCount(), 4);
    EXPECT_DOUBLE_EQ(loopArea(*out), 6.0);
    clipRelease(out);
    // Viewed along a diagonal: a hexagon.
    frameFromNormal(f, unitOf(1, 1, 1), WzGePoint3d(0, 0, 0));
    out = ctx.newChain();
    EXPECT_TRUE(projectBoxOutline(ctx, box, f, false, *out, 1e-10));
    EXPECT_EQ(out->vertexCount(), 6);
    // The projected area of a box along a unit direction d: each face area
    // times |d·face normal|; the outline is compared in the frame's x and y.
    for (ClipVertex* v = out->pFirst; v; v = v->m_pNext) v->point.z = 0;
    const WzGeVector3d d = unitOf(1, 1, 1);
    EXPECT_NEAR(loopArea(*out), 12 * d.x + 8 * d.y + 6 * d.z, 1e-9);
    clipRelease(out);
}

TEST(ClipWorkersTest, OrderingKeepsCoincidentChains)
{
    // Chains that lie on one another contain each other (their vertices are
    // on the other's boundary): no chain is without a container, yet every
    // chain comes back. Even-odd, a loop and its twin cancel out.
    ClipContext ctx;
    const WzGeVector3d ax = unitOf(1, -2, 2), ay = unitOf(2, 2, 1);
    auto at = [&](double s, double t) { return WzGePoint3d(4, 1, -3) + ax * s + ay * t; };
    auto loop = [&](std::vector<std::pair<double, double>> pts) {
        std::vector<WzGePoint3d> p;
        for (const auto& q : pts) p.push_back(at(q.first, q.second));
        return chainOf(ctx, p);
    };
    const std::vector<std::pair<double, double>> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const std::vector<std::pair<double, double>> turned = {{2, 2}, {0, 2}, {0, 0}, {2, 0}};
    const std::vector<std::pair<double, double>> reversed = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
    const std::vector<std::pair<double, double>> apart = {{5, 0}, {6, 0}, {6, 1}, {5, 1}};
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::pair<double, double>>> chains;
    };
    const Case cases[] = {
        {"twins", {square, square}},
        {"twin starting elsewhere", {square, turned}},
        {"reversed twin", {square, reversed}},
        {"three coincident and one apart", {square, apart, turned, reversed}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipChainList list;
        for (const auto& pts : c.chains) list.append(loop(pts));
        orderChainsByContainment(list, ctx, 1e-10);
        EXPECT_EQ(list.size(), int(c.chains.size()));
        int vertices = 0, outer = 0;
        for (ClipChain* k = list.pFirst; k; k = k->m_pNext)
        {
            vertices += k->vertexCount();
            outer += !(k->flags & ClipChain::kHole);
        }
        EXPECT_EQ(vertices, 4 * int(c.chains.size()));
        EXPECT_GE(outer, 1);
        EXPECT_FALSE(list.pFirst->flags & ClipChain::kHole);
        list.releaseAll();
        EXPECT_FALSE(ctx.hasLiveRecords());
    }
}

TEST(ClipWorkersTest, OrderingByContainment)
{
    ClipContext ctx;
    auto square = [&](double x, double y, double s) {
        return chainOf(ctx, {WzGePoint3d(x, y, 0), WzGePoint3d(x + s, y, 0), WzGePoint3d(x + s, y + s, 0),
                             WzGePoint3d(x, y + s, 0)});
    };
    // Listed inner first: comes back outer, then hole; an island in the hole is an outer chain again.
    ClipChainList list;
    list.append(square(3, 3, 1));   // island
    list.append(square(2, 2, 4));   // hole
    list.append(square(0, 0, 10));  // outer
    list.append(square(20, 0, 1));  // disjoint
    EXPECT_TRUE(orderChainsByContainment(list, ctx, 1e-10));
    std::vector<std::pair<double, bool>> got;  // (first x, hole)
    for (ClipChain* c = list.pFirst; c; c = c->m_pNext)
        got.emplace_back(c->pFirst->point.x, (c->flags & ClipChain::kHole) != 0);
    const std::vector<std::pair<double, bool>> expected = {{0, false}, {2, true}, {3, false}, {20, false}};
    EXPECT_EQ(got, expected);
    list.releaseAll();
    // Two disjoint chains keep their order, both outer.
    list.append(square(5, 0, 2));
    list.append(square(0, 0, 2));
    list.pLast->flags |= ClipChain::kHole;
    EXPECT_TRUE(orderChainsByContainment(list, ctx, 1e-10));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.pFirst->pFirst->point.x, 5.0);
    EXPECT_FALSE(list.pLast->flags & ClipChain::kHole);
    list.releaseAll();
    EXPECT_FALSE(ctx.hasLiveRecords());
}

// --------------------------------------------------------------------- log

namespace
{
struct Bytes
{
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    }
    void f64(double d)
    {
        std::uint64_t v;
        std::memcpy(&v, &d, 8);
        u64(v);
    }
    void id(const void* p) { u64(reinterpret_cast<std::uintptr_t>(p)); }
    void pt(double x, double y, double z)
    {
        f64(x);
        f64(y);
        f64(z);
    }
};

std::vector<std::uint8_t> streamBytes(WzStreamBuf& s)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(s.size()));
    s.seek(0, kSeekFromStart);
    if (!v.empty()) s.readBytes(v.data(), static_cast<std::uint32_t>(v.size()));
    return v;
}
}  // namespace

TEST(ClipLogTest, EmptyLogIsSixteenBytes)
{
    WzMemoryStreamPtr stream = newMemoryStream(64);
    {
        ClipSpace space;
        space.startLogging(stream.get());
        space.startLogging(stream.get());  // one header
        space.stopLogging();
        space.stopLogging();  // one end code
    }
    const std::vector<std::uint8_t> expected = {0x45, 0x43, 0x4C, 0x30, 0xDD, 0xCC, 0xBB, 0xAA,
                                                0x1E, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x00, 0x00};
    EXPECT_EQ(streamBytes(*stream), expected);
}

TEST(ClipLogTest, RecordsOfPlaneCreationAndClipCalls)
{
    WzMemoryStreamPtr stream = newMemoryStream(64);
    ClipSpace space;
    space.startLogging(stream.get());
    const ToleranceOverride tol{4.0, 2};
    const ClipPlaneRecord rec{WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0.6, 0.8), -3.6};
    ClipPlane* p = space.createPlane(rec, true, &tol, nullptr);
    space.addShape(p);
    const WzGePoint3d pts[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(0, 0, 10), WzGePoint3d(1, 0, 10)};
    ClipIntervalList list;
    space.clipPolyline(2, pts, list);
    const WzGeNurbCurve3d nurb;
    space.clipCurve(&nurb, true, list);
    space.removeShape(p, true);
    space.stopLogging();

    Bytes e;
    for (std::uint8_t c : {0x45, 0x43, 0x4C, 0x30}) e.u8(c);
    e.u32(0xAABBCCDD);
    e.u32(30);
    e.u32(9);  // createPlane
    e.id(p);
    e.u32(1);  // setTolerance: request, absent secondary
    e.id(p);
    e.u32(2);
    e.f64(4.0);
    e.u32(0);
    e.f64(1e-10);
    e.u32(2);  // setPlane
    e.id(p);
    e.pt(1, 2, 3);
    e.pt(0, 0.6, 0.8);
    e.f64(-3.6);
    e.u32(0);  // section settings
    e.id(p);
    e.u8(1);
    e.u32(0);
    e.f64(1e-10);
    e.u32(6);  // addShape
    e.id(p);
    e.u32(13);  // clipPolyline: n, n + 1 points, the (empty) interval list
    e.u32(2);
    e.pt(0, 0, 0);
    e.pt(0, 0, 10);
    e.pt(1, 0, 10);
    e.u8(0);
    e.u32(14);  // clipCurve: an unsupported kind alone, the flag, the list it got
    e.u32(kNurbCurve3d);
    e.u8(1);
    for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
    {
        e.u8(1);
        e.u8(1);
        e.f64(i->pStart->t);
        e.u32(std::uint32_t(i->pStart->segment));
        e.u8(i->pStart->entering);
        e.u8(1);
        e.f64(i->pEnd->t);
        e.u32(std::uint32_t(i->pEnd->segment));
        e.u8(i->pEnd->entering);
    }
    e.u8(0);
    e.u32(7);  // removeShape with delete
    e.id(p);
    e.u8(1);
    e.u32(29);
    EXPECT_EQ(streamBytes(*stream), e.b);
    // The kept part of the polyline: from where it enters y·0.6 + z·0.8 >= 3.6 to its end.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pFirst->pStart->segment, 0);
    EXPECT_NEAR(list.pFirst->pStart->t, 0.45, 1e-12);
    list.releaseAll();
}

TEST(ClipLogTest, RecordsOfPolygonShapeCreationAndContours)
{
    WzMemoryStreamPtr stream = newMemoryStream(64);
    ClipSpace space;
    space.startLogging(stream.get());
    ClipPoly* shape = space.createPoly();
    const WzGePoint3d pts[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(0, 2, 0)};
    ClipContourInput contour{pts, 3, WzGeVector3d(0, 0, 1), 2.0};
    EXPECT_TRUE(shape->addContour(contour, true));
    space.stopLogging();
    delete shape;

    Bytes e;
    for (std::uint8_t c : {0x45, 0x43, 0x4C, 0x30}) e.u8(c);
    e.u32(0xAABBCCDD);
    e.u32(30);
    e.u32(10);  // createPoly
    e.id(shape);
    e.u32(4);  // add contour: count, points, normal, area, inverted flag
    e.id(shape);
    e.u32(3);
    e.pt(0, 0, 0);
    e.pt(2, 0, 0);
    e.pt(0, 2, 0);
    e.pt(0, 0, 1);
    e.f64(2.0);
    e.u32(1);
    e.u32(29);
    EXPECT_EQ(streamBytes(*stream), e.b);
}

TEST(ClipLogTest, ClippingErrorCarriesCode313AndItsMessage)
{
    try
    {
        raiseClipError("Maxima calculation error.");
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), 313);
        EXPECT_EQ(e.context()->description(), WzString(u"Maxima calculation error."));
        EXPECT_TRUE(dynamic_cast<ClipException::ClipExceptionCtx*>(e.context()) != nullptr);
    }
}
}  // namespace ClipSpacePlaneTests

namespace ClipSpacePlaneTests
{
TEST(ClipPlaneTest, VerticesExactlyOnThePlaneKeepTheAreasAddingUp)
{
    // Outlines in a tilted plane whose cut passes exactly through a vertex:
    // a reflex corner of an M touching the plane from either side, and a
    // hole whose corner touches the cut line from either side. The two
    // crossings made at such a vertex coincide; paired with the wrong
    // partners they lost a piece of the region.
    const WzGeVector3d ax = unitOf(2, 1, -2), ay = unitOf(1, 2, 2);
    const WzGeVector3d side = ay * -1.0;  // the cut runs along ax
    auto at = [&](double s, double t) { return WzGePoint3d(1, -2, 3) + ax * s + ay * t; };
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> outline;
        std::vector<std::pair<double, double>> hole;  // clockwise
        std::pair<double, double> onPlane;
        double areaBelow;  // of the region at t <= onPlane.t
        double areaAbove;
    };
    const std::vector<Case> cases = {
        {"M, valley on the cut", {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}, {}, {2, 2}, 8.0, 4.0},
        {"M, first vertex on the cut", {{2, 2}, {0, 4}, {0, 0}, {4, 0}, {4, 4}}, {}, {2, 2}, 8.0, 4.0},
        {"hole corner on the cut", {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}, {{1, 0}, {0, 1}, {1, 2}, {2, 1}}, {1, 0},
         32.0, 30.0},
        {"hole corner on the cut, below it", {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}, {{1, 0}, {2, -1}, {1, -2}, {0, -1}},
         {1, 0}, 30.0, 32.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<WzGePoint3d> outline, hole;
        for (const auto& q : c.outline) outline.push_back(at(q.first, q.second));
        for (const auto& q : c.hole) hole.push_back(at(q.first, q.second));
        // The cut is the line t = onPlane.t; the plane is taken through a
        // vertex lying on it so that vertex's value is exactly 0.
        WzGePoint3d through = at(c.onPlane.first, c.onPlane.second);
        for (const WzGePoint3d& q : c.hole.empty() ? outline : hole)
            if (std::fabs((q - through).dotProduct(side)) < 1e-9) through = q;
        const ClipPlaneRecord below = planeThrough(through, side);
        int onPlane = 0;
        for (const WzGePoint3d& q : c.hole.empty() ? outline : hole) onPlane += below.value(q) == 0.0;
        ASSERT_GE(onPlane, 1);
        for (const bool bBelow : {true, false})
        {
            const ClipPlaneRecord pl = bBelow ? below : opposite(below);
            Space1 s(pl);
            ClipChainList list;
            appendRegion(s.space, list, outline, hole);
            s.space.clipPolygons(list);
            EXPECT_NEAR(regionArea(list), bBelow ? c.areaBelow : c.areaAbove, 1e-9) << (bBelow ? "below" : "above");
            for (ClipChain* k = list.pFirst; k; k = k->m_pNext)
                for (ClipVertex* v = k->pFirst; v; v = v->m_pNext) EXPECT_GE(pl.value(v->point), -1e-9);
            list.releaseAll();
            EXPECT_FALSE(s.space.hasLiveRecords());
        }
    }
}

TEST(ClipPlaneTest, KeptAreasAddUpWithManyVerticesOnThePlane)
{
    // Lattice outlines (some with a repeated vertex, some with a hole well
    // inside), flat or tilted, cut by x + y = 2 (normal not normalised):
    // integer coordinates put many vertices and hole corners exactly on the
    // plane. Kept areas of the plane and its opposite add up to the whole.
    const ClipPlaneRecord cut{WzGePoint3d(1, 1, 0), WzGeVector3d(1, 1, 0), -2.0};
    Lcg rng;
    int compared = 0;
    for (int round = 0; round < 600; ++round)
    {
        SCOPED_TRACE(round);
        const bool bTilted = round % 2 != 0;
        auto lattice = [&](double x, double y) { return WzGePoint3d(x, y, bTilted ? x - y : 0.0); };
        std::vector<WzGePoint3d> outline;
        std::vector<std::pair<double, double>> flat;
        const int count = 3 + round % 9;
        for (int i = 0; i < count; ++i)
        {
            const double a = 2 * kPi * i / count;
            const double r = std::floor(rng.next(3, 7));
            flat.emplace_back(std::round(1 + r * std::cos(a)), std::round(1 + r * std::sin(a)));
            outline.push_back(lattice(flat.back().first, flat.back().second));
            if (rng.next(0, 1) < 0.15) outline.push_back(outline.back());
        }
        std::vector<WzGePoint3d> hole;
        if (round % 3 != 0)
        {
            const double hx = std::floor(rng.next(-1, 2)), hy = std::floor(rng.next(-1, 2)), w = std::floor(rng.next(1, 3));
            // Clockwise, and only when well inside the outline (independent
            // even-odd test and distance to the outline's edges).
            const std::pair<double, double> corners[4] = {{hx, hy}, {hx, hy + w}, {hx + w, hy + w}, {hx + w, hy}};
            bool bInside = true;
            for (const auto& q : corners)
            {
                bool in = false;
                double dist = 1e9;
                for (std::size_t i = 0, j = flat.size() - 1; i < flat.size(); j = i++)
                {
                    const auto& a = flat[i];
                    const auto& b = flat[j];
                    if ((a.second > q.second) != (b.second > q.second) &&
                        q.first < (b.first - a.first) * (q.second - a.second) / (b.second - a.second) + a.first)
                        in = !in;
                    const double ex = b.first - a.first, ey = b.second - a.second;
                    const double t = std::clamp(((q.first - a.first) * ex + (q.second - a.second) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                    dist = std::min(dist, std::hypot(q.first - a.first - t * ex, q.second - a.second - t * ey));
                }
                bInside = bInside && in && dist > 0.25;
            }
            if (bInside)
                for (const auto& q : corners) hole.push_back(lattice(q.first, q.second));
        }
        expectKeptAreasAddUp(cut, outline, hole, 1e-12);
        ++compared;
    }
    EXPECT_EQ(compared, 600);
}
}  // namespace ClipSpacePlaneTests
