// The polygon clip shape: contours and their analyses, point tests, lines,
// rays, polylines and arcs against the boundary, volumes, and polygons by
// half-spaces and by the sweep-line clipper, checked against closed forms
// and metamorphic relations (a shape and its inverted twin split everything
// between them).

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/clip/HvClipIntervals.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/poly/HvClipPoly.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyClipRecords.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/clip/ClipRegionArea.h"

namespace ClipPolyShapeTests
{
using namespace HvClip;

namespace
{
using Pts = std::vector<WzGePoint3d>;
const WzGeVector3d kZ(0, 0, 1);

// The caller owns the returned shape and must either delete it or have the space do so through
// removeShape(shape, true). The result of addContour is dropped here, so a refused contour simply
// leaves the shape with fewer contours; tests that care about refusal call addContour themselves.
ClipPoly* shapeOf(ClipSpace& space, const std::vector<std::pair<Pts, bool>>& contours, WzGeVector3d n = kZ)
{
    ClipPoly* s = space.createPoly();
    for (const auto& [pts, bInv] : contours)
    {
        // Only the points, count and normal are filled in; the remaining input keeps its default.
        // The points are borrowed for the length of the call: most callers pass temporary lists
        // that are gone once shapeOf returns, so a shape must not read in.pPoints later.
        ClipContourInput in;
        in.pPoints = pts.data();
        in.count = int(pts.size());
        in.normal = n;
        s->addContour(in, bInv);
    }
    return s;
}

// Lists the corners counter-clockwise as seen from +Z, starting at (x0, y0), provided x0 < x1 and
// y0 < y1. Other tests lean on this order: one takes width from the first two points and height
// from the second and third, another uses point 0 as the lower left corner.
Pts square(double x0, double y0, double x1, double y1, double z = 0)
{
    return {WzGePoint3d(x0, y0, z), WzGePoint3d(x1, y0, z), WzGePoint3d(x1, y1, z), WzGePoint3d(x0, y1, z)};
}

// The chain is an implied loop: the first point is not repeated at the end. It belongs to the
// caller, who frees it with clipRelease or puts it in a list and calls releaseAll; a chain left
// over would make the later hasLiveRecords checks fail.
ClipChain* chainOf(ClipContext& ctx, const Pts& pts)
{
    ClipChain* c = ctx.newChain();
    for (const WzGePoint3d& p : pts) c->appendVertex(ctx.newVertex(p));
    return c;
}

// A concave 40-gon: a star-like ring around (5, 5).
Pts concave40()
{
    Pts p;
    for (int i = 0; i < 40; ++i)
    {
        const double a = 2 * M_PI * i / 40;
        // Even points lie on the outer radius and odd ones on the inner. Points 0, 10, 20 and 30
        // are even and fall on the axes, so the star has tips at (9.5, 5), (5, 9.5), (0.5, 5) and
        // (5, 0.5). Tests that lay a square over a tip or cut along x = 5 depend on these figures.
        const double r = (i % 2) ? 3.0 : 4.5;
        p.push_back(WzGePoint3d(5 + r * std::cos(a), 5 + r * std::sin(a), 0));
    }
    return p;
}

// Clips the polygon (with holes) by the shape; returns the area left.
double clippedArea(ClipSpace& space, ClipPoly& s, const std::vector<Pts>& group, ClipStats* pStats = nullptr,
                   int method = 0)
{
    ClipChainList in;
    ClipChainList out;
    bool bFirst = true;
    for (const Pts& p : group)
    {
        ClipChain* c = chainOf(space, p);
        // Position in the group decides the role, not winding: the first loop is the outer one and
        // each later loop is flagged as a hole. A hole listed first would be treated as the outer
        // loop.
        if (!bFirst) c->flags |= ClipChain::kHole;
        bFirst = false;
        in.append(c);
    }
    ClipStats st;
    // Method 1 cuts by half-spaces and suits a convex boundary only, 2 is the sweep-line clipper
    // and 3 the traversal of the boundary. With any other value clipPolygons picks the method from
    // the shape's own analyses, which is what the tests of that choice need.
    if (method == 1) s.clipConvex(in, out, st);
    else if (method == 2) s.clipBySweep(in, out, st);
    else if (method == 3) s.clipGroups(in, out, st);
    else s.clipPolygons(in, out, st);
    // The counters come from a fresh ClipStats, so they describe this call alone. A test can reuse
    // one variable over several calls and still expect exactly 1.
    if (pStats) *pStats = st;
    // The area has to be read before the lists are released, since the vertices it is summed from
    // go away with them.
    const double a = ClipRegionArea::regionArea(out);
    in.releaseAll();
    out.releaseAll();
    return a;
}

// Turns the crossing list into a length, so that results can be compared with closed forms and
// with an inverted twin. The clipper is given the number of segments, not points, which is why pts
// needs at least two entries.
double polylineLengthInside(ClipSpace& space, ClipPoly& s, const Pts& pts)
{
    ClipParamList list;
    const bool bStartIn = s.clipPolyline(std::uint32_t(pts.size() - 1), pts.data(), list, nullptr);
    // Walk the crossings, adding the inside pieces.
    double len = 0;
    bool bIn = bStartIn;
    int seg = 0;
    double t = 0;
    // Sums the polyline from parameter t0 on segment s0 to t1 on segment s1, where t is the
    // fraction of its own segment. From (0, 0.5) to (2, 0.25) it adds half of segment 0, all of
    // segment 1 and a quarter of segment 2. Within one segment it gives the length times t1 - t0.
    auto lengthBetween = [&](int s0, double t0, int s1, double t1) {
        double l = 0;
        for (int i = s0; i <= s1 && i + 1 < int(pts.size()); ++i)
        {
            const double a = i == s0 ? t0 : 0;
            const double b = i == s1 ? t1 : 1;
            l += (pts[i + 1] - pts[i]).length() * (b - a);
        }
        return l;
    };
    // Relies on the crossings being ordered along the polyline: each piece runs from the previous
    // crossing to this one, so an unordered list would count some stretches twice or with a
    // negative length.
    for (ClipParam* p = list.pFirst; p; p = p->m_pNext)
    {
        if (bIn) len += lengthBetween(seg, t, p->segment, p->t);
        // The state is taken from the crossing's own flag and not toggled, so two crossings of the
        // same kind in a row do not turn the rest of the walk inside out.
        bIn = p->entering;
        seg = p->segment;
        t = p->t;
    }
    // Closes the walk with the piece after the last crossing, up to the end of the last segment,
    // whose index is size() - 2. With no crossings at all this one step yields either the full
    // length or, if the start lies outside, zero.
    if (bIn) len += lengthBetween(seg, t, int(pts.size()) - 2, 1.0);
    releaseCrossings(list);
    (void)space;
    return len;
}
}  // namespace

// ------------------------------------------------------------ contours

TEST(ClipPolyShapeTest, ContourSetUpCases)
{
    struct Case
    {
        const char* name;
        Pts pts;
        bool accepted;
        int edges;
    };
    // A repeated closing point is dropped, so five input points give four edges. Dropping
    // coincident neighbours can also leave too little: (0, 0), (1, 0), (1, 0) has only two
    // distinct points, is refused like the plain two-point contour, and adds no edges.
    const Case cases[] = {
        {"square", square(0, 0, 2, 2), true, 4},
        {"closing point repeated", {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(2, 2, 0),
                                    WzGePoint3d(0, 2, 0), WzGePoint3d(0, 0, 0)},
         true, 4},
        {"two of three coincide", {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(1, 0, 0)}, false, 0},
        {"two points", {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)}, false, 0},
    };
    for (const Case& c : cases)
    {
        ClipSpace space;
        ClipPoly* s = space.createPoly();
        ClipContourInput in{c.pts.data(), int(c.pts.size()), kZ, 0.0};
        EXPECT_EQ(s->addContour(in, false), c.accepted) << c.name;
        EXPECT_EQ(s->edgeCount(), c.edges) << c.name;
        delete s;
    }
}

// One turn against the others is enough to make a contour concave, so the test must look at all of
// them. In the dart the cross products of neighbouring edges are 16, 6, -4 and 6, the negative one
// at (1, 2); in the concave pentagon the odd one out is -12 at (2, 1).
TEST(ClipPolyShapeTest, ConvexityTestsEveryTurn)
{
    struct Case
    {
        const char* name;
        Pts pts;
        bool convex;
    };
    const Case cases[] = {
        {"square", square(0, 0, 2, 2), true},
        {"dart (concave quadrilateral)",
         {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 2, 0), WzGePoint3d(0, 4, 0), WzGePoint3d(1, 2, 0)}, false},
        {"convex pentagon",
         {WzGePoint3d(0, 0, 0), WzGePoint3d(2, -1, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(3, 3, 0), WzGePoint3d(1, 3, 0)},
         true},
        {"concave pentagon",
         {WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 4, 0), WzGePoint3d(2, 1, 0), WzGePoint3d(0, 4, 0)},
         false},
        // A pentagram turns one way at every vertex but winds twice.
        {"pentagram",
         {WzGePoint3d(1, 0, 0), WzGePoint3d(-0.809017, 0.587785, 0), WzGePoint3d(0.309017, -0.951057, 0),
          WzGePoint3d(0.309017, 0.951057, 0), WzGePoint3d(-0.809017, -0.587785, 0)},
         false},
        // Encloses nothing: its side planes would keep the whole line.
        {"collinear", {WzGePoint3d(16, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(-1, 0, 0)}, false},
    };
    for (const Case& c : cases)
    {
        ClipSpace space;
        ClipPoly* s = shapeOf(space, {{c.pts, false}});
        EXPECT_EQ(s->analyseConvexity(), c.convex) << c.name;
        delete s;
    }
}

// The contour is the stretch of the x axis from -1 to 16. The subject reaches from x = -5 to x =
// 5, so only the lower end can be overrun, and that is the end checked. An empty result passes as
// well, since nothing is then kept beyond the contour.
TEST(ClipPolyShapeTest, ACollinearContourKeepsNoPolygonBeyondItself)
{
    ClipSpace space;
    ClipPoly* s = shapeOf(space, {{{WzGePoint3d(16, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(-1, 0, 0)}, false}});
    ClipChainList in;
    ClipChainList out;
    in.append(chainOf(space, {WzGePoint3d(-5, -1, 0), WzGePoint3d(5, -1, 0), WzGePoint3d(5, 1, 0),
                              WzGePoint3d(-5, 1, 0)}));
    ClipStats st;
    s->clipPolygons(in, out, st);
    for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) EXPECT_GE(v->point.x, -1.0 - 1e-9);
    in.releaseAll();
    out.releaseAll();
    delete s;
}

TEST(ClipPolyShapeTest, AStarBoundaryKeepsOnlyItsPoints)
{
    // A pentagram: even-odd, its five points are inside and its middle
    // pentagon is not; a shape and its inverted twin share the square.
    Pts star;
    for (int i = 0; i < 5; ++i)
    {
        // The factor 2 steps over one corner each time: i = 0 to 4 visits corners 0, 2, 4, 1, 3 of
        // a regular pentagon of radius 4, which draws the star and not the pentagon.
        const double a = 2 * M_PI * ((2 * i) % 5) / 5;
        star.push_back(WzGePoint3d(4 * std::cos(a), 4 * std::sin(a), 0));
    }
    ClipSpace space;
    ClipPoly* s = shapeOf(space, {{star, false}});
    ClipPoly* twin = shapeOf(space, {{star, true}});
    EXPECT_FALSE(s->analyseConvexity());
    const double a = clippedArea(space, *s, {square(-5, -5, 5, 5)});
    const double b = clippedArea(space, *twin, {square(-5, -5, 5, 5)});
    // The subject is 10 by 10 and contains the whole star, so the parts kept by the shape and by
    // its inverted twin must make up 100, whatever share each has.
    EXPECT_NEAR(a + b, 100.0, 1e-9);
    EXPECT_FALSE(s->checkPoint(WzGePoint3d(0, 0, 0)));
    EXPECT_LT(a, 0.5 * 16 * 5 * std::sin(2 * M_PI / 5) / 2);  // less than the hull pentagon
    delete s;
    delete twin;
}

TEST(ClipPolyShapeTest, SimplicityOfContourSets)
{
    ClipSpace space;
    // Two squares that meet only in the point (2, 2) already count as not simple, whereas the pair
    // with a gap between them does. The bowtie below fails for another reason: its diagonals cross
    // at (1, 1). Only simple contour sets may be clipped by walking along the boundary.
    ClipPoly* touching = shapeOf(space, {{square(0, 0, 2, 2), false}, {square(2, 2, 4, 4), false}});
    EXPECT_FALSE(touching->analyseSimplicity());
    ClipPoly* apart = shapeOf(space, {{square(0, 0, 2, 2), false}, {square(3, 3, 4, 4), false}});
    EXPECT_TRUE(apart->analyseSimplicity());
    ClipPoly* bowtie = shapeOf(space, {{{WzGePoint3d(0, 0, 0), WzGePoint3d(2, 2, 0), WzGePoint3d(2, 0, 0),
                                         WzGePoint3d(0, 2, 0)},
                                        false}});
    EXPECT_FALSE(bowtie->analyseSimplicity());
    // Neighbouring edges that run back over each other overlap.
    ClipPoly* flat = shapeOf(space, {{{WzGePoint3d(16, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(-1, 0, 0)}, false}});
    EXPECT_FALSE(flat->analyseSimplicity());
    // The contour leaves (2, 4) for (2, 9) and comes straight back, so two neighbouring edges
    // cover each other and the vertex (2, 4) appears twice. Neighbours always share an end, so a
    // test that skipped them for that reason would miss this overlap.
    ClipPoly* spike = shapeOf(space, {{{WzGePoint3d(0, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(4, 4, 0),
                                        WzGePoint3d(2, 4, 0), WzGePoint3d(2, 9, 0), WzGePoint3d(2, 4, 0),
                                        WzGePoint3d(0, 4, 0)},
                                       false}});
    EXPECT_FALSE(spike->analyseSimplicity());
    for (ClipPoly* s : {touching, apart, bowtie, flat, spike}) delete s;
}

TEST(ClipPolyShapeTest, PointTestsOverAllContours)
{
    ClipSpace space;
    // Outer square with an inverted hole, and a second outer loop beside it.
    ClipPoly* s = shapeOf(space, {{square(0, 0, 4, 4), false}, {square(1, 1, 3, 3), true}, {square(6, 0, 8, 2), false}});
    struct Case
    {
        WzGePoint3d p;
        bool visible;
    };
    const Case cases[] = {
        {WzGePoint3d(0.5, 0.5, 0), true},   // in the outer ring
        {WzGePoint3d(2, 2, 0), false},      // in the hole
        {WzGePoint3d(7, 1, 5), true},       // in the second outer loop, above the plane
        {WzGePoint3d(5, 1, 0), false},      // between the loops
        {WzGePoint3d(4, 2, 0), true},       // on an edge
        {WzGePoint3d(0, 0, -3), true},      // on a vertex, below the plane
        {WzGePoint3d(-1e-3, 2, 0), false},  // just outside
    };
    for (const Case& c : cases) EXPECT_EQ(s->checkPoint(c.p), c.visible) << c.p.x << "," << c.p.y;
    // On the boundary within the in-plane tolerance: -1.
    const WzGePoint3d onEdge = s->toShapeFrame(WzGePoint3d(4, 2, 0));
    const WzGePoint3d onVertex = s->toShapeFrame(WzGePoint3d(0, 0, 0));
    // pointInContour works on coordinates in the shape's own plane, so the points must go through
    // toShapeFrame first. It keeps the boundary apart as -1, while checkPoint, in the cases above,
    // counts boundary points as visible.
    EXPECT_EQ(s->pointInContour(onEdge.x, onEdge.y), -1);
    EXPECT_EQ(s->pointInContour(onVertex.x, onVertex.y), -1);
    std::vector<WzGePoint3d> pts;
    std::vector<std::uint8_t> flags;
    for (const Case& c : cases)
    {
        pts.push_back(c.p);
        // The flags are both input and output: every point goes in marked 1 and comes back nonzero
        // only if visible.
        flags.push_back(1);
    }
    bool bOut = false;
    // Of the seven points four are visible and three are not. The call still returns true, and
    // bOut is what tells the caller that some of them lie outside.
    EXPECT_TRUE(s->checkPoints(std::uint32_t(pts.size()), pts.data(), flags.data(), bOut));
    EXPECT_TRUE(bOut);
    for (std::size_t k = 0; k < pts.size(); ++k) EXPECT_EQ(flags[k] != 0, cases[k].visible) << k;
    delete s;
}

// flat() is about the direction of the contour's plane, not its height: the square at z = 2 is
// flat, the contour in the plane y = 5 is not. Visibility ignores distance along the normal in
// both cases, so (1, -20, 1) is visible although it lies 25 away from the contour's plane.
TEST(ClipPolyShapeTest, ContourInTheXZPlaneGetsAGeneralFrame)
{
    ClipSpace space;
    const Pts pts = {WzGePoint3d(0, 5, 0), WzGePoint3d(2, 5, 0), WzGePoint3d(2, 5, 2), WzGePoint3d(0, 5, 2)};
    // Counter-clockwise about -Y.
    ClipPoly* s = shapeOf(space, {{pts, false}}, WzGeVector3d(0, -1, 0));
    EXPECT_FALSE(s->flat());
    EXPECT_TRUE(s->checkPoint(WzGePoint3d(1, -20, 1)));
    EXPECT_FALSE(s->checkPoint(WzGePoint3d(3, 5, 1)));
    ClipPoly* flat = shapeOf(space, {{square(0, 0, 1, 1, 2), false}});
    EXPECT_TRUE(flat->flat());
    delete s;
    delete flat;
}

// ------------------------------------------------------------ lines and curves

TEST(ClipPolyShapeTest, LinesRaysAndPolylines)
{
    ClipSpace space;
    ClipPoly* sq = shapeOf(space, {{square(0, 0, 4, 4), false}});
    ClipParamList list;
    // A line across: enters at x = 0, leaves at x = 4.
    EXPECT_FALSE(sq->clipXLine(WzGePoint3d(-2, 1, 0), WzGeVector3d(1, 0, 0), list, nullptr));
    ASSERT_NE(list.pFirst, nullptr);
    // Parameters count in lengths of the given direction from the given point, not from where the
    // shape begins: starting at x = -2 with direction (1, 0, 0), the edge x = 0 is met at t = 2
    // and x = 4 at t = 6.
    EXPECT_NEAR(list.pFirst->t, 2.0, 1e-12);
    EXPECT_TRUE(list.pFirst->entering);
    ASSERT_NE(list.pFirst->m_pNext, nullptr);
    EXPECT_NEAR(list.pFirst->m_pNext->t, 6.0, 1e-12);
    EXPECT_FALSE(list.pFirst->m_pNext->entering);
    EXPECT_EQ(list.pFirst->m_pNext->m_pNext, nullptr);
    // One list serves the whole test, so it has to be emptied between calls; crossings left from
    // the previous call would be read as part of the next result.
    releaseCrossings(list);
    // A line touching the corner from outside: nothing is inside.
    EXPECT_FALSE(sq->clipXLine(WzGePoint3d(-1, 5, 0), WzGeVector3d(1, -1, 0), list, nullptr) && list.pFirst);
    releaseCrossings(list);
    // A ray starting inside leaves once.
    EXPECT_TRUE(sq->clipRay(WzGePoint3d(1, 1, 0), WzGeVector3d(1, 0.5, 0), list, nullptr));
    ASSERT_NE(list.pFirst, nullptr);
    EXPECT_FALSE(list.pFirst->entering);
    // From (1, 1) along (1, 0.5) the ray reaches x = 4 at t = 3, where y is 2.5 and so still on
    // the right edge. The top edge y = 4 would come only at t = 6.
    EXPECT_NEAR(list.pFirst->t, 3.0, 1e-12);
    EXPECT_EQ(list.pFirst->m_pNext, nullptr);
    releaseCrossings(list);
    // Along the normal: the point test.
    EXPECT_TRUE(sq->clipXLine(WzGePoint3d(1, 1, 0), kZ, list, nullptr));
    // A ray along the normal never changes its place in the shape's plane, so it lies wholly
    // inside or wholly outside. There is nothing to cross, and the return value carries the whole
    // answer.
    EXPECT_FALSE(sq->clipRay(WzGePoint3d(5, 1, 0), kZ, list, nullptr));
    EXPECT_TRUE(list.empty());
    // A polyline wholly inside, and one of zero length outside.
    const Pts inside = {WzGePoint3d(1, 1, 0), WzGePoint3d(2, 3, 0), WzGePoint3d(3, 1, 0)};
    EXPECT_TRUE(sq->clipPolyline(2, inside.data(), list, nullptr));
    EXPECT_TRUE(list.empty());
    // Both points coincide, so the segment has no direction to cut with. The state of the point
    // itself must be returned, with no crossings.
    const Pts dot = {WzGePoint3d(6, 6, 0), WzGePoint3d(6, 6, 0)};
    EXPECT_FALSE(sq->clipPolyline(1, dot.data(), list, nullptr));
    EXPECT_TRUE(list.empty());
    // Running along an edge and through vertices: the inside length is exact.
    const Pts along = {WzGePoint3d(-1, 0, 0), WzGePoint3d(5, 0, 0), WzGePoint3d(5, 2, 0), WzGePoint3d(2, 2, 0),
                       WzGePoint3d(4, 4, 0), WzGePoint3d(6, 6, 0)};
    // Boundary counts as inside. The first segment runs along the bottom edge and contributes 4,
    // from x = 0 to 4; the third comes in at x = 4 and ends at (2, 2), giving 2; the one from (2,
    // 2) to the corner (4, 4) gives the square root of 8. The other two segments lie outside.
    EXPECT_NEAR(polylineLengthInside(space, *sq, along), 4.0 + 2.0 + std::sqrt(8.0), 1e-9);
    delete sq;
}

TEST(ClipPolyShapeTest, ArcCrossingAnEdgeAtItsEndCountsOnce)
{
    ClipSpace space;
    ClipPoly* sq = shapeOf(space, {{square(0, 0, 4, 4), false}});
    // An arc through the corners (4, 0) and (0, 0): each crossing lies at the
    // end of one edge and the start of the next, and counts once.
    const WzGeCircArc3d arc(WzGePoint3d(2, -2, 0), kZ, WzGeVector3d(1, 0, 0), std::sqrt(8.0), 0, M_PI);
    // The record only points at the arc, so the arc must outlive its use. The kind has to be set
    // as well before clipCurve is called, and the record goes back through clipRelease, not
    // delete.
    ClipCurveRecord* rec = space.newCurveRecord();
    rec->pCurve = &arc;
    rec->kind = classifyCurve(arc);
    ClipParamList list;
    // False means that the start of the arc is outside: at angle 0 it is at about (4.83, -2). It
    // enters at (4, 0), angle pi/4, rises to y = 0.83 in the middle and leaves at (0, 0), angle 3
    // pi/4. A doubled crossing at either corner would make the count 3 or 4.
    EXPECT_FALSE(sq->clipCurve(*rec, list, nullptr));
    std::vector<std::pair<double, bool>> got;
    for (ClipParam* p = list.pFirst; p; p = p->m_pNext) got.push_back({p->t, p->entering});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].first, M_PI / 4, 1e-9);
    EXPECT_TRUE(got[0].second);
    EXPECT_NEAR(got[1].first, 3 * M_PI / 4, 1e-9);
    EXPECT_FALSE(got[1].second);
    releaseCrossings(list);
    clipRelease(rec);
    delete sq;
}

// Every point of a polyline belongs either to the shape or to its twin, apart from the boundary,
// which has no length on a random line. The two inside lengths must therefore add up to the full
// length, and a lost or invented crossing shows without any reference result.
TEST(ClipPolyShapeTest, PolylineLengthsOfAShapeAndItsInvertedTwinAddUp)
{
    std::mt19937 rng(96);
    // The range runs past the star, which reaches from 0.5 to 9.5, so segments start and end both
    // inside and outside. The fixed seed makes a failing index k repeatable with the same library.
    std::uniform_real_distribution<double> u(-1, 11);
    ClipSpace space;
    const Pts star = concave40();
    ClipPoly* s = shapeOf(space, {{star, false}, {square(4, 4, 6, 6), true}});
    ClipPoly* twin = shapeOf(space, {{star, true}, {square(4, 4, 6, 6), false}});
    for (int k = 0; k < 300; ++k)
    {
        Pts pl;
        for (int i = 0; i < 6; ++i) pl.push_back(WzGePoint3d(u(rng), u(rng), 0));
        double total = 0;
        for (std::size_t i = 0; i + 1 < pl.size(); ++i) total += (pl[i + 1] - pl[i]).length();
        const double a = polylineLengthInside(space, *s, pl);
        const double b = polylineLengthInside(space, *twin, pl);
        ASSERT_NEAR(a + b, total, 1e-7) << k;
    }
    delete s;
    delete twin;
}

// ------------------------------------------------------------ polygons

TEST(ClipPolyShapeTest, HalfSpaceMethodCases)
{
    ClipSpace space;
    ClipPoly* rect = shapeOf(space, {{square(0, 0, 4, 2), false}});
    ClipStats st;
    // A triangle sticking out above: cut to a quadrilateral.
    const double a = clippedArea(space, *rect, {{WzGePoint3d(1, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(2, 4, 0)}}, &st);
    EXPECT_NEAR(a, 4 - 1, 1e-12);  // triangle area 4 minus the tip above y = 2 (area 1)
    EXPECT_EQ(st.clipped, 1);
    // The triangle lies wholly within the rectangle, so it must be counted as inside and not as
    // clipped, although clippedArea returns it in the same output list.
    clippedArea(space, *rect, {{WzGePoint3d(1, 0.5, 0), WzGePoint3d(2, 0.5, 0), WzGePoint3d(1.5, 1, 0)}}, &st);
    EXPECT_EQ(st.inside, 1);
    // A polygon with a hole: the group is cut plane by plane.
    EXPECT_NEAR(clippedArea(space, *rect, {square(-1, -1, 2, 3), square(0.5, 0.5, 1.5, 1.5)}, &st), 4 - 1, 1e-12);
    // The outer loop is cut to the square from (0, 0) to (2, 2), area 4, and the unit hole within
    // it takes 1. Outer loop and hole count together as a single clipped polygon.
    EXPECT_EQ(st.clipped, 1);
    delete rect;
}

// The hexagon is convex and has a single contour, which is the one setting where half-spaces,
// sweep and traversal can all be used. Agreement between three separate methods takes the place of
// a closed form for the random triangles.
TEST(ClipPolyShapeTest, ThePolygonMethodsAgreeWhereEachApplies)
{
    std::mt19937 rng(4096);
    std::uniform_real_distribution<double> u(-1, 6);
    ClipSpace space;
    const Pts hexagon = {WzGePoint3d(1, 0, 0), WzGePoint3d(4, 0, 0), WzGePoint3d(5, 2, 0),
                         WzGePoint3d(4, 4, 0), WzGePoint3d(1, 4, 0), WzGePoint3d(0, 2, 0)};
    ClipPoly* s = shapeOf(space, {{hexagon, false}});
    for (int k = 0; k < 200; ++k)
    {
        Pts tri = {WzGePoint3d(u(rng), u(rng), 0), WzGePoint3d(u(rng), u(rng), 0), WzGePoint3d(u(rng), u(rng), 0)};
        const double cross = (tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) - (tri[1].y - tri[0].y) * (tri[2].x - tri[0].x);
        // The cross product is twice the triangle's signed area. Slivers are left out because they
        // have practically no area, and a comparison of areas would say nothing about them.
        if (std::abs(cross) < 1e-6) continue;
        const double a1 = clippedArea(space, *s, {tri}, nullptr, 1);
        const double a2 = clippedArea(space, *s, {tri}, nullptr, 2);
        const double a3 = clippedArea(space, *s, {tri}, nullptr, 3);
        ASSERT_NEAR(a1, a2, 1e-9) << k;
        ASSERT_NEAR(a1, a3, 1e-9) << k;
    }
    delete s;
}

TEST(ClipPolyShapeTest, PolygonAreasOfAShapeAndItsInvertedTwinAddUp)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> u(-1, 11);
    ClipSpace space;
    const Pts star = concave40();
    ClipPoly* s = shapeOf(space, {{star, false}, {square(4, 4, 6, 6), true}});
    ClipPoly* twin = shapeOf(space, {{star, true}, {square(4, 4, 6, 6), false}});
    ClipStats st;
    for (int k = 0; k < 400; ++k)
    {
        Pts poly;
        const int n = 3 + int(rng() % 6);
        for (int i = 0; i < n; ++i) poly.push_back(WzGePoint3d(u(rng), u(rng), 0));
        // Both shapes clip each polygon before it is known whether it crosses itself. Crossing
        // ones have no simple reference area and are dropped below, but they still pass through
        // the clippers and count towards the failedSweeps check at the end.
        const double a = clippedArea(space, *s, {poly}, &st);
        const double b = clippedArea(space, *twin, {poly});
        // A simple polygon's area is its shoelace area.
        bool bSimple = true;
        // Looks for two edges that cross, among pairs that are not neighbours. Neighbours share a
        // vertex, hence j starts at i + 2; the first and the last edge are neighbours too, through
        // vertex 0, and are skipped by the test inside the loop.
        for (int i = 0; i < n && bSimple; ++i)
            for (int j = i + 2; j < n; ++j)
            {
                if (i == 0 && j == n - 1) continue;
                const WzGePoint3d& p1 = poly[i];
                const WzGePoint3d& p2 = poly[(i + 1) % n];
                const WzGePoint3d& q1 = poly[j];
                const WzGePoint3d& q2 = poly[(j + 1) % n];
                auto side = [](const WzGePoint3d& a0, const WzGePoint3d& a1, const WzGePoint3d& p) {
                    return (a1.x - a0.x) * (p.y - a0.y) - (a1.y - a0.y) * (p.x - a0.x);
                };
                // Two segments cross when the ends of each lie on different sides of the line
                // through the other. One half alone is not enough: it would also report segments
                // whose extended lines meet beyond their ends.
                if ((side(p1, p2, q1) > 0) != (side(p1, p2, q2) > 0) && (side(q1, q2, p1) > 0) != (side(q1, q2, p2) > 0))
                {
                    bSimple = false;
                    break;
                }
            }
        if (!bSimple) continue;
        double shoelace = 0;
        for (int i = 0; i < n; ++i) shoelace += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
        // The random points may run either way round, so the shoelace sum can be negative. Its
        // sign says nothing about the region and is removed before halving.
        ASSERT_NEAR(a + b, std::abs(shoelace) / 2, 1e-8) << k;
    }
    EXPECT_EQ(space.failedSweeps(), 0);
    delete s;
    delete twin;
}

namespace
{
// The group's chains on the plane z = 1 + 0.1 x + 0.2 y.
std::vector<Pts> tilted(std::vector<Pts> group)
{
    // Only z is changed, so the outline seen from above and with it every in-plane relation to the
    // boundary stays as it was. The true area grows by the square root of 1 + 0.01 + 0.04, about
    // 1.0247, which is why the expected areas are multiplied by it.
    for (Pts& p : group)
        for (WzGePoint3d& v : p) v.z = 1 + 0.1 * v.x + 0.2 * v.y;
    return group;
}

// bOnPlane starts true and a single stray vertex clears it; bHasCorner starts false and a single
// match sets it. The plane tested is the one tilted() produces, so bOnPlane means something only
// for groups that went through that function.
struct TraversalResult
{
    double area = 0;
    int chains = 0;
    int vertices = 0;
    int holes = 0;
    bool bOnPlane = true;
    bool bHasCorner = false;
    ClipStats stats;
};

// Method 3 walks the boundary; any other value uses the sweep. Everything worth checking is copied
// into the result before the chains are released, so callers hold no records. The default corner
// lies at x = 1e300, where no vertex can match it.
TraversalResult traverse(ClipSpace& space, ClipPoly& s, const std::vector<Pts>& group, int method = 3,
                         WzGePoint3d corner = WzGePoint3d(1e300, 0, 0))
{
    ClipChainList in;
    ClipChainList out;
    for (std::size_t k = 0; k < group.size(); ++k)
    {
        ClipChain* c = chainOf(space, group[k]);
        if (k > 0) c->flags |= ClipChain::kHole;
        in.append(c);
    }
    TraversalResult r;
    if (method == 3) s.clipGroups(in, out, r.stats);
    else s.clipBySweep(in, out, r.stats);
    r.area = ClipRegionArea::regionArea(out);
    for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
    {
        ++r.chains;
        if (c->flags & ClipChain::kHole) ++r.holes;
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            ++r.vertices;
            if (std::abs(v->point.z - (1 + 0.1 * v->point.x + 0.2 * v->point.y)) > 1e-9) r.bOnPlane = false;
            if (std::abs(v->point.x - corner.x) < 1e-9 && std::abs(v->point.y - corner.y) < 1e-9) r.bHasCorner = true;
        }
    }
    in.releaseAll();
    out.releaseAll();
    return r;
}
}  // namespace

TEST(ClipPolyShapeTest, TraversalCases)
{
    struct Case
    {
        const char* name;
        bool bInverted;
        std::vector<Pts> group;
        double area;
        int chains;
        int vertices;  // -1: not checked
        int holes;
        WzGePoint3d corner;  // a boundary corner the result must hold
    };
    const WzGePoint3d none(1e300, 0, 0);
    // The areas follow from the 4 by 4 boundary. For "hole across the boundary" the hole covers x
    // from 3 to 4 and y from 1 to 3 inside it, so 16 - 2 = 14; hole and outline merge into one
    // notched chain of 8 vertices with no hole left. The inverted case keeps the 6 by 6 square
    // with the boundary as its hole, 36 - 16.
    const std::vector<Case> cases = {
        {"corner overlap", false, {square(2, 2, 6, 6)}, 4, 1, 4, 0, WzGePoint3d(4, 4, 0)},
        {"boundary inside", false, {square(-1, -1, 5, 5)}, 16, 1, 4, 0, WzGePoint3d(0, 4, 0)},
        {"inverted boundary inside", true, {square(-1, -1, 5, 5)}, 36 - 16, 2, 8, 1, WzGePoint3d(4, 0, 0)},
        {"touching vertex", false, {{WzGePoint3d(1, 1, 0), WzGePoint3d(3, 1, 0), WzGePoint3d(2, 4, 0)}}, 3, 1, 3, 0, none},
        {"through a boundary vertex", false, {{WzGePoint3d(1, 1, 0), WzGePoint3d(7, 7, 0), WzGePoint3d(1, 7, 0)}}, 4.5,
         1, 3, 0, WzGePoint3d(1, 4, 0)},
        {"hole inside, boundary inside", false, {square(-1, -1, 5, 5), square(1, 1, 3, 3)}, 12, 2, 8, 1,
         WzGePoint3d(0, 0, 0)},
        {"hole across the boundary", false, {square(-1, -1, 5, 5), square(3, 1, 6, 3)}, 14, 1, 8, 0,
         WzGePoint3d(4, 0, 0)},
        {"outside", false, {square(5, 5, 6, 6)}, 0, 0, 0, 0, none},
        {"wholly inside", false, {square(1, 1, 2, 2)}, 1, 1, 4, 0, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipSpace space;
        ClipPoly* s = shapeOf(space, {{square(0, 0, 4, 4), c.bInverted}});
        const TraversalResult r = traverse(space, *s, tilted(c.group), 3, c.corner);
        EXPECT_NEAR(r.area, c.area * std::sqrt(1 + 0.01 + 0.04), 1e-9);
        EXPECT_EQ(r.chains, c.chains);
        if (c.vertices >= 0)
        {
            EXPECT_EQ(r.vertices, c.vertices);
        }
        EXPECT_EQ(r.holes, c.holes);
        // Boundary corners are lifted onto the polygon's plane.
        EXPECT_TRUE(r.bOnPlane);
        if (c.corner.x < 1e299)
        {
            EXPECT_TRUE(r.bHasCorner);
        }
        // The sweep-line method agrees.
        EXPECT_NEAR(traverse(space, *s, tilted(c.group), 2).area, r.area, 1e-9);
        delete s;
        // Each case has its own space, so a record that is still alive here was leaked by this
        // case. The check must come after the shape is deleted, since the shape holds records of
        // its own.
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyShapeTest, BoundaryCornersAreLiftedOntoSmallPolygonsFarOut)
{
    // A small boundary far from the origin, a tilted polygon through one of
    // its corners: the section through that corner meets the polygon on one
    // side only, and the nearest-edge lift must still put the corner on the
    // polygon's plane (edges shorter than the root of the length tolerance
    // were passed over, leaving the corner at the boundary's height).
    for (const double off : {0.0, 1e7, 1e9})
    {
        SCOPED_TRACE(off);
        const double S = 1e-5;
        auto far = [&](Pts p) {
            for (WzGePoint3d& v : p) v = WzGePoint3d(v.x * S + off, v.y * S + off, 0);
            return p;
        };
        ClipSpace space;
        ClipPoly* s = shapeOf(space, {{far({WzGePoint3d(0, 0, 0), WzGePoint3d(9, 0, 0), WzGePoint3d(9, 8, 0),
                                            WzGePoint3d(8, 8, 0), WzGePoint3d(8, 2, 0), WzGePoint3d(7, 2, 0),
                                            WzGePoint3d(7, 8, 0), WzGePoint3d(0, 8, 0)}),
                                       false}});
        Pts p = far({WzGePoint3d(2, 0, 0), WzGePoint3d(6, -1, 0), WzGePoint3d(9, 0, 0), WzGePoint3d(-1, 6, 0)});
        // The height is computed from the small figure's own coordinates, so at a scale of 1e-5
        // the plane rises by 10,000 per unit in x. The boundary lies at z = 0 and its corners have
        // x and y of at least 0, so a corner that was not lifted would miss the plane by 1 or
        // more, far above the 1e-3 allowed.
        for (WzGePoint3d& v : p) v.z = 1 + 0.1 * (v.x - off) / S + 0.2 * (v.y - off) / S;
        ClipChainList in, out;
        in.append(chainOf(space, p));
        ClipStats st;
        s->clipGroups(in, out, st);
        int n = 0;
        for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
            for (ClipVertex* v = c->pFirst; v; v = v->m_pNext, ++n)
                EXPECT_NEAR(v->point.z, 1 + 0.1 * (v->point.x - off) / S + 0.2 * (v->point.y - off) / S, 1e-3)
                    << (v->point.x - off) / S << ", " << (v->point.y - off) / S;
        // Without this count an empty result would pass, because the loop above would have had
        // nothing to test.
        EXPECT_GE(n, 4);
        in.releaseAll();
        out.releaseAll();
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyShapeTest, TraversalAtAnAngleFarFromTheOrigin)
{
    // A boundary with a hole in a plane at an angle, far from the origin,
    // and a tilted polygon with a vertex on a boundary corner and one on a
    // boundary edge: the frame coordinates carry the rounding of the world's
    // magnitude, and the boundary without crossings was taken for inside
    // the polygon (emitted whole) when that corner was tested with the
    // frame's far smaller tolerance.
    WzGeVector3d axis(1, 2, 3);
    // The rotation below is Rodrigues' formula, which holds only for an axis of unit length; with
    // any other length it would change sizes, and the areas could not be compared.
    axis = axis / axis.length();
    const double ca = std::cos(2.2), sa = std::sin(2.2);
    auto turned = [&](const WzGePoint3d& q) {
        const WzGeVector3d v(q.x, q.y, q.z);
        const WzGeVector3d r = v * ca + axis.crossProduct(v) * sa + axis * (axis.dotProduct(v) * (1 - ca));
        return WzGePoint3d(r.x, r.y, r.z);
    };
    const WzGePoint3d n = turned(WzGePoint3d(0, 0, 1));
    const Pts hole = {WzGePoint3d(2, 2, 0), WzGePoint3d(2, 6, 0), WzGePoint3d(6, 6, 0), WzGePoint3d(6, 2, 0)};
    // The first vertex is the boundary corner (0, 0) and the second, (9, 1), lies on the boundary
    // edge x = 9. These are the contacts that must survive the rounding of large coordinates.
    const Pts polygon = {WzGePoint3d(0, 0, 0), WzGePoint3d(9, 1, 0), WzGePoint3d(7, 5, 0), WzGePoint3d(2, 7, 0)};
    // Area by cross products about one of the points (the coordinates are
    // large, the figure small).
    auto areaOf = [](const ClipChainList& list, const WzGePoint3d& o) {
        double a = 0;
        for (const ClipChain* c = list.pFirst; c; c = c->m_pNext)
        {
            // The cross products about o add up to a vector along the loop's normal whose length
            // is twice the area, so the plane may have any direction. Taking the length drops the
            // winding, and the hole flag alone decides whether the loop is subtracted.
            WzGeVector3d sum(0, 0, 0);
            for (const ClipVertex* v = c->pFirst; v; v = v->m_pNext)
                sum += (v->point - o).crossProduct((v->m_pNext ? v->m_pNext : c->pFirst)->point - o);
            a += (c->flags & ClipChain::kHole) ? -sum.length() / 2 : sum.length() / 2;
        }
        return a;
    };
    // Negative means not yet set. The first pass, at the origin, stores its area here, and the
    // pass at 1e7 must reproduce it: moving and turning the whole figure may not change the
    // visible area.
    double plain = -1;
    for (const double off : {0.0, 1e7})
    {
        SCOPED_TRACE(off);
        auto place = [&](Pts p, bool bTilt) {
            for (WzGePoint3d& v : p)
            {
                // The tilt uses v.x and v.y before the offset is added, so the figure is the same
                // at both places. The turn comes last and applies to boundary and polygon alike,
                // which keeps their relation; the contour normal has to be turned with them.
                v = WzGePoint3d(v.x + off, v.y + off, bTilt ? 1 + 0.1 * v.x + 0.2 * v.y : 0);
                if (off > 0) v = turned(v);
            }
            return p;
        };
        ClipSpace space;
        const WzGeVector3d normal = off > 0 ? WzGeVector3d(n.x, n.y, n.z) : kZ;
        ClipPoly* s = shapeOf(space, {{place(square(0, 0, 9, 9), false), false}, {place(hole, false), true}}, normal);
        ClipPoly* twin = shapeOf(space, {{place(square(0, 0, 9, 9), false), true}, {place(hole, false), false}}, normal);
        ASSERT_TRUE(s->analyseSimplicity());
        const Pts p = place(polygon, true);
        double areas[2];
        for (int k = 0; k < 2; ++k)
        {
            ClipChainList in, out;
            in.append(chainOf(space, p));
            ClipStats st;
            (k == 0 ? s : twin)->clipGroups(in, out, st);
            areas[k] = areaOf(out, p[0]);
            in.releaseAll();
            out.releaseAll();
        }
        // The reference area comes from the same function and the same point as the two parts, on
        // the points as placed, so all three carry the same rounding.
        ClipChainList whole;
        whole.append(chainOf(space, p));
        EXPECT_NEAR(areas[0] + areas[1], areaOf(whole, p[0]), 1e-6);
        whole.releaseAll();
        if (plain < 0) plain = areas[0];
        EXPECT_NEAR(areas[0], plain, 1e-6);
        EXPECT_EQ(space.failedSweeps(), 0);
        delete s;
        delete twin;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyShapeTest, TraversalOfLoopsLyingOnContours)
{
    // Polygon loops lying along boundary contours all round: what is kept
    // is decided by the side of the polygon's inside next to the loop (a
    // hole on the boundary's hole was taken for invisible and lost, the
    // hole's area counted as visible).
    struct Case
    {
        const char* name;
        std::vector<Pts> group;
        double area;
    };
    // With a 10 by 10 boundary and a 2 by 2 hole at most 96 can be visible. A polygon hole from 3
    // to 7 covers that hole entirely, so it takes 16 from 100 and the smaller hole takes nothing
    // more: 84. A polygon hole on the outer contour leaves only what lies beyond it, hence 0.
    const std::vector<Case> cases = {
        {"hole on the boundary's hole", {square(-1, -1, 11, 11), square(4, 4, 6, 6)}, 96},
        {"the boundary itself", {square(0, 0, 10, 10), square(4, 4, 6, 6)}, 96},
        {"outer loop on the outer contour", {square(0, 0, 10, 10)}, 96},
        {"outer loop on the boundary's hole", {square(4, 4, 6, 6)}, 0},
        {"hole around the boundary's hole", {square(-1, -1, 11, 11), square(3, 3, 7, 7)}, 84},
        {"hole on the outer contour", {square(-1, -1, 11, 11), square(0, 0, 10, 10)}, 0},
    };
    for (const bool bTilted : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (bTilted ? ", tilted" : ""));
            ClipSpace space;
            ClipPoly* s = shapeOf(space, {{square(0, 0, 10, 10), false}, {square(4, 4, 6, 6), true}});
            ClipPoly* twin = shapeOf(space, {{square(0, 0, 10, 10), true}, {square(4, 4, 6, 6), false}});
            const std::vector<Pts> group = bTilted ? tilted(c.group) : c.group;
            const double k = bTilted ? std::sqrt(1 + 0.01 + 0.04) : 1.0;
            const TraversalResult a = traverse(space, *s, group, 3);
            const TraversalResult t = traverse(space, *twin, group, 3);
            double whole = 0;
            for (std::size_t i = 0; i < c.group.size(); ++i)
            {
                const Pts& p = c.group[i];
                // Width times height, taken from the order in which square() lists its corners; it
                // would be wrong for other loops. Later loops are subtracted as holes. In the
                // first case this gives 144 - 4 = 140, of which the shape keeps 96 and the twin
                // the ring of 44 around the boundary.
                const double w = (p[1].x - p[0].x) * (p[2].y - p[1].y);
                whole += i == 0 ? w : -w;
            }
            EXPECT_NEAR(a.area, c.area * k, 1e-9);
            EXPECT_NEAR(a.area + t.area, whole * k, 1e-9);
            EXPECT_NEAR(traverse(space, *s, group, 2).area, c.area * k, 1e-9);
            delete s;
            delete twin;
            EXPECT_FALSE(space.hasLiveRecords());
        }
}

TEST(ClipPolyShapeTest, SimpleBoundariesAreClippedByTraversal)
{
    ClipSpace space;
    // Simple: the star with a hole; crossing: the same with a square over its tip.
    ClipPoly* simple = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}});
    ClipPoly* crossing = shapeOf(space, {{concave40(), false}, {square(9, 4, 11, 6), false}});
    EXPECT_TRUE(simple->analyseSimplicity());
    EXPECT_FALSE(crossing->analyseSimplicity());
    // The areas are not looked at. The two calls are made for what they leave behind in each
    // shape, which the lines below check.
    clippedArea(space, *simple, {square(0, 0, 10, 10)});
    clippedArea(space, *crossing, {square(0, 0, 10, 10)});
    // Only the sweep-line method keeps a prepared boundary.
    EXPECT_EQ(simple->savedPaths(), nullptr);
    EXPECT_NE(crossing->savedPaths(), nullptr);
    delete simple;
    delete crossing;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, TraversalAgreesWithTheSweepOnSeededPolygons)
{
    // Star-shaped random polygons (simple), some with a hole, on a tilted
    // plane, against a simple boundary with a hole and a second outer loop:
    // traversal and sweep-line give equal areas, and every vertex stays on
    // the polygon's plane.
    std::mt19937 rng(96110);
    std::uniform_real_distribution<double> u(0, 1);
    ClipSpace space;
    ClipPoly* s = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}, {square(11, 2, 13, 8), false}});
    // The last loop has the same flag in both shapes and still does opposite work. It lies outside
    // the star, where the first shape sees nothing and the twin everything, so it adds a visible
    // part to one and takes the same part out of the other.
    ClipPoly* twin = shapeOf(space, {{concave40(), true}, {square(4, 4, 6, 6), false}, {square(11, 2, 13, 8), false}});
    ASSERT_TRUE(s->analyseSimplicity());
    int nCut = 0;
    for (int k = 0; k < 600; ++k)
    {
        const WzGePoint3d c(-1 + 15 * u(rng), -1 + 12 * u(rng), 0);
        const int n = 3 + int(rng() % 9);
        // Gaps below half a turn: star-shaped about c, so the hole (the
        // polygon shrunk about c) lies inside it.
        std::vector<double> angles;
        // The random share is at most 0.4 of a step, so neighbouring angles differ by less than
        // 1.4 steps. In the worst case, n = 3, that is 168 degrees.
        for (int i = 0; i < n; ++i) angles.push_back(2 * M_PI * (i + 0.4 * u(rng)) / n);
        Pts outer;
        Pts hole;
        for (int i = 0; i < n; ++i)
        {
            const double r = 0.5 + 5 * u(rng);
            outer.push_back(WzGePoint3d(c.x + r * std::cos(angles[i]), c.y + r * std::sin(angles[i]), 0));
            hole.push_back(WzGePoint3d(c.x + 0.3 * r * std::cos(angles[i]), c.y + 0.3 * r * std::sin(angles[i]), 0));
        }
        // Gives the hole the opposite winding to its outer loop.
        std::reverse(hole.begin(), hole.end());
        std::vector<Pts> group = {outer};
        if (k % 3 == 0) group.push_back(hole);
        group = tilted(group);
        const TraversalResult a = traverse(space, *s, group, 3);
        const TraversalResult b = traverse(space, *s, group, 2);
        // The allowance grows with the area for large polygons but never drops below 1e-9, so
        // polygons with a tiny or empty result are not held to an impossible precision.
        ASSERT_NEAR(a.area, b.area, 1e-9 * std::max(1.0, b.area)) << k;
        ASSERT_TRUE(a.bOnPlane) << k;
        // The inverted twin takes the rest.
        const TraversalResult t = traverse(space, *twin, group, 3);
        auto areaOf = [&](const Pts& p) {
            ClipChain* h = chainOf(space, p);
            const double v = ClipRegionArea::loopArea(*h);
            clipRelease(h);
            return v;
        };
        // loopArea measures the loop as tilted, so no factor for the slope is needed here, unlike
        // in the tests with closed forms.
        double whole = areaOf(group[0]);
        if (group.size() > 1) whole -= areaOf(group[1]);
        ASSERT_NEAR(a.area + t.area, whole, 1e-9 * std::max(1.0, whole)) << k;
        if (a.stats.clipped) ++nCut;
    }
    // Polygons wholly inside or outside would agree without any walking. Asking for more than 200
    // of the 600 to be cut keeps the test from passing on the easy ones if the random figures are
    // ever changed.
    EXPECT_GT(nCut, 200);
    EXPECT_EQ(space.failedSweeps(), 0);
    delete s;
    delete twin;
}

TEST(ClipPolyShapeTest, TraversalAgreesWithTheSweepOnGridPolygons)
{
    // Boundary and polygons on one integer grid: edges along boundary edges,
    // vertices on boundary vertices and edges are the rule here.
    std::mt19937 rng(9611);
    ClipSpace space;
    const Pts ell = {WzGePoint3d(0, 0, 0), WzGePoint3d(8, 0, 0), WzGePoint3d(8, 3, 0),
                     WzGePoint3d(3, 3, 0), WzGePoint3d(3, 8, 0), WzGePoint3d(0, 8, 0)};
    ClipPoly* s = shapeOf(space, {{ell, false}, {square(1, 1, 2, 2), true}, {square(5, 5, 7, 7), false}});
    ClipPoly* twin = shapeOf(space, {{ell, true}, {square(1, 1, 2, 2), false}, {square(5, 5, 7, 7), false}});
    ASSERT_TRUE(s->analyseSimplicity());
    // Yields whole numbers from -1 to 8. The remainder is converted to int before 1 is subtracted;
    // in unsigned arithmetic a remainder of 0 would wrap to a huge number instead of giving -1.
    auto g = [&]() { return double(int(rng() % 10) - 1); };
    for (int k = 0; k < 1500; ++k)
    {
        Pts p;
        if (k % 2 == 0)
        {
            double x0 = g(), x1 = g(), y0 = g(), y1 = g();
            // The coordinates are small whole numbers, which doubles hold exactly, so the
            // comparison needs no tolerance; the same goes for the zero test of the triangle's
            // cross product below. Figures without area are skipped.
            if (x0 == x1 || y0 == y1) continue;
            p = square(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        }
        else
        {
            p = {WzGePoint3d(g(), g(), 0), WzGePoint3d(g(), g(), 0), WzGePoint3d(g(), g(), 0)};
            const double cr = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
            if (cr == 0) continue;
        }
        const std::vector<Pts> group = tilted({p});
        const TraversalResult a = traverse(space, *s, group, 3);
        const TraversalResult b = traverse(space, *s, group, 2);
        const TraversalResult t = traverse(space, *twin, group, 3);
        ClipChain* whole = chainOf(space, group[0]);
        const double w = ClipRegionArea::loopArea(*whole);
        clipRelease(whole);
        // Called only to build the message of a failing check, so a failure names the grid points
        // and can be replayed by hand. The conversion to int loses nothing on this grid.
        auto describe = [&]() {
            std::string d;
            for (const WzGePoint3d& v : p) d += std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + " ";
            return d;
        };
        ASSERT_NEAR(a.area, b.area, 1e-9) << k << " " << describe();
        ASSERT_NEAR(a.area + t.area, w, 1e-9) << k << " " << describe();
        ASSERT_TRUE(a.bOnPlane && t.bOnPlane) << k;
    }
    EXPECT_EQ(space.failedSweeps(), 0);
    delete s;
    delete twin;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, EdgeOnPolygonsAreCutIntoSlabs)
{
    ClipSpace space;
    ClipPoly* s = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}});
    ClipPoly* twin = shapeOf(space, {{concave40(), true}, {square(4, 4, 6, 6), false}});
    // In the plane x = 5: the trace crosses the star from y = 0.5 to 9.5 and
    // the hole from 4 to 6.
    const Pts wall = {WzGePoint3d(5, -1, 0), WzGePoint3d(5, 11, 0), WzGePoint3d(5, 11, 1), WzGePoint3d(5, -1, 1)};
    ClipStats st;
    // The wall is 1 high, so its areas equal lengths along the trace: 9 across the star less 2
    // across the hole gives 7. The whole wall is 12 long, which leaves 5 for the twin. Seen along
    // the normal the polygon is a mere line, so it has no region in the shape's plane to clip.
    EXPECT_NEAR(clippedArea(space, *s, {wall}, &st), 7.0, 1e-9);
    EXPECT_EQ(st.clipped, 1);
    EXPECT_NEAR(clippedArea(space, *twin, {wall}), 5.0, 1e-9);
    delete s;
    delete twin;
}

TEST(ClipPolyShapeTest, ClearingTheSpaceEmptiesItsPolygonShapes)
{
    ClipSpace space;
    // The square over the star's tip crosses it: the sweep-line method.
    ClipPoly* s = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}, {square(9, 4, 11, 6), false}});
    // The shape must be in the space's chain, since clear() empties the shapes it finds there.
    space.addShape(s);
    EXPECT_GT(clippedArea(space, *s, {square(4.5, 1, 5.5, 3)}), 1.0);
    ASSERT_NE(s->savedPaths(), nullptr);
    // Clearing empties the shape but does not delete it: s stays valid, is used again below and is
    // still the test's to delete. Its prepared boundary has to go with its contours, or later
    // clipping would work with an outline that no longer exists.
    space.clear();
    EXPECT_EQ(s->edgeCount(), 0);
    EXPECT_EQ(s->savedPaths(), nullptr);
    EXPECT_EQ(s->nextContour(), nullptr);
    EXPECT_FALSE(space.hasLiveRecords());
    // Still a shape: it takes contours again.
    const Pts sq = square(0, 0, 1, 1);
    const ClipContourInput in{sq.data(), 4, kZ, 1.0};
    EXPECT_TRUE(s->addContour(in, false));
    EXPECT_TRUE(s->checkPoint(WzGePoint3d(0.5, 0.5, 0)));
    delete s;
}

// Adding a shape that is already linked must change nothing, and adding null is ignored. Linking
// it a second time could cut off the shapes behind it or close the chain into a ring.
TEST(ClipPolyShapeTest, AShapeAddedTwiceIsInTheChainOnce)
{
    ClipSpace space;
    ClipPoly* a = shapeOf(space, {{square(0, 0, 10, 10), false}});
    ClipPoly* b = shapeOf(space, {{square(2, 2, 8, 8), false}});
    space.addShape(a);
    space.addShape(b);
    space.addShape(a);
    space.addShape(b);
    space.addShape(nullptr);
    int n = 0;
    // The limit of 10 makes a ring show up as a wrong count instead of a loop that never ends.
    for (ClipShape* s = space.firstShape(); s && n < 10; s = s->next()) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(a->checkPoint(WzGePoint3d(5, 5, 0)));
    // Passing true lets the space delete the shape it unlinks, so neither a nor b may be deleted
    // or used after these calls.
    space.removeShape(a, true);
    space.removeShape(b, true);
    EXPECT_EQ(space.firstShape(), nullptr);
}

TEST(ClipPolyShapeTest, TheBoundaryIsPreparedOnceAndReused)
{
    ClipSpace space;
    // Self-crossing (the square crosses the star's tip): the sweep-line method.
    ClipPoly* s = shapeOf(space, {{concave40(), false}, {square(9, 4, 11, 6), false}});
    EXPECT_EQ(s->savedPaths(), nullptr);
    const double a = clippedArea(space, *s, {square(4, 4, 6, 6)});
    // The subject lies wholly inside the star and away from the second square, so its full area of
    // 4 must come back.
    EXPECT_NEAR(a, 4.0, 1e-12);
    ASSERT_NE(s->savedPaths(), nullptr);
    EXPECT_FALSE(s->savedPaths()->empty());
    // The clipper is shared by the space, while the prepared paths belong to the shape. After a
    // clip the clipper must hold none, or the next shape would be clipped against this one's
    // boundary as well.
    EXPECT_FALSE(space.polyClipper()->hasPaths());
    const PreparedPaths* pSaved = s->savedPaths();
    // Both subjects contain the entire boundary, so both results are the boundary's own area. The
    // two calls also give the shape a chance to prepare its paths anew; the unchanged pointer
    // below shows that it did not.
    EXPECT_NEAR(clippedArea(space, *s, {square(-10, -10, 20, 20)}), clippedArea(space, *s, {square(-11, -11, 21, 21)}),
                1e-12);
    EXPECT_EQ(s->savedPaths(), pSaved);
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

// ------------------------------------------------------------ volumes

TEST(ClipPolyShapeTest, VolumeCases)
{
    ClipSpace space;
    ClipPoly* sq = shapeOf(space, {{square(0, 0, 4, 4), false}});
    ClipPoly* inv = shapeOf(space, {{square(0, 0, 4, 4), true}});
    ClipPoly* star = shapeOf(space, {{concave40(), false}});
    ClipPoly* two = shapeOf(space, {{square(0, 0, 4, 4), false}, {square(6, 0, 8, 2), false}});
    ClipPoly* holed = shapeOf(space, {{square(0, 0, 4, 4), false}, {square(1, 1, 3, 3), true}});
    struct Case
    {
        const char* name;
        ClipPoly* s;
        WzGePoint3d lo, hi;
        bool precise;
        int expected;
    };
    // The answer is 1 for wholly visible, 0 for wholly invisible and -1 for crossing or not
    // decided. The star shows the last meaning: the same box gives -1 without the precise flag and
    // 1 with it. Heights play no part, since the shape is unbounded along its normal.
    const Case cases[] = {
        {"inside square", sq, WzGePoint3d(1, 1, -5), WzGePoint3d(2, 2, 5), false, 1},
        {"straddling", sq, WzGePoint3d(3, 1, 0), WzGePoint3d(5, 2, 1), false, -1},
        {"beyond an edge", sq, WzGePoint3d(5, 1, 0), WzGePoint3d(6, 2, 1), false, 0},
        {"beyond, inverted", inv, WzGePoint3d(5, 1, 0), WzGePoint3d(6, 2, 1), false, 1},
        {"inside, inverted", inv, WzGePoint3d(1, 1, 0), WzGePoint3d(2, 2, 1), false, 0},
        {"concave, not precise", star, WzGePoint3d(4.5, 4.5, 0), WzGePoint3d(5.5, 5.5, 1), false, -1},
        {"concave, precise", star, WzGePoint3d(4.5, 4.5, 0), WzGePoint3d(5.5, 5.5, 1), true, 1},
        {"second loop", two, WzGePoint3d(6.5, 0.5, 0), WzGePoint3d(7.5, 1.5, 1), true, 1},
        {"in the hole", holed, WzGePoint3d(1.5, 1.5, 0), WzGePoint3d(2.5, 2.5, 1), true, 0},
        {"over the hole's edge", holed, WzGePoint3d(0.5, 1.5, 0), WzGePoint3d(2.5, 2.5, 1), true, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.s->checkExtents(c.lo, c.hi, c.precise), c.expected) << c.name;
        // The same box written as a corner and three edge vectors. Both forms must give the same
        // answer for every case in the table.
        const ClipBox box{c.lo, WzGeVector3d(c.hi.x - c.lo.x, 0, 0), WzGeVector3d(0, c.hi.y - c.lo.y, 0),
                          WzGeVector3d(0, 0, c.hi.z - c.lo.z)};
        EXPECT_EQ(c.s->checkBox(box, c.precise), c.expected) << c.name;
    }
    EXPECT_EQ(sq->checkSphere(WzGePoint3d(2, 2, 0), 1, false), 1);
    EXPECT_EQ(sq->checkSphere(WzGePoint3d(5, 2, 0), 1, false), -1);  // touches from outside
    EXPECT_EQ(sq->checkSphere(WzGePoint3d(7, 2, 0), 1, false), 0);
    for (ClipPoly* s : {sq, inv, star, two, holed}) delete s;
}

TEST(ClipPolyShapeTest, VolumeCasesOfTheFinerRules)
{
    ClipSpace space;
    ClipPoly* sq = shapeOf(space, {{square(0, 0, 4, 4), false}});
    ClipPoly* inv = shapeOf(space, {{square(0, 0, 4, 4), true}});
    ClipPoly* star = shapeOf(space, {{concave40(), false}});
    ClipPoly* holed = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}});
    ClipPoly* two = shapeOf(space, {{square(0, 0, 4, 4), false}, {square(6, 0, 8, 2), false}});
    // A thin slab along x + y = 8.6 cuts the lines of the right and top
    // edges only beyond their common corner: outside, not crossing.
    const ClipBox slab{WzGePoint3d(5, 3.6, 0), WzGeVector3d(-1.4, 1.4, 0), WzGeVector3d(0.05, 0.05, 0),
                       WzGeVector3d(0, 0, 1)};
    // The slab meets the line x = 4 at y = 4.6 and the line y = 4 at x = 4.6, both past the corner
    // (4, 4). Testing against each edge's endless line would report a crossing; only the edges
    // themselves show that the slab passes by, which the inverted shape sees as wholly visible.
    EXPECT_EQ(sq->checkBox(slab, false), 0);
    EXPECT_EQ(inv->checkBox(slab, false), 1);
    // The same slab moved onto the corner crosses.
    const ClipBox onCorner{WzGePoint3d(4.5, 3.1, 0), WzGeVector3d(-1.4, 1.4, 0), WzGeVector3d(0.05, 0.05, 0),
                           WzGeVector3d(0, 0, 1)};
    // Here x + y is about 7.6, so the slab meets x = 4 at y = 3.6, which is on the edge.
    EXPECT_EQ(sq->checkBox(onCorner, false), -1);
    struct SphereCase
    {
        const char* name;
        ClipPoly* s;
        WzGePoint3d c;
        double r;
        bool precise;
        int expected;
    };
    // The sphere at (4.8, 4.8) is only 0.8 from both edge lines, less than its radius, but about
    // 1.13 from the corner itself, so it does not touch the square. In the first case the gap of
    // 1e-15 is below the tolerance and counts as touching, hence -1 and not 0.
    const SphereCase spheres[] = {
        {"touching an edge within the tolerance", sq, WzGePoint3d(5, 2, 3), 1 - 1e-15, false, -1},
        {"beside a corner, reaching both edge lines", sq, WzGePoint3d(4.8, 4.8, 0), 1, false, 0},
        {"beside a corner, inverted", inv, WzGePoint3d(4.8, 4.8, 0), 1, false, 1},
        {"inside", sq, WzGePoint3d(2, 2, 7), 1.5, false, 1},
        {"inside, inverted", inv, WzGePoint3d(2, 2, 7), 1.5, false, 0},
        {"concave, not precise", star, WzGePoint3d(5, 5, 0), 0.5, false, -1},
        {"concave, precise", star, WzGePoint3d(5, 5, 0), 0.5, true, 1},
        {"in the hole", holed, WzGePoint3d(5, 5, 0), 0.5, true, 0},
        {"over the hole's edge", holed, WzGePoint3d(4, 5, 0), 0.5, true, -1},
        {"in the second loop", two, WzGePoint3d(7, 1, 0), 0.5, true, 1},
        {"between the loops", two, WzGePoint3d(5, 1, 0), 0.4, true, 0},
    };
    for (const SphereCase& c : spheres) EXPECT_EQ(c.s->checkSphere(c.c, c.r, c.precise), c.expected) << c.name;
    // Boxes by their outlines, precise: inside the star, in its hole, over
    // both, and a tilted parallelepiped whose outline crosses the star.
    EXPECT_EQ(star->checkExtents(WzGePoint3d(4, 4, 0), WzGePoint3d(6, 6, 1), true), 1);
    EXPECT_EQ(holed->checkExtents(WzGePoint3d(4.5, 4.5, 0), WzGePoint3d(5.5, 5.5, 1), true), 0);
    EXPECT_EQ(holed->checkExtents(WzGePoint3d(3, 3, 0), WzGePoint3d(7, 7, 1), true), -1);
    const ClipBox tilted{WzGePoint3d(5, 0, 0), WzGeVector3d(1, 1, 0), WzGeVector3d(-1, 1, 0), WzGeVector3d(0, 0, 1)};
    // Seen from above the box is a diamond with corners (5, 0), (6, 1), (5, 2) and (4, 1). The
    // star's tip at (5, 0.5) pokes into it, so the outlines cross.
    EXPECT_EQ(star->checkBox(tilted, true), -1);
    // A box holding the whole boundary crosses it.
    EXPECT_EQ(star->checkExtents(WzGePoint3d(-5, -5, 0), WzGePoint3d(15, 15, 1), true), -1);
    for (ClipPoly* s : {sq, inv, star, holed, two}) delete s;
}

TEST(ClipPolyShapeTest, LinesAndRaysAgreeWithThePointTest)
{
    // Random lines and rays, many of them missing the bounding prism, others
    // along the normal: the state the crossings give at sample points equals
    // the point test there.
    std::mt19937 rng(9608);
    std::uniform_real_distribution<double> u(-8, 18);
    ClipSpace space;
    ClipPoly* holed = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}});
    ClipPoly* twin = shapeOf(space, {{concave40(), true}, {square(4, 4, 6, 6), false}});
    for (int k = 0; k < 600; ++k)
    {
        const WzGePoint3d p(u(rng), u(rng), u(rng));
        WzGeVector3d d(u(rng) - 5, u(rng) - 5, u(rng) - 5);
        if (d.length() < 1e-3) continue;
        if (k % 10 == 0) d = WzGeVector3d(0, 0, 2);
        // Very short directions (found by the fuzz harness: every bounding
        // plane looked parallel to them) and very long ones.
        if (k % 10 == 3) d *= 1e-13;
        if (k % 10 == 7) d *= 1e9;
        // Odd steps are rays. The very short and very long directions fall on k ending in 3 and 7,
        // so they are tested with rays, and those along the normal, on k ending in 0, with endless
        // lines.
        const bool bRay = k % 2 == 1;
        for (ClipPoly* s : {holed, twin})
        {
            ClipParamList list;
            const bool bStart = bRay ? s->clipRay(p, d, list, nullptr) : s->clipXLine(p, d, list, nullptr);
            for (double t : {-3.1, -0.7, 0.013, 0.4, 1.7, 5.3})
            {
                if (bRay && t < 0) continue;
                bool bIn = bStart;
                bool bNear = false;
                for (ClipParam* x = list.pFirst; x; x = x->m_pNext)
                {
                    // A sample this close to a crossing may fall on either side through rounding,
                    // so it proves nothing and is passed over.
                    if (std::abs(x->t - t) < 1e-6) bNear = true;
                    // The state at t is that of the last crossing not beyond t, which depends on
                    // the list being in order of t. Before the first crossing it is the returned
                    // start state: for a ray the state at its origin, for a line the state far
                    // back along the direction.
                    if (x->t <= t) bIn = x->entering;
                }
                if (bNear) continue;
                ASSERT_EQ(bIn, s->checkPoint(p + d * t)) << k << " t " << t;
            }
            releaseCrossings(list);
        }
    }
    delete holed;
    delete twin;
}

TEST(ClipPolyShapeTest, PlanarRectOfAStageAtAnAngle)
{
    ClipSpace space;
    ClipPoly* sq = shapeOf(space, {{square(0, 0, 4, 4), false}});
    struct Case
    {
        const char* name;
        WzGePoint3d centre;
        WzGeVector3d normal;
        bool expected;
        double nearOffset, farOffset;
    };
    const double r2 = std::sqrt(0.5);
    const Case cases[] = {
        // A wall x = 10 facing +X: it meets the prism from offset -10 to -6.
        {"wall facing the prism", WzGePoint3d(10, 2, 0), WzGeVector3d(1, 0, 0), true, -10, -6},
        // The same wall beside the prism: no offset brings it over the square.
        {"wall beside the prism", WzGePoint3d(10, 100, 0), WzGeVector3d(1, 0, 0), false, 0, 0},
        // Diagonal: the slab is bounded by the square's corners (0, 0) and (4, 4).
        {"diagonal wall", WzGePoint3d(6, 6, 0), WzGeVector3d(r2, r2, 0), true, -12 * r2, -4 * r2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPlanarRect rect;
        rect.center = c.centre;
        rect.normal = c.normal;
        rect.halfU = WzGeVector3d(0, 0, 1);
        // Completes a rectangle around the centre with half sides of length 1, at right angles to
        // the normal. halfU points along the prism, so only halfV decides whether the wall can
        // reach the square.
        rect.halfV = c.normal.crossProduct(rect.halfU);
        // Set to true beforehand so that the case beside the prism shows the call clearing it.
        // Field and return value must agree.
        rect.result = true;
        EXPECT_EQ(sq->checkPlanarRect(rect), c.expected);
        EXPECT_EQ(rect.result, c.expected);
        if (c.expected)
        {
            // Offsets are measured from the wall along its normal. For the wall at x = 10 the
            // square's sides x = 0 and x = 4 give -10 and -6. For the diagonal wall through (6, 6)
            // the corners (0, 0) and (4, 4) give -12 and -4 times the root of one half.
            EXPECT_NEAR(rect.nearOffset, c.nearOffset, 1e-9);
            EXPECT_NEAR(rect.farOffset, c.farOffset, 1e-9);
        }
    }
    delete sq;
}

// Only the first square is part of the space; the others are just passed to the check against it
// and remain the test's to delete. The square from 10 to 12 shares nothing with the one from 0 to
// 4, so the combined area is empty, while the one from 2 to 6 overlaps it.
TEST(ClipPolyShapeTest, PlanarRectOfAStageBesideTheShapeIsEmpty)
{
    ClipSpace space;
    ClipPoly* first = shapeOf(space, {{square(0, 0, 4, 4), false}});
    space.addShape(first);
    ClipPoly* beside = shapeOf(space, {{square(10, 0, 12, 4), false}});
    ClipPoly* over = shapeOf(space, {{square(2, 2, 6, 6), false}});
    EXPECT_FALSE(space.checkPlanarRect(beside));
    EXPECT_TRUE(space.checkPlanarRect(over));
    space.removeShape(first, true);
    delete beside;
    delete over;
}

// ------------------------------------------------------------ hostile boundaries

// Every vertex kept by the shape must lie inside it (or on its boundary).
void expectKeptInside(ClipSpace& space, ClipPoly& s, const std::vector<Pts>& group, double tol)
{
    ClipChainList in;
    ClipChainList out;
    bool bFirst = true;
    for (const Pts& p : group)
    {
        ClipChain* c = chainOf(space, p);
        if (!bFirst) c->flags |= ClipChain::kHole;
        bFirst = false;
        in.append(c);
    }
    ClipStats st;
    s.clipPolygons(in, out, st);
    for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            // A vertex computed on the boundary may land a rounding step outside, so the point
            // also passes if one of four neighbours, shifted by tol in x and y, is visible. The
            // shifts are in x and y only, which suits boundaries in a plane parallel to XY. If
            // nothing is kept, nothing is tested.
            bool bNear = s.checkPoint(v->point);
            for (double dx : {-tol, tol})
                for (double dy : {-tol, tol})
                    bNear = bNear || s.checkPoint(WzGePoint3d(v->point.x + dx, v->point.y + dy, v->point.z));
            EXPECT_TRUE(bNear) << v->point.x << ", " << v->point.y;
        }
    in.releaseAll();
    out.releaseAll();
}

TEST(ClipPolyShapeTest, ABoundaryWithManyHolesClipsInBoundedWork)
{
    ClipSpace space;
    std::vector<std::pair<Pts, bool>> contours{{square(0, 0, 100, 100), false}};
    // The small squares are 1 wide at a pitch of 2.5, so they neither touch each other nor the
    // outer edge. They carry the flag false, unlike holes in other tests, and still cut openings:
    // loops nested in one another count even-odd.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            contours.push_back({square(i * 2.5 + 0.5, j * 2.5 + 0.5, i * 2.5 + 1.5, j * 2.5 + 1.5), false});
    ClipPoly* s = shapeOf(space, contours);
    // 1,600 unit holes take 1,600 of the 10,000.
    EXPECT_NEAR(clippedArea(space, *s, {square(-1, -1, 101, 101)}), 10000.0 - 1600.0, 1e-6);
    expectKeptInside(space, *s, {square(10.2, 10.2, 20.7, 30.3)}, 1e-9);
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, HostileContoursKeepNothingOutside)
{
    struct Case
    {
        const char* name;
        Pts contour;
        double scale;
    };
    Pts nearCoincident = square(0, 0, 10, 10);
    // Both insertions go to the same position, so the second point ends up before the first. The
    // bottom edge then runs (0, 0), (10 - 2e-11, 0), (10 - 1e-11, 1e-12), (10, 0), with three
    // vertices almost on top of each other.
    nearCoincident.insert(nearCoincident.begin() + 1, WzGePoint3d(10 - 1e-11, 1e-12, 0));
    nearCoincident.insert(nearCoincident.begin() + 1, WzGePoint3d(10 - 2e-11, 0, 0));
    Pts collinear;
    for (int i = 0; i <= 50; ++i) collinear.push_back(WzGePoint3d(i * 0.2, 0, 0));
    collinear.push_back(WzGePoint3d(10, 10, 0));
    // The way back along the top sinks by x times 1e-13, so these points are collinear only
    // nearly: at x = 10 the point is 1e-12 below the corner (10, 10) added just before it.
    for (int i = 50; i >= 0; --i) collinear.push_back(WzGePoint3d(i * 0.2, 10 - i * 0.2 * 1e-13, 0));
    Pts spike = {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), WzGePoint3d(10, 10, 0), WzGePoint3d(5, 10, 0),
                 WzGePoint3d(5, 30, 0), WzGePoint3d(5, 10, 0), WzGePoint3d(0, 10, 0)};
    // The scale sets both the size of the subject and the tolerance. It follows the size of the
    // coordinates, not of the contour: the square far out is only 10 wide but gets 1e12, as its
    // rounding depends on where it lies.
    const std::vector<Case> cases = {
        {"near-coincident vertices", nearCoincident, 10},
        {"collinear runs", collinear, 10},
        {"spike out and back", spike, 10},
        {"huge", square(-1e200, -1e200, 1e200, 1e200), 1e200},
        {"far from the origin", square(1e12, 1e12, 1e12 + 10, 1e12 + 10), 1e12},
        {"small", square(0, 0, 1e-6, 1e-6), 1e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipSpace space;
        ClipPoly* s = shapeOf(space, {{c.contour, false}});
        const double x0 = c.contour[0].x;
        const double y0 = c.contour[0].y;
        // A concave subject over the corner, reaching far outside.
        const Pts subject = {WzGePoint3d(x0 - 3 * c.scale, y0 - 3 * c.scale, 0),
                             WzGePoint3d(x0 + 0.5 * c.scale, y0 - 2 * c.scale, 0),
                             WzGePoint3d(x0 + 0.3 * c.scale, y0 + 0.3 * c.scale, 0),
                             WzGePoint3d(x0 + 4 * c.scale, y0 + 0.6 * c.scale, 0),
                             WzGePoint3d(x0 - 2 * c.scale, y0 + 4 * c.scale, 0)};
        expectKeptInside(space, *s, {subject}, 1e-9 * c.scale);
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyShapeTest, AContourWithoutAreaKeepsNothingOffItsLine)
{
    // Found by the clip space fuzz harness: three collinear points passed
    // for a simple boundary, and the traversal kept a polygon corner off it.
    ClipSpace space;
    ClipPoly* s = shapeOf(space, {{{WzGePoint3d(16, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(-1, 0, 0)}, false}});
    // The loop touches the contour's line at several vertices and passes (0, 0) twice, while
    // points such as (0, 3) and (0.25, 1) are well off it and must not be kept.
    expectKeptInside(space, *s,
                     {{WzGePoint3d(0.25, 1, 0), WzGePoint3d(-2, 0, 0), WzGePoint3d(0, 0, 0), WzGePoint3d(0, 3, 0),
                       WzGePoint3d(-2, 0.25, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(0, 0, 0)}},
                     1e-9);
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, GroupsWhoseLoopsCrossGoToTheSweep)
{
    // Found by the clip space fuzz harness: a hole crossing its outer loop
    // (and itself) made the walk take boundary corners outside the polygon.
    // Such groups go to the sweep-line clipper, even-odd like its result.
    ClipSpace space;
    const Pts contour = {WzGePoint3d(1, 1, 0), WzGePoint3d(11.5, 5, 0), WzGePoint3d(-3, 1, 0), WzGePoint3d(1, -2, 0)};
    ClipPoly* s = shapeOf(space, {{contour, false}});
    ASSERT_TRUE(s->analyseSimplicity());
    const std::vector<Pts> group = {
        {WzGePoint3d(1, 5, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(1, -2, 0), WzGePoint3d(0, 0, 0),
         WzGePoint3d(1.25, 0, 0), WzGePoint3d(1, 0.5, 0), WzGePoint3d(-3, 1, 0)},
        {WzGePoint3d(0, 1, 0), WzGePoint3d(0.25, 1, 0), WzGePoint3d(-1, 0.25, 0), WzGePoint3d(0, 0, 0),
         WzGePoint3d(0, 0, 0), WzGePoint3d(17.5, -2, 0)}};
    EXPECT_NEAR(clippedArea(space, *s, group, nullptr, 3), clippedArea(space, *s, group, nullptr, 2), 1e-9);
    // A square with a hole that touches its outer loop from inside.
    const std::vector<Pts> touching = {square(-2, -2, 2, 2), {WzGePoint3d(0, -2, 0), WzGePoint3d(-1, 0, 0), WzGePoint3d(1, 0, 0)}};
    EXPECT_NEAR(clippedArea(space, *s, touching, nullptr, 3), clippedArea(space, *s, touching, nullptr, 2), 1e-9);
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, GroupsWhoseHolesLieOutsideTheirOuterLoopGoToTheSweep)
{
    // Found by the clip space fuzz harness: a hole beside its outer loop
    // (the loops neither cross nor touch) made the walk trace boundary
    // corners that lie outside the polygon. Such groups go to the sweep-line
    // clipper, even-odd like its result.
    struct Case
    {
        const char* name;
        bool bInverted;
        std::vector<Pts> group;
    };
    const Pts contour = {WzGePoint3d(1, 1, 0), WzGePoint3d(11.5, 5, 0), WzGePoint3d(-3, 1, 0), WzGePoint3d(1, -2, 0)};
    // In the last two cases one loop contains another against the roles given by their order. The
    // even-odd rule ignores the roles: for "hole around its outer loop" a point in the unit square
    // lies in two loops and is out, and a point between the squares lies in one and is in.
    const std::vector<Case> cases = {
        {"hole beside its outer loop, inverted boundary", true,
         {{WzGePoint3d(1, -2, 0), WzGePoint3d(0.25, 0, 0), WzGePoint3d(0, 0, 0)},
          {WzGePoint3d(3, 17.5, 0), WzGePoint3d(0.25, 0.5, 0), WzGePoint3d(0.75, 2, 0)}}},
        {"hole around its outer loop", false, {square(0, 0, 1, 1), square(-1, -1, 4, 4)}},
        {"hole inside another hole", false, {square(-5, -5, 15, 15), square(-1, -1, 4, 4), square(0, 0, 1, 1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipSpace space;
        ClipPoly* s = shapeOf(space, {{contour, c.bInverted}});
        ASSERT_TRUE(s->analyseSimplicity());
        EXPECT_NEAR(clippedArea(space, *s, c.group, nullptr, 3), clippedArea(space, *s, c.group, nullptr, 2), 1e-9);
        // No result vertex outside the polygon (even-odd over its loops).
        ClipChainList in, out;
        for (std::size_t k = 0; k < c.group.size(); ++k)
        {
            ClipChain* ch = chainOf(space, c.group[k]);
            if (k > 0) ch->flags |= ClipChain::kHole;
            in.append(ch);
        }
        // A second set of chains, kept apart from the clipper's input and without hole flags,
        // because the parity test below treats every loop alike.
        ClipChainList group;
        for (const Pts& p : c.group) group.append(chainOf(space, p));
        ClipStats st;
        s->clipGroups(in, out, st);
        for (ClipChain* r = out.pFirst; r; r = r->m_pNext)
            for (ClipVertex* v = r->pFirst; v; v = v->m_pNext)
            {
                int parity = 0;
                bool bOn = false;
                for (ClipChain* g = group.pFirst; g; g = g->m_pNext)
                {
                    // classifyPoint answers 1 for inside, -1 for on the loop within the tolerance
                    // and 0 for outside. Each loop around the point flips the parity; a vertex on
                    // any loop is accepted outright, since the parity there depends on rounding.
                    const int k = g->classifyPoint(v->point, 1e-9);
                    bOn = bOn || k == -1;
                    parity ^= k == 1 ? 1 : 0;
                }
                EXPECT_TRUE(bOn || parity == 1) << v->point.x << ", " << v->point.y;
            }
        in.releaseAll();
        out.releaseAll();
        group.releaseAll();
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyShapeTest, GroupsWithLoopsWithoutAreaGoToTheSweep)
{
    // Found by the clip space fuzz harness: after two planes, a polygon
    // whose hole runs back over itself (no area; all its edges neighbours)
    // passed for simple, and the walk emitted a corner of the inverted
    // boundary lying beyond the planes.
    ClipSpace space;
    const ToleranceOverride tol{0.0, 0};
    std::vector<ClipPlane*> planes;
    for (const auto& [o, n] : {std::pair{WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, -1)},
                               std::pair{WzGePoint3d(3, 1, -3), WzGeVector3d(1, 1, 5)}})
    {
        // The last figure of the record is minus the dot product of normal and origin, 0 for the
        // first plane and 11 for the second. On the polygon's plane z = 0 the first leaves x >= 0,
        // and the second x + y >= -11, which every vertex of the group meets.
        planes.push_back(space.createPlane(ClipPlaneRecord{o, n, -(n.x * o.x + n.y * o.y + n.z * o.z)}, false, &tol, nullptr));
        space.addShape(planes.back());
    }
    ClipPoly* s = shapeOf(space, {{{WzGePoint3d(1, 1, 0), WzGePoint3d(-2, 3, 0), WzGePoint3d(0, 0, 0), WzGePoint3d(0.25, 0, 0)}, true}});
    space.addShape(s);
    const std::vector<Pts> group = {
        {WzGePoint3d(-3, 0, 0), WzGePoint3d(-0.25, -0.25, 0), WzGePoint3d(14.75, -0.25, 0), WzGePoint3d(-0.25, 0, 0),
         WzGePoint3d(-0.25, -0.25, 0), WzGePoint3d(-0.25, -0.25, 0), WzGePoint3d(-0.25, -0.25, 0)},
        {WzGePoint3d(-0.25, -0.25, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(0, 1, 0), WzGePoint3d(0.25, 2.75, 0),
         WzGePoint3d(1, -2, 0), WzGePoint3d(-3, 1, 0), WzGePoint3d(11.5, 5, 0), WzGePoint3d(1, 1, 0),
         WzGePoint3d(0, 2, 0), WzGePoint3d(0, -1, 0)},
        {WzGePoint3d(0, 0, 0), WzGePoint3d(15, 0, 0), WzGePoint3d(7.5, 0, 0)}};
    ClipChainList chains;
    for (std::size_t k = 0; k < group.size(); ++k)
    {
        ClipChain* c = chainOf(space, group[k]);
        if (k > 0) c->flags |= ClipChain::kHole;
        chains.append(c);
    }
    // Runs the chains through all shapes of the space, in place: the list that goes in also holds
    // the result. The boundary corner (-2, 3) has x - z = -2, so it would fail the check below if
    // the walk emitted it.
    space.clipPolygons(chains);
    int n = 0;
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext, ++n)
            EXPECT_GE(v->point.x - v->point.z, -1e-9) << v->point.x << ", " << v->point.y;
    // The polygon reaches well past x = 0, so something must remain; without this check an empty
    // result would hide a clipper that drops everything.
    EXPECT_GT(n, 0);
    chains.releaseAll();
    space.removeShape(s, true);
    for (ClipPlane* p : planes) space.removeShape(p, true);
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, AGroupOfHolesAloneGoesToTheSweep)
{
    // Found by the clip space fuzz harness: planes took a polygon's outer
    // loop away and left its hole, which reached the traversal as a group
    // of its own; walked as a hole it gave boundary corners outside it.
    ClipSpace space;
    ClipPoly* s = shapeOf(space, {{concave40(), true}, {square(4, 4, 6, 6), false}});
    ASSERT_TRUE(s->analyseSimplicity());
    const Pts hole = {WzGePoint3d(-1, 2, 0), WzGePoint3d(3, 6, 0), WzGePoint3d(9, 1, 0)};
    ClipChainList in, out;
    ClipChain* c = chainOf(space, hole);
    // The only loop of the group is flagged as a hole, so the group has no outer loop at all.
    c->flags |= ClipChain::kHole;
    in.append(c);
    ClipStats st;
    s->clipGroups(in, out, st);
    // A fresh, unflagged copy to compare with. Vertices inside or on the triangle pass, and so
    // does an empty result; only a vertex outside it is an error.
    ClipChain* h = chainOf(space, hole);
    for (ClipChain* r = out.pFirst; r; r = r->m_pNext)
        for (ClipVertex* v = r->pFirst; v; v = v->m_pNext)
            EXPECT_NE(h->classifyPoint(v->point, 1e-9), 0) << v->point.x << ", " << v->point.y;
    clipRelease(h);
    in.releaseAll();
    out.releaseAll();
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyShapeTest, ShapesDeletedInAnyOrderLeaveNoRecords)
{
    for (int order = 0; order < 4; ++order)
    {
        SCOPED_TRACE(order);
        ClipSpace space;
        ClipPoly* a = shapeOf(space, {{concave40(), false}, {square(4, 4, 6, 6), true}});
        ClipPoly* b = shapeOf(space, {{square(0, 0, 8, 8), false}, {square(1, 1, 2, 2), false}});
        space.addShape(a);
        space.addShape(b);
        EXPECT_GT(clippedArea(space, *a, {square(4.5, 1, 5.5, 3)}), 0.5);
        EXPECT_GT(clippedArea(space, *b, {square(4.5, 1, 5.5, 3)}), 0.5);
        // Order 0 and 1 let the space delete the shapes, in either sequence. In order 2 clear()
        // only empties them, so both must still be deleted by hand.
        if (order == 0) { space.removeShape(a, true); space.removeShape(b, true); }
        if (order == 1) { space.removeShape(b, true); space.removeShape(a, true); }
        if (order == 2) { space.clear(); delete b; delete a; }
        if (order == 3)
        {
            // Removing one shape must leave the other working, so b is clipped with again after a
            // is gone.
            space.removeShape(a, true);
            EXPECT_GT(clippedArea(space, *b, {square(4.5, 1, 5.5, 3)}), 0.5);
            space.clear();
            // After the clear b has no contours left. The bound of -1 puts no figure on the
            // result; it asks only that clipping with an emptied shape returns an ordinary number.
            EXPECT_GT(clippedArea(space, *b, {square(4.5, 1, 5.5, 3)}), -1.0);
            delete b;
        }
        EXPECT_FALSE(space.hasLiveRecords());
    }
}
}  // namespace ClipPolyShapeTests
namespace ClipPolyShapeTests
{
// The same figure at every scale: a square of 10 with a unit hole (a second
// contour sends polygons to the sweep), a polygon over it, and a line, a ray
// and a polyline across it.
TEST(ClipPolyShapeTest, ResultsScaleWithTheBoundary)
{
    for (double S : {1e-8, 1.0, 1e13, 1e14, 1e15, 1e19, 1e50, 1e100})
    {
        SCOPED_TRACE(S);
        ClipSpace space;
        ClipPoly* s = shapeOf(space, {{square(0, 0, 10 * S, 10 * S), false}, {square(2 * S, 2 * S, 3 * S, 3 * S), false}});
        // The subject is 7 by 7 in units of S and covers the unit hole, so 49 - 1 = 48 remains.
        // Areas grow with the square of S: at 1e100 they reach about 1e200, which a double still
        // holds.
        EXPECT_NEAR(clippedArea(space, *s, {square(1 * S, 1 * S, 8 * S, 8 * S)}) / (S * S), 48.0, 1e-6);
        const Pts pl = {WzGePoint3d(-5 * S, 5 * S, 0), WzGePoint3d(15 * S, 5 * S, 0), WzGePoint3d(15 * S, 6 * S, 0)};
        // At height 5 the line misses the hole, which ends at 3, and is inside from 0 to 10. The
        // second segment lies beyond the square at x = 15 and adds nothing.
        EXPECT_NEAR(polylineLengthInside(space, *s, pl) / S, 10.0, 1e-6);
        for (bool bRay : {false, true})
        {
            ClipParamList list;
            const WzGePoint3d from(bRay ? 5 * S : -5 * S, 5 * S, 0);
            const bool bIn = bRay ? s->clipRay(from, WzGeVector3d(S, 0, 0), list, nullptr)
                                  : s->clipXLine(from, WzGeVector3d(S, 0, 0), list, nullptr);
            EXPECT_EQ(bIn, bRay) << "ray " << bRay;
            int n = 0;
            for (ClipParam* p = list.pFirst; p; p = p->m_pNext) ++n;
            // The direction has length S, so the parameters are the same at every scale. The line
            // from -5 enters at t = 5 and leaves at t = 15; the ray starts in the middle of the
            // square and only leaves, at t = 5.
            EXPECT_EQ(n, bRay ? 1 : 2) << "ray " << bRay;
            releaseCrossings(list);
        }
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}
}  // namespace ClipPolyShapeTests
