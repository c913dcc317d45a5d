// Drives the clip space with plane shapes decoded from bytes and clips
// polylines, lines, rays, arcs and polygons (with holes) through them.
// Layout of an input:
//   byte 0  bits 0-2: plane count - 1 (1 to 8); bit 3: raw doubles instead of
//           small grid values; bit 4: log every call into a memory stream;
//           bit 5: sections enabled; bit 6: a polygon shape follows the planes;
//           bit 7: a placement byte follows (bits 0-1: offset from the origin
//           0, 1e4, 1e7 or 1e9; bits 2-4: polygons scaled by 10^k, k <= 6;
//           bits 5-7: polygons raised by 10^(k-1) off the boundary's plane)
//           and three bytes of a rotation: every point, plane and contour
//           is moved by that rigid motion, which the checks undo
//   per plane: origin (3 values), normal (3 values), tolerance mode byte
//   polygon shape: a byte (bits 0-1: contour count - 1, bit 2 onwards: the
//           inverted flags), per contour a point count byte and its points
//           in z = 0 (any order: self-crossing outlines are welcome)
//   then commands until the bytes run out: a byte picks polyline, line, ray,
//   arc or polygon, followed by its counts and values.
// Checks: every kept piece of a polyline, line, ray or arc and every vertex of
// a kept polygon lies on the kept side of every plane (within a tolerance
// scaled by the coordinates), when no input value exceeds 1e12; no pooled record is
// left referenced once the results are released. A sixth command makes a
// simple polygon (grid points ordered by angle around a centre inside their
// kernel, with an optional square hole well inside): on the grid, the areas
// kept by the first plane and by its opposite add up to the whole (grid
// values put many vertices exactly on the plane). With a polygon shape, every
// kept vertex also lies inside its boundary or within a tolerance of it, and
// a seventh command runs the sweep-line clipper itself on two polygon sets
// under all four operations (an intersection's vertices lie in or on both).
// The section caps built at the end lie inside every shape too.
// Errors reported as WzError are allowed; anything else aborts.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/clip/HvClipPositions.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/poly/HvClipPoly.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "tests/geometry/clip/ClipRegionArea.h"

namespace
{
using namespace HvClip;

// The line of the failed check goes to the report.
[[noreturn]] void failAt(int line)
{
    std::fprintf(stderr, "ClipSpaceFuzzer: check at line %d failed\n", line);
    std::abort();
}
#define fail() failAt(__LINE__)

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool raw = false;
    bool more() const { return pos < size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    double value()
    {
        if (!raw) return double(std::int8_t(byte())) / 4;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    WzGePoint3d point()
    {
        const double x = value(), y = value(), z = value();
        return WzGePoint3d(x, y, z);
    }
};

// Values whose products with a plane's values stay far from overflowing: the
// kept-side check is made only for such inputs (the clipping runs for all).
bool finite(const WzGePoint3d& p)
{
    return std::fabs(p.x) <= 1e12 && std::fabs(p.y) <= 1e12 && std::fabs(p.z) <= 1e12;
}

// The rigid motion every input is moved by: a rotation about an axis and an
// offset (boundaries in tilted planes far from the origin).
struct Placement
{
    WzGeVector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    WzGeVector3d offset{0, 0, 0};
    double scale = 1.0;   // polygon commands' size
    double height = 0.0;  // polygon commands' height over z = 0
    WzGePoint3d apply(const WzGePoint3d& p) const
    {
        return WzGePoint3d(0, 0, 0) + offset + x * p.x + y * p.y + z * p.z;
    }
    WzGeVector3d rotate(const WzGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    WzGePoint3d undo(const WzGePoint3d& p) const
    {
        const WzGeVector3d d = p - (WzGePoint3d(0, 0, 0) + offset);
        return WzGePoint3d(d.dotProduct(x), d.dotProduct(y), d.dotProduct(z));
    }
    // The rounding that moving far out adds to every coordinate.
    double slack() const { return 1e-11 * (std::fabs(offset.x) + std::fabs(offset.y) + std::fabs(offset.z)); }
};

Placement readPlacement(std::uint8_t b, std::uint8_t a0, std::uint8_t a1, std::uint8_t a2)
{
    Placement pl;
    const double offsets[4] = {0.0, 1e4, 1e7, 1e9};
    const double ax = std::cos(a0 * 0.0246) * std::sin(a1 * 0.0123), ay = std::sin(a0 * 0.0246) * std::sin(a1 * 0.0123),
                 az = std::cos(a1 * 0.0123);
    const WzGeVector3d axis(ax, ay, az);
    const double angle = a2 * 0.0246;
    const double c = std::cos(angle), s = std::sin(angle);
    auto turn = [&](const WzGeVector3d& v) { return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1 - c)); };
    pl.x = turn(WzGeVector3d(1, 0, 0));
    pl.y = turn(WzGeVector3d(0, 1, 0));
    pl.z = pl.x.crossProduct(pl.y);
    pl.offset = turn(WzGeVector3d(0.6, -0.48, 0.64)) * offsets[b & 3];
    pl.scale = std::pow(10.0, std::min(6, (b >> 2) & 7));
    const int h = (b >> 5) & 7;
    pl.height = h == 0 ? 0.0 : std::pow(10.0, h - 1);
    return pl;
}

struct Checker
{
    Placement place;
    // The largest coordinate of the polygon being clipped: its vertices are
    // exact to a fraction of it (a polygon far larger than the boundary).
    double polygonSpan = 0.0;
    std::vector<ClipPlaneRecord> planes;
    std::vector<double> tolerances;
    bool finiteInput = true;
    ClipPoly* pPoly = nullptr;
    std::vector<std::vector<WzGePoint3d>> contours;
    // Inside the polygon shape, or near its boundary.
    bool nearOrInsidePoly(const WzGePoint3d& p) const { return pPoly->checkPoint(p) || nearPolyBoundary(p); }
    // p in world coordinates (placed).
    bool nearPolyBoundary(const WzGePoint3d& w) const
    {
        const WzGePoint3d p = place.undo(w);
        double scale = 1.0 + std::fabs(p.x) + std::fabs(p.y) + 1e5 * place.slack();
        for (const auto& c : contours)
            for (std::size_t k = 0; k < c.size(); ++k)
            {
                const WzGePoint3d& a = c[k];
                const WzGePoint3d& b = c[(k + 1) % c.size()];
                scale = std::max(scale, 1.0 + std::fabs(a.x) + std::fabs(a.y));
                const double ex = b.x - a.x, ey = b.y - a.y;
                const double l2 = ex * ex + ey * ey;
                double t = l2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / l2 : 0;
                t = std::max(0.0, std::min(1.0, t));
                // A polygon far larger than the boundary moves the boundary's
                // points by the rounding of its own coordinates (1e-13 of
                // them), as the plane checks below allow for too.
                if (std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey)) <= 1e-6 * scale + 1e-12 * polygonSpan)
                    return true;
            }
        return false;
    }
    // The kept side within rounding: relative to the sizes involved.
    void expectKept(const WzGePoint3d& p) const
    {
        if (!finiteInput || !finite(p)) return;
        if (pPoly && !nearOrInsidePoly(p))
        {
            const WzGePoint3d u = place.undo(p);
            std::fprintf(stderr, "kept point %g %g %g (placed back) outside the polygon shape\n", u.x, u.y, u.z);
            fail();
        }
        // The planes are checked where they were made, before the placement.
        const WzGePoint3d q = place.undo(p);
        for (std::size_t k = 0; k < planes.size(); ++k)
        {
            const ClipPlaneRecord& pl = planes[k];
            const double scale = std::fabs(pl.normal.x * q.x) + std::fabs(pl.normal.y * q.y) +
                                 std::fabs(pl.normal.z * q.z) + std::fabs(pl.d) + 1.0;
            if (pl.value(q) < -1e-7 * scale - tolerances[k] - (place.slack() + 1e-12 * polygonSpan) * pl.normal.length())
            {
                std::fprintf(stderr, "kept point %g %g %g at %g from plane %zu (scale %g)\n", q.x, q.y, q.z,
                             pl.value(q), k, scale);
                fail();
            }
        }
    }
};

using ClipRegionArea::regionArea;

// A simple polygon in z = 0 from grid points: ordered by angle around the
// centre, which must lie in their kernel (no angular gap of half a turn);
// the hole, when it fits well inside, is a clockwise square around the centre.
bool simplePolygon(Input& in, std::vector<WzGePoint3d>& outline, std::vector<WzGePoint3d>& hole)
{
    const WzGePoint3d c(in.value(), in.value(), 0);
    std::vector<std::pair<double, WzGePoint3d>> byAngle;
    const int n = 3 + in.byte() % 10;
    for (int k = 0; k < n; ++k)
    {
        const WzGePoint3d p(in.value(), in.value(), 0);
        if (p.x == c.x && p.y == c.y) continue;
        byAngle.emplace_back(std::atan2(p.y - c.y, p.x - c.x), p);
    }
    std::sort(byAngle.begin(), byAngle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < byAngle.size(); ++k)
    {
        if (k > 0 && byAngle[k].first == byAngle[k - 1].first) return false;
        const double next = k + 1 < byAngle.size() ? byAngle[k + 1].first : byAngle[0].first + 2 * 3.14159265358979323846;
        if (next - byAngle[k].first >= 3.1) return false;
        outline.push_back(byAngle[k].second);
    }
    if (outline.size() < 3) return false;
    const double h = double(in.byte() % 4) / 8;  // half the hole's side; 0: none
    if (h == 0) return true;
    // Well inside: the centre's distance to every edge exceeds the hole's diagonal.
    for (std::size_t k = 0; k < outline.size(); ++k)
    {
        const WzGePoint3d& a = outline[k];
        const WzGePoint3d& b = outline[(k + 1) % outline.size()];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double d = std::fabs(ex * (c.y - a.y) - ey * (c.x - a.x)) / std::hypot(ex, ey);
        if (!(d > 2 * h)) return true;
    }
    hole = {WzGePoint3d(c.x - h, c.y - h, 0), WzGePoint3d(c.x - h, c.y + h, 0), WzGePoint3d(c.x + h, c.y + h, 0),
            WzGePoint3d(c.x + h, c.y - h, 0)};
    return true;
}

void checkAreasAddUp(Input& in, const ClipPlaneRecord& plane)
{
    std::vector<WzGePoint3d> outline, hole;
    if (!simplePolygon(in, outline, hole)) return;
    // A plane holding the polygon keeps all of it on both sides.
    if (plane.normal.x == 0 && plane.normal.y == 0) return;
    double whole = 0, kept = 0;
    for (const ClipPlaneRecord& pl : {plane, ClipPlaneRecord{plane.origin, -plane.normal, -plane.d}})
    {
        ClipSpace space;
        ClipPlane* p = space.createPlane(pl, false, nullptr, nullptr);
        space.addShape(p);
        ClipChainList chains;
        for (const std::vector<WzGePoint3d>* pLoop : {&outline, &hole})
        {
            if (pLoop->empty()) continue;
            ClipChain* c = space.newChain();
            for (const WzGePoint3d& q : *pLoop) c->appendVertex(space.newVertex(q));
            if (pLoop == &hole) c->flags |= ClipChain::kHole;
            chains.append(c);
        }
        whole = regionArea(chains);
        space.clipPolygons(chains);
        kept += regionArea(chains);
        chains.releaseAll();
        space.removeShape(p, true);
        if (space.hasLiveRecords()) fail();
    }
    if (std::fabs(kept - whole) > 1e-9 * whole + 1e-12) fail();
}

// Even-odd membership of a point in a set of rings, or near one of them.
bool inOrOnRings(const std::vector<std::vector<WzGePoint3d>>& rings, const WzGePoint3d& p)
{
    bool bIn = false;
    double scale = 1.0 + std::fabs(p.x) + std::fabs(p.y);
    for (const auto& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        {
            const WzGePoint3d& a = r[j];
            const WzGePoint3d& b = r[i];
            scale = std::max(scale, 1.0 + std::fabs(a.x) + std::fabs(a.y));
            if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) bIn = !bIn;
        }
    if (bIn) return true;
    for (const auto& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        {
            const double ex = r[i].x - r[j].x, ey = r[i].y - r[j].y;
            const double l2 = ex * ex + ey * ey;
            double t = l2 > 0 ? ((p.x - r[j].x) * ex + (p.y - r[j].y) * ey) / l2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            if (std::hypot(p.x - (r[j].x + t * ex), p.y - (r[j].y + t * ey)) <= 1e-6 * scale) return true;
        }
    return false;
}

void runSweep(Input& in, ClipSpace& space)
{
    std::vector<std::vector<WzGePoint3d>> sets[2];
    bool bFinite = true;
    for (auto& set : sets)
    {
        const int nRings = 1 + in.byte() % 3;
        for (int r = 0; r < nRings; ++r)
        {
            std::vector<WzGePoint3d> ring(3 + in.byte() % 10);
            for (WzGePoint3d& p : ring)
            {
                p = in.point();
                p.z = 0;
                // Non-finite points never reach the engine.
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = WzGePoint3d(0, 0, 0);
                if (!finite(p)) bFinite = false;
            }
            set.push_back(ring);
        }
    }
    PolyClip clip(&space, PolyClip::kPreserveCollinear);
    clip.m_bStrictlySimple = (in.byte() & 1) != 0;
    for (int type = 0; type < 2; ++type)
        for (const auto& ring : sets[type])
        {
            ClipChain* c = space.newChain();
            for (const WzGePoint3d& p : ring) c->appendVertex(space.newVertex(p));
            clip.addPath(*c, type, true);
            clipRelease(c);
        }
    for (int op = 0; op < 4; ++op)
    {
        PolyTree tree(&space);
        const bool bOk = clip.execute(op, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd);
        if (!bOk && tree.nodeCount() != 0) fail();
        ClipChainList out;
        treeToChains(tree, out);
        if (op == PolyClip::kIntersection && bFinite)
            for (ClipChain* c = out.pFirst; c; c = c->m_pNext)
                for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
                    if (!inOrOnRings(sets[0], v->point) || !inOrOnRings(sets[1], v->point)) fail();
        out.releaseAll();
    }
}

// A box, parallelepiped or sphere against the polygon shape: an answer of
// inside (outside) needs every sample point inside (outside) or on the
// boundary.
void checkVolume(Input& in, Checker& check)
{
    ClipPoly& s = *check.pPoly;
    const std::uint8_t kind = in.byte();
    const bool bPrecise = (kind & 4) != 0;
    const WzGePoint3d o = check.place.apply(in.point());
    std::vector<WzGePoint3d> samples;
    int answer = -1;
    if ((kind & 3) == 2)
    {
        const double r = std::fabs(in.value());
        if (!finite(o) || !(r < 1e9)) return;
        answer = s.checkSphere(o, r, bPrecise);
        samples.push_back(o);
        for (int k = 0; k < 3; ++k)
            for (double sg : {-1.0, 1.0})
            {
                WzGePoint3d q = o;
                (k == 0 ? q.x : k == 1 ? q.y : q.z) += sg * r;
                samples.push_back(q);
            }
    }
    else
    {
        ClipBox box{o, WzGeVector3d(in.value(), in.value(), 0), WzGeVector3d(in.value(), in.value(), 0),
                    WzGeVector3d(0, 0, in.value())};
        if ((kind & 3) == 0)
        {
            // Axis-aligned, from the first edge's extents.
            box.u = WzGeVector3d(std::fabs(box.u.x), 0, 0);
            box.v = WzGeVector3d(0, std::fabs(box.v.y), 0);
            box.w = WzGeVector3d(0, 0, std::fabs(box.w.z));
        }
        else
        {
            box.u = check.place.rotate(box.u);
            box.v = check.place.rotate(box.v);
            box.w = check.place.rotate(box.w);
        }
        for (const WzGeVector3d& e : {box.u, box.v, box.w})
            if (!finite(WzGePoint3d(e.x, e.y, e.z))) return;
        if (!finite(o)) return;
        answer = (kind & 3) == 0 ? s.checkExtents(o, o + box.u + box.v + box.w, bPrecise) : s.checkBox(box, bPrecise);
        WzGePoint3d corners[8];
        boxCorners(box, corners);
        samples.assign(corners, corners + 8);
        samples.push_back(o + (box.u + box.v + box.w) / 2);
    }
    if (answer < -1 || answer > 1) fail();
    if (!check.finiteInput || answer == -1) return;
    for (const WzGePoint3d& q : samples)
    {
        if (check.nearPolyBoundary(q)) continue;
        if (s.checkPoint(q) != (answer == 1))
        {
            const WzGePoint3d u = check.place.undo(q);
            std::fprintf(stderr, "volume kind %d answered %d, point %.17g %.17g %.17g (placed back) is %s\n", kind, answer,
                         u.x, u.y, u.z, answer == 1 ? "outside" : "inside");
            if (std::getenv("CLIP_FUZZ_TRACE"))
            {
                for (const auto& ct : check.contours)
                {
                    std::fprintf(stderr, "contour");
                    for (const WzGePoint3d& c : ct) std::fprintf(stderr, " {%.17g, %.17g}", c.x, c.y);
                    std::fprintf(stderr, "\n");
                }
                for (const WzGePoint3d& c : samples)
                {
                    const WzGePoint3d w = check.place.undo(c);
                    std::fprintf(stderr, "sample %.17g %.17g %.17g\n", w.x, w.y, w.z);
                }
            }
            fail();
        }
    }
}

void runCommands(Input& in, ClipSpace& space, Checker& check)
{
    for (int steps = 0; in.more() && steps < 64; ++steps)
    {
        const std::uint8_t op = in.byte() % (check.pPoly ? 8 : 6);
        if (std::getenv("CLIP_FUZZ_TRACE")) std::fprintf(stderr, "command %d\n", op);
        if (op == 6)
        {
            runSweep(in, space);
            continue;
        }
        if (op == 7)
        {
            checkVolume(in, check);
            continue;
        }
        if (op == 5)
        {
            // Grid values only: raw doubles are far from exact.
            if (!in.raw) checkAreasAddUp(in, check.planes.front());
            continue;
        }
        ClipIntervalList list;
        switch (op)
        {
        case 0:  // polyline
        {
            std::vector<WzGePoint3d> pts(2 + in.byte() % 12);
            for (WzGePoint3d& p : pts)
            {
                p = check.place.apply(in.point());
                if (!finite(p)) check.finiteInput = false;
            }
            space.clipPolyline(std::uint32_t(pts.size() - 1), pts.data(), list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                if (!i->pStart || !i->pEnd) fail();
                if (i->pStart->segment < 0 || i->pEnd->segment >= int(pts.size() - 1)) fail();
                if (isPositionBefore(*i->pEnd, *i->pStart)) fail();
                for (const ClipParam* p : {i->pStart, i->pEnd})
                    check.expectKept(pointOnPolyline(pts.data(), p->segment, p->t));
            }
            break;
        }
        case 1:  // infinite line
        case 2:  // ray
        {
            const WzGePoint3d p = check.place.apply(in.point());
            const WzGePoint3d q = check.place.apply(in.point());
            if (!finite(p) || !finite(q)) check.finiteInput = false;
            const WzGeVector3d d = q - p;
            if (std::getenv("CLIP_FUZZ_TRACE"))
            {
                const WzGePoint3d u = check.place.undo(p), w = check.place.undo(q);
                std::fprintf(stderr, "line %g %g %g -> %g %g %g\n", u.x, u.y, u.z, w.x, w.y, w.z);
                for (const auto& ct : check.contours)
                {
                    std::fprintf(stderr, "contour");
                    for (const WzGePoint3d& c : ct) std::fprintf(stderr, " {%g, %g}", c.x, c.y);
                    std::fprintf(stderr, "\n");
                }
            }
            if (op == 1) space.clipXLine(p, d, list);
            else space.clipRay(p, d, list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                if (op == 2 && !i->pStart) fail();
                // Bounded ends lie on the kept side; unbounded lines were
                // parallel to the planes that did not bound them.
                if (i->pStart && std::fabs(i->pStart->t) < 1e6) check.expectKept(pointOnLine(p, d, i->pStart->t));
                if (i->pEnd && std::fabs(i->pEnd->t) < 1e6) check.expectKept(pointOnLine(p, d, i->pEnd->t));
            }
            break;
        }
        case 3:  // arc
        {
            const WzGePoint3d c = check.place.apply(in.point());
            WzGeVector3d n = check.place.rotate(WzGeVector3d(in.value(), in.value(), in.value()));
            const double r = std::fabs(in.value()) + 0.25;
            const double a0 = in.value(), span = std::fabs(in.value()) + 0.1;
            if (!finite(c) || !std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(span) || span > 6.28 ||
                !(n.length() > 1e-3) || !std::isfinite(n.length()) || r > 1e6 || std::fabs(a0) > 1e3)
                break;
            n /= n.length();
            const WzGeCircArc3d arc(c, n, n.perpVector(), r, a0, a0 + span);
            space.clipCurve(&arc, (in.byte() & 1) != 0, list);
            for (ClipInterval* i = list.pFirst; i; i = i->m_pNext)
            {
                if (!i->pStart || !i->pEnd) fail();
                check.expectKept(arc.evalPoint((i->pStart->t + i->pEnd->t) / 2));
            }
            break;
        }
        default:  // polygon with holes
        {
            ClipChainList chains;
            const int nLoops = 1 + in.byte() % 3;
            for (int l = 0; l < nLoops; ++l)
            {
                ClipChain* c = space.newChain();
                const int nv = 3 + in.byte() % 8;
                for (int k = 0; k < nv; ++k)
                {
                    WzGePoint3d p = in.point();
                    check.polygonSpan = std::max(check.polygonSpan, std::max(std::fabs(p.x), std::fabs(p.y)) * check.place.scale);
                    // A planar polygon, larger than the boundary or above it.
                    p = check.place.apply(WzGePoint3d(p.x * check.place.scale, p.y * check.place.scale,
                                                      check.place.height));
                    if (!finite(p)) check.finiteInput = false;
                    c->appendVertex(space.newVertex(p));
                }
                if (l > 0) c->flags |= ClipChain::kHole;
                chains.append(c);
            }
            if (std::getenv("CLIP_FUZZ_TRACE"))
            {
                for (const auto& ct : check.contours)
                {
                    std::fprintf(stderr, "contour");
                    for (const WzGePoint3d& q : ct) std::fprintf(stderr, " {%g, %g}", q.x, q.y);
                    std::fprintf(stderr, "\n");
                }
                for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
                {
                    std::fprintf(stderr, "loop");
                    for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
                    {
                        const WzGePoint3d u = check.place.undo(v->point);
                        std::fprintf(stderr, " {%.17g, %.17g}", u.x, u.y);
                    }
                    std::fprintf(stderr, "\n");
                }
                for (const ClipPlaneRecord& pl : check.planes)
                    std::fprintf(stderr, "plane %g %g %g d %g\n", pl.normal.x, pl.normal.y, pl.normal.z, pl.d);
            }
            space.clipPolygons(chains);
            for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
                for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) check.expectKept(v->point);
            chains.releaseAll();
            check.polygonSpan = 0.0;
            break;
        }
        }
        list.releaseAll();
        // A polygon shape keeps its contour chain and prepared boundary in
        // the pools until it is removed.
        if (!check.pPoly && space.hasLiveRecords()) fail();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    Input in{data, size};
    const std::uint8_t head = in.byte();
    in.raw = (head & 8) != 0;
    WzMemoryStreamPtr log = (head & 16) ? newMemoryStream(4096) : WzMemoryStreamPtr();
    try
    {
        ClipSpace space;
        if (log) space.startLogging(log.get());
        space.setSectionsEnabled((head & 32) != 0);
        Checker check;
        if (head & 0x80)
        {
            const std::uint8_t b = in.byte(), a0 = in.byte(), a1 = in.byte(), a2 = in.byte();
            check.place = readPlacement(b, a0, a1, a2);
        }
        const Placement& place = check.place;
        std::vector<ClipPlane*> planes;
        const int nPlanes = 1 + (head & 7);
        for (int i = 0; i < nPlanes; ++i)
        {
            const WzGePoint3d o = in.point();
            const WzGeVector3d n(in.value(), in.value(), in.value());
            const ClipPlaneRecord rec{o, n, -(n.x * o.x + n.y * o.y + n.z * o.z)};
            const WzGePoint3d po = place.apply(o);
            const WzGeVector3d pn = place.rotate(n);
            const ClipPlaneRecord placed{po, pn, -(pn.x * po.x + pn.y * po.y + pn.z * po.z)};
            const std::uint8_t mode = in.byte();
            const ToleranceOverride tol{(mode >> 2) * 1e-9, mode & 3};
            ClipPlane* p = space.createPlane(placed, (mode & 0x80) != 0, &tol, nullptr);
            space.addShape(p);
            planes.push_back(p);
            if (!finite(o) || !finite(WzGePoint3d(n.x, n.y, n.z)) || !std::isfinite(p->tolerance()))
                check.finiteInput = false;
            check.planes.push_back(rec);
            // The shape's own tolerance widens what counts as kept.
            check.tolerances.push_back(p->tolerance());
        }
        if (head & 64)
        {
            ClipPoly* poly = space.createPoly();
            const std::uint8_t spec = in.byte();
            const int nContours = 1 + (spec & 3);
            // Nested stars about one centre (a simple boundary: loops,
            // holes and islands for the traversal), or points as they come.
            const bool bNested = (spec & 0x80) != 0;
            const WzGePoint3d centre = bNested ? in.point() : WzGePoint3d();
            const double radius = bNested ? std::fabs(in.value()) + 1.0 : 0.0;
            double scale = 1.0;
            for (int c = 0; c < nContours; ++c)
            {
                std::vector<WzGePoint3d> pts(bNested ? 8 + in.byte() % 10 : 3 + in.byte() % 14);
                for (std::size_t k = 0; k < pts.size(); ++k)
                {
                    WzGePoint3d& p = pts[k];
                    if (bNested)
                    {
                        const double a = 2 * M_PI * (double(k) + 0.4 * (in.byte() / 255.0)) / double(pts.size());
                        const double r = radius * scale * (0.75 + 0.25 * (in.byte() / 255.0));
                        p = WzGePoint3d(centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0);
                    }
                    else
                        p = in.point();
                    p.z = 0;
                    // The node refuses non-finite points.
                    if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = WzGePoint3d(0, 0, 0);
                    if (!finite(p)) check.finiteInput = false;
                }
                scale *= 0.6;
                double area = 0;
                for (std::size_t k = 0; k < pts.size(); ++k)
                    area += pts[k].x * pts[(k + 1) % pts.size()].y - pts[(k + 1) % pts.size()].x * pts[k].y;
                if (area < 0) std::reverse(pts.begin(), pts.end());
                std::vector<WzGePoint3d> placedPts;
                for (const WzGePoint3d& q : pts) placedPts.push_back(place.apply(q));
                ClipContourInput input{placedPts.data(), int(placedPts.size()), place.rotate(WzGeVector3d(0, 0, 1)),
                                       std::fabs(area) / 2};
                if (poly->addContour(input, ((spec >> (2 + c)) & 1) != 0)) check.contours.push_back(pts);
            }
            space.addShape(poly);
            if (poly->edgeCount() > 0) check.pPoly = poly;
            else check.finiteInput = false;
        }
        runCommands(in, space, check);
        {
            // Section caps lie inside every shape (on their own plane).
            ClipChainList caps;
            ClipPolylineList lines;
            space.finishSections(true, &caps, &lines, true, true, true);
            for (ClipChain* c = caps.pFirst; c; c = c->m_pNext)
                for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) check.expectKept(v->point);
            caps.releaseAll();
            lines.releaseAll();
        }
        if (space.lastShape() && space.lastShape() != planes.back()) space.removeShape(space.lastShape(), true);
        for (ClipPlane* p : planes) space.removeShape(p, true);
        if (space.hasLiveRecords()) fail();
        space.clear();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
