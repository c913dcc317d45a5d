/*
 * Clips points, lines, boxes and polylines against a prism: an optional boundary in XY, given as a
 * rectangle or a polygon, between optional lower and upper Z planes. Environment::set checks the
 * input and derives the rings, extents and tolerances that the queries rely on, so it has to come
 * first. Rectangles and planes are clipped by narrowing a parameter range, while polygons are
 * handled by collecting sorted crossings in m_crossings and counting them for parity. That list is
 * shared by the queries, so one query overwrites the crossings of the one before. Clipped
 * polylines leave through a reactor, piece by piece.
 */
#include "gi/clip/WzGiClipEnvironment.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/errors/WzError.h"

namespace WzGiClip
{
namespace
{
// The plane tests compare this directly with a direction component; findCrossings first multiplies
// it by both lengths, which makes it a bound on the sine of the angle.
constexpr double kEnvParallel = 1e-10;
// The largest finite double. Its negative serves as the start of a search that is to take in
// everything behind a point.
constexpr double kEnvHuge = 1.7976931348623157e308;

double envCrossXY(const WzGeVector3d& d, double ex, double ey) noexcept
{
    // Positive when (ex, ey) turns to the left of d: for d = (1, 0) and the edge (0, 1) it is 1 *
    // 1 - 0 * 0 = 1.
    return d.x * ey - d.y * ex;
}

// Links the nodes into a circle in the order of the vector.
void linkEnvRing(std::vector<RingNode>& ring)
{
    // The links are addresses inside the vector, so it must have its final size before this runs
    // and must not be resized afterwards. An empty ring skips the loop and with it the modulo by
    // zero.
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i].next = &ring[(i + 1) % ring.size()];
}
}  // namespace

WzArray<WzGePoint2d> pointArray(std::uint32_t numPoints, const WzGePoint2d* pPoints)
{
    WzArray<WzGePoint2d> points;
    // A null pointer yields an empty array, whatever the count says.
    for (std::uint32_t i = 0; pPoints && i < numPoints; ++i) points.append(pPoints[i]);
    return points;
}

// The box in lo and hi is valid only when this returns true. On an empty input they are left as
// they were, and on a coordinate that is not finite they may hold the box of the points before it.
bool pointsBox(std::uint32_t numPoints, const WzGePoint3d* pPoints, WzGePoint3d& lo, WzGePoint3d& hi) noexcept
{
    if (!numPoints || !pPoints) return false;
    lo = hi = pPoints[0];
    // Starts at 0 although lo and hi already hold the first point, because that point has to pass
    // the finite test too.
    for (std::uint32_t i = 0; i < numPoints; ++i)
    {
        const WzGePoint3d& p = pPoints[i];
        // min and max would pass over a value that is not a number.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
        hi.z = std::max(hi.z, p.z);
    }
    return true;
}

// --- reactors ------------------------------------------------------------------------

void PolylineClipReactor::addVertex(const WzGePoint3d& point, std::int32_t index)
{
    // Only the first vertex of a piece fixes the index, since the whole piece is reported under
    // one marker. A negative base marker needs no index.
    if (m_marker >= 0 && m_buffer.empty()) m_firstIndex = index;
    m_buffer.push_back(point);
}

void PolylineClipReactor::endPiece()
{
    // The marker is offset by the segment the piece began on: with a base of 100, a piece starting
    // on segment 3 is reported as 103. A negative marker is passed on unchanged.
    const std::int64_t marker = m_marker >= 0 ? m_marker + m_firstIndex : m_marker;
    if (!m_buffer.empty())
        m_destination.polylineProc(std::uint32_t(m_buffer.size()), m_buffer.data(), m_pNormal, m_pExtrusion, marker);
    m_buffer.clear();
    m_firstIndex = -1;
}

void PolylineClipReactor::addSinglePoint(const WzGePoint3d& point, std::int32_t index)
{
    // Bypasses the buffer, so a single point is reported at once and needs no endPiece.
    const std::int64_t marker = m_marker >= 0 ? m_marker + index : m_marker;
    m_destination.polylineProc(1, &point, m_pNormal, m_pExtrusion, marker);
}

// --- set-up ------------------------------------------------------------------------------

void Environment::set(const WzArray<WzGePoint2d>& boundary, double lowerZ, double upperZ, double tolerance)
{
    // No points means no limit in XY, two are opposite corners of a rectangle, three or more form
    // a polygon. One point describes no region. The checks all come before the first member is
    // written, so a throw leaves the earlier set-up intact.
    const std::uint32_t n = boundary.length();
    if (n == 1) throw WzError(eInvalidInput);
    for (std::uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(boundary[i].x) || !std::isfinite(boundary[i].y)) throw WzError(eInvalidInput);
    // A plane at an infinite or undefined height cannot be tested against.
    if (std::isnan(lowerZ) || std::isnan(upperZ)) throw WzError(eInvalidInput);
    // An infinite plane on its open side is the same as no plane. Infinity on the other side would
    // exclude everything and is refused below.
    if (lowerZ == -HUGE_VAL) lowerZ = kNoLower;
    if (upperZ == HUGE_VAL) upperZ = kNoUpper;
    if (lowerZ == HUGE_VAL || upperZ == -HUGE_VAL) throw WzError(eInvalidInput);

    m_boundary = boundary;
    m_lowerZ = lowerZ;
    m_upperZ = upperZ;
    m_points.clear();
    m_ring.clear();
    m_ringCcw.clear();
    m_emptyRegion = false;
    if (n == 2)
    {
        const WzGePoint2d& a = boundary[0];
        const WzGePoint2d& b = boundary[1];
        // Expands the diagonal to four corners: (0, 0) and (4, 3) become (0, 0), (0, 3), (4, 3),
        // (4, 0). Their winding depends on which diagonal was given, so it is worked out below as
        // for a polygon.
        m_points = {a, WzGePoint2d(a.x, b.y), b, WzGePoint2d(b.x, a.y)};
    }
    else
    {
        m_points.assign(boundary.begin(), boundary.end());
    }
    if (!m_points.empty())
    {
        // Clockwise when the sum of y_i x_(i+1) - y_(i+1) x_i is positive.
        double sum = 0;
        const std::size_t m = m_points.size();
        for (std::size_t i = 0; i < m; ++i)
        {
            const WzGePoint2d& p = m_points[i];
            const WzGePoint2d& q = m_points[(i + 1) % m];
            sum += p.y * q.x - q.y * p.x;
        }
        // The nodes point into m_points, which therefore has to be complete by now. m_ring runs
        // clockwise and m_ringCcw the other way, whichever direction the caller used. For the
        // corners above the sum is 12 + 12 = 24, so m_ring takes them in the order given.
        m_ring.resize(m);
        m_ringCcw.resize(m);
        for (std::size_t i = 0; i < m; ++i)
        {
            const WzGePoint2d* pForward = &m_points[i];
            const WzGePoint2d* pBackward = &m_points[m - 1 - i];
            m_ring[i].point = sum > 0 ? pForward : pBackward;
            m_ringCcw[i].point = sum > 0 ? pBackward : pForward;
        }
        linkEnvRing(m_ring);
        linkEnvRing(m_ringCcw);

        m_minX = m_maxX = m_points[0].x;
        m_minY = m_maxY = m_points[0].y;
        for (const WzGePoint2d& p : m_points)
        {
            m_minX = std::min(m_minX, p.x);
            m_maxX = std::max(m_maxX, p.x);
            m_minY = std::min(m_minY, p.y);
            m_maxY = std::max(m_maxY, p.y);
        }
        m_extentsSize = WzGeVector2d(m_maxX - m_minX, m_maxY - m_minY);
        m_tolerance = tolerance;
        // Scaled by the largest coordinate, not by the size of the boundary, because the rounding
        // error of a double grows with its magnitude. Corners (-2, 1) and (5, 3) give 5 *
        // tolerance.
        m_xyTolerance =
            tolerance * std::max(std::max(std::fabs(m_minX), std::fabs(m_minY)), std::max(std::fabs(m_maxX), std::fabs(m_maxY)));
        // Every point of the boundary the same: no area to keep anything in,
        // and no direction to search crossings along.
        m_emptyRegion = m_extentsSize.x == 0 && m_extentsSize.y == 0;
    }
    // A lower plane above the upper one leaves no room between them.
    if (hasLower() && hasUpper() && m_lowerZ > m_upperZ) m_emptyRegion = true;
    double zScale = 0;
    if (hasLower() && hasUpper()) zScale = std::max(std::fabs(m_lowerZ), std::fabs(m_upperZ));
    else if (hasLower()) zScale = std::fabs(m_lowerZ);
    else if (hasUpper()) zScale = std::fabs(m_upperZ);
    // Planes at zero, or no planes, would make the tolerance zero; a scale of 1 keeps it usable.
    // Planes at -20 and 5 give a scale of 20.
    if (std::fabs(zScale) <= 1e-100) zScale = 1;
    m_zTolerance = zScale * tolerance;
}

void Environment::addCrossing(double t, double, const RingNode*)
{
    // Keeps the list ascending, as findCrossings reports in boundary order and clipPolyline walks
    // along the line. Equal values are both kept, because dropping one would upset the parity.
    m_crossings.insert(std::lower_bound(m_crossings.begin(), m_crossings.end(), t), t);
}

// --- plane and slab clips --------------------------------------------------------

bool Environment::clipToPlane(double p, double d, double v, double& t0, double& t1, bool upper,
                              double tolerance) noexcept
{
    // Narrows t0..t1 to the part of p + t * d on the kept side of v and returns false when nothing
    // is left. Running parallel to the plane, the line is kept or rejected whole by its position.
    if (std::fabs(d) <= kEnvParallel) return upper ? p <= v + tolerance : p >= v - tolerance;
    const double t = (v - p) / d;
    // The tolerance is a distance; divided by the speed along the axis it becomes a margin in t.
    const double e = tolerance / std::fabs(d);
    const bool leaving = upper ? d > 0 : d < 0;
    if (leaving)
    {
        if (t < t0 - e) return false;
        // The range is cut only when the plane lies inside it by more than the margin, so an end
        // that sits on the plane keeps its exact value. With p = 0, d = 10 and an upper plane at
        // 4, t is 0.4 and t1 drops from 1 to 0.4.
        if (t < t1 - e) t1 = t;
    }
    else
    {
        if (t > t1 + e) return false;
        if (t > t0 + e) t0 = t;
    }
    return true;
}

bool Environment::clipToZRange(const WzGePoint3d& p, const WzGeVector3d& d, double& t0, double& t1) const noexcept
{
    // The upper plane works on the range the lower one has already narrowed. After a false result
    // t0 and t1 may be changed and should not be used.
    if (hasLower() && !clipToPlane(p.z, d.z, m_lowerZ, t0, t1, false, m_zTolerance)) return false;
    if (hasUpper() && !clipToPlane(p.z, d.z, m_upperZ, t0, t1, true, m_zTolerance)) return false;
    return true;
}

// Expects r0 = 0 and r1 = 1 on entry: the lower plane is compared with those constants, and the
// upper plane with the range that results. From z = 0 with dz = 10 and planes at 2 and 6, the
// range becomes 0.2 to 0.6.
bool Environment::clipSegmentZ(const WzGePoint3d& s, double dz, double& r0, double& r1) const noexcept
{
    const double adz = std::fabs(dz);
    if (hasLower())
    {
        if (adz > kEnvParallel)
        {
            const double w = (m_lowerZ - s.z) / dz;
            const double e = m_zTolerance / adz;
            if (dz > 0)
            {
                if (w > 1 + e) return false;
                if (w > e) r0 = w;
            }
            else
            {
                if (w < -e) return false;
                if (w < 1 - e) r1 = w;
            }
        }
        else if (s.z < m_lowerZ - m_zTolerance)
        {
            return false;
        }
    }
    if (hasUpper())
    {
        if (adz > kEnvParallel)
        {
            const double w = (m_upperZ - s.z) / dz;
            const double e = m_zTolerance / adz;
            if (dz > 0)
            {
                if (w < r0 - e) return false;
                if (w < r1 - e) r1 = w;
            }
            else
            {
                if (w > r1 + e) return false;
                if (w > r0 + e) r0 = w;
            }
        }
        else if (s.z > m_upperZ + m_zTolerance)
        {
            return false;
        }
    }
    return true;
}

// --- crossings ----------------------------------------------------------------------

void Environment::findCrossings(const WzGePoint3d& p, const WzGeVector3d& d, double t0, double t1, std::size_t count,
                                const RingNode* pStart, Intersections& receiver) const
{
    if (!pStart || count == 0) return;
    const double len = std::hypot(d.x, d.y);
    // Written as a negation so that a length that is not a number is refused as well. Callers with
    // a direction this short in XY have to use another one, as isPointInside does with the
    // diagonal of the extents.
    if (!(len > WzGeSettings::defaultTolerance.vectorValue))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    // Unit normal of the line, so that distances from it compare directly with tol. Z plays no
    // part in the search, and dd turns a dot product into the parameter t, with t = 1 at p + d.
    const double nx = -d.y / len, ny = d.x / len;
    const double dd = d.x * d.x + d.y * d.y;
    const double tol = m_xyTolerance;

    // Start at a vertex off the line.
    const RingNode* pNode = pStart;
    // Beginning in the middle of a run of vertices on the line would hide the side the boundary
    // came from. The count ends the walk when every vertex lies on the line.
    for (std::size_t k = 0; k < count && distanceFromLine(*pNode->point, p, nx, ny) <= tol; ++k) pNode = pNode->next;

    for (std::size_t i = 0; i < count; ++i)
    {
        const WzGePoint2d& a = *pNode->point;
        const WzGePoint2d& b = *pNode->next->point;
        if (distanceFromLine(b, p, nx, ny) <= tol)
        {
            // The boundary reaches the line at b: follow it along the line
            // and see on which side it leaves.
            const bool s1 = envCrossXY(d, b.x - a.x, b.y - a.y) > 0;
            const RingNode* pV = pNode->next;
            // Each vertex passed here uses up an edge, so i advances with it and the outer loop
            // still goes round the ring just once.
            while (i + 1 < count && distanceFromLine(*pV->next->point, p, nx, ny) <= tol)
            {
                pV = pV->next;
                ++i;
            }
            const WzGePoint2d& v = *pV->point;
            const WzGePoint2d& w = *pV->next->point;
            const bool s2 = envCrossXY(d, w.x - v.x, w.y - v.y) > 0;
            // The same turn before and after means the boundary changes sides, which is one
            // crossing; otherwise it touches and turns back, which is none. Along the X axis, (1,
            // -1), (2, 0), (3, 1) crosses at 2, while (1, -1), (2, 0), (3, -1) adds nothing.
            if (s1 == s2)
            {
                const double t = ((v.x - p.x) * d.x + (v.y - p.y) * d.y) / dd;
                // The range is half open: a crossing exactly at t1 is not reported.
                if (t0 <= t && t < t1) receiver.addCrossing(t, double(i), pV);
            }
            pNode = pV;
            continue;
        }
        // An edge leaving a vertex on the line was dealt with at that vertex.
        if (distanceFromLine(a, p, nx, ny) > tol)
        {
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double den = d.y * ex - d.x * ey;
            // Parallel by the angle between them, whatever their lengths (at
            // a size of 1e-5 every crossing product fell below a fixed bound).
            if (std::fabs(den) > kEnvParallel * len * std::hypot(ex, ey))
            {
                // u is the position on the edge and t the one on the line. For the line from (0,
                // 0) along (1, 0) and the edge (2, -1) to (2, 1), den is -2, u is 0.5 and t is 2.
                const double u = (d.x * (a.y - p.y) - d.y * (a.x - p.x)) / den;
                const double t = ((a.y - p.y) * ex - (a.x - p.x) * ey) / den;
                if (t0 <= t && t < t1 && 0 < u && u < 1) receiver.addCrossing(t, double(i) + u, pNode);
            }
        }
        pNode = pNode->next;
    }
}

bool Environment::isPointInside(const WzGePoint3d& point)
{
    // Tests XY alone; callers deal with Z themselves. Without a boundary every point is inside,
    // and a point exactly on the edge of a rectangle is outside.
    if (m_emptyRegion) return false;
    if (m_ring.empty()) return true;
    if (isRectangle()) return m_minX < point.x && point.x < m_maxX && m_minY < point.y && point.y < m_maxY;
    m_crossings.clear();
    // Counts the crossings behind the point along the diagonal of the extents, which has a length
    // because a boundary of no size was turned away above. An odd count means inside. The search
    // replaces the contents of m_crossings.
    findCrossings(point, WzGeVector3d(m_extentsSize.x, m_extentsSize.y, 0.0), -kEnvHuge, 0.0, m_ring.size(),
                  &m_ring[0], *this);
    return (m_crossings.size() & 1) != 0;
}

int Environment::classifyLine(const WzGePoint3d& p, const WzGeVector3d& d, double& t0, double& t1)
{
    if (m_emptyRegion) return kLineHidden;
    if (!clipToZRange(p, d, t0, t1)) return kLineHidden;
    if (m_ring.empty()) return kLineWhole;
    if (isRectangle())
    {
        if (!clipToPlane(p.x, d.x, m_minX, t0, t1, false, m_xyTolerance) ||
            !clipToPlane(p.x, d.x, m_maxX, t0, t1, true, m_xyTolerance) ||
            !clipToPlane(p.y, d.y, m_minY, t0, t1, false, m_xyTolerance) ||
            !clipToPlane(p.y, d.y, m_maxY, t0, t1, true, m_xyTolerance))
            return kLineHidden;
        // Whole refers to what is left between t0 and t1, which the clips above may have narrowed.
        return kLineWhole;
    }
    m_crossings.clear();
    // A line that is vertical, or nearly so, projects to a point in XY, so that point decides for
    // all of it.
    if (!(std::hypot(d.x, d.y) > WzGeSettings::defaultTolerance.vectorValue))
        return isPointInside(p) ? kLineWhole : kLineHidden;
    // The search reaches back beyond t0 on purpose: the number of crossings before t0 tells
    // whether the line is inside there. A caller has to skip those when it walks the list.
    findCrossings(p, d, -kEnvHuge, t1, m_ring.size(), &m_ring[0], *this);
    if (m_crossings.empty()) return kLineHidden;
    return int(std::min<std::size_t>(m_crossings.size(), 0x7FFFFFFF));
}

// --- boxes -------------------------------------------------------------------------------

namespace
{
// Whether the segment ab meets the closed box (slab test).
bool envSegmentMeetsBox(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint3d& lo,
                        const WzGePoint3d& hi) noexcept
{
    // Intersects the ranges of t in which the segment lies within the box in X and in Y. From (0,
    // 0) to (4, 4) with a box of 1..2 by 3..5 these are 0.25..0.5 and 0.75..1.25, which do not
    // overlap, so the result is false.
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double p[2] = {a.x, a.y};
    const double mins[2] = {lo.x, lo.y}, maxs[2] = {hi.x, hi.y};
    for (int k = 0; k < 2; ++k)
    {
        // Without movement along this axis there is nothing to divide by; the position alone
        // decides, and touching the side counts as meeting.
        if (d[k] == 0)
        {
            if (p[k] < mins[k] || p[k] > maxs[k]) return false;
            continue;
        }
        double ta = (mins[k] - p[k]) / d[k], tb = (maxs[k] - p[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}
}  // namespace

Environment::BoxClass Environment::classifyBox(const WzGePoint3d& lo, const WzGePoint3d& hi)
{
    // Catches an inverted box and, through the negated comparisons, coordinates that are not
    // numbers.
    if (!(lo.x <= hi.x) || !(lo.y <= hi.y) || !(lo.z <= hi.z)) return kBoxUnknown;
    if (m_emptyRegion) return kBoxOutside;
    if ((hasLower() && hi.z < m_lowerZ - m_zTolerance) || (hasUpper() && lo.z > m_upperZ + m_zTolerance))
        return kBoxOutside;
    // Outside needs the box to be clear of a plane by more than the tolerance, and inside needs it
    // strictly between the planes. What falls in between stays unknown and needs real clipping.
    const bool zInside = (!hasLower() || lo.z > m_lowerZ) && (!hasUpper() || hi.z < m_upperZ);
    if (m_ring.empty()) return zInside ? kBoxInside : kBoxUnknown;
    const double t = m_xyTolerance;
    if (hi.x < m_minX - t || lo.x > m_maxX + t || hi.y < m_minY - t || lo.y > m_maxY + t) return kBoxOutside;
    if (!zInside) return kBoxUnknown;
    if (isRectangle())
        return lo.x > m_minX && hi.x < m_maxX && lo.y > m_minY && hi.y < m_maxY ? kBoxInside : kBoxUnknown;
    // Inside a polygon: its corners are, and no boundary edge comes near it.
    const WzGePoint3d lg(lo.x - t, lo.y - t, 0), hg(hi.x + t, hi.y + t, 0);
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (envSegmentMeetsBox(m_points[i], m_points[(i + 1) % m_points.size()], lg, hg)) return kBoxUnknown;
    // With no edge meeting the widened box, the whole box lies on one side of the boundary, so one
    // corner answers for all of it.
    if (!isPointInside(WzGePoint3d(lo.x, lo.y, 0))) return kBoxUnknown;
    return kBoxInside;
}

// --- polylines ---------------------------------------------------------------------------

int Environment::clipPolyline(std::uint32_t n, const WzGePoint3d* pts, Reactor& reactor)
{
    if (n == 0 || !pts) return kPolylineOutside;
    if (m_emptyRegion) return kPolylineOutside;
    auto finite = [](const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    if (n == 1)
    {
        const WzGePoint3d& p = pts[0];
        // A lone point is held to strict limits without a tolerance, so one lying on a plane is
        // dropped.
        const bool inside = finite(p) && (!hasLower() || p.z > m_lowerZ) && (!hasUpper() || p.z < m_upperZ) &&
                            isPointInside(p);
        if (!inside) return kPolylineOutside;
        reactor.addSinglePoint(p, 0);
        return kPolylineInside;
    }
    const bool polygonMode = !m_ring.empty() && !isRectangle();
    const bool rectMode = isRectangle();
    bool open = false;     // a piece is being collected
    bool emitted = false;  // something was reported
    bool dropped = false;  // some part of the polyline lies outside
    auto at = [&](std::uint32_t i, double t) {
        const WzGePoint3d& s = pts[i];
        const WzGePoint3d& e = pts[i + 1];
        // Returning the input points at the ends avoids rounding, so uncut vertices come out
        // exactly as they went in.
        if (t == 0) return s;
        if (t == 1) return e;
        return WzGePoint3d(s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), s.z + t * (e.z - s.z));
    };
    // A piece still open when its segment's successor leaves the prism ends
    // at the vertex between them, which is the last point known inside.
    auto closeOpen = [&](std::uint32_t i) {
        if (!open) return;
        reactor.addVertex(pts[i], std::int32_t(i) - 1);
        reactor.endPiece();
        open = false;
    };

    // Each segment reports its start if that is inside, and its end only where it is cut; the next
    // segment or the code after the loop supplies the shared vertex. That way no vertex inside a
    // piece is reported twice.
    for (std::uint32_t i = 0; i + 1 < n; ++i)
    {
        const WzGePoint3d& s = pts[i];
        const WzGeVector3d d(pts[i + 1].x - s.x, pts[i + 1].y - s.y, pts[i + 1].z - s.z);
        double r0 = 0, r1 = 1;
        // A segment from or to a point that is not a number has no place to
        // be kept in: the polyline breaks there.
        if (!finite(s) || !finite(pts[i + 1]) || !clipSegmentZ(s, d.z, r0, r1) || !(r0 < 1 && r1 > 0))
        {
            dropped = true;
            closeOpen(i);
            continue;
        }
        // Crossings count in polygon mode only (the list may hold another
        // search's).
        std::size_t firstCrossing = m_crossings.size();
        bool insideAtR0 = true;
        if (polygonMode)
        {
            m_crossings.clear();
            // Searching from far behind the segment up to r1 also finds the crossings before it,
            // whose parity gives the state at r0. A segment too short in XY is tested as a point,
            // along the diagonal of the extents.
            if (std::hypot(d.x, d.y) > WzGeSettings::defaultTolerance.vectorValue)
                findCrossings(s, d, -kEnvHuge, r1, m_ring.size(), &m_ring[0], *this);
            else
                findCrossings(s, WzGeVector3d(m_extentsSize.x, m_extentsSize.y, 0.0), -kEnvHuge, 0.0, m_ring.size(),
                              &m_ring[0], *this);
            if (m_crossings.empty())
            {
                dropped = true;
                closeOpen(i);
                continue;
            }
            firstCrossing = 0;
            while (firstCrossing < m_crossings.size() && m_crossings[firstCrossing] < r0) ++firstCrossing;
            // A segment without XY extent has all its crossings behind it.
            if (!(std::hypot(d.x, d.y) > WzGeSettings::defaultTolerance.vectorValue)) firstCrossing = m_crossings.size();
            insideAtR0 = (firstCrossing & 1) != 0;
        }
        else if (rectMode)
        {
            if (!clipToPlane(s.x, d.x, m_minX, r0, r1, false, m_xyTolerance) ||
                !clipToPlane(s.x, d.x, m_maxX, r0, r1, true, m_xyTolerance) ||
                !clipToPlane(s.y, d.y, m_minY, r0, r1, false, m_xyTolerance) ||
                !clipToPlane(s.y, d.y, m_maxY, r0, r1, true, m_xyTolerance) || !(r0 < 1 && r1 > 0))
            {
                dropped = true;
                closeOpen(i);
                continue;
            }
        }
        // A piece can continue only if this segment is inside right from its start. Otherwise it
        // is finished at the shared vertex before a new one begins.
        if (open && (!insideAtR0 || r0 > 0)) closeOpen(i);
        bool inside = insideAtR0;
        if (r0 > 0) dropped = true;
        if (inside)
        {
            reactor.addVertex(at(i, r0), std::int32_t(i));
            open = true;
            emitted = true;
        }
        else
        {
            dropped = true;
        }
        for (std::size_t k = firstCrossing; k < m_crossings.size(); ++k)
        {
            const double q = m_crossings[k];
            if (!(q < r1)) break;
            // The crossing point is the last vertex of a piece when leaving and the first of a new
            // one when entering; the state flips each time.
            reactor.addVertex(at(i, q), std::int32_t(i));
            emitted = true;
            if (inside)
            {
                reactor.endPiece();
                open = false;
            }
            else
            {
                open = true;
            }
            inside = !inside;
            dropped = true;
        }
        // Cut by a plane or the rectangle before its end. For x limits 0 and 10, the polyline (-5,
        // 5), (5, 5), (15, 5) gives (0, 5) and (5, 5), and then here (10, 5), all in one piece.
        if (inside && r1 < 1)
        {
            reactor.addVertex(at(i, r1), std::int32_t(i));
            reactor.endPiece();
            open = false;
            dropped = true;
        }
        else if (!inside)
        {
            dropped = true;
        }
    }
    // The last point has no segment of its own to report it, so a piece that reaches it is
    // completed here.
    if (open)
    {
        reactor.addVertex(pts[n - 1], std::int32_t(n) - 2);
        reactor.endPiece();
    }
    if (!emitted) return kPolylineOutside;
    return dropped ? kPolylineCut : kPolylineInside;
}
}  // namespace WzGiClip
