/*
 * Implements a half-space as a clip shape whose inside is where the plane value n·x + d is not
 * negative. Point, box, sphere and rectangle tests only classify. The line, ray, polyline and
 * curve clippers add ordered crossings to the caller's list and return whether the part before the
 * first one is inside, or the whole if none was added. Polygon chains are moved or cut into an
 * output list instead. The tolerance is recomputed whenever the plane or the request changes.
 */
#include <cmath>

#include "geometry/clip/HvClipPositions.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/HvClipWorkers.h"

namespace HvClip
{
void ClipPlane::setTolerance(const ToleranceOverride& request, const ToleranceOverride* pSecondary)
{
    ClipShape::setTolerance(request, pSecondary);
    // A tolerance set after the plane takes effect at once.
    updateTolerance();
}

void ClipPlane::updateTolerance() noexcept
{
    // Only the origin's largest coordinate counts: (-300, 20, 5) gives a magnitude of 300.
    const double m =
        std::max(std::fabs(m_plane.origin.x), std::max(std::fabs(m_plane.origin.y), std::fabs(m_plane.origin.z)));
    m_tol = effectiveTolerance(m, m_tolRequest);
}

void ClipPlane::setPlane(const ClipPlaneRecord& plane)
{
    if (ClipLogger* log = m_pSpace ? m_pSpace->log() : nullptr)
    {
        log->u32(kLogSetPlane);
        log->id(this);
        log->point(plane.origin);
        log->vector(plane.normal);
        log->f64(plane.d);
    }
    // The normal is stored as given, so values compare with m_tol and with radii as distances only
    // when it has unit length. The tolerance comes second because it reads the new origin.
    m_plane = plane;
    updateTolerance();
}

void ClipPlane::setSection(bool bSection, const ToleranceOverride* pTolerance)
{
    if (ClipLogger* log = m_pSpace ? m_pSpace->log() : nullptr)
    {
        log->u32(kLogSectionSettings);
        log->id(this);
        log->u8(bSection ? 1 : 0);
        log->tolerance(pTolerance);
    }
    m_bSection = bSection;
    m_sectionTolRequest = pTolerance ? *pTolerance : ToleranceOverride();
    m_sections.setWeldTolerance(m_sectionTolRequest);
}

bool ClipPlane::checkPoint(const WzGePoint3d& p)
{
    return m_plane.value(p) >= -m_tol;
}

// pInside is input and output, so several shapes can be asked in turn: a point already marked 0 is
// not tested again. Flags 1, 1, 0 with values 2, -3, 5 become 1, 0, 0; the result is true and
// bSomeOutside is set.
bool ClipPlane::checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside, bool& bSomeOutside)
{
    bool bSomeInside = false;
    bSomeOutside = false;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        if (pInside[k] == 0) bSomeOutside = true;
        else if (m_plane.value(pPoints[k]) >= -m_tol) bSomeInside = true;
        else
        {
            pInside[k] = 0;
            bSomeOutside = true;
        }
    }
    return bSomeInside;
}

int ClipPlane::checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool)
{
    if (!boxReachesPlane(m_plane, minPt, maxPt, m_tol)) return 0;
    return boxReachesPlane(m_plane, maxPt, minPt, m_tol) ? 1 : -1;
}

int ClipPlane::checkBox(const ClipBox& box, bool)
{
    double c = 0.0;
    if (planeCutsBox(m_plane, box, &c, m_tol)) return -1;
    return c >= 0 ? 1 : 0;
}

// Radius 2 gives 1 for a centre value of 5, 0 for -5 and -1 for 1.5. These codes (1 inside, 0
// outside, -1 cut) are not those counted in clipPolygons, where -1 is outside and 0 is clipped.
int ClipPlane::checkSphere(const WzGePoint3d& centre, double radius, bool)
{
    const double c = m_plane.value(centre);
    if (m_tol + radius >= std::fabs(c)) return -1;
    return c >= 0 ? 1 : 0;
}

bool ClipPlane::checkPlanarRect(ClipPlanarRect& rect)
{
    WzGePoint3d k[4];
    rectCorners(rect, k);
    const double a = m_plane.normal.dotProduct(rect.normal);
    // The rectangle's normal runs along the plane, so sliding the rectangle by an offset does not
    // change a corner's side; one corner inside is enough.
    if (std::fabs(a) <= m_tol)
    {
        for (const WzGePoint3d& p : k)
            if (m_plane.value(p) >= -m_tol)
            {
                rect.result = true;
                return true;
            }
        rect.result = false;
        return false;
    }
    bool bHit = false;
    double lo = 0.0, hi = 0.0;
    for (const WzGePoint3d& p : k)
    {
        const double sK = m_plane.value(p);
        const double sN = m_plane.value(p + rect.normal);
        if (std::fabs(sK - sN) <= 1e-10) continue;
        // t is the shift along the rectangle's normal that brings this corner onto the plane; e
        // below is that position measured from the centre.
        const double t = -sK / (sN - sK);
        const WzGePoint3d h = p + rect.normal * t;
        const double e = rect.normal.dotProduct(h - rect.center);
        if (!bHit)
        {
            lo = hi = e;
            bHit = true;
        }
        else
        {
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
    }
    // With a > 0 larger offsets lead inside, so the smallest shift is a lower bound; with a < 0
    // the largest is an upper one. For a level rectangle at z = 0 with its normal up, z >= 3 and z
    // <= 8 leave offsets 3 to 8, and a further z <= 2 lowers the far end to 2, so the result is
    // false.
    if (bHit && a > 0)
    {
        rect.nearOffset = rect.nearSet ? std::max(rect.nearOffset, lo) : lo;
        rect.nearSet = true;
    }
    else if (bHit && a < 0)
    {
        if (!rect.farSet || hi < rect.farOffset) rect.farOffset = hi;
        rect.farSet = true;
    }
    if (!rect.nearSet || !rect.farSet) return true;
    rect.result = rect.farOffset > rect.nearOffset;
    return rect.result;
}

void ClipPlane::buildSections()
{
    if (m_bSection) m_sections.buildChains(m_plane);
}

namespace
{
// A line's crossings have segment 0, so a bound on a later segment lies beyond every t.
bool crossingBefore(double t, const ClipParam& bound) noexcept
{
    return bound.segment > 0 || (bound.segment == 0 && t < bound.t);
}

bool crossingAfter(double t, const ClipParam& bound) noexcept
{
    return bound.segment < 0 || (bound.segment == 0 && t > bound.t);
}

void addCrossing(ClipContext& ctx, ClipParamList& list, double t, int segment, bool entering)
{
    ClipParam* p = ctx.newParam(t, segment, entering);
    insertCrossing(list, p);
    clipRelease(p);
}
}  // namespace

bool ClipPlane::clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                          const ClipInterval* pInterval)
{
    const double f = m_plane.value(p);
    const double g = m_plane.value(p + dir);
    if (std::fabs(f - g) <= m_tol) return f >= 0;
    const double t = -f / (g - f);
    // The line enters where its value grows; for a point on the plane
    // (f = 0, t = 0) only the direction tells.
    const bool entering = g > f;
    // A crossing before the interval puts the whole interval past it: inside if the line entered
    // there. A crossing after the end gives the reverse. Either way nothing is added to the list.
    if (pInterval && pInterval->pStart && crossingBefore(t, *pInterval->pStart)) return entering;
    if (pInterval && pInterval->pEnd && crossingAfter(t, *pInterval->pEnd)) return !entering;
    addCrossing(*m_pSpace, crossings, t, 0, entering);
    return !entering;
}

bool ClipPlane::clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                        const ClipInterval* pInterval)
{
    const double f = m_plane.value(p);
    const double g = m_plane.value(p + dir);
    if (std::fabs(f - g) <= m_tol) return f >= 0;
    const double t = -f / (g - f);
    // No crossing ahead: the side of the ray's points beyond its start, which
    // for a start on the plane is the side it heads to.
    if (!(t > 0)) return f != 0 ? f >= 0 : g >= 0;
    if (pInterval && pInterval->pStart && crossingBefore(t, *pInterval->pStart)) return f < 0;
    if (pInterval && pInterval->pEnd && crossingAfter(t, *pInterval->pEnd)) return f >= 0;
    addCrossing(*m_pSpace, crossings, t, 0, f < 0);
    return f >= 0;
}

// pPoints holds nSegments + 1 points. The result is read from the front of the list, so crossings
// must come in empty.
bool ClipPlane::clipPolyline(std::uint32_t nSegments, const WzGePoint3d* pPoints, ClipParamList& crossings,
                             const ClipInterval* pInterval)
{
    std::int64_t first = 0;
    std::int64_t count = nSegments;
    if (pInterval && pInterval->pStart) first = std::max(0, pInterval->pStart->segment);
    // Segments outside the interval are skipped whole; adding in 64 bits keeps the largest segment
    // number from overflowing.
    if (pInterval && pInterval->pEnd) count = std::min<std::int64_t>(count, std::int64_t(pInterval->pEnd->segment) + 1);
    if (first > count) first = count;
    bool bLastSide = m_plane.value(pPoints[first]) >= 0;
    for (std::int64_t i = first; i < count; ++i)
    {
        const double a = m_plane.value(pPoints[i]);
        const double b = m_plane.value(pPoints[i + 1]);
        bLastSide = b >= 0;
        // A value of 0 counts as inside: values -1, 0, 1 at three points yield a single crossing,
        // at t = 1 of the first segment. Differing sides also make b - a non-zero.
        if ((a >= 0) != (b >= 0)) addCrossing(*m_pSpace, crossings, -a / (b - a), static_cast<int>(i), a < 0);
    }
    if (crossings.pFirst) return !crossings.pFirst->entering;
    return bLastSide;
}

bool ClipPlane::clipCurve(ClipCurveRecord& curve, ClipParamList& crossings, const ClipInterval*)
{
    WzGePoint3d origin = m_plane.origin;
    // The plane's own point may not satisfy n·p + d = 0 when the record was
    // given inconsistently; the crossings follow the value the other tests use.
    const double n2 = m_plane.normal.dotProduct(m_plane.normal);
    // Moves the point along the normal onto the plane: for n = (0, 0, 2), d = -6 and origin 0, v /
    // n2 is -1.5 and the point becomes (0, 0, 3). A zero normal would divide by zero.
    if (n2 > 0)
    {
        const double v = m_plane.value(origin);
        origin = origin - m_plane.normal * (v / n2);
    }
    // The crossings come with their directions from the curve's own form: a
    // tangent near the plane leaves the sign of derivative · normal to
    // rounding, which made both crossings of a grazing arc entering.
    const bool r = curvePlaneCrossings(*m_pSpace, curve, origin, m_plane.normal, crossings, m_tol);
    if (!crossings.pFirst) return r;
    return !crossings.pFirst->entering;
}

void ClipPlane::clipPolygons(ClipChainList& in, ClipChainList& out, ClipStats& stats)
{
    auto count = [&](int r) {
        if (r == -1) ++stats.outside;
        else if (r == 1) ++stats.inside;
        else ++stats.clipped;
    };
    ClipChain* x = in.pFirst;
    while (x)
    {
        ClipChain* after = x->m_pNext;
        // Holes follow their outer chain in the list, so the next chain's flag tells whether x has
        // holes.
        const bool bHasHoles = after && (after->flags & ClipChain::kHole);
        bool bSimple = false;
        if (!bHasHoles)
        {
            if (!(x->flags & ClipChain::kConvexKnown)) x->isConvex();
            if (x->flags & ClipChain::kConvex)
            {
                ClipChain* piece = m_pSpace->newChain();
                const int r = clipChainByPlaneConvex(*m_pSpace, m_plane, *x, *piece);
                count(r);
                // A convex chain cut by a plane leaves at most one piece, so one chain prepared in
                // advance is enough; it is released when not used.
                if (r == 0) out.append(piece);
                else clipRelease(piece);
                if (r == 1)
                {
                    in.unlink(x);
                    out.append(x);
                }
                x = after;
                continue;
            }
            if (!(x->flags & ClipChain::kSimpleKnown)) markChainChecked(*x);
            bSimple = (x->flags & ClipChain::kSimple) != 0;
        }
        if (bSimple)
        {
            const int r = clipChainByPlaneSimple(*m_pSpace, m_plane, *x, out, m_tol);
            count(r);
            if (r == 1)
            {
                in.unlink(x);
                out.append(x);
            }
            x = after;
            continue;
        }
        // A chain with its holes. A chain known not to be simple goes alone:
        // the next outer chain is not part of its region.
        ClipChain* last = x;
        while (last->m_pNext && (last->m_pNext->flags & ClipChain::kHole)) last = last->m_pNext;
        // Read before the call, so the loop does not depend on what clipping does to the links.
        // For outer, hole, hole, outer the group covers three chains and the loop resumes at the
        // second outer one.
        ClipChain* pNext = last->m_pNext;
        count(clipChainGroupByPlane(*m_pSpace, m_plane, x, last, out, m_tol));
        x = pNext;
    }
}
}  // namespace HvClip
