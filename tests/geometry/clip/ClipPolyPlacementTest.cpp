// The polygon clip shape's sweep-line and traversal methods wherever the
// boundary and the polygon are placed: boundaries in planes at an angle far
// from the origin, polygons far larger than the boundary, polygons far from
// it along its normal. Areas are compared with an independent integer
// clipper on the same figures in the boundary's plane; every result edge must
// lie in the oracle's region (a zero-width bridge outside it is a fault even
// when the area comes out right).

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geometry/clip/HvClipIntervals.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/poly/HvClipPoly.h"
#include "geometry/clip/polyclip/HvPolyClip.h"

namespace ClipPolyPlacementTests
{
using namespace HvClip;

namespace
{
struct Pt
{
    double x, y;
};
using Ring = std::vector<Pt>;

// Figures are drawn on an integer grid: the oracle takes them exactly.
constexpr double kOracleScale = double(std::int64_t(1) << 28);

double shoelace(const Ring& r)
{
    double a = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
        a += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
    return a / 2;
}

ClipperLib::Path toOracle(const Ring& r)
{
    ClipperLib::Path p;
    for (const Pt& q : r)
        p.push_back(ClipperLib::IntPoint(ClipperLib::cInt(q.x * kOracleScale), ClipperLib::cInt(q.y * kOracleScale)));
    return p;
}

// Even-odd membership, or within `tol` of an edge.
bool inOrOn(const std::vector<Ring>& rings, double x, double y, double tol)
{
    bool bIn = false;
    for (const Ring& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        {
            const Pt& a = r[j];
            const Pt& b = r[i];
            if ((b.y > y) != (a.y > y) && x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x) bIn = !bIn;
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double l2 = ex * ex + ey * ey;
            const double t = l2 > 0 ? std::clamp(((x - a.x) * ex + (y - a.y) * ey) / l2, 0.0, 1.0) : 0.0;
            if (std::hypot(x - (a.x + t * ex), y - (a.y + t * ey)) <= tol) return true;
        }
    return bIn;
}

// Where the figures go: the boundary's plane through `origin` with axes u, v
// and normal n; polygon points get a height over it (an offset along the
// normal plus a tilt).
struct Placement
{
    WzGePoint3d origin;
    WzGeVector3d u, v, n;
    double height = 0, tiltX = 0, tiltY = 0;

    WzGePoint3d boundary(const Pt& p) const { return origin + u * p.x + v * p.y; }
    WzGePoint3d polygon(const Pt& p) const
    {
        return origin + u * p.x + v * p.y + n * (height + tiltX * p.x + tiltY * p.y);
    }
    Pt inPlane(const WzGePoint3d& w) const
    {
        const WzGeVector3d d = w - origin;
        return {d.dotProduct(u), d.dotProduct(v)};
    }
    double heightOf(const WzGePoint3d& w) const { return (w - origin).dotProduct(n); }
};

Placement randomPlacement(std::mt19937& rng, double offset)
{
    std::uniform_real_distribution<double> s(-1, 1);
    WzGeVector3d n(s(rng), s(rng), s(rng));
    if (n.length() < 0.1) n = WzGeVector3d(1, 2, 3);
    n = n / n.length();
    Placement p;
    p.n = n;
    p.u = n.perpVector();
    p.u = p.u / p.u.length();
    p.v = n.crossProduct(p.u);
    p.origin = WzGePoint3d(offset * s(rng), offset * s(rng), offset * s(rng));
    return p;
}

Ring gridRing(std::mt19937& rng, int nMin, int nMax, int grid)
{
    Ring r;
    const int n = nMin + int(rng() % unsigned(nMax - nMin + 1));
    for (int i = 0; i < n; ++i) r.push_back({double(rng() % unsigned(grid + 1)), double(rng() % unsigned(grid + 1))});
    return r;
}

// A star-shaped (simple) ring on the grid around (6, 6).
Ring starRing(std::mt19937& rng)
{
    for (;;)
    {
        Ring r = gridRing(rng, 4, 9, 12);
        std::vector<std::pair<double, Pt>> byAngle;
        bool bBad = false;
        for (const Pt& p : r)
        {
            if (p.x == 6 && p.y == 6) bBad = true;
            byAngle.push_back({std::atan2(p.y - 6, p.x - 6), p});
        }
        std::sort(byAngle.begin(), byAngle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Ring out;
        for (std::size_t k = 0; k < byAngle.size(); ++k)
        {
            const double next = k + 1 < byAngle.size() ? byAngle[k + 1].first : byAngle[0].first + 2 * M_PI;
            if (next - byAngle[k].first >= 3.1 || next == byAngle[k].first) bBad = true;
            out.push_back(byAngle[k].second);
        }
        if (!bBad && std::abs(shoelace(out)) > 0) return out;
    }
}

struct Outcome
{
    double expected = 0;
    double signedArea = 0;   // projected on the normal, by winding
    double flaggedArea = 0;  // by loop size, holes negative
    double worstOutside = 0; // farthest result edge point outside the oracle's region
    double worstHeight = 0;  // farthest result vertex off the polygon's plane
    int failedRuns = 0;
};

// Clips the polygon rings by the boundary rings with the given method (2
// sweep-line, 3 traversal) and compares with the oracle.
Outcome run(const Placement& pl, std::vector<Ring> boundary, std::vector<Ring> polygon, int method)
{
    // Counter-clockwise about the normal, as callers hand contours over;
    // the polygon's results wind like it.
    for (std::vector<Ring>* set : {&boundary, &polygon})
        for (Ring& r : *set)
            if (shoelace(r) < 0) std::reverse(r.begin(), r.end());
    Outcome o;
    ClipperLib::Clipper oracle;
    for (const Ring& r : polygon) oracle.AddPath(toOracle(r), ClipperLib::ptSubject, true);
    for (const Ring& r : boundary) oracle.AddPath(toOracle(r), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    oracle.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<Ring> theirs;
    for (const ClipperLib::Path& p : solution)
    {
        o.expected += ClipperLib::Area(p) / (kOracleScale * kOracleScale);
        Ring r;
        for (const ClipperLib::IntPoint& q : p) r.push_back({double(q.X) / kOracleScale, double(q.Y) / kOracleScale});
        theirs.push_back(r);
    }

    ClipSpace space;
    ClipPoly* s = space.createPoly();
    for (const Ring& r : boundary)
    {
        std::vector<WzGePoint3d> pts;
        for (const Pt& p : r) pts.push_back(pl.boundary(p));
        ClipContourInput in{pts.data(), int(pts.size()), pl.n, shoelace(r)};
        s->addContour(in, false);
    }
    ClipChainList in, out;
    bool bFirst = true;
    for (const Ring& r : polygon)
    {
        ClipChain* c = space.newChain();
        for (const Pt& p : r) c->appendVertex(space.newVertex(pl.polygon(p)));
        if (!bFirst) c->flags |= ClipChain::kHole;
        bFirst = false;
        in.append(c);
    }
    ClipStats st;
    if (method == 2) s->clipBySweep(in, out, st);
    else s->clipGroups(in, out, st);
    o.failedRuns = space.failedSweeps();
    double size = 1;
    for (const Ring& r : polygon)
        for (const Pt& p : r) size = std::max({size, std::abs(p.x), std::abs(p.y)});
    const double tol = 1e-9 * size + 1e-6;
    for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
    {
        double a = 0;
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const ClipVertex* w = v->m_pNext ? v->m_pNext : c->pFirst;
            const Pt p = pl.inPlane(v->point);
            const Pt q = pl.inPlane(w->point);
            a += p.x * q.y - q.x * p.y;
            for (const double f : {0.0, 0.5})
            {
                const double x = p.x + (q.x - p.x) * f, y = p.y + (q.y - p.y) * f;
                if (!inOrOn(theirs, x, y, tol))
                {
                    double d = 1e300;
                    for (const Ring& r : theirs)
                        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
                        {
                            const double ex = r[i].x - r[j].x, ey = r[i].y - r[j].y;
                            const double l2 = ex * ex + ey * ey;
                            const double t = l2 > 0 ? std::clamp(((x - r[j].x) * ex + (y - r[j].y) * ey) / l2, 0.0, 1.0) : 0.0;
                            d = std::min(d, std::hypot(x - (r[j].x + t * ex), y - (r[j].y + t * ey)));
                        }
                    o.worstOutside = std::max(o.worstOutside, std::min(d, 1e300));
                }
            }
            const double h = pl.height + pl.tiltX * p.x + pl.tiltY * p.y;
            o.worstHeight = std::max(o.worstHeight, std::abs(pl.heightOf(v->point) - h));
        }
        a /= 2;
        o.signedArea += a;
        o.flaggedArea += (c->flags & ClipChain::kHole) ? -std::abs(a) : std::abs(a);
    }
    in.releaseAll();
    out.releaseAll();
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
    return o;
}

std::string describe(const Placement& p)
{
    char b[256];
    std::snprintf(b, sizeof b, " at (%.17g,%.17g,%.17g) normal (%.17g,%.17g,%.17g) height %g tilt %g %g", p.origin.x,
                  p.origin.y, p.origin.z, p.n.x, p.n.y, p.n.z, p.height, p.tiltX, p.tiltY);
    return b;
}

std::string describe(const std::vector<Ring>& rings)
{
    std::string d;
    for (const Ring& r : rings)
    {
        d += "{";
        for (const Pt& p : r) d += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        d += "}";
    }
    return d;
}

// `scale` is the figures' size; points far out are compared within the
// precision of their world coordinates as well.
void expectAgrees(const Outcome& o, double scale, const Placement& pl, const std::string& what)
{
    const double world = std::abs(pl.origin.x) + std::abs(pl.origin.y) + std::abs(pl.origin.z) + std::abs(pl.height);
    const double tol = 1e-6 * std::max(1.0, std::abs(o.expected)) + 1e-9 * scale;
    EXPECT_NEAR(o.signedArea, o.expected, tol) << what;
    EXPECT_NEAR(o.flaggedArea, o.expected, tol) << what;
    EXPECT_LE(o.worstOutside, 1e-6 + 1e-9 * scale + 1e-12 * world) << what;
    // Heights come from the polygon's plane, known to the precision of its
    // own coordinates.
    EXPECT_LE(o.worstHeight, 1e-6 * std::max(1.0, std::abs(pl.height)) + 1e-11 * scale) << what;
    EXPECT_EQ(o.failedRuns, 0) << what;
}

// A polygon ring of grid points, some of them pushed far out (edges that
// cross the boundary from far away), scaled about the boundary's middle.
Ring polygonRing(std::mt19937& rng, double far)
{
    for (;;)
    {
        Ring r = gridRing(rng, 3, 7, 12);
        for (Pt& p : r)
            if (far > 1 && rng() % 2 == 0)
                p = {std::round(6 + (p.x - 6) * far), std::round(6 + (p.y - 6) * far)};
        // A self-crossing ring whose lobes cancel has no winding to compare.
        if (std::abs(shoelace(r)) >= 0.5) return r;
    }
}
}  // namespace

TEST(ClipPolyPlacementTest, SweepAgreesWithTheOracleInTiltedPlanesFarOut)
{
    // Self-crossing boundaries (even-odd), the boundary's plane at an angle
    // and up to 1e7 from the origin.
    std::mt19937 rng(9601);
    int nCases = 0;
    for (const double offset : {-1.0, 0.0, 1e4, 1e7})
        for (int k = 0; k < 200; ++k)
        {
            // -1: the world's XY plane, where the figures stay exact.
            Placement pl = randomPlacement(rng, std::max(offset, 0.0));
            if (offset < 0)
            {
                pl.origin = WzGePoint3d(0, 0, 0);
                pl.u = WzGeVector3d(1, 0, 0);
                pl.v = WzGeVector3d(0, 1, 0);
                pl.n = WzGeVector3d(0, 0, 1);
            }
            const std::vector<Ring> boundary = {gridRing(rng, 3, 8, 12), gridRing(rng, 3, 6, 12)};
            const std::vector<Ring> polygon = {polygonRing(rng, 1)};
            const Outcome o = run(pl, boundary, polygon, 2);
            expectAgrees(o, 12, pl, describe(pl) + " offset " + std::to_string(offset) + " case " + std::to_string(k) + " boundary " +
                                    describe(boundary) + " polygon " + describe(polygon));
            ++nCases;
        }
    EXPECT_EQ(nCases, 800);
}

TEST(ClipPolyPlacementTest, BothMethodsAgreeWithTheOracleForLargeAndDistantPolygons)
{
    // Polygons whose far vertices lie 1e3 to 1e6 times the boundary's size
    // away, and polygons up to 1e6 times its size away along its normal
    // (tilted or not), against a simple boundary (both methods) and a
    // self-crossing one (the sweep alone).
    std::mt19937 rng(9602);
    for (const double far : {1.0, 1e3, 1e6})
        for (const double height : {0.0, 1e3, 1e6})
            for (int k = 0; k < 40; ++k)
            {
                Placement pl = randomPlacement(rng, k % 2 ? 1e5 : 0.0);
                pl.height = height;
                if (k % 3 == 1)
                {
                    pl.tiltX = 0.3;
                    pl.tiltY = -0.2;
                }
                const std::vector<Ring> simple = {starRing(rng)};
                const std::vector<Ring> crossing = {gridRing(rng, 4, 8, 12), gridRing(rng, 3, 5, 12)};
                const std::vector<Ring> polygon = {polygonRing(rng, far)};
                const std::string what = describe(pl) + " far " + std::to_string(far) + " height " + std::to_string(height) +
                                         " case " + std::to_string(k) + " polygon " + describe(polygon);
                expectAgrees(run(pl, simple, polygon, 3), 12 * far, pl, what + " traversal " + describe(simple));
                expectAgrees(run(pl, simple, polygon, 2), 12 * far, pl, what + " sweep " + describe(simple));
                expectAgrees(run(pl, crossing, polygon, 2), 12 * far, pl, what + " sweep " + describe(crossing));
            }
}

TEST(ClipPolyPlacementTest, NoResultLoopRunsOutsideAlongABridge)
{
    // Figures on a coarse grid, where the sweep joined parts of a result by
    // an edge run there and back outside the region (area right, outline
    // wrong): the parts come out as loops of their own.
    struct Case
    {
        std::vector<Ring> boundary, polygon;
    };
    const std::vector<Case> cases = {
        {{{{0, 3}, {5, 0}, {4, 6}}, {{4, 4}, {1, 0}, {4, 1}, {2, 6}, {0, 6}}},
         {{{0, 3}, {5, 1}, {4, 4}, {5, 1}, {2, 2}, {0, 5}, {4, 6}}}},
        {{{{0, 1}, {3, 5}, {3, 3}, {2, 5}, {5, 2}, {0, 6}, {2, 1}, {1, 1}, {2, 1}},
          {{1, 5}, {1, 1}, {0, 3}, {5, 3}, {1, 5}, {4, 4}, {0, 1}, {5, 1}, {6, 1}}},
         {{{4, 1}, {2, 1}, {3, 5}, {3, 0}, {3, 3}, {4, 1}, {0, 6}}}},
        // A join laid the bridge over part of a longer edge.
        {{{{6, 2}, {2, 2}, {4, 5}, {2, 3}}, {{6, 4}, {6, 3}, {2, 0}, {3, 6}, {1, 2}, {3, 2}}}, {{{4, 6}, {5, 0}, {0, 2}}}},
        // A notch came out as a hole along an edge of its outer loop.
        {{{{6, 1}, {5, 0}, {1, 0}, {2, 3}, {6, 0}, {4, 6}, {4, 2}}, {{6, 3}, {6, 1}, {0, 6}, {3, 1}, {3, 5}}},
         {{{0, 2}, {1, 6}, {4, 2}, {4, 5}, {3, 5}, {3, 0}}}},
        // A notch cut off by a split came out as an island (area too large).
        {{{{2, 3}, {2, 1}, {4, 6}, {1, 0}, {1, 2}, {5, 1}}, {{2, 1}, {1, 3}, {4, 4}, {5, 3}, {2, 4}, {2, 2}}},
         {{{1, 3}, {0, 0}, {2, 0}, {3, 3}, {1, 4}}}},
        // In a tilted plane the bridge's ends had other heights (boundary
        // corners are lifted onto the polygon later) and it stayed.
        {{{{6, 1}, {6, 6}, {3, 6}, {5, 0}, {6, 5}, {5, 4}, {1, 4}, {5, 6}}, {{5, 2}, {4, 5}, {1, 6}, {1, 3}, {0, 5}}},
         {{{5, 2}, {0, 5}, {1, 4}, {0, 3}}}},
    };
    for (const bool bTilted : {false, true})
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            Placement pl;
            pl.origin = WzGePoint3d(0, 0, 0);
            pl.u = WzGeVector3d(1, 0, 0);
            pl.v = WzGeVector3d(0, 1, 0);
            pl.n = WzGeVector3d(0, 0, 1);
            if (bTilted)
            {
                std::mt19937 rng{unsigned(k)};
                pl = randomPlacement(rng, 1e5);
            }
            expectAgrees(run(pl, cases[k].boundary, cases[k].polygon, 2), 6, pl,
                         "case " + std::to_string(k) + (bTilted ? " tilted" : ""));
        }
}

TEST(ClipPolyPlacementTest, AContourWithoutAreaFarOutKeepsNothingOffIt)
{
    // Three points on a line, 1e9 from the origin in a tilted plane: the
    // rounding of the edge directions looked like turns, the contour passed
    // for convex and its two side planes kept a strip along the whole line
    // through a large polygon.
    std::mt19937 rng(9603);
    for (int k = 0; k < 8; ++k)
    {
        const Placement pl = randomPlacement(rng, 1e9);
        const Ring line = {{16, 0}, {2, 0}, {-1, 0}};
        std::vector<WzGePoint3d> pts;
        for (const Pt& p : line) pts.push_back(pl.boundary(p));
        ClipSpace space;
        ClipPoly* s = space.createPoly();
        ClipContourInput in{pts.data(), int(pts.size()), pl.n, 0.0};
        ASSERT_TRUE(s->addContour(in, false));
        EXPECT_FALSE(s->analyseConvexity()) << k;
        ClipChainList polygons, out;
        ClipChain* c = space.newChain();
        for (const Pt& p : Ring{{-3e7, -2e7}, {3e7, -1e7}, {1e7, 3e7}}) c->appendVertex(space.newVertex(pl.polygon(p)));
        polygons.append(c);
        ClipStats st;
        s->clipPolygons(polygons, out, st);
        for (ClipChain* r = out.pFirst; r; r = r->m_pNext)
            for (ClipVertex* v = r->pFirst; v; v = v->m_pNext)
            {
                const Pt p = pl.inPlane(v->point);
                EXPECT_TRUE(p.x > -1.01 && p.x < 16.01 && std::abs(p.y) < 0.01) << k << ": " << p.x << ", " << p.y;
            }
        polygons.releaseAll();
        out.releaseAll();
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}
namespace
{
// Clips one polygon ring in the world's XY plane by the shape's sweep-line
// method; the result's area by hole flags, and whether every vertex is finite.
struct SweepArea
{
    double area = 0;
    bool bFinite = true;
};

SweepArea sweepArea(ClipSpace& space, ClipPoly& s, const Ring& polygon)
{
    ClipChainList in, out;
    ClipChain* c = space.newChain();
    for (const Pt& p : polygon) c->appendVertex(space.newVertex(WzGePoint3d(p.x, p.y, 0)));
    in.append(c);
    ClipStats st;
    s.clipBySweep(in, out, st);
    SweepArea r;
    for (ClipChain* k = out.pFirst; k; k = k->m_pNext)
    {
        double a = 0;
        for (ClipVertex* v = k->pFirst; v; v = v->m_pNext)
        {
            const ClipVertex* w = v->m_pNext ? v->m_pNext : k->pFirst;
            if (!std::isfinite(v->point.x) || !std::isfinite(v->point.y) || !std::isfinite(v->point.z)) r.bFinite = false;
            a += v->point.x * w->point.y - w->point.x * v->point.y;
        }
        r.area += (k->flags & ClipChain::kHole) ? -std::abs(a / 2) : std::abs(a / 2);
    }
    in.releaseAll();
    out.releaseAll();
    return r;
}

void addSquare(ClipPoly& s, double x0, double y0, double size)
{
    const WzGePoint3d pts[4] = {WzGePoint3d(x0, y0, 0), WzGePoint3d(x0 + size, y0, 0), WzGePoint3d(x0 + size, y0 + size, 0),
                                WzGePoint3d(x0, y0 + size, 0)};
    ClipContourInput in{pts, 4, WzGeVector3d(0, 0, 1), size * size};
    ASSERT_TRUE(s.addContour(in, false));
}
}  // namespace

TEST(ClipPolyPlacementTest, SweepWorksWithToleranceRequestsOfZero)
{
    // Exact comparisons asked for (a fixed tolerance of 0 for both sets, or
    // a factor of 0): the sweep's grid must not become 0, whose snapping
    // made every point NaN.
    for (const int mode : {1, 2})
    {
        ClipSpace space;
        ClipPoly* s = space.createPoly();
        const ToleranceOverride zero{0.0, mode};
        s->setTolerance(zero, &zero);
        addSquare(*s, 0, 0, 4);
        addSquare(*s, 6, 0, 2);
        const SweepArea r = sweepArea(space, *s, {{-1, 1}, {9, 1}, {9, 2}, {-1, 2}});
        EXPECT_TRUE(r.bFinite) << mode;
        EXPECT_NEAR(r.area, 4 + 2, 1e-9) << mode;
        EXPECT_EQ(space.failedSweeps(), 0) << mode;
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyPlacementTest, ABoundaryPreparedForAHugePolygonIsNotKeptForSmallOnes)
{
    // A small boundary (two loops, so the sweep runs) and a polygon 1e12
    // times its size: the grid of that call is coarse next to the boundary.
    // Later calls with ordinary polygons must clip as the first one did,
    // not against the boundary snapped to the coarse grid.
    ClipSpace space;
    ClipPoly* s = space.createPoly();
    addSquare(*s, 0, 0, 1e-3);
    addSquare(*s, 2e-3, 0, 1e-3);
    const Ring small = {{-1e-3, 2e-4}, {4e-3, 2e-4}, {4e-3, 7e-4}, {-1e-3, 7e-4}};
    const double before = sweepArea(space, *s, small).area;
    EXPECT_NEAR(before, 2 * 1e-3 * 5e-4, 1e-15);
    sweepArea(space, *s, {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}});
    const double after = sweepArea(space, *s, small).area;
    EXPECT_NEAR(after, before, 1e-15);
    EXPECT_EQ(space.failedSweeps(), 0);
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyPlacementTest, ASmallTurnAtAShortEdgeFarOutIsNotCutByHalfSpaces)
{
    // A square 1e6 from the origin whose top edge steps up by 1e-9 over an
    // edge 1e-6 long: a real turn at that short edge, though within the
    // rounding its direction can carry. Taken for no turn, the contour
    // passed for convex and the short edge's side plane, tilted by 1e-3, cut
    // a wedge off the square's top right corner.
    const WzGePoint3d o(1e6, 1e6, 0);
    const Pt ring[] = {{0, 0}, {1000, 0}, {1000, 1000}, {500, 1000}, {500 - 1e-6, 1000 + 1e-9}, {0, 1000 + 1e-9}};
    std::vector<WzGePoint3d> pts;
    for (const Pt& p : ring) pts.push_back(WzGePoint3d(o.x + p.x, o.y + p.y, 0));
    ClipSpace space;
    ClipPoly* s = space.createPoly();
    ClipContourInput in{pts.data(), int(pts.size()), WzGeVector3d(0, 0, 1), 1e6};
    ASSERT_TRUE(s->addContour(in, false));
    EXPECT_FALSE(s->analyseConvexity());
    ClipChainList polygons, out;
    ClipChain* c = space.newChain();
    for (const Pt& p : Ring{{600, 900}, {1000, 900}, {1000, 1000}, {600, 1000}})
        c->appendVertex(space.newVertex(WzGePoint3d(o.x + p.x, o.y + p.y, 0)));
    polygons.append(c);
    ClipStats st;
    s->clipPolygons(polygons, out, st);
    double area = 0;
    for (ClipChain* r = out.pFirst; r; r = r->m_pNext)
        for (ClipVertex* v = r->pFirst; v; v = v->m_pNext)
        {
            const ClipVertex* w = v->m_pNext ? v->m_pNext : r->pFirst;
            area += ((v->point.x - o.x) * (w->point.y - o.y) - (w->point.x - o.x) * (v->point.y - o.y)) / 2;
        }
    EXPECT_NEAR(area, 400.0 * 100.0, 1e-3);
    polygons.releaseAll();
    out.releaseAll();
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyPlacementTest, SweepAgreesWithTheOracleOnACoarseGrid)
{
    // Two boundary rings and a polygon ring on a 6 x 6 grid: vertices on
    // other rings' edges, edges along edges, spikes and repeated vertices
    // everywhere. Joins laid bridges over part of an edge and holes along
    // an edge of their outer loop there (area right, edges outside the
    // region); in the world's XY plane, and tilted at and away from the
    // origin, where the figures are no longer exact.
    std::mt19937 rng(9604);
    int nCases = 0;
    for (const double offset : {-1.0, 0.0, 1e4})
        for (int k = 0; k < (offset < 0 ? 2000 : 800); ++k)
        {
            Placement pl = randomPlacement(rng, std::max(offset, 0.0));
            if (offset < 0)
            {
                pl.origin = WzGePoint3d(0, 0, 0);
                pl.u = WzGeVector3d(1, 0, 0);
                pl.v = WzGeVector3d(0, 1, 0);
                pl.n = WzGeVector3d(0, 0, 1);
            }
            const std::vector<Ring> boundary = {gridRing(rng, 3, 8, 6), gridRing(rng, 3, 6, 6)};
            const std::vector<Ring> polygon = {gridRing(rng, 3, 7, 6)};
            // A ring whose lobes cancel has no winding to compare.
            if (std::abs(shoelace(polygon[0])) < 0.5) continue;
            expectAgrees(run(pl, boundary, polygon, 2), 6, pl,
                         describe(pl) + " case " + std::to_string(k) + " boundary " + describe(boundary) + " polygon " +
                             describe(polygon));
            ++nCases;
        }
    EXPECT_GT(nCases, 3000);
}

TEST(ClipPolyPlacementTest, ALineNearlyAlongTheNormalFarOutIsClassifiedByTheBoundary)
{
    // A pentagon 1e7 from the origin and lines through its inside and its
    // outside, 3e-10 off its normal: not along the normal for the angle
    // test, but along all four sides of the box prism within the rounding
    // there. The pre-test called every such line a miss, so a line through
    // the inside was dropped whole (and kept whole by the inverted twin).
    std::mt19937 rng(9605);
    const Ring pentagon = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}};
    for (int k = 0; k < 8; ++k)
    {
        const Placement pl = randomPlacement(rng, 1e7);
        std::vector<WzGePoint3d> pts;
        for (const Pt& p : pentagon) pts.push_back(pl.boundary(p));
        for (const bool bInverted : {false, true})
        {
            ClipSpace space;
            ClipPoly* s = space.createPoly();
            ClipContourInput in{pts.data(), int(pts.size()), pl.n, shoelace(pentagon)};
            ASSERT_TRUE(s->addContour(in, bInverted));
            const WzGeVector3d dir = pl.n * 1.75 + pl.u * 4e-10 - pl.v * 2e-10;
            for (const bool bThrough : {true, false})
            {
                const WzGePoint3d p = pl.boundary(bThrough ? Pt{2, 2} : Pt{7, 2});
                ClipParamList crossings;
                const bool bStart = s->clipXLine(p, dir, crossings, nullptr);
                // Over the boundary's width the line stays within the
                // rounding of one point: it is inside or outside whole.
                EXPECT_TRUE(crossings.empty()) << k;
                EXPECT_EQ(bStart, s->checkPoint(p)) << k << " through " << bThrough << " inverted " << bInverted;
                EXPECT_EQ(bStart, bThrough != bInverted) << k << " through " << bThrough << " inverted " << bInverted;
                releaseCrossings(crossings);
            }
            delete s;
            EXPECT_FALSE(space.hasLiveRecords());
        }
    }
}

TEST(ClipPolyPlacementTest, ACrossingNearACornerFarOutStaysOnItsEdge)
{
    // A polygon edge crossing a boundary edge 1/32 before its end corner,
    // which lies just outside the polygon. 1e7 from the origin the parameter
    // tolerance is 1e-3, and the crossing was taken to the corner and on to
    // the next edge: the corner came into the result, the lifting of it
    // failed and the traversal fell back to point tests that traced loops
    // far outside the polygon.
    const std::vector<Ring> boundary = {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}};
    const std::vector<std::vector<Ring>> polygons = {
        {{{50, 50}, {200, 50}, {200, 99.96875}, {50, 99.96875}}},
        {{{50, 50}, {99.96875, 50}, {99.96875, 200}, {50, 200}}},
        // Both ends of one boundary edge, and a steep edge past the corner.
        {{{0.03125, 50}, {99.96875, 50}, {99.96875, 150}, {0.03125, 150}}},
        {{{60, 40}, {100.0625, 99.9375}, {60, 120}}},
    };
    std::mt19937 rng(9606);
    for (int k = 0; k < 8; ++k)
    {
        Placement pl = randomPlacement(rng, 1e7);
        pl.height = 3;
        pl.tiltX = 0.01;
        for (std::size_t i = 0; i < polygons.size(); ++i)
            for (const int method : {2, 3})
                expectAgrees(run(pl, boundary, polygons[i], method), 200, pl,
                             "polygon " + std::to_string(i) + " method " + std::to_string(method) + describe(pl));
    }
}

TEST(ClipPolyPlacementTest, AGroupWhoseOuterLoopSpansNoPlaneTakesItsHolesPlane)
{
    // An outer loop of one repeated point, or of points on a line, with a
    // hole that has area (even-odd: the hole's inside is the polygon). The
    // boundary corners inside were lifted with the outer loop's normal: the
    // world's +Z for a point, the rounding's direction for a line far out,
    // which put them units off the polygon's plane.
    const std::vector<Ring> boundary = {{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{2, 2}, {3, 2}, {3, 3}, {2, 3}}};
    const Ring hole = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    const std::vector<Ring> outers = {{{4, 4}, {4, 4}, {4, 4}}, {{-3, -1}, {9, 3}, {3, 1}, {9, 3}}};
    std::mt19937 rng(9607);
    for (const double offset : {0.0, 1e7})
        for (int k = 0; k < 6; ++k)
        {
            Placement pl = randomPlacement(rng, offset);
            pl.height = 2;
            pl.tiltX = 0.25;
            pl.tiltY = -0.5;
            for (std::size_t i = 0; i < outers.size(); ++i)
                for (const int method : {2, 3})
                    expectAgrees(run(pl, boundary, {outers[i], hole}, method), 9, pl,
                                 "outer " + std::to_string(i) + " method " + std::to_string(method) + describe(pl));
        }
}

TEST(ClipPolyPlacementTest, AContourRunningBackAlongItselfIsNotConvex)
{
    // A spike whose way back overshoots the corner it left from: the
    // turns around it all have one sign and wind round once, as a convex
    // contour's do, when the rounding makes the half turn at its tip count
    // backwards. Taken for convex, the spike's side planes cut away the
    // region beside it: a box there was answered outside and polygons
    // there were dropped.
    const Ring spiked = {{-19.25, -19.25}, {11.5, -19.25}, {1, 1}, {-1, 3}, {2, 0}, {1, 5}};
    const Ring square = {{-0.75, -0.75}, {-0.25, -0.75}, {-0.25, -0.25}, {-0.75, -0.25}};
    std::mt19937 rng(9608);
    for (int k = 0; k < 24; ++k)
    {
        const Placement pl = randomPlacement(rng, k < 12 ? 1e4 : 0.0);
        std::vector<WzGePoint3d> pts;
        for (const Pt& p : spiked) pts.push_back(pl.boundary(p));
        ClipSpace space;
        ClipPoly* s = space.createPoly();
        ClipContourInput in{pts.data(), int(pts.size()), pl.n, shoelace(spiked)};
        ASSERT_TRUE(s->addContour(in, false));
        EXPECT_FALSE(s->analyseConvexity()) << k;
        const WzGePoint3d inside = pl.boundary({-0.5, -0.5});
        ASSERT_TRUE(s->checkPoint(inside)) << k;
        const ClipBox box{pl.boundary({-0.75, -0.75}), pl.u * 0.5, pl.v * 0.5, pl.n * 0.25};
        // Crossing is a cautious answer; outside is wrong.
        EXPECT_NE(s->checkBox(box, true), 0) << k;
        ClipChainList polygons, out;
        ClipChain* c = space.newChain();
        for (const Pt& p : square) c->appendVertex(space.newVertex(pl.boundary(p)));
        polygons.append(c);
        ClipStats st;
        s->clipPolygons(polygons, out, st);
        double area = 0;
        for (ClipChain* r = out.pFirst; r; r = r->m_pNext)
            for (ClipVertex* v = r->pFirst; v; v = v->m_pNext)
            {
                const Pt p = pl.inPlane(v->point);
                const Pt q = pl.inPlane((v->m_pNext ? v->m_pNext : r->pFirst)->point);
                area += (p.x * q.y - q.x * p.y) / 2;
            }
        EXPECT_NEAR(area, 0.25, 1e-6) << k;
        polygons.releaseAll();
        out.releaseAll();
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyPlacementTest, PolygonsFarLargerThanTheBoundaryDoNotFailTheSweep)
{
    // Polygons a million times the boundary's size: the search for a
    // ring's lowest point compared points within the tolerance, where one a
    // little lower but farther right and one a little higher but farther
    // left each beat the other, and went round until its budget failed the
    // run (the group was lost, 8 runs in 3,000).
    struct Case
    {
        std::vector<Ring> boundary, polygon;
    };
    const std::vector<Case> cases = {
        {{{{12, 4}, {2, 2}, {12, 2}, {7, 5}, {8, 3}, {1, 8}}, {{7, 0}, {12, 2}, {4, 9}}},
         {{{6000006, 2000006}, {5000006, 6}, {2, 3}}, {{1000006, -2999994}, {1000006, 4000006}, {5, 5}}}},
        {{{{10, 0}, {9, 12}, {11, 0}, {6, 9}, {4, 7}, {0, 8}, {12, 3}}, {{1, 2}, {11, 4}, {0, 3}, {6, 2}, {11, 7}}},
         {{{7, 8}, {-5999994, 6}, {-1999994, -3999994}, {5000006, -1999994}, {6, -999994}},
          {{1000006, -1999994}, {6000006, 3000006}, {-999994, 2000006}, {4000006, 3000006}, {6, -999994}, {7, 7}, {12, 6}}}},
        {{{{7, 4}, {3, 7}, {9, 8}, {2, 10}, {0, 4}, {5, 10}, {7, 4}, {12, 0}}, {{8, 2}, {2, 9}, {6, 12}, {12, 0}}},
         {{{-5999994, -3999994}, {4000006, 6}, {1, 5}, {4, 12}, {-4999994, -2999994}, {0, 11}},
          {{5000006, 6000006}, {1000006, 5000006}, {6, 4000006}, {3000006, -999994}}}},
        {{{{12, 0}, {1, 12}, {9, 1}, {1, 7}}, {{2, 0}, {2, 5}, {4, 3}, {12, 10}, {10, 1}}},
         {{{4000006, 6}, {5, 1}, {1, 6}}, {{6, -999994}, {7, 7}, {9, 7}, {9, 4}, {6000006, 4000006}, {12, 0}}}},
        {{{{0, 4}, {1, 6}, {12, 10}, {5, 0}, {1, 4}, {4, 5}, {7, 5}, {5, 5}}, {{7, 1}, {0, 12}, {2, 8}, {12, 12}, {6, 9}, {4, 9}}},
         {{{4, 5}, {-2999994, 1000006}, {3, 2}, {12, 7}, {5, 8}, {3, 7}}, {{-2999994, -999994}, {11, 4}, {4, 4}}}},
    };
    Placement flat;
    flat.origin = WzGePoint3d(0, 0, 0);
    flat.u = WzGeVector3d(1, 0, 0);
    flat.v = WzGeVector3d(0, 1, 0);
    flat.n = WzGeVector3d(0, 0, 1);
    for (std::size_t k = 0; k < cases.size(); ++k)
        expectAgrees(run(flat, cases[k].boundary, cases[k].polygon, 2), 12e6, flat, "case " + std::to_string(k));
}

TEST(ClipPolyPlacementTest, ABoxSeenFlatIsNotAnsweredByOneFaceOfIt)
{
    // A parallelepiped whose first two edges are parallel (a slab seen
    // edge-on along the boundary's normal) from inside a self-crossing
    // contour to far outside it. Its projected outline went round the
    // projection of one face only, a stub inside the contour, and the box
    // was answered wholly inside or, for the inverted contour, outside.
    const Ring bowTie = {{0, 0.25}, {1, 5}, {-3, -2}, {1, -2}};
    std::mt19937 rng(9609);
    for (int k = 0; k < 9; ++k)
    {
        Placement pl = randomPlacement(rng, k < 4 ? 1e4 : 0.0);
        if (k == 8)
        {
            // Where the fuzz harness found it: turned by 2.46 about an axis
            // at (0.98, 0.49) rad, 1e4 from the origin.
            const double a0 = 200 * 0.0246, a1 = 40 * 0.0123, angle = 100 * 0.0246;
            const WzGeVector3d axis(std::cos(a0) * std::sin(a1), std::sin(a0) * std::sin(a1), std::cos(a1));
            auto turn = [&](const WzGeVector3d& v) {
                return v * std::cos(angle) + axis.crossProduct(v) * std::sin(angle) +
                       axis * (axis.dotProduct(v) * (1 - std::cos(angle)));
            };
            pl.u = turn(WzGeVector3d(1, 0, 0));
            pl.v = turn(WzGeVector3d(0, 1, 0));
            pl.n = pl.u.crossProduct(pl.v);
            pl.origin = WzGePoint3d(0, 0, 0) + turn(WzGeVector3d(0.6, -0.48, 0.64)) * 1e4;
        }
        std::vector<WzGePoint3d> pts;
        for (const Pt& p : bowTie) pts.push_back(pl.boundary(p));
        for (const bool bInverted : {false, true})
        {
            ClipSpace space;
            ClipPoly* s = space.createPoly();
            ClipContourInput in{pts.data(), int(pts.size()), pl.n, shoelace(bowTie)};
            ASSERT_TRUE(s->addContour(in, bInverted));
            ASSERT_NE(s->checkPoint(pl.boundary({-0.25, -0.25})), s->checkPoint(pl.boundary({-25.5, -25.5}))) << k;
            // The third edge along the normal, or off it by a trace.
            for (const double lean : {0.0, 1e-12, 1e-9, 1e-6})
            {
                const ClipBox box{pl.boundary({-0.25, -0.25}) - pl.n * 0.25, (pl.u + pl.v) * -0.25,
                                  (pl.u + pl.v) * -25.0, pl.n * -25.0 + (pl.u - pl.v) * lean};
                EXPECT_EQ(s->checkBox(box, true), -1) << k << " inverted " << bInverted << " lean " << lean;
            }
            delete s;
            EXPECT_FALSE(space.hasLiveRecords());
        }
    }
}

TEST(ClipPolyPlacementTest, ALongCombKeepsItsAreaInBoundedWork)
{
    // 40,000 teeth edges whose x ranges all overlap: the search for edges
    // running back over each other tested every pair (seconds), now it stops
    // at its budget and the loop stays as the sweep made it.
    ClipSpace space;
    ClipPoly* s = space.createPoly();
    const int teeth = 10000;
    addSquare(*s, -1, -1, 4.0 * teeth + 20);
    Ring comb;
    for (int i = 0; i < teeth; ++i)
    {
        const double a = 0.5 + 1e-3 * i, b = 10 + 1e-3 * i;
        comb.push_back({a, 2.0 * i + 1});
        comb.push_back({b, 2.0 * i + 1});
        comb.push_back({b, 2.0 * i + 2});
        comb.push_back({a, 2.0 * i + 2});
    }
    comb.push_back({0, 2.0 * teeth + 1});
    comb.push_back({0, 0});
    std::reverse(comb.begin(), comb.end());
    const SweepArea r = sweepArea(space, *s, comb);
    EXPECT_NEAR(r.area, std::abs(shoelace(comb)), 1e-6);
    EXPECT_EQ(space.failedSweeps(), 0);
    delete s;
    EXPECT_FALSE(space.hasLiveRecords());
}

TEST(ClipPolyPlacementTest, AFanOfManyTeethFromOnePointFailsInBoundedWork)
{
    // Every edge of a fan from one point stays active across every
    // scanbeam: 40,000 teeth took minutes. The sweep stops at its work
    // budget and the failure is counted; a small fan is clipped in full.
    // The budget is lowered so that reaching it stays cheap here; the
    // default only moves where the run stops.
    for (const int teeth : {40000, 200})
    {
        SCOPED_TRACE(teeth);
        ClipSpace space;
        space.polyClipper()->setEdgeVisitBudget(5'000'000);
        ClipPoly* s = space.createPoly();
        addSquare(*s, -200, -1, 400);
        Ring fan;
        for (int i = 0; i < teeth; ++i)
        {
            const double a0 = 0.1 + 2.9 * i / teeth, a1 = a0 + 1.45 / teeth;
            fan.push_back({0, 0});
            fan.push_back({100 * std::cos(a0), 100 * std::sin(a0)});
            fan.push_back({100 * std::cos(a1), 100 * std::sin(a1)});
        }
        const SweepArea r = sweepArea(space, *s, fan);
        if (teeth > 1000)
        {
            EXPECT_EQ(space.failedSweeps(), 1);
            EXPECT_EQ(r.area, 0.0);
        }
        else
        {
            // Each tooth is a sliver triangle of two sides 100 long.
            EXPECT_NEAR(r.area, teeth * 0.5 * 100 * 100 * std::sin(1.45 / teeth), 1e-6);
            EXPECT_EQ(space.failedSweeps(), 0);
        }
        delete s;
        EXPECT_FALSE(space.hasLiveRecords());
    }
}

TEST(ClipPolyPlacementTest, HolesTouchingOtherLoopsKeepTheirArea)
{
    // Result holes that share an edge or a point with another loop, nested
    // holes and spikes run back along an edge: merging and splitting them
    // keeps the region the oracle gives, whichever method is asked for.
    struct Case
    {
        std::vector<Ring> boundary, polygon;
    };
    const std::vector<Case> cases = {
        // A hole with an island in it, the polygon over all.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {5, 1}, {5, 5}, {1, 5}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
         {{{-1, -1}, {7, -1}, {7, 7}, {-1, 7}}}},
        // A hole touching the outer loop at a point only.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{0, 3}, {3, 1}, {3, 5}}}, {{{-1, -1}, {7, -1}, {7, 7}, {-1, 7}}}},
        // A hole along part of an edge of the outer loop.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{2, 0}, {4, 0}, {4, 2}, {2, 2}}}, {{{-1, -1}, {7, -1}, {7, 7}, {-1, 7}}}},
        // The polygon's hole shares a whole edge with the boundary's hole.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
         {{{-1, -1}, {7, -1}, {7, 7}, {-1, 7}}, {{2, 1}, {4, 1}, {4, 2}, {2, 2}}}},
        // Two holes side by side sharing an edge.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{3, 1}, {5, 1}, {5, 3}, {3, 3}}},
         {{{-1, -1}, {7, -1}, {7, 7}, {-1, 7}}}},
        // Spikes of no area, one running back over part of an edge.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}}, {{{1, 1}, {5, 1}, {5, 3}, {3, 3}, {3, 5}, {3, 3}, {1, 3}}}},
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {2, 1}, {2, 5}, {1, 5}}}, {{{0, 1}, {6, 1}, {6, 5}, {0, 5}, {0, 3}, {2, 3}, {0, 3}}}},
        // The polygon across a hole holding an island.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {5, 1}, {5, 5}, {1, 5}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
         {{{1, 0}, {5, 0}, {5, 6}, {1, 6}}}},
        // A hole sharing an edge with a hole that shares one with the outer loop.
        {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{0, 2}, {2, 2}, {2, 4}, {0, 4}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
         {{{-1, -1}, {7, -1}, {7, 7}, {-1, 7}}}},
    };
    for (const bool bTilted : {false, true})
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            Placement pl;
            pl.origin = WzGePoint3d(0, 0, 0);
            pl.u = WzGeVector3d(1, 0, 0);
            pl.v = WzGeVector3d(0, 1, 0);
            pl.n = WzGeVector3d(0, 0, 1);
            if (bTilted)
            {
                std::mt19937 rng{unsigned(k)};
                pl = randomPlacement(rng, 1e5);
            }
            // The traversal method hands boundaries whose contours touch
            // to the sweep: its walk took too much area for them.
            for (const int method : {2, 3})
                expectAgrees(run(pl, cases[k].boundary, cases[k].polygon, method), 6, pl,
                             "case " + std::to_string(k) + (bTilted ? " tilted" : "") + " method " + std::to_string(method));
        }
}

}  // namespace ClipPolyPlacementTests
