// Polygon clip shape: contours and their set-up, the point tests, the
// crossings of lines, rays, polylines and curves, the volume tests and the
// polygon clipping by half-spaces or by the sweep-line clipper.

#include "geometry/clip/poly/HvClipPoly.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/clip/HvClipWorkers.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"

namespace HvClip
{
namespace
{
void addPolyCrossing(ClipContext& ctx, ClipParamList& list, double t, int segment, bool entering)
{
    ClipParam* p = ctx.newParam(t, segment, entering);
    insertCrossing(list, p);
    clipRelease(p);
}

double cross2(double ax, double ay, double bx, double by) noexcept
{
    return ax * by - ay * bx;
}


// The normal of a loop, false when it spans no plane (all on one line or
// one point, within the rounding of its coordinates). A self-crossing loop
// whose lobes cancel has next to no Newell normal though it lies in a
// plane: the plane of its widest corner triangle serves then, turned to the
// Newell normal's side (to the boundary's when there is none).
bool loopNormal(ClipChain& c, const WzGeVector3d& boundaryZ, WzGeVector3d& normal) noexcept
{
    if (!c.pFirst) return false;
    const WzGePoint3d& p0 = c.pFirst->point;
    WzGeVector3d newell(0, 0, 0);
    const ClipVertex* pFar = c.pFirst;
    double far2 = 0;
    double magnitude = 0;
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const WzGePoint3d& a = v->point;
        const WzGePoint3d& b = (v->m_pNext ? v->m_pNext : c.pFirst)->point;
        newell += (a - p0).crossProduct(b - p0);
        const double d2 = (a - p0).lengthSqrd();
        if (d2 > far2)
        {
            far2 = d2;
            pFar = v;
        }
        magnitude = std::max({magnitude, std::abs(a.x), std::abs(a.y), std::abs(a.z)});
    }
    if (!(far2 > 0) || !std::isfinite(far2)) return false;
    // Corner triangles of points far from the origin carry the rounding of
    // those points times their size: a loop on a line 1e7 out has Newell
    // and corner normals of that size pointing anywhere.
    const double far = std::sqrt(far2);
    const double rounding = 64 * std::numeric_limits<double>::epsilon() * magnitude * far;
    if (newell.length() > std::max(1e-9 * far2, rounding * double(c.vertexCount())))
    {
        normal = c.chainNormal();
        return true;
    }
    const WzGeVector3d axis = pFar->point - p0;
    WzGeVector3d widest(0, 0, 0);
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const WzGeVector3d w = axis.crossProduct(v->point - p0);
        if (w.lengthSqrd() > widest.lengthSqrd()) widest = w;
    }
    const double len = widest.length();
    // All on one line: no plane to take.
    if (!(len > std::max(1e-12 * far2, rounding))) return false;
    widest /= len;
    const double side = newell.lengthSqrd() > 0 ? widest.dotProduct(newell) : widest.dotProduct(boundaryZ);
    normal = side < 0 ? -widest : widest;
    return true;
}
}  // namespace

WzGeVector3d groupNormal(ClipChain* first, const ClipChain* pAfter, const WzGeVector3d& boundaryZ) noexcept
{
    // An outer loop without a plane of its own (a sliver on a line, a
    // repeated point) leaves its holes to give the group's plane. Even-odd,
    // the area kept is then the holes' own: results wind like the hole.
    for (ClipChain* c = first; c && c != pAfter; c = c->m_pNext)
    {
        WzGeVector3d n;
        if (loopNormal(*c, boundaryZ, n)) return n;
    }
    // No loop spans a plane: there is no area to keep; the boundary's
    // plane serves.
    return boundaryZ;
}

ClipPoly::ClipPoly(ClipSpace* pSpace) noexcept : ClipShape(pSpace)
{
    m_tol3d.t = m_tolPlane.t = 1e-10;
    m_tol3d.t2x = m_tolPlane.t2x = 2e-10;
    m_tol3d.t4x = m_tolPlane.t4x = 4e-10;
    m_tol3d.product = m_tolPlane.product = 8e-10;
    m_tol3d.productClamped = m_tolPlane.productClamped = 1e-10;
}

ClipPoly::~ClipPoly()
{
    // Each further contour deletes its successor.
    delete m_pNextContour;
    releaseEdges();
    if (m_pChain) clipRelease(m_pChain);
    if (m_pSaved) clipRelease(m_pSaved);
}

void ClipPoly::releasePooled()
{
    delete m_pNextContour;
    m_pNextContour = nullptr;
    m_pNextTop = nullptr;
    releaseEdges();
    if (m_pChain) clipRelease(m_pChain);
    if (m_pSaved) clipRelease(m_pSaved);
    m_pChain = nullptr;
    m_pSaved = nullptr;
    m_bConvexKnown = m_bSimpleKnown = false;
    m_visibleInside = -1;
    m_ownMin = m_extMin = WzGePoint3d(1e20, 1e20, 1e20);
    m_ownMax = m_extMax = WzGePoint3d(-1e20, -1e20, -1e20);
    m_ownMinX = m_ownMinY = m_minX = m_minY = 1e20;
    m_ownMaxX = m_ownMaxY = m_maxX = m_maxY = -1e20;
}

void ClipPoly::releaseEdges() noexcept
{
    for (ClipEdgeRecord* r = m_pFirstEdge; r;)
    {
        ClipEdgeRecord* pNext = r->m_pNext;
        clipRelease(r);
        r = pNext;
    }
    m_pFirstEdge = m_pLastEdge = nullptr;
    m_nEdges = 0;
}

int ClipPoly::vertexClass() const noexcept
{
    if (m_nEdges <= 4) return 0;
    if (m_nEdges <= 8) return 1;
    if (m_nEdges <= 16) return 2;
    return 3;
}

void ClipPoly::setTolerance(const ToleranceOverride& request, const ToleranceOverride* pSecondary)
{
    ClipShape::setTolerance(request, pSecondary);
    m_planeRequest = pSecondary ? *pSecondary : ToleranceOverride();
}

WzGePoint3d ClipPoly::toShapeFrame(const WzGePoint3d& p) const noexcept
{
    return toFrame(m_frame, p, m_bFlat);
}

WzGePoint3d ClipPoly::fromShapeFrame(const WzGePoint3d& p) const noexcept
{
    return applyFrame(m_frame, p);
}

void ClipPoly::copySharedData(ClipPoly& target) const noexcept
{
    target.m_extMin = m_extMin;
    target.m_extMax = m_extMax;
    target.m_minX = m_minX;
    target.m_minY = m_minY;
    target.m_maxX = m_maxX;
    target.m_maxY = m_maxY;
    for (int k = 0; k < 4; ++k) target.m_bounds[k] = m_bounds[k];
    target.m_tol3d = m_tol3d;
    target.m_tolPlane = m_tolPlane;
    target.m_tol = m_tol3d.t;
}

bool ClipPoly::fillContour(const ClipContourInput& c, bool bInverted, bool bFurther)
{
    m_bInverted = bInverted;
    const WzGeVector3d n = c.normal;
    int nKept = 0;
    for (int i = 0; i < c.count; ++i)
    {
        const WzGePoint3d& p = c.pPoints[i];
        const WzGePoint3d& q = c.pPoints[(i + 1) % c.count];
        WzGeVector3d e = q - p;
        const double len = e.length();
        if (!(len > 1e-10)) continue;
        ClipEdgeRecord* r = m_pSpace->newEdgeRecord();
        r->origin = p;
        r->direction = e / len;
        r->length = len;
        WzGeVector3d s = n.crossProduct(r->direction);
        const double sl = s.length();
        if (sl > 1e-300) s = s / sl;
        r->normal = s;
        r->d = -(s.x * p.x + s.y * p.y + s.z * p.z);
        if (bInverted)
        {
            r->normal = -r->normal;
            r->d = -r->d;
        }
        m_ownMin = WzGePoint3d(std::min(m_ownMin.x, p.x), std::min(m_ownMin.y, p.y), std::min(m_ownMin.z, p.z));
        m_ownMax = WzGePoint3d(std::max(m_ownMax.x, p.x), std::max(m_ownMax.y, p.y), std::max(m_ownMax.z, p.z));
        if (bFurther) r->framePoint = toShapeFrame(p);
        r->position = nKept++;
        r->pointCount = c.count;
        r->m_pPrev = m_pLastEdge;
        r->m_pNext = nullptr;
        if (m_pLastEdge) m_pLastEdge->m_pNext = r;
        else m_pFirstEdge = r;
        m_pLastEdge = r;
        ++m_nEdges;
    }
    return nKept > 2;
}

bool ClipPoly::addContour(const ClipContourInput& contour, bool bInverted)
{
    if (ClipLogger* log = m_pSpace ? m_pSpace->log() : nullptr)
    {
        log->u32(kLogAddContour);
        log->id(this);
        log->u32(std::uint32_t(std::max(contour.count, 0)));
        for (int i = 0; i < contour.count; ++i) log->point(contour.pPoints[i]);
        log->point(WzGePoint3d(contour.normal.x, contour.normal.y, contour.normal.z));
        log->f64(contour.area);
        log->u32(bInverted ? 1 : 0);
    }
    if (contour.count <= 2 || !contour.pPoints) return false;
    const WzGeTolerance& gtol = WzGeSettings::defaultTolerance;
    // A new contour can change every contour's nesting.
    for (ClipPoly* c = this; c; c = c->m_pNextContour) c->m_visibleInside = -1;

    if (!m_pFirstEdge)
    {
        releaseEdges();
        m_ownMin = WzGePoint3d(1e20, 1e20, 1e20);
        m_ownMax = WzGePoint3d(-1e20, -1e20, -1e20);
        if (!fillContour(contour, bInverted, false))
        {
            releaseEdges();
            m_ownMin = WzGePoint3d(1e20, 1e20, 1e20);
            m_ownMax = WzGePoint3d(-1e20, -1e20, -1e20);
            return false;
        }
        const WzGePoint3d centre((m_ownMin.x + m_ownMax.x) / 2, (m_ownMin.y + m_ownMax.y) / 2,
                                 (m_ownMin.z + m_ownMax.z) / 2);
        m_bFlat = classifyDiagonal(m_ownMin, m_ownMax, gtol) == 4;
        if (m_bFlat)
        {
            m_frame = ClipFrame();
            m_frame.origin = centre;
        }
        else
            frameFromNormal(m_frame, contour.normal, centre);
        m_extMin = m_ownMin;
        m_extMax = m_ownMax;
        m_minX = m_minY = 1e20;
        m_maxX = m_maxY = -1e20;
        for (ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
        {
            r->framePoint = toShapeFrame(r->origin);
            m_minX = std::min(m_minX, r->framePoint.x);
            m_minY = std::min(m_minY, r->framePoint.y);
            m_maxX = std::max(m_maxX, r->framePoint.x);
            m_maxY = std::max(m_maxY, r->framePoint.y);
        }
        m_ownMinX = m_minX;
        m_ownMinY = m_minY;
        m_ownMaxX = m_maxX;
        m_ownMaxY = m_maxY;
    }
    else
    {
        ClipPoly* c = new ClipPoly(m_pSpace);
        copySharedData(*c);
        c->m_bFlat = m_bFlat;
        c->m_frame = m_frame;
        c->m_tolRequest = m_tolRequest;
        if (!c->fillContour(contour, bInverted, true))
        {
            // A rejected further contour takes no part in any test.
            delete c;
            return false;
        }
        ClipPoly* pLast = this;
        while (pLast->m_pNextContour) pLast = pLast->m_pNextContour;
        pLast->m_pNextContour = c;
        for (ClipEdgeRecord* r = c->m_pFirstEdge; r; r = r->m_pNext)
        {
            c->m_ownMinX = std::min(c->m_ownMinX, r->framePoint.x);
            c->m_ownMinY = std::min(c->m_ownMinY, r->framePoint.y);
            c->m_ownMaxX = std::max(c->m_ownMaxX, r->framePoint.x);
            c->m_ownMaxY = std::max(c->m_ownMaxY, r->framePoint.y);
        }
        const WzGePoint3d oldMin = m_extMin;
        const WzGePoint3d oldMax = m_extMax;
        m_extMin = WzGePoint3d(std::min(m_extMin.x, c->m_ownMin.x), std::min(m_extMin.y, c->m_ownMin.y),
                     std::min(m_extMin.z, c->m_ownMin.z));
        m_extMax = WzGePoint3d(std::max(m_extMax.x, c->m_ownMax.x), std::max(m_extMax.y, c->m_ownMax.y),
                     std::max(m_extMax.z, c->m_ownMax.z));
        const bool bGrew = !m_extMin.isEqualTo(oldMin, gtol) || !m_extMax.isEqualTo(oldMax, gtol);
        if (bGrew)
        {
            m_minX = std::min(m_minX, c->m_ownMinX);
            m_minY = std::min(m_minY, c->m_ownMinY);
            m_maxX = std::max(m_maxX, c->m_ownMaxX);
            m_maxY = std::max(m_maxY, c->m_ownMaxY);
        }
        else
        {
            // The contour lies within the extents so far; bounds and
            // tolerances stay, but the shared data follows the first contour.
            copySharedData(*c);
            c->m_tolPlane = m_tolPlane;
        }
        if (!bGrew)
        {
            if (liesInsideTopLevel(*c)) return true;
            c->m_bTopLevel = true;
            ClipPoly* t = this;
            while (t->m_pNextTop) t = t->m_pNextTop;
            t->m_pNextTop = c;
            return true;
        }
    }

    // Bounding planes of the 2D box and the tolerance sets.
    const double midX = (m_minX + m_maxX) / 2;
    const double midY = (m_minY + m_maxY) / 2;
    const WzGePoint3d fp[4] = {WzGePoint3d(m_minX, midY, 0), WzGePoint3d(midX, m_minY, 0),
                               WzGePoint3d(m_maxX, midY, 0), WzGePoint3d(midX, m_maxY, 0)};
    const WzGeVector3d fn[4] = {m_frame.x, m_frame.y, -m_frame.x, -m_frame.y};
    double worldMax = 0.0;
    for (int k = 0; k < 4; ++k)
    {
        const WzGePoint3d w = fromShapeFrame(fp[k]);
        m_bounds[k].origin = w;
        m_bounds[k].normal = fn[k];
        m_bounds[k].d = -(fn[k].x * w.x + fn[k].y * w.y + fn[k].z * w.z);
        worldMax = std::max({worldMax, std::abs(w.x), std::abs(w.y), std::abs(w.z)});
    }
    computeToleranceSet(m_tol3d, worldMax, &m_tolRequest, 10.0);
    const double planeMax = std::max({std::abs(m_minX), std::abs(m_minY), std::abs(m_maxX), std::abs(m_maxY)});
    computeToleranceSet(m_tolPlane, planeMax, &m_planeRequest, 10.0);
    m_tol = m_tol3d.t;

    if (m_pNextContour)
    {
        ClipPoly* c = m_pNextContour;
        while (c->m_pNextContour) c = c->m_pNextContour;
        copySharedData(*c);
        if (liesInsideTopLevel(*c)) return true;
        c->m_bTopLevel = true;
        ClipPoly* t = this;
        while (t->m_pNextTop) t = t->m_pNextTop;
        t->m_pNextTop = c;
        return true;
    }
    m_bTopLevel = true;
    return true;
}

bool ClipPoly::liesInsideTopLevel(const ClipPoly& c) const noexcept
{
    for (const ClipPoly* o = this; o; o = o->m_pNextTop)
    {
        const double tau = o->m_tolPlane.t;
        for (const ClipEdgeRecord* r = c.m_pFirstEdge; r; r = r->m_pNext)
        {
            const double x = r->framePoint.x;
            const double y = r->framePoint.y;
            if (x < o->m_ownMinX - tau || y < o->m_ownMinY - tau || x > o->m_ownMaxX + tau || y > o->m_ownMaxY + tau)
                break;
            const int k = o->pointInContour(x, y);
            if (k == 1) return true;
            if (k == 0) break;
        }
    }
    return false;
}

int ClipPoly::pointInContour(double x, double y) const noexcept
{
    const double tau = m_tolPlane.t;
    if (!m_pFirstEdge) return 0;
    if (x < m_ownMinX - tau || y < m_ownMinY - tau || x > m_ownMaxX + tau || y > m_ownMaxY + tau) return 0;
    int result = 0;
    for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
    {
        const WzGePoint3d& a = r->framePoint;
        const WzGePoint3d& b = (r->m_pNext ? r->m_pNext : m_pFirstEdge)->framePoint;
        if (std::abs(b.y - y) <= tau)
        {
            if (std::abs(b.x - x) <= tau) return -1;
            if (std::abs(a.y - y) <= tau && (b.x > x) == (x > a.x)) return -1;
        }
        if ((y > a.y) != (y > b.y))
        {
            // Only an edge wholly to the right (or left) beyond the
            // tolerance is decided without the cross term: an edge with an
            // end within it may run through the point.
            if (std::min(a.x, b.x) > x + tau)
                result ^= 1;
            else if (std::max(a.x, b.x) >= x - tau)
            {
                // c is the edge's length times the point's distance from it:
                // the length tolerance grows with edges longer than a unit.
                const double c = (a.x - x) * (b.y - y) - (b.x - x) * (a.y - y);
                const double tc = tau * std::max(1.0, r->length);
                if (std::abs(c) <= tc) return -1;
                if ((b.y > a.y) == (c > tc)) result ^= 1;
            }
        }
    }
    return result;
}

bool ClipPoly::insideAll(double x, double y) const noexcept
{
    // Parity of the contours that hold the point (the boundary counts as
    // holding it); the first contour's inverted flag turns the answer.
    bool bIn = false;
    for (const ClipPoly* c = this; c; c = c->m_pNextContour)
        if (c->pointInContour(x, y) != 0) bIn = !bIn;
    return bIn != m_bInverted;
}

bool ClipPoly::checkPoint(const WzGePoint3d& p)
{
    if (!m_pFirstEdge) return true;
    const WzGePoint3d f = toShapeFrame(p);
    return insideAll(f.x, f.y);
}

bool ClipPoly::checkPoints(std::uint32_t n, const WzGePoint3d* pPoints, std::uint8_t* pInside, bool& bSomeOutside)
{
    bool bSomeInside = false;
    bSomeOutside = false;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        if (pInside[k] == 0)
        {
            bSomeOutside = true;
            continue;
        }
        if (checkPoint(pPoints[k])) bSomeInside = true;
        else
        {
            pInside[k] = 0;
            bSomeOutside = true;
        }
    }
    return bSomeInside;
}

bool ClipPoly::analyseConvexity() noexcept
{
    if (m_bConvexKnown) return m_bConvex;
    m_bConvexKnown = true;
    // Every turn against the last turn that was not zero, whatever the edge
    // count: a concave quadrilateral is not convex.
    const WzGeVector3d& n = m_frame.z;
    double last = 0.0;
    double total = 0.0;
    m_bConvex = true;
    for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
    {
        const ClipEdgeRecord* s = r->m_pNext ? r->m_pNext : m_pFirstEdge;
        const double turn = r->direction.crossProduct(s->direction).dotProduct(n);
        const double ahead = r->direction.dotProduct(s->direction);
        total += std::atan2(turn, ahead);
        // Running back along itself (a spike) is half a turn either way,
        // which the winding sum cannot tell: the side planes of the spike
        // would cut away what lies beside it.
        if (std::abs(turn) <= 1e-12 && ahead < 0)
        {
            m_bConvex = false;
            break;
        }
        if (std::abs(turn) <= 1e-12) continue;
        // Directions of edges far from the origin carry the rounding of
        // their points over their lengths: a turn within it has no known
        // side, and a side plane of such an edge may be tilted by it, so the
        // contour is no case for half-spaces.
        if (std::abs(turn) <= 1e-12 + m_tol3d.t * (1 / r->length + 1 / s->length))
        {
            m_bConvex = false;
            break;
        }
        if (last != 0.0 && (turn > 0) != (last > 0))
        {
            m_bConvex = false;
            break;
        }
        last = turn;
    }
    // A contour without any turn encloses nothing: its side planes bound a
    // strip, not the contour, so it is no case for half-spaces.
    if (last == 0.0) m_bConvex = false;
    // Turns of one sign that wind round more than once make a star (a
    // self-crossing outline), whose side planes cut away its points.
    if (std::abs(total) > 2 * M_PI + 1e-6) m_bConvex = false;
    return m_bConvex;
}

namespace
{
bool edgesMeet(const ClipEdgeRecord& a, const ClipEdgeRecord& b, double tau) noexcept
{
    const WzGePoint3d bEnd = b.origin + b.direction * b.length;
    const double sA = a.value(b.origin);
    const double eA = a.value(bEnd);
    auto along = [&](const WzGePoint3d& p) {
        const double m = (p - a.origin).dotProduct(a.direction);
        return m > -tau && m < a.length + tau;
    };
    if ((sA < 0) != (eA < 0))
    {
        const WzGePoint3d x = b.origin + b.direction * (b.length * sA / (sA - eA));
        if (along(x)) return true;
    }
    if (std::abs(sA) <= tau && along(b.origin)) return true;
    if (std::abs(eA) <= tau && along(bEnd)) return true;
    return false;
}
}  // namespace

bool ClipPoly::analyseSimplicity() noexcept
{
    if (m_bSimpleKnown) return m_bSimple;
    // The pair tests are quadratic in the edges: past the budget the
    // boundary counts as not simple, and the sweep-line clipper (right for
    // every boundary) takes it. Contours whose boxes are apart need no test.
    std::uint64_t budget = kSimplicityPairBudget;
    auto spend = [&budget]() noexcept {
        if (budget == 0) return false;
        --budget;
        return true;
    };
    m_bSimpleKnown = true;
    m_bSimple = false;
    for (ClipPoly* c = this; c; c = c->m_pNextContour)
    {
        c->m_bSimpleKnown = true;
        c->m_bSimple = false;
    }
    const double tau = m_tol3d.t2x;
    for (ClipPoly* c = this; c; c = c->m_pNextContour)
    {
        if (c->m_nEdges < 3) return false;
        for (const ClipEdgeRecord* e = c->m_pFirstEdge; e; e = e->m_pNext)
        {
            // An edge that runs back over its predecessor (a spike, or a
            // contour without area) overlaps it: not simple, though the
            // two are neighbours.
            const ClipEdgeRecord* g = e->m_pNext ? e->m_pNext : c->m_pFirstEdge;
            if (e->direction.dotProduct(g->direction) < 0 &&
                std::abs(e->direction.crossProduct(g->direction).dotProduct(m_frame.z)) * std::min(e->length, g->length) <= tau)
                return false;
            const ClipEdgeRecord* pLast = (e == c->m_pFirstEdge) ? c->m_pLastEdge : nullptr;
            const ClipEdgeRecord* f = e->m_pNext ? e->m_pNext->m_pNext : nullptr;
            for (; f && f != pLast; f = f->m_pNext)
                if (!spend() || edgesMeet(*e, *f, tau)) return false;
        }
        for (const ClipPoly* d = c->m_pNextContour; d; d = d->m_pNextContour)
        {
            const double g = m_tolPlane.t + tau;
            if (d->m_ownMinX > c->m_ownMaxX + g || c->m_ownMinX > d->m_ownMaxX + g || d->m_ownMinY > c->m_ownMaxY + g ||
                c->m_ownMinY > d->m_ownMaxY + g)
                continue;
            for (const ClipEdgeRecord* e = c->m_pFirstEdge; e; e = e->m_pNext)
                for (const ClipEdgeRecord* f = d->m_pFirstEdge; f; f = f->m_pNext)
                    if (!spend() || edgesMeet(*e, *f, tau)) return false;
        }
    }
    for (ClipPoly* c = this; c; c = c->m_pNextContour) c->m_bSimple = true;
    return true;
}

ClipChain& ClipPoly::contourChain()
{
    if (m_pChain) return *m_pChain;
    m_pChain = m_pSpace->newChain();
    for (ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
    {
        ClipVertex* v = m_pSpace->newVertex(WzGePoint3d(r->framePoint.x, r->framePoint.y, 0.0));
        v->pLink = m_pSpace->newVertexLink();
        v->pLink->flags |= ClipVertexLink::kShapeMade;
        v->pLink->pChain = m_pChain;
        v->pLink->pEdge = r;
        m_pChain->appendVertex(v);
    }
    if (m_bInverted) m_pChain->flags |= ClipChain::kHole;
    return *m_pChain;
}

// ---------------------------------------------------------------- lines and curves

void ClipPoly::meetingsOf(const WzGePoint3d& p, const WzGePoint3d& q, std::vector<ClipPolyMeeting>& meetings) const
{
    meetings.clear();
    const double eps = m_tol3d.t;
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < eps * eps) return;
    for (const ClipPoly* c = this; c; c = c->m_pNextContour)
        for (const ClipEdgeRecord* r = c->m_pFirstEdge; r; r = r->m_pNext)
        {
            const WzGePoint3d& a = r->framePoint;
            const WzGePoint3d& b = (r->m_pNext ? r->m_pNext : c->m_pFirstEdge)->framePoint;
            const double ex = b.x - a.x;
            const double ey = b.y - a.y;
            const double den = cross2(dx, dy, ex, ey);
            const double elen = std::sqrt(ex * ex + ey * ey);
            // eps is a length: parallel when the shorter of the two
            // strays from the other's direction by no more than eps.
            if (std::abs(den) <= eps * std::max(std::sqrt(len2), elen))
            {
                // Parallel: the overlap's ends when the lines coincide.
                if (std::abs(cross2(a.x - p.x, a.y - p.y, dx, dy)) > eps * std::sqrt(len2)) continue;
                meetings.push_back({((a.x - p.x) * dx + (a.y - p.y) * dy) / len2, c, r, 0.0});
                meetings.push_back({((b.x - p.x) * dx + (b.y - p.y) * dy) / len2, c, r, 1.0});
                continue;
            }
            const double t = cross2(a.x - p.x, a.y - p.y, ex, ey) / den;
            const double u = cross2(a.x - p.x, a.y - p.y, dx, dy) / den;
            const double uTol = elen > 0 ? eps / elen : 0.0;
            if (u < -uTol || u > 1 + uTol) continue;
            meetings.push_back({t, c, r, std::clamp(u, 0.0, 1.0)});
        }
}

void ClipPoly::crossingsAlong(const WzGePoint3d* pPoints, std::uint32_t first, std::uint32_t limit, bool bRay,
                              bool bLine, ClipParamList& crossings, bool& bState)
{
    // Every place where a segment meets a contour edge (crossing, touching or
    // running along it) and every vertex of the primitive splits it into
    // pieces; a piece's side is the point test of its middle, and a crossing
    // record marks every change of side. Vertices on the boundary and
    // overlapping edges need no case analysis that way.
    using Cut = ClipPolyCut;
    // Scratch kept by the shape: steady state allocates nothing.
    std::vector<Cut>& cuts = m_cuts;
    cuts.clear();
    const double eps = m_tol3d.t;
    for (std::uint32_t i = first; i < limit; ++i)
    {
        const WzGePoint3d p = toShapeFrame(pPoints[i]);
        const WzGePoint3d q = toShapeFrame(pPoints[i + 1]);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double len2 = dx * dx + dy * dy;
        cuts.push_back({i, 0.0});
        if (len2 < eps * eps) continue;
        meetingsOf(p, q, m_meetings);
        for (const ClipPolyMeeting& m : m_meetings) cuts.push_back({i, m.t});
    }
    const double far = 1.0;
    const bool bOpenStart = bLine;
    const bool bOpenEnd = bLine || bRay;
    // Keep cuts within the primitive.
    std::vector<Cut>& kept = m_kept;
    kept.clear();
    for (const Cut& c : cuts)
    {
        if (!bOpenStart && c.t < 0) continue;
        if (!bOpenEnd && c.t > 1) continue;
        if (!bLine && !bRay && c.t > 1) continue;
        kept.push_back(c);
    }
    if (!bOpenEnd) kept.push_back({limit, 0.0});
    std::sort(kept.begin(), kept.end(), [](const Cut& a, const Cut& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.t < b.t;
    });
    auto pointAt = [&](std::uint32_t seg, double t) {
        if (seg >= limit) return pPoints[limit];
        const WzGePoint3d& p = pPoints[seg];
        const WzGePoint3d& q = pPoints[seg + 1];
        return p + (q - p) * t;
    };
    auto global = [](const Cut& c) { return double(c.segment) + c.t; };
    // The sides of the pieces: before the first cut (lines), between cuts,
    // after the last (lines and rays).
    std::vector<Cut>& pieceStart = m_pieceStart;
    std::vector<bool>& pieceSide = m_pieceSide;
    pieceStart.clear();
    pieceSide.clear();
    auto addPiece = [&](const Cut& from, bool side) {
        pieceStart.push_back(from);
        pieceSide.push_back(side);
    };
    if (kept.empty()) return;
    if (bOpenStart) addPiece({first, kept.front().t - far}, checkPoint(pointAt(first, kept.front().t - far)));
    for (std::size_t k = 0; k + 1 < kept.size(); ++k)
    {
        const Cut& a = kept[k];
        const Cut& b = kept[k + 1];
        if (global(b) - global(a) <= 1e-12) continue;
        const WzGePoint3d pa = pointAt(a.segment, a.t);
        const WzGePoint3d pb = b.segment == a.segment ? pointAt(b.segment, b.t) : pPoints[a.segment + 1];
        if ((pb - pa).length() <= eps) continue;
        addPiece(a, checkPoint(pa + (pb - pa) * 0.5));
    }
    if (bOpenEnd)
    {
        const Cut& l = kept.back();
        addPiece(l, checkPoint(pointAt(l.segment, l.t + far)));
    }
    if (pieceSide.empty())
    {
        bState = checkPoint(pPoints[limit]);
        return;
    }
    bState = pieceSide.front();
    for (std::size_t k = 1; k < pieceSide.size(); ++k)
    {
        if (pieceSide[k] == pieceSide[k - 1]) continue;
        const Cut& at = pieceStart[k];
        const bool bEntering = pieceSide[k];
        if (!bEntering && at.t == 0.0 && at.segment > first)
            addPolyCrossing(*m_pSpace, crossings, 1.0, int(at.segment - 1), false);
        else
            addPolyCrossing(*m_pSpace, crossings, at.t, int(at.segment), bEntering);
    }
}

bool ClipPoly::meetsBoundingPrism(const WzGePoint3d& p, const WzGeVector3d& dir, bool bRay) const noexcept
{
    const double t = m_tol3d.t;
    // A step along the line as long as the box is wide: the parallel test
    // then compares how far the line strays across the box with the length
    // tolerance, whatever the length of the direction given.
    const double len = dir.length();
    if (!(len > 0) || !std::isfinite(len)) return true;
    const double span = std::max({m_maxX - m_minX, m_maxY - m_minY, 1e-300});
    const WzGeVector3d step = dir * (span / len);
    const WzGePoint3d q = p + step;
    int nParallel = 0;
    for (int k = 0; k < 4; ++k)
    {
        const ClipPlaneRecord& b = m_bounds[k];
        const double dp = b.value(p);
        const double dq = b.value(q);
        const double lambda = std::abs(dp - dq) > t ? dp / (dp - dq) : 0.0;
        if (std::abs(dp - dq) <= t || (bRay && lambda * span < -t))
        {
            // Parallel to the plane (or meeting it behind the ray's start).
            if (dp < -t) return false;
            if (std::abs(dp - dq) <= t) ++nParallel;
            continue;
        }
        const WzGePoint3d x = p + step * lambda;
        bool bInside = true;
        for (int j = 0; j < 4 && bInside; ++j)
            if (j != k && m_bounds[j].value(x) < -t) bInside = false;
        if (bInside) return true;
    }
    // Parallel to all four sides within the rounding and inside each: the
    // line runs within the prism (nearly along the normal, far out).
    return nParallel == 4;
}

bool ClipPoly::clipUnbounded(const WzGePoint3d& p, const WzGeVector3d& dir, bool bRay, ClipParamList& crossings)
{
    if (!m_pFirstEdge) return true;
    // Along the normal first: such a line is parallel to every bounding
    // plane, and the pre-test below would call it outside wherever it stands.
    if (dir.isParallelTo(m_frame.z, WzGeSettings::defaultTolerance)) return checkPoint(p);
    // Lines and rays that miss the box prism of a larger shape need no edge work.
    if ((m_pNextContour || m_nEdges > 4) && !meetsBoundingPrism(p, dir, bRay)) return m_bInverted;
    const WzGePoint3d pts[2] = {p, p + dir};
    bool bState = m_bInverted;
    crossingsAlong(pts, 0, 1, bRay, !bRay, crossings, bState);
    if (crossings.pFirst) return !crossings.pFirst->entering;
    return bState;
}

bool ClipPoly::clipXLine(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings,
                         const ClipInterval*)
{
    return clipUnbounded(p, dir, false, crossings);
}

bool ClipPoly::clipRay(const WzGePoint3d& p, const WzGeVector3d& dir, ClipParamList& crossings, const ClipInterval*)
{
    return clipUnbounded(p, dir, true, crossings);
}

bool ClipPoly::clipPolyline(std::uint32_t nSegments, const WzGePoint3d* pPoints, ClipParamList& crossings,
                            const ClipInterval* pInterval)
{
    if (!m_pFirstEdge) return true;
    std::uint32_t first = 0;
    std::uint32_t limit = nSegments;
    if (pInterval && pInterval->pStart && pInterval->pStart->segment > 0)
        first = std::uint32_t(pInterval->pStart->segment);
    if (pInterval && pInterval->pEnd && pInterval->pEnd->segment >= 0)
        limit = std::min<std::uint32_t>(limit, std::uint32_t(pInterval->pEnd->segment) + 1);
    if (first >= limit) return checkPoint(pPoints[std::min(first, nSegments)]);
    bool bState = m_bInverted;
    crossingsAlong(pPoints, first, limit, false, false, crossings, bState);
    if (crossings.pFirst) return !crossings.pFirst->entering;
    return bState;
}

bool ClipPoly::clipCurve(ClipCurveRecord& curve, ClipParamList& crossings, const ClipInterval* pInterval)
{
    if (!m_pFirstEdge) return true;
    // The curve's crossings with every side plane that fall on their edge
    // cut it into pieces; the point test of a piece's middle gives its side,
    // and a record marks every change of side. Crossings at vertices, in
    // tangent contact or on several contours at once need no case analysis.
    std::vector<double>& cuts = m_curveCuts;
    cuts.clear();
    const double tau = m_tol3d.productClamped;
    for (const ClipPoly* c = this; c; c = c->m_pNextContour)
        for (const ClipEdgeRecord* r = c->m_pFirstEdge; r; r = r->m_pNext)
        {
            ClipParamList local;
            curvePlaneCrossings(*m_pSpace, curve, r->origin, r->normal, local, m_tol3d.t);
            for (ClipParam* x = local.pFirst; x; x = x->m_pNext)
            {
                WzGePoint3d pt;
                curvePointAndTangent(curve, x, pt, nullptr);
                const double mu = (pt - r->origin).dotProduct(r->direction) / r->length;
                if (mu >= -tau && mu <= 1 + tau) cuts.push_back(x->t);
            }
            releaseCrossings(local);
        }
    ClipParam* pStart = nullptr;
    ClipParam* pEnd = nullptr;
    curveBounds(*m_pSpace, curve, pStart, pEnd);
    std::sort(cuts.begin(), cuts.end());
    double t0 = pStart ? pStart->t : (cuts.empty() ? 0.0 : cuts.front() - 1.0);
    double t1 = pEnd ? pEnd->t : (cuts.empty() ? 1.0 : cuts.back() + 1.0);
    clipRelease(pStart);
    clipRelease(pEnd);
    auto sideAt = [&](double t) {
        ClipParam at;
        at.t = t;
        WzGePoint3d pt;
        curvePointAndTangent(curve, &at, pt, nullptr);
        return checkPoint(pt);
    };
    std::vector<double>& bounds = m_curveBounds;
    bounds.assign(1, t0);
    for (double t : cuts)
        if (t > t0 && t < t1) bounds.push_back(t);
    bounds.push_back(t1);
    bool bHave = false;
    bool bSide = false;
    bool bFirst = false;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
    {
        const double a = bounds[k];
        const double b = bounds[k + 1];
        if (!(b - a > 1e-12)) continue;
        const bool side = sideAt((a + b) / 2);
        if (!bHave)
        {
            bFirst = side;
            bHave = true;
        }
        else if (side != bSide)
            addPolyCrossing(*m_pSpace, crossings, a, 0, side);
        bSide = side;
    }
    if (crossings.pFirst) return !crossings.pFirst->entering;
    if (bHave) return bFirst;
    const ClipParam* pAt = pInterval ? (pInterval->pStart ? pInterval->pStart : pInterval->pEnd) : nullptr;
    ClipParam zero;
    WzGePoint3d pt;
    curvePointAndTangent(curve, pAt ? pAt : &zero, pt, nullptr);
    return checkPoint(pt);
}

// ---------------------------------------------------------------- volumes

bool ClipPoly::boxBeyondBoundingPlanes(const WzGePoint3d* pCorners, int n) const noexcept
{
    for (const ClipPlaneRecord& b : m_bounds)
    {
        double best = -1e300;
        for (int k = 0; k < n; ++k) best = std::max(best, b.value(pCorners[k]));
        if (best < -m_tol3d.t) return true;
    }
    return false;
}

int ClipPoly::convexVolume(const WzGePoint3d* pCorners, int n) const noexcept
{
    // Single convex contour: decided by the side planes alone.
    const double t = m_tol3d.t;
    bool bCrossing = false;
    for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
    {
        double lo = 1e300;
        double hi = -1e300;
        for (int k = 0; k < n; ++k)
        {
            const double v = r->value(pCorners[k]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (!m_bInverted)
        {
            if (hi < -t) return 0;
            if (lo < -t) bCrossing = true;
        }
        else
        {
            if (lo > t) return 1;
            if (hi > t) bCrossing = true;
        }
    }
    if (bCrossing) return -1;
    return m_bInverted ? 0 : 1;
}

int ClipPoly::checkExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt, bool bPrecise)
{
    const ClipBox box{minPt, WzGeVector3d(maxPt.x - minPt.x, 0, 0), WzGeVector3d(0, maxPt.y - minPt.y, 0),
                      WzGeVector3d(0, 0, maxPt.z - minPt.z)};
    return volumeTest(box, true, bPrecise);
}

int ClipPoly::checkBox(const ClipBox& box, bool bPrecise)
{
    return volumeTest(box, false, bPrecise);
}

int ClipPoly::convexParallelepiped(const ClipBox& box, const WzGePoint3d* c) const noexcept
{
    // Each side plane the volume reaches is cut along the volume's twelve
    // edges; a cut that stays beyond the contour edge's ends does not meet
    // the boundary there.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const double t = m_tol3d.t;
    const WzGePoint3d centre = box.corner + (box.u + box.v + box.w) / 2;
    bool bAllClear = true;
    for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
    {
        const double f = r->value(centre);
        const double half = (std::abs(r->normal.dotProduct(box.u)) + std::abs(r->normal.dotProduct(box.v)) +
                             std::abs(r->normal.dotProduct(box.w))) / 2;
        if (std::abs(f) <= half + t)
        {
            double lo = 1e300, hi = -1e300;
            bool bCut = false;
            for (const auto& e : kEdges)
            {
                WzGePoint3d x;
                double u = 0;
                if (!intersectSegmentPlane(*r, c[e[0]], c[e[1]], &x, u, nullptr, 1e-10)) continue;
                const double m = (x - r->origin).dotProduct(r->direction);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
                bCut = true;
            }
            if (bCut && (hi < -t || lo > r->length + t))
            {
                bAllClear = false;
                continue;
            }
            return -1;
        }
        if (!m_bInverted ? f < 0 : f >= 0) return m_bInverted ? 1 : 0;
    }
    if (bAllClear) return m_bInverted ? 0 : 1;
    return m_bInverted ? 1 : 0;
}

int ClipPoly::convexSphere(const WzGePoint3d& centre, double radius) const noexcept
{
    const double t = m_tol3d.t;
    bool bAllClear = true;
    for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
    {
        const double f = r->value(centre);
        if (std::abs(f) <= radius + t)
        {
            if (contactMeetsEdge(*r, centre, radius)) return -1;
            bAllClear = false;
            continue;
        }
        if (!m_bInverted ? f < 0 : f >= 0) return m_bInverted ? 1 : 0;
    }
    if (bAllClear) return m_bInverted ? 0 : 1;
    return m_bInverted ? 1 : 0;
}

bool ClipPoly::contactMeetsEdge(const ClipEdgeRecord& r, const WzGePoint3d& centre, double radius) const noexcept
{
    const double f = std::abs(r.value(centre));
    if (f > radius + m_tol3d.t) return false;
    // Touching only within the tolerance: no real contact circle, which
    // counts as meeting the edge.
    if (!(f < radius)) return true;
    const double w = std::sqrt(radius * radius - f * f);
    const double h = (centre - r.origin).dotProduct(r.direction);
    return h + w >= 0 && h - w <= r.length;
}

int ClipPoly::outlineAgainstContour(ClipChain& outline) const noexcept
{
    for (const ClipVertex* p = outline.pFirst; p; p = p->m_pNext)
    {
        const ClipVertex* q = p->m_pNext ? p->m_pNext : outline.pFirst;
        const double ox = q->point.x - p->point.x;
        const double oy = q->point.y - p->point.y;
        for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
        {
            const WzGePoint3d& a = r->framePoint;
            const WzGePoint3d& b = (r->m_pNext ? r->m_pNext : m_pFirstEdge)->framePoint;
            const double d1 = cross2(ox, oy, a.x - p->point.x, a.y - p->point.y);
            const double d2 = cross2(ox, oy, b.x - p->point.x, b.y - p->point.y);
            const double d3 = cross2(b.x - a.x, b.y - a.y, p->point.x - a.x, p->point.y - a.y);
            const double d4 = cross2(b.x - a.x, b.y - a.y, q->point.x - a.x, q->point.y - a.y);
            if ((d1 < 0) != (d2 < 0) && (d3 < 0) != (d4 < 0)) return -1;
        }
    }
    const int k = pointInContour(outline.pFirst->point.x, outline.pFirst->point.y);
    if (k == 1) return 1;
    // On the contour: undecided, not outside.
    if (k == -1) return -1;
    const WzGePoint3d& f = m_pFirstEdge->framePoint;
    if (outline.classifyPoint(WzGePoint3d(f.x, f.y, 0), m_tolPlane.t) != 0) return -1;
    return 0;
}

int ClipPoly::sphereAgainstContour(const WzGePoint3d& centre, double radius) const noexcept
{
    for (const ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
        if (contactMeetsEdge(*r, centre, radius)) return -1;
    const WzGePoint3d f = toShapeFrame(centre);
    return pointInContour(f.x, f.y);
}

template <class Test>
int ClipPoly::combineContours(int first, Test test) const
{
    // Over all contours as the point test decides: parity of the contours
    // that hold the volume, turned by the first contour's inverted flag.
    if (first == -1) return -1;
    bool bIn = first == 1;
    for (const ClipPoly* c = m_pNextContour; c; c = c->m_pNextContour)
    {
        const int k = test(*c);
        if (k == -1) return -1;
        if (k == 1) bIn = !bIn;
    }
    return bIn != m_bInverted ? 1 : 0;
}

int ClipPoly::volumeTest(const ClipBox& box, bool bAxisBox, bool bPrecise)
{
    if (!m_pFirstEdge) return 1;
    WzGePoint3d c[8];
    boxCorners(box, c);
    const bool bSingle = !m_pNextContour;
    auto shortcut = [&]() { return bAxisBox ? convexVolume(c, 8) : convexParallelepiped(box, c); };
    if (bSingle && vertexClass() < 2 && analyseConvexity()) return shortcut();
    if (boxBeyondBoundingPlanes(c, 8)) return m_bInverted ? 1 : 0;
    if (bSingle && analyseConvexity()) return shortcut();
    if (!bPrecise) return -1;
    ClipChain* outline = m_pSpace->newChain();
    int result = -1;
    if (projectBoxOutline(*m_pSpace, box, m_frame, m_bFlat, *outline, m_tolPlane.t) && outline->vertexCount() >= 2)
        result = combineContours(outlineAgainstContour(*outline),
                                 [&](const ClipPoly& k) { return k.outlineAgainstContour(*outline); });
    clipRelease(outline);
    return result;
}

int ClipPoly::checkSphere(const WzGePoint3d& centre, double radius, bool bPrecise)
{
    if (!m_pFirstEdge) return 1;
    const bool bSingle = !m_pNextContour;
    if (bSingle && vertexClass() < 2 && analyseConvexity()) return convexSphere(centre, radius);
    for (const ClipPlaneRecord& b : m_bounds)
        if (b.value(centre) < -(radius + m_tol3d.t)) return m_bInverted ? 1 : 0;
    if (bSingle && analyseConvexity()) return convexSphere(centre, radius);
    if (!bPrecise) return -1;
    return combineContours(sphereAgainstContour(centre, radius),
                           [&](const ClipPoly& k) { return k.sphereAgainstContour(centre, radius); });
}

void ClipPoly::planarRect(ClipPlanarRect& rect) const noexcept
{
    const WzGePoint3d& l = m_bounds[0].origin;
    const WzGePoint3d& rgt = m_bounds[2].origin;
    rect.center = WzGePoint3d((l.x + rgt.x) / 2, (l.y + rgt.y) / 2, (l.z + rgt.z) / 2);
    rect.halfU = (rgt - l) / 2;
    rect.halfV = (m_bounds[1].origin - m_bounds[3].origin) / 2;
    rect.normal = m_frame.z;
    rect.result = true;
    rect.nearSet = rect.farSet = false;
    rect.nearOffset = rect.farOffset = 0.0;
}

bool ClipPoly::checkPlanarRect(ClipPlanarRect& rect)
{
    if (!m_pFirstEdge || m_bInverted) return true;
    WzGePoint3d k[4];
    rectCorners(rect, k);
    if (!rect.normal.isParallelTo(m_frame.z))
    {
        // A stage at an angle: the offsets along its normal at which the
        // rectangle can meet the slab that holds this shape's box.
        WzGeVector3d d = rotateToFrame(m_frame, rect.normal, m_bFlat);
        d.z = 0;
        if (d.length() > 1e-300) d = d / d.length();
        const WzGePoint3d box[4] = {WzGePoint3d(m_minX, m_maxY, 0), WzGePoint3d(m_minX, m_minY, 0),
                                    WzGePoint3d(m_maxX, m_maxY, 0), WzGePoint3d(m_maxX, m_minY, 0)};
        int lo = 0, hi = 0;
        for (int i = 1; i < 4; ++i)
        {
            const double v = d.x * box[i].x + d.y * box[i].y;
            if (v < d.x * box[lo].x + d.y * box[lo].y) lo = i;
            if (v > d.x * box[hi].x + d.y * box[hi].y) hi = i;
        }
        const WzGeVector3d dw = m_frame.x * d.x + m_frame.y * d.y;
        const WzGePoint3d pa = fromShapeFrame(box[lo]);
        const WzGePoint3d pb = fromShapeFrame(box[hi]);
        const ClipPlaneRecord planeA{pa, dw, -dw.dotProduct(pa - WzGePoint3d(0, 0, 0))};
        const ClipPlaneRecord planeB{pb, -dw, dw.dotProduct(pb - WzGePoint3d(0, 0, 0))};
        bool bLower = false, bUpper = false;
        double lower = 1e300, upper = -1e300;
        for (const WzGePoint3d& kp : k)
        {
            const double a0 = planeA.value(kp), a1 = planeA.value(kp + rect.normal);
            if (std::abs(a0 - a1) > 1e-10)
            {
                const WzGePoint3d x = kp + rect.normal * (a0 / (a0 - a1));
                lower = std::min(lower, (x - rect.center).dotProduct(rect.normal));
                bLower = true;
            }
            const double b0 = planeB.value(kp), b1 = planeB.value(kp + rect.normal);
            if (std::abs(b0 - b1) > 1e-10)
            {
                const WzGePoint3d x = kp + rect.normal * (b0 / (b0 - b1));
                // The last corner to leave the slab bounds the far side.
                upper = std::max(upper, (x - rect.center).dotProduct(rect.normal));
                bUpper = true;
            }
        }
        if (bLower && bUpper)
        {
            // The rectangle swept over those offsets, against this shape.
            if (upper > lower)
            {
                const ClipBox swept{rect.center - rect.halfU - rect.halfV + rect.normal * lower, rect.halfU * 2,
                                    rect.halfV * 2, rect.normal * (upper - lower)};
                if (checkBox(swept, false) == 0)
                {
                    rect.result = false;
                    return false;
                }
            }
            rect.nearOffset = rect.nearSet ? std::max(rect.nearOffset, lower) : lower;
            rect.farOffset = rect.farSet ? std::min(rect.farOffset, upper) : upper;
            rect.nearSet = rect.farSet = true;
            rect.result = rect.farOffset > rect.nearOffset;
            return rect.result;
        }
    }
    ClipChain* c = m_pSpace->newChain();
    for (const WzGePoint3d& p : k) c->appendVertex(m_pSpace->newVertex(p));
    bool bAlive = true;
    for (const ClipPlaneRecord& b : m_bounds)
    {
        ClipChain* piece = m_pSpace->newChain();
        const int r = clipChainByPlaneConvex(*m_pSpace, b, *c, *piece);
        if (r == -1)
        {
            clipRelease(piece);
            bAlive = false;
            break;
        }
        if (r == 0)
        {
            clipRelease(c);
            c = piece;
        }
        else
            clipRelease(piece);
    }
    clipRelease(c);
    if (!bAlive)
    {
        rect.result = false;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- polygons

void ClipPoly::widenTolerances(const ClipChain* first, const ClipChain* pAfter) noexcept
{
    // Frame points carry the rounding of the world coordinates they come
    // from, the boundary's and the polygon's, and a polygon far larger than
    // the boundary has frame coordinates of its own size: the in-plane
    // comparisons of a call allow for the larger of these.
    double worldMax = 0.0;
    double frameMax = 0.0;
    for (const ClipChain* c = first; c && c != pAfter; c = c->m_pNext)
        for (const ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const WzGePoint3d f = toShapeFrame(v->point);
            worldMax = std::max({worldMax, std::abs(v->point.x), std::abs(v->point.y), std::abs(v->point.z)});
            frameMax = std::max({frameMax, std::abs(f.x), std::abs(f.y)});
        }
    ToleranceSet wide;
    computeToleranceSet(wide, std::max(worldMax, frameMax), &m_planeRequest, 10.0);
    if (!std::isfinite(wide.t)) return;
    for (ClipPoly* c = this; c; c = c->m_pNextContour)
    {
        if (!c->m_bWidened)
        {
            c->m_tolPlaneBase = c->m_tolPlane;
            c->m_tol3dBase = c->m_tol3d;
            c->m_bWidened = true;
        }
        for (auto [pSet, pBase] : {std::pair{&c->m_tolPlane, &c->m_tolPlaneBase}, std::pair{&c->m_tol3d, &c->m_tol3dBase}})
        {
            const double t = std::max(pBase->t, wide.t);
            pSet->t = t;
            pSet->t2x = 2 * t;
            pSet->t4x = 4 * t;
        }
    }
}

void ClipPoly::restoreTolerances() noexcept
{
    for (ClipPoly* c = this; c; c = c->m_pNextContour)
        if (c->m_bWidened)
        {
            c->m_tolPlane = c->m_tolPlaneBase;
            c->m_tol3d = c->m_tol3dBase;
            c->m_bWidened = false;
        }
}

void ClipPoly::clipPolygons(ClipChainList& in, ClipChainList& out, ClipStats& stats)
{
    if (!m_pFirstEdge)
    {
        stats.inside += in.size();
        out.splice(in);
        return;
    }
    // Convex boundaries of up to 16 edges stay on half-spaces; simple ones
    // are clipped by crossings and traversal, all others by the sweep-line
    // clipper.
    if (!m_pNextContour && vertexClass() < 3 && !m_bInverted && analyseConvexity())
        clipConvex(in, out, stats);
    else if (analyseSimplicity())
        clipGroups(in, out, stats);
    else
        clipBySweep(in, out, stats);
}

void ClipPoly::takeGroup(ClipChainList& in, ClipChainList& group) noexcept
{
    ClipChain* c = in.pFirst;
    do
    {
        ClipChain* n = c->m_pNext;
        in.unlink(c);
        group.append(c);
        c = n;
    } while (c && (c->flags & ClipChain::kHole));
}

void ClipPoly::clipConvex(ClipChainList& in, ClipChainList& out, ClipStats& stats)
{
    const double tol = m_tol3d.t;
    ClipChain* x = in.pFirst;
    while (x)
    {
        ClipChain* pLast = x;
        while (pLast->m_pNext && (pLast->m_pNext->flags & ClipChain::kHole)) pLast = pLast->m_pNext;
        ClipChain* pAfter = pLast->m_pNext;
        const bool bHoles = pLast != x;
        if (!bHoles && !(x->flags & ClipChain::kConvexKnown)) x->isConvex();
        if (bHoles || !(x->flags & ClipChain::kConvex))
        {
            // The group whole, plane by plane.
            ClipChainList cur;
            for (ClipChain* c = x; c != pAfter;)
            {
                ClipChain* n = c->m_pNext;
                in.unlink(c);
                cur.append(c);
                c = n;
            }
            bool bCut = false;
            for (ClipEdgeRecord* r = m_pFirstEdge; r && !cur.empty(); r = r->m_pNext)
            {
                ClipChainList next;
                const int k = clipChainGroupByPlane(*m_pSpace, *r, cur.pFirst, cur.pLast, next, tol);
                if (k == 0) bCut = true;
                // The kept chains (whole or cut) are in `next` now.
                cur.releaseAll();
                cur.splice(next);
            }
            if (cur.empty()) ++stats.outside;
            else if (bCut) ++stats.clipped;
            else ++stats.inside;
            out.splice(cur);
        }
        else
        {
            in.unlink(x);
            ClipChain* cur = x;
            bool bCut = false;
            bool bGone = false;
            for (ClipEdgeRecord* r = m_pFirstEdge; r; r = r->m_pNext)
            {
                ClipChain* piece = m_pSpace->newChain();
                const int k = clipChainByPlaneConvex(*m_pSpace, *r, *cur, *piece);
                if (k == -1)
                {
                    clipRelease(piece);
                    bGone = true;
                    break;
                }
                if (k == 0)
                {
                    bCut = true;
                    clipRelease(cur);
                    cur = piece;
                }
                else
                    clipRelease(piece);
            }
            if (bGone || !cur->pFirst)
            {
                clipRelease(cur);
                ++stats.outside;
            }
            else
            {
                if (bCut) ++stats.clipped;
                else ++stats.inside;
                out.append(cur);
            }
        }
        x = pAfter;
    }
}

void ClipPoly::clipEdgeOn(ClipChainList& group, const WzGeVector3d& normal, ClipChainList& out, ClipStats& stats)
{
    WzGeVector3d u = m_frame.z.crossProduct(normal);
    const double ul = u.length();
    ClipChain* first = group.pFirst;
    if (!first || !first->pFirst || !(ul > 1e-300))
    {
        ++stats.outside;
        return;
    }
    u = u / ul;
    double smin = 1e300;
    double smax = -1e300;
    for (ClipChain* c = group.pFirst; c; c = c->m_pNext)
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const double sv = u.dotProduct(v->point - WzGePoint3d(0, 0, 0));
            smin = std::min(smin, sv);
            smax = std::max(smax, sv);
        }
    const WzGePoint3d p0 = first->pFirst->point;
    const double s0 = u.dotProduct(p0 - WzGePoint3d(0, 0, 0));
    const WzGePoint3d ends[2] = {p0 + u * (smin - s0), p0 + u * (smax - s0)};
    if (!(smax - smin > m_tol3d.t))
    {
        // A sliver along the normal: the point test of its trace.
        if (checkPoint(ends[0]))
        {
            ++stats.inside;
            out.splice(group);
        }
        else
            ++stats.outside;
        return;
    }
    ClipParamList crossings;
    bool bState = m_bInverted;
    crossingsAlong(ends, 0, 1, false, false, crossings, bState);
    const bool bStartInside = crossings.pFirst ? !crossings.pFirst->entering : bState;
    if (!crossings.pFirst)
    {
        if (bStartInside)
        {
            ++stats.inside;
            out.splice(group);
        }
        else
            ++stats.outside;
        return;
    }
    // The inside intervals of the trace, as s values.
    std::vector<std::pair<double, double>> spans;
    bool bIn = bStartInside;
    double from = smin;
    for (ClipParam* p = crossings.pFirst; p; p = p->m_pNext)
    {
        const double sv = smin + (smax - smin) * p->t;
        if (bIn && !p->entering) spans.push_back({from, sv});
        if (p->entering) from = sv;
        bIn = p->entering;
    }
    if (bIn) spans.push_back({from, smax});
    releaseCrossings(crossings);
    const double tol = m_tol3d.t;
    bool bAny = false;
    for (const auto& [a, b] : spans)
    {
        ClipChainList cur;
        for (ClipChain* c = group.pFirst; c; c = c->m_pNext)
        {
            ClipChain* k = m_pSpace->newChain();
            k->copyCachedFrom(*c);
            for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) k->appendVertex(m_pSpace->copyVertex(*v));
            cur.append(k);
        }
        const ClipPlaneRecord planes[2] = {ClipPlaneRecord{p0 + u * (a - s0), u, -a},
                                           ClipPlaneRecord{p0 + u * (b - s0), -u, b}};
        for (const ClipPlaneRecord& pl : planes)
        {
            if (cur.empty()) break;
            ClipChainList next;
            clipChainGroupByPlane(*m_pSpace, pl, cur.pFirst, cur.pLast, next, tol);
            cur.releaseAll();
            cur.splice(next);
        }
        if (!cur.empty()) bAny = true;
        out.splice(cur);
    }
    if (!bAny) ++stats.outside;
    else ++stats.clipped;
}

void ClipPoly::clipBySweep(ClipChainList& in, ClipChainList& out, ClipStats& stats)
{
    PolyClip* pClip = m_pSpace->polyClipper();
    if (!pClip) return;
    const WidenedTolerances widened{*this};
    const WzGeVector3d& fz = m_frame.z;
    ClipChain* x = in.pFirst;
    while (x)
    {
        ClipChain* pLast = x;
        while (pLast->m_pNext && (pLast->m_pNext->flags & ClipChain::kHole)) pLast = pLast->m_pNext;
        ClipChain* pAfter = pLast->m_pNext;
        const WzGeVector3d fn = groupNormal(x, pAfter, fz);
        const double facing = fn.dotProduct(fz);
        // A cosine: the length tolerance grows with the coordinates.
        if (std::abs(facing) < WzGeSettings::defaultTolerance.vectorValue)
        {
            // A polygon standing edge-on to the boundary has no area in its
            // plane for the sweep: its trace on the boundary's plane is a
            // line, and what lies inside are slabs across the polygon over
            // the inside intervals of that line.
            ClipChainList group;
            takeGroup(in, group);
            clipEdgeOn(group, fn, out, stats);
            group.releaseAll();
            x = pAfter;
            continue;
        }
        widenTolerances(x, pAfter);
        // Frame copies of the group's vertices (height kept in z).
        ClipChainList local;
        for (ClipChain* c = x; c != pAfter; c = c->m_pNext)
        {
            ClipChain* f = m_pSpace->newChain();
            for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
            {
                ClipVertex* w = m_pSpace->copyVertex(*v);
                w->point = toShapeFrame(v->point);
                f->appendVertex(w);
            }
            local.append(f);
        }
        ToleranceSet need = m_tolPlane;
        // The sweep's input snapped to a grid well above the rounding of
        // the frame points: points, vertical and horizontal edges that are
        // one in the world come out as one, which a comparison within the
        // rounding alone misses at every place where a grid cell boundary
        // does not separate them.
        // Exact comparisons asked for (a tolerance of 0) get no grid: a
        // grid of 0 would make every point NaN.
        const double grid = 64 * std::max(m_tolPlane.t, m_tol3d.t);
        const double q = grid > 0 && std::isfinite(grid) ? std::ldexp(1.0, std::ilogb(grid) + 1) : 0.0;
        if (q > 0)
        {
            need.t = q;
            need.t2x = 2 * q;
            need.t4x = 4 * q;
        }
        auto snap = [q](ClipChain& c) {
            if (!(q > 0)) return;
            for (ClipVertex* v = c.pFirst; v; v = v->m_pNext)
            {
                v->point.x = std::round(v->point.x / q) * q;
                v->point.y = std::round(v->point.y / q) * q;
            }
        };
        for (ClipChain* f = local.pFirst; f; f = f->m_pNext) snap(*f);
        // A boundary prepared with another tolerance is prepared again: one
        // snapped to the coarse grid of a far larger polygon must not serve
        // the ordinary ones after it.
        if (!pClip->hasPaths() && m_pSaved && !m_pSaved->empty()) pClip->restorePaths(*m_pSaved);
        if (pClip->hasPaths() && pClip->tolerances().t != need.t) pClip->clear();
        if (!pClip->hasPaths())
        {
            double* pMirror = pClip->tolerances().pMirror;
            pClip->tolerances() = need;
            pClip->tolerances().pMirror = pMirror;
            if (pMirror) *pMirror = need.t;
            for (ClipPoly* c = this; c; c = c->m_pNextContour)
            {
                ClipChain* k = m_pSpace->newChain();
                for (ClipVertex* v = c->contourChain().pFirst; v; v = v->m_pNext) k->appendVertex(m_pSpace->copyVertex(*v));
                snap(*k);
                pClip->addPath(*k, PolyClip::kClip, true);
                clipRelease(k);
            }
        }
        for (ClipChain* f = local.pFirst; f; f = f->m_pNext) pClip->addPath(*f, PolyClip::kSubject, true);
        const WzGePoint3d f0 = local.pFirst->pFirst ? local.pFirst->pFirst->point : WzGePoint3d();
        const WzGeVector3d fnFrame = rotateToFrame(m_frame, fn, m_bFlat);
        PolyTree tree(m_pSpace);
        bool bOk = false;
        try
        {
            bOk = pClip->execute(m_bInverted ? PolyClip::kDifference : PolyClip::kIntersection, tree,
                                 PolyClip::kEvenOdd, PolyClip::kEvenOdd);
        }
        catch (...)
        {
            // Nothing of this shape may stay in the clipper for the next
            // shape's call; the boundary is prepared again next time.
            tree.clear();
            pClip->clear();
            local.releaseAll();
            throw;
        }
        ClipChainList results;
        if (bOk) treeToChains(tree, results);
        // A result loop may join two parts by an edge run both ways: a
        // bridge of no width outside the stage, wrong for outlines. Its
        // parts become loops of their own, outer or hole by their winding.
        // A join can lay such a bridge over part of an edge only, so edges
        // running back over each other are first cut at each other's ends;
        // a hole that shares an edge with another loop has nothing on
        // either side of it and is merged into that loop. Points compare in
        // the plane: heights of boundary corners are only set below.
        bool bSplit = false;
        auto split = [&]() {
            for (ClipChain* r = results.pFirst; r; r = r->m_pNext)
                if (splitChainBridges(*m_pSpace, *r, results, need.t, true, m_edgeScratch)) bSplit = true;
        };
        alignReversedOverlaps(*m_pSpace, results, need.t, m_overlapScratch);
        split();
        if (mergeLoopsAlongReversedEdges(results, need.t, m_overlapScratch))
        {
            bSplit = true;
            split();
        }
        if (bSplit)
            for (ClipChain* r = results.pFirst; r;)
            {
                ClipChain* pNext = r->m_pNext;
                if (r->vertexCount() < 3)
                {
                    results.unlink(r);
                    clipRelease(r);
                }
                else if (chainArea2d(*r) < 0)
                    r->flags |= ClipChain::kHole;
                else
                    r->flags &= ~ClipChain::kHole;
                r = pNext;
            }
        tree.clear();
        local.releaseAll();
        pClip->removePaths(PolyClip::kSubject);
        if (!bOk) m_pSpace->countFailedSweep();
        bool bTouched = false;
        for (ClipChain* r = results.pFirst; r; r = r->m_pNext)
        {
            r->index = x->index;
            r->flags = (r->flags & ClipChain::kHole) | (x->flags & ~(ClipChain::kAllInside | ClipChain::kHole |
                                                                     ClipChain::kNormalValid | ClipChain::kExtentsValid |
                                                                     ClipChain::kInnerPointValid));
            // The winding in the frame, before the points go back to the
            // world (a normal from world points far out is mostly rounding).
            const double frameArea = chainArea2d(*r);
            for (ClipVertex* v = r->pFirst; v; v = v->m_pNext)
            {
                if (v->pLink)
                {
                    bTouched = true;
                    if ((v->pLink->flags & ClipVertexLink::kShapeMade) && std::abs(fnFrame.z) > 1e-300)
                        // A boundary corner lifted onto the polygon's plane.
                        v->point.z = f0.z - (fnFrame.x * (v->point.x - f0.x) + fnFrame.y * (v->point.y - f0.y)) / fnFrame.z;
                    ClipVertexLink* l = v->pLink;
                    v->pLink = nullptr;
                    clipRelease(l);
                }
                v->point = fromShapeFrame(v->point);
            }
            const bool bHole = (r->flags & ClipChain::kHole) != 0;
            if (((frameArea > 0) != bHole) != (facing > 0))
            {
                r->reverse();
                r->flags &= ~ClipChain::kReversed;
            }
        }
        if (bSplit) results.renestHoles(m_tol3d.t);
        if (results.empty()) ++stats.outside;
        else if (bTouched) ++stats.clipped;
        else ++stats.inside;
        out.splice(results);
        // The input group is consumed.
        for (ClipChain* c = x; c != pAfter;)
        {
            ClipChain* n = c->m_pNext;
            in.unlink(c);
            clipRelease(c);
            c = n;
        }
        x = pAfter;
    }
    if (pClip->hasPaths())
    {
        if (!m_pSaved) m_pSaved = m_pSpace->sweepPools().prepared.allocate();
        pClip->stashPaths(*m_pSaved);
        pClip->clear();
    }
}
}  // namespace HvClip
