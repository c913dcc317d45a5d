/*
 * Clips segments and polygons by a plane or half-plane, and carries a selection outline onto a
 * plane with the same tools. Both polygon clippers walk the edges in order, cut each one by itself
 * and append its two ends; appendDistinct merges the end shared by neighbouring edges, and
 * dropClosingDuplicate the one where the outline closes. projectSelectionToPlane chains the steps:
 * lift the outline, clip by the front plane, then by the back one. Results are appended, so points
 * already in the output would become part of the outline.
 */
#include "geometry/tess/WzGePlaneClip.h"

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGePlane.h"

namespace
{
// Signed distance times the length of n: with a normal of length 2, a tolerance of 0.01 stands for
// a distance of 0.005.
double planeSide(const WzGePoint3d& p, const WzGePoint3d& o, const WzGeVector3d& n) noexcept
{
    return (p.x - o.x) * n.x + (p.y - o.y) * n.y + (p.z - o.z) * n.z;
}

// Appends p unless it equals the last point written.
template <class P>
void appendDistinct(WzArray<P>& out, const P& p, const WzGeTolerance& tol)
{
    if (!out.isEmpty() && out.last().isEqualTo(p, tol)) return;
    out.append(p);
}

template <class P>
void dropClosingDuplicate(WzArray<P>& out, const WzGeTolerance& tol)
{
    // The length test keeps a lone point from being compared with itself and removed.
    if (out.length() > 1 && out.last().isEqualTo(out.first(), tol)) out.removeLast();
    if (out.isEmpty())
        out = WzArray<P>();
    else
        out.setPhysicalLength(out.length());
}
} // namespace

WzGeSegmentClip clipSegmentByPlane(WzGePoint3d& p, WzGePoint3d& q, const WzGePoint3d& origin,
                                   const WzGeVector3d& normal, const WzGeTolerance& tol)
{
    const double e = tol.vectorValue;
    const double sp = planeSide(p, origin, normal), sq = planeSide(q, origin, normal);
    // A segment lying in the plane within the tolerance passes this test and the next one; the
    // order decides that it is kept.
    if (sp >= -e && sq >= -e) return WzGeSegmentClip::kKept;
    if (sp <= e && sq <= e)
    {
        p = q = WzGePoint3d();
        return WzGeSegmentClip::kRemoved;
    }
    // The ends lie on different sides beyond the tolerance: the plane cuts.
    const double t = sp / (sp - sq);
    // With sp = 3 and sq = -1, t is 3/4, so q moves to the point three quarters of the way from p
    // to q.
    const WzGePoint3d x(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
    if (sp >= -1e-10)
        q = x;
    else if (sq >= -1e-10)
        p = x;
    return WzGeSegmentClip::kClipped;
}

void clipPolygonByPlane(const WzArray<WzGePoint3d>& polygon, WzArray<WzGePoint3d>& out, const WzGePoint3d& origin,
                        const WzGeVector3d& normal, const WzGeTolerance& tol)
{
    const std::uint32_t n = polygon.length();
    out.reserve(n + 1 > n ? n + 1 : n);
    for (std::uint32_t j = 0; j < n; ++j)
    {
        WzGePoint3d a = polygon[j], b = polygon[j + 1 == n ? 0 : j + 1];
        if (clipSegmentByPlane(a, b, origin, normal, tol) == WzGeSegmentClip::kRemoved) continue;
        // Where the outline leaves the kept side and returns, the exit point is followed directly
        // by the entry point, which makes the new edge along the plane.
        appendDistinct(out, a, tol);
        appendDistinct(out, b, tol);
    }
    dropClosingDuplicate(out, tol);
}

void clipPolygonByHalfPlane(const WzGePoint2d* points, std::int64_t count, WzArray<WzGePoint2d>& out,
                            const WzGePoint2d& origin, const WzGeVector2d& direction, const WzGeTolerance& tol)
{
    if (!points || count <= 0) return;
    if (count < 0x7ffffffe) out.reserve(std::uint32_t(count + 1));
    // The boundary line through origin along (-n.y, n.x).
    const double lx = -direction.y, ly = direction.x;
    auto onBoundary = [&](const WzGePoint2d& a, const WzGePoint2d& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double den = dx * ly - dy * lx;
        // den is the change of the signed distance along the edge. When it is this small, both
        // ends lie almost on the boundary and the start serves as the crossing, which avoids
        // dividing by nearly zero.
        if (std::fabs(den) <= tol.vectorValue) return a;
        // With origin (2, 0), direction (1, 0) and the edge (0, 0) to (4, 0), den is 4 and t is
        // 2/4, giving (2, 0).
        const double t = ((origin.x - a.x) * ly - (origin.y - a.y) * lx) / den;
        return WzGePoint2d(a.x + t * dx, a.y + t * dy);
    };
    for (std::int64_t i = 0; i < count; ++i)
    {
        WzGePoint2d a = points[i], b = points[i + 1 == count ? 0 : i + 1];
        const bool ka = (a - origin).dotProduct(direction) >= 0;
        const bool kb = (b - origin).dotProduct(direction) >= 0;
        if (!ka && !kb) continue;
        if (ka && !kb) b = onBoundary(a, b);
        if (!ka && kb) a = onBoundary(a, b);
        appendDistinct(out, a, tol);
        appendDistinct(out, b, tol);
    }
    dropClosingDuplicate(out, tol);
}

void liftPolygonToPlane(const WzGePoint2d* points, std::int64_t count, WzArray<WzGePoint2d>& out,
                        const WzGePlane& plane, const WzGeMatrix3d& matrix)
{
    if (!points || count <= 0) return;
    auto lift = [&](double x, double y) {
        // Where the plane gives no intersection, the point is transformed from z = 0 instead.
        WzGePoint3d p(x, y, 0), onPlane;
        if (plane.intersectWith(p, WzGeVector3d::kZAxis, onPlane, WzGeSettings::defaultTolerance.vectorValue))
            p = onPlane;
        p.transformBy(matrix);
        out.append(WzGePoint2d(p.x, p.y));
    };
    if (count == 2)
    {
        // (1, 2) and (4, 6) give (1, 2), (1, 6), (4, 6), (4, 2), going round the box so that
        // neighbours share a side.
        const double x0 = points[0].x, y0 = points[0].y, x1 = points[1].x, y1 = points[1].y;
        lift(x0, y0);
        lift(x0, y1);
        lift(x1, y1);
        lift(x1, y0);
        return;
    }
    for (std::int64_t i = 0; i < count; ++i) lift(points[i].x, points[i].y);
}

void projectSelectionToPlane(const WzGePoint2d* points, std::int64_t count, WzArray<WzGePoint2d>& out,
                             const WzGePlane& plane, const WzGeMatrix3d& matrix, bool frontClip, double frontZ,
                             bool backClip, double backZ, const WzGeTolerance& tol)
{
    if (!frontClip && !backClip)
    {
        liftPolygonToPlane(points, count, out, plane, matrix);
        return;
    }
    if (plane.normal().isParallelTo(WzGeVector3d::kZAxis))
    {
        // The plane has a single z, so the outline is kept or dropped whole: with frontZ 2 and
        // backZ 8, z 5 is kept and z 9 writes nothing.
        const double z = plane.pointOnPlane().z;
        if ((frontClip && frontZ > z) || (backClip && backZ < z)) return;
        liftPolygonToPlane(points, count, out, plane, matrix);
        return;
    }
    WzArray<WzGePoint2d> first, second;
    liftPolygonToPlane(points, count, first, plane, matrix);
    WzGeVector3d d3 = WzGeVector3d::kZAxis;
    d3.transformBy(matrix);
    // When the matrix takes the plane to its own x and y, d points towards growing z within the
    // plane; the front clip keeps that side, the back clip the opposite one.
    const WzGeVector2d d(d3.x, d3.y);
    auto clipAt = [&](double z, const WzGeVector2d& dir, const WzArray<WzGePoint2d>& from, WzArray<WzGePoint2d>& to) {
        WzGeLine3d line;
        if (!plane.intersectWith(WzGePlane(WzGePoint3d(0, 0, z), WzGeVector3d::kZAxis), line, tol))
        {
            to = from;
            return;
        }
        WzGePoint3d p = line.pointOnLine();
        p.transformBy(matrix);
        clipPolygonByHalfPlane(from.asArrayPtr(), from.length(), to, WzGePoint2d(p.x, p.y), dir, tol);
    };
    // The front result goes to second only when the back clip still has to read it, so out is
    // written by the last clip alone.
    if (frontClip) clipAt(frontZ, d, first, backClip ? second : out);
    if (backClip) clipAt(backZ, -d, frontClip ? second : first, out);
}
