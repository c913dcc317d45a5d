// The 3D elliptical arc against other geometry: planes, linear entities
// (directly and along a projection direction), any curve by kind; its
// projection onto a plane and its point nearest to a plane.

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurveIntersect3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/curves/WzGePolyline3dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/surfaces/WzGePlane.h"

namespace
{
// Perpendicular foot of p on the plane; the product is the exact offset because it relies on a
// unit normal.
WzGePoint3d ellipseFoot(const WzGePlanarEnt& plane, const WzGePoint3d& p)
{
    return p - plane.normal() * plane.signedDistanceTo(p);
}

// The intersectors that return a pair call this before any test, so an early return still leaves a
// count of 0 and both points at the origin.
void clearPair(int& count, WzGePoint3d& p1, WzGePoint3d& p2)
{
    count = 0;
    p1 = WzGePoint3d::kOrigin;
    p2 = WzGePoint3d::kOrigin;
}

// The first point goes to p1 and a later one to p2. The count is not capped: callers offer at most
// two candidates, and a third would overwrite p2.
void keepPoint(int& count, WzGePoint3d& p1, WzGePoint3d& p2, const WzGePoint3d& p)
{
    (count == 0 ? p1 : p2) = p;
    ++count;
}

// The frame in which the full ellipse is the unit circle about the origin:
// X the minor semi-axis, Y the major one, Z the unit normal.
WzGeMatrix3d unitCircleFrame(const WzGeEllipArc3dImpl& e)
{
    // The axes carry the radii as scale, so with radii 5 and 3 the local point (0.8, 0.6, 0) lies
    // 2.4 along the minor axis and 3 along the major one. Local lengths and angles are therefore
    // not world ones, and a zero radius makes the matrix singular, which callers must rule out
    // before inverting it.
    WzGeMatrix3d m;
    m.setCoordSystem(e.center(), e.minorAxis() * e.minorRadius(), e.majorAxis() * e.majorRadius(), e.normal());
    return m;
}

// The plane mapped by a matrix (three of its points carried over).
WzGePlane mappedPlane(const WzGePlanarEnt& plane, const WzGeMatrix3d& m)
{
    WzGePoint3d origin;
    WzGeVector3d u;
    WzGeVector3d v;
    plane.getCoordSystem(origin, u, v);
    // Points are mapped rather than the normal, because under unequal scales a normal carried over
    // as a vector would no longer be perpendicular to the mapped plane.
    const WzGePoint3d o = m.multiplyPoint(origin);
    return WzGePlane(o, m.multiplyPoint(origin + u) - o, m.multiplyPoint(origin + v) - o);
}

// The unit circle in z = 0 against a plane: the in-plane point nearest to the
// plane's trace (or the centre when the plane passes through it) and the unit
// direction of the trace. False when the plane is parallel to z = 0.
bool unitCircleTrace(const WzGePlane& plane, const WzGeTolerance& tol, WzGePoint3d& x, WzGeVector3d& along)
{
    const WzGeVector3d z(0.0, 0.0, -1.0);
    if (plane.normal().isParallelTo(z, tol))
        return false;
    // The foot of the origin on a tilted plane lies off z = 0, so it gives only the heading, and
    // the plane is then met again along that heading. For the plane x + z = 1 the foot is (0.5, 0,
    // 0.5), the heading (1, 0, 0) and the trace point (1, 0, 0); using the flattened foot itself
    // would put the trace at half its distance.
    WzGeVector3d toward = ellipseFoot(plane, WzGePoint3d::kOrigin) - WzGePoint3d::kOrigin;
    toward.z = 0.0;
    WzGeStatus status = kGeOk;
    toward.normalize(WzGeSettings::defaultTolerance, status);
    if (status != kGeOk)
    {
        // Through the centre: the trace is the line common to both planes.
        x = WzGePoint3d::kOrigin;
        // The foot coincides with the origin here and gives no heading, so the flattened plane
        // normal supplies one. It cannot vanish, since a normal along z was turned away above.
        toward = plane.normal();
        toward.z = 0.0;
        toward.normalize();
    }
    else if (!plane.intersectWith(WzGePoint3d::kOrigin, toward, x))
        x = WzGePoint3d::kOrigin + toward;
    // Both vectors are perpendicular and one lies in z = 0, so the product runs along the trace.
    along = z.crossProduct(toward);
    along.z = 0.0;
    along.normalize();
    return true;
}
} // namespace

// Maps the plane into the frame where the ellipse is the unit circle, cuts the circle with the
// plane's trace there, and carries the cut points back. With radii 5 and 3 along X and Y, the
// plane x = 3 gives a trace at distance 0.6, a half chord of 0.8 and the points (3, 2.4) and (3,
// -2.4).
bool WzGeEllipArc3dImpl::intersectWith(const WzGePlane& plane, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                       const WzGeTolerance& tol) const
{
    clearPair(count, p1, p2);
    if (wzGeRefuseNull(plane) || std::fabs(m_minorRadius) <= tol.pointValue ||
        std::fabs(m_majorRadius) <= tol.pointValue)
        return false;
    const WzGeMatrix3d m = unitCircleFrame(*this);
    // Written as a negated comparison so that a NaN determinant is refused as well; the magnitude
    // is taken because the frame may be left-handed.
    if (!(std::fabs(m.det()) >= 1e-300))
        return false;
    const WzGePlane local = mappedPlane(plane, m.inverse());
    WzGePoint3d x;
    WzGeVector3d along;
    if (!unitCircleTrace(local, tol, x, along))
        return false;
    const double r = (x - WzGePoint3d::kOrigin).length();
    if (!(r <= 1.0))
        return false;
    // Half the chord cut from the unit circle by a line at distance r from its centre; x is the
    // middle of that chord, so the two cuts lie h to either side.
    const double h = std::sqrt(std::max(0.0, 1.0 - r * r));
    for (const WzGePoint3d& candidate : {x + along * h, x - along * h})
    {
        const WzGePoint3d world = m.multiplyPoint(candidate);
        // The candidates come from the full ellipse, so this test is what limits them to the arc's
        // range.
        if (isOn(world, tol))
            keepPoint(count, p1, p2, world);
    }
    return count > 0;
}

// Solves in three ways: a line perpendicular to the arc's plane, a line that looks parallel to one
// of the axes in that plane, and the general line. In each, candidates are computed on the full
// ellipse and then tested against both the original line and this arc.
bool WzGeEllipArc3dImpl::intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1,
                                       WzGePoint3d& p2, const WzGeTolerance& tol) const
{
    clearPair(count, p1, p2);
    const double tv = tol.vectorValue;
    if (std::fabs(m_sweepAng) <= 1e-10 || m_majorAxis.isZeroLength(tol) || m_minorAxis.isZeroLength(tol) ||
        std::fabs(m_majorRadius) <= tv || std::fabs(m_minorRadius) <= tv ||
        line.rawDirection().isZeroLength(WzGeSettings::defaultTolerance))
        return false;
    // Segments are bounded; lines and rays count as unbounded lines. A candidate
    // must lie on the entity so taken (a line leaving the arc's plane meets it
    // only where it crosses that plane).
    const bool segment = line.type() == kLineSeg3d;
    // For a segment qd spans its whole length, so q0 + qd is its end point, as asSegment needs.
    const WzGePoint3d q0 = segment ? static_cast<const WzGeLineSeg3dImpl&>(line).startPoint() : line.pointOnLine();
    const WzGeVector3d qd = segment ? static_cast<const WzGeLineSeg3dImpl&>(line).endPoint() - q0
                                    : line.rawDirection();
    const WzGeLineSeg3dImpl asSegment(q0, q0 + qd);
    const WzGeLine3dImpl asLine(q0, qd);
    auto admits = [&](const WzGePoint3d& w) { return segment ? asSegment.isOn(w, tol) : asLine.isOn(w, tol); };

    // The ellipse with perpendicular axes (same curve), in its plane's frame.
    WzGeEllipArc3dImpl e(*this);
    WzGeStatus status = kGeOk;
    // The equations below hold only for perpendicular axes. Work is done on the copy because the
    // parameters may shift with the axes; range tests go to this arc instead.
    e.orthogonalizeAxes(tol, status);
    const double a = e.m_majorRadius;
    const double b = e.m_minorRadius;
    const double tp = tol.pointValue;
    WzGePlane plane(e.m_center, e.m_majorAxis, e.m_minorAxis);
    const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(plane);
    const WzGeMatrix3d toWorld = toPlane.inverse();
    WzGePoint3d l0 = toPlane.multiplyPoint(q0);
    WzGePoint3d l1 = toPlane.multiplyPoint(q0 + qd);
    // Dropping z projects the line onto the arc's plane. This loses its height, so a line running
    // parallel above the plane looks like one in it until admits tests the world point.
    l0.z = 0.0;
    l1.z = 0.0;

    WzGePoint3d candidates[2];
    int n = 0;
    bool planeCase = true;
    if (l0.isEqualTo(l1, tol))
    {
        // Perpendicular to the arc's plane.
        const WzGePoint3d w = toWorld.multiplyPoint(l0);
        if (isOn(w, tol) && admits(w))
            keepPoint(count, p1, p2, w);
        return count > 0;
    }
    if (std::fabs(l0.x - l1.x) <= tp)
    {
        const double x0 = l0.x;
        if (x0 >= -(a + tp) && x0 <= a + tp)
        {
            // From x²/a² + y²/b² = 1: with a = 5, b = 3 and x0 = 3, y is 4 * 3 / 5 = 2.4. The
            // clamp lets x0 exceed a by up to the tolerance and gives y = 0 there.
            const double y = std::sqrt(std::max(0.0, a * a - x0 * x0)) * b / a;
            candidates[n++] = WzGePoint3d(x0, y, 0.0);
            // Near the tip the mirrored point would repeat the first one, so it is left out.
            if (std::fabs(y) > tp)
                candidates[n++] = WzGePoint3d(x0, -y, 0.0);
        }
    }
    else if (std::fabs(l0.y - l1.y) <= tp)
    {
        const double y0 = l0.y;
        if (y0 >= -(b + tp) && y0 <= b + tp)
        {
            // The same equation solved for x: with a = 5, b = 3 and y0 = 1.8 the root is 0.8 and x
            // is 4.
            const double x = std::fabs(std::sqrt(std::max(0.0, 1.0 - y0 * y0 / (b * b))) * a);
            candidates[n++] = WzGePoint3d(x, y0, 0.0);
            if (std::fabs(x) > tp)
                candidates[n++] = WzGePoint3d(-x, y0, 0.0);
        }
    }
    else
        planeCase = false;

    if (planeCase)
    {
        for (int i = 0; i < n; ++i)
        {
            const WzGePoint3d w = toWorld.multiplyPoint(candidates[i]);
            if (admits(w) && isOn(w, tol))
                keepPoint(count, p1, p2, w);
        }
        return count > 0;
    }

    // General line: the plane S through the line, perpendicular to the arc's
    // plane (or, for everything in z = 0, the plane normal to the line in it).
    const WzGePoint3d& c = e.m_center;
    const WzGeVector3d& ax = e.m_majorAxis;
    const WzGeVector3d& bx = e.m_minorAxis;
    WzGeVector3d dn;
    // The direction turned a quarter in z = 0. The sign of dn has no effect on the set of points
    // found: j, k and qdist change sign together and the division by the signed r undoes it. For a
    // line through the centre it merely swaps the two.
    if (q0.z == 0.0 && qd.z == 0.0 && c.z == 0.0 && ax.z == 0.0 && bx.z == 0.0)
        dn = WzGeVector3d(-qd.y, qd.x, qd.z);
    else
        dn = qd.crossProduct(ax.crossProduct(bx));
    // Putting c + ax a cos t + bx b sin t into the equation of S gives qdist + j cos t + k sin t =
    // 0. Dividing by r makes (j, k) a unit vector and qdist the distance of the line from the
    // centre once the ellipse is scaled to a unit circle.
    double j = ax.dotProduct(dn) * a;
    double k = bx.dotProduct(dn) * b;
    double r = std::sqrt(j * j + k * k);
    double qdist = (c - q0).dotProduct(dn);
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(qdist))
        return false;
    // Giving r the sign of qdist makes the quotient non-negative, so the comparisons with 0.99 and
    // 1 need no absolute value.
    if (qdist < 0.0)
        r = -r;
    qdist /= r;
    j /= r;
    k /= r;
    n = 0;
    bool tangent = false;
    if (qdist > 0.99)
    {
        // The point of the ellipse nearest to S in the scaled sense, with cos t = -j and sin t =
        // -k; y is its foot on S. If the two agree the line counts as touching, even when rounding
        // has put qdist slightly above 1. Otherwise a qdist up to 1 goes on to the two-point
        // formula.
        const WzGePoint3d x = c - ax * (a * j) - bx * (b * k);
        const WzGePoint3d y = x - dn * ((x - q0).dotProduct(dn) / dn.lengthSqrd());
        if (x.isEqualTo(y, WzGeSettings::defaultTolerance))
        {
            candidates[0] = x;
            candidates[1] = y;
            n = 2;
            tangent = true;
        }
        else if (qdist > 1.0)
            return false; // the line passes outside the ellipse
    }
    if (!tangent)
    {
        // With radii 5 and 3 on X and Y about the origin, q0 = (5, 0) and qd = (20, -9): dn = (9,
        // 20), r = -75, j = -0.6, k = -0.8, qdist = 0.6 and w = 0.8. The candidates are then
        // (-1.4, 2.88) and (5, 0).
        const double w = std::sqrt(std::max(0.0, 1.0 - qdist * qdist));
        candidates[0] = c + ax * (a * (k * w - j * qdist)) + bx * (b * (-j * w - k * qdist));
        candidates[1] = c + ax * (a * (-k * w - j * qdist)) + bx * (b * (j * w - k * qdist));
        n = 2;
    }
    // The candidates already satisfy the ellipse's equation, so the arc side needs only the range
    // test. The line side needs the full test, as S also holds points off the line.
    for (int i = 0; i < n; ++i)
        if (admits(candidates[i]) && isInArcRange(candidates[i], WzGeSettings::defaultTolerance))
            keepPoint(count, p1, p2, candidates[i]);
    return count > 0;
}

// Looks along the direction: the full ellipse and the line are flattened into the view plane and
// intersected there, then each hit is carried back along the direction to the arc's plane and by
// parameter to the line.
bool WzGeEllipArc3dImpl::projIntersectWith(const WzGeLinearEnt3dImpl& line, const WzGeVector3d& direction,
                                           int& count, WzGePoint3d& onArc1, WzGePoint3d& onArc2,
                                           WzGePoint3d& onLine1, WzGePoint3d& onLine2,
                                           const WzGeTolerance& tol) const
{
    clearPair(count, onArc1, onArc2);
    onLine1 = onLine2 = WzGePoint3d::kOrigin;
    if (direction.isZeroLength(tol) || line.rawDirection().isZeroLength(tol))
        return false;
    const WzGePlane view(WzGePoint3d::kOrigin, direction);
    WzGePlane own;
    getPlane(own);
    const WzGeMatrix3d toView = WzGeMatrix3d::worldToPlane(view);
    WzGeEllipArc3dImpl full(*this);
    // The whole ellipse is used in view; the arc's own range is applied at the end, by isOn on the
    // point carried back.
    full.setAngles(0.0, kWzGeTwoPi);
    full.transformBy(toView);
    WzGeEntity3d* flat = full.project(WzGePlane::kXYPlane, WzGeVector3d(0.0, 0.0, -1.0), tol);
    // An ellipse seen edge-on projects to a segment, which ends the search here. The projection is
    // owned by this method and must be deleted on both paths.
    if (!flat || flat->type() != kEllipArc3d)
    {
        delete flat;
        return false;
    }
    WzGePoint3d a = toView.multiplyPoint(line.evalPoint(0.0));
    WzGePoint3d b = toView.multiplyPoint(line.evalPoint(1.0));
    a.z = 0.0;
    b.z = 0.0;
    const WzGeLine3dImpl seenLine(a, b);
    int found = 0;
    WzGePoint3d q[2];
    static_cast<const WzGeEllipArc3dImpl*>(flat->impl())->intersectWith(seenLine, found, q[0], q[1], tol);
    delete flat;
    const WzGeMatrix3d toWorld = toView.inverse();
    const WzGeVector3d viewNormal = view.normal();
    for (int i = 0; i < found && i < 2; ++i)
    {
        const WzGePoint3d x = toWorld.multiplyPoint(q[i]);
        const WzGeVector3d along = (x - view.pointOnPlane()).dotProduct(viewNormal) < 0.0 ? viewNormal : -viewNormal;
        WzGePoint3d onOwn = x;
        own.intersectWith(x, along, onOwn);
        // The parameter found on the flattened line is used directly on the original, so both must
        // run alike. That is why seenLine is built from the images of the points at parameters 0
        // and 1.
        const WzGePoint3d linePoint = line.evalPoint(seenLine.paramOf(q[i], tol));
        // Slots follow count rather than i, so when the first hit is rejected the second one still
        // lands in the first slot.
        WzGePoint3d& arcSlot = count == 0 ? onArc1 : onArc2;
        WzGePoint3d& lineSlot = count == 0 ? onLine1 : onLine2;
        if (isOn(onOwn, tol) && line.isOn(linePoint, tol))
        {
            arcSlot = onOwn;
            lineSlot = linePoint;
            ++count;
        }
        else
            arcSlot = lineSlot = WzGePoint3d::kOrigin;
    }
    return count > 0;
}

WzGeEntity3d* WzGeEllipArc3dImpl::project(const WzGePlane& plane, const WzGeVector3d& direction,
                                          const WzGeTolerance& tol) const
{
    WzGePoint3d hit;
    if (wzGeRefuseNull(plane) || !plane.intersectWith(m_center, direction, hit))
    {
        WzGeSettings::errorHandler(eInvalidAxis);
        return nullptr;
    }
    auto along = [&](const WzGePoint3d& p) { return p.project(plane, direction); };
    // A direction lying in the arc's plane flattens the arc to a segment, which the ellipse
    // construction below could not represent.
    if (direction.isPerpendicularTo(normal(), tol))
    {
        // Seen edge-on: the segment between the extreme points in view.
        WzArray<double> params;
        // In view the arc turns back where its tangent runs along the direction. With no such
        // point it moves one way and its ends are the extremes; with one, the segment runs from
        // there to the farther end; with two, these are the extremes.
        getTangentParams(direction, params);
        const WzGePoint3d ps = along(startPoint());
        const WzGePoint3d pe = along(endPoint());
        if (params.length() == 0)
            return new WzGeLineSeg3d(ps, pe);
        if (params.length() == 1)
        {
            // Unit circle seen along Y, arc from 60 to 240 degrees: the ends show at x = 0.5 and
            // -0.5 and the turn at -1. The start is farther from the turn, so the segment is 0.5
            // to -1. The order of its points follows the arc.
            const WzGePoint3d pt = along(evalPoint(params[0]));
            return pt.distanceTo(ps) >= pt.distanceTo(pe) ? new WzGeLineSeg3d(ps, pt) : new WzGeLineSeg3d(pt, pe);
        }
        return new WzGeLineSeg3d(along(evalPoint(params[0])), along(evalPoint(params[1])));
    }
    const WzGePoint3d q = along(m_center);
    // Projection along a fixed direction is affine, so the images of the two semi-axes are again
    // conjugate semi-diameters, though in general no longer perpendicular.
    const WzGeVector3d ap = along(m_center + m_majorAxis * m_majorRadius) - q;
    const WzGeVector3d bp = along(m_center + m_minorAxis * m_minorRadius) - q;
    const bool majorLonger = ap.length() > bp.length();
    const WzGeVector3d first = majorLonger ? ap : bp;
    // Exchanging the axes shifts the parameter by a quarter turn; the minus sign keeps the sense
    // of travel, since cos t ap + sin t bp equals cos u bp - sin u ap for t = u + pi/2.
    const WzGeVector3d second = majorLonger ? bp : -ap;
    auto* result = new WzGeEllipArc3d(q, first.normal(), second.normal(), first.length(), second.length());
    if (!isClosed(WzGeSettings::defaultTolerance))
    {
        double s = result->paramOf(along(startPoint()));
        double e = result->paramOf(along(endPoint()));
        // Both angles move by the same turn, so their difference is kept: -pi/2 and 0 become 3
        // pi/2 and 2 pi.
        if (s < 0.0)
        {
            s += kWzGeTwoPi;
            e += kWzGeTwoPi;
        }
        result->setAngles(s, e);
    }
    return result;
}

WzGeEntity3d* WzGeEllipArc3dImpl::orthoProject(const WzGePlane& plane, const WzGeTolerance& tol) const
{
    // Tested here too because plane.normal() is read before project makes its own test.
    if (wzGeRefuseNull(plane))
        return nullptr;
    return project(plane, plane.normal(), tol);
}

WzGePoint3d WzGeEllipArc3dImpl::closestPointToPlane(const WzGePlane& plane, WzGePoint3d& pointOnPlane,
                                                    const WzGeTolerance& tol) const
{
    const double tp = tol.pointValue;
    const bool majorZero = std::fabs(m_majorRadius) <= tp;
    const bool minorZero = std::fabs(m_minorRadius) <= tp;
    if ((majorZero && minorZero) || plane.normal().isParallelTo(normal(), tol))
    {
        pointOnPlane = ellipseFoot(plane, m_center);
        return m_center;
    }
    const WzGePoint3d start = startPoint();
    const WzGePoint3d end = endPoint();
    // The fallback when no inner point of the arc qualifies. It returns a copy of the end point
    // and writes its foot; equal distances give the end rather than the start.
    auto nearerEnd = [&](WzGePoint3d& foot) {
        const WzGePoint3d& p =
            std::fabs(plane.signedDistanceTo(start)) < std::fabs(plane.signedDistanceTo(end)) ? start : end;
        foot = ellipseFoot(plane, p);
        return p;
    };
    if (majorZero || minorZero)
    {
        // A segment along the other axis.
        const WzGeVector3d axis = std::fabs(m_minorRadius) < tol.vectorValue ? m_majorAxis * m_majorRadius
                                                                              : m_minorAxis * m_minorRadius;
        const WzGeLineSeg3d piece(m_center - axis, m_center + axis);
        WzGePoint3d onPiece;
        pointOnPlane = plane.closestPointTo(piece, onPiece, tol);
        return onPiece;
    }
    const WzGeMatrix3d m = unitCircleFrame(*this);
    if (!(std::fabs(m.det()) >= 1e-300))
        return nearerEnd(pointOnPlane);
    const WzGePlane local = mappedPlane(plane, m.inverse());
    WzGePoint3d d;
    WzGeVector3d along;
    if (!unitCircleTrace(local, tol, d, along))
        return nearerEnd(pointOnPlane);
    const WzGeVector3d towards = d - WzGePoint3d::kOrigin;
    if (towards.length() > 1.0)
    {
        // The plane misses the full ellipse: its nearest point, unless an end
        // of the arc is nearer.
        const WzGePoint3d cn = m.multiplyPoint(WzGePoint3d::kOrigin + towards.normal());
        const WzGePoint3d foot = ellipseFoot(plane, cn);
        const double dc = cn.distanceTo(foot);
        if (dc > std::fabs(plane.signedDistanceTo(start)) || dc > std::fabs(plane.signedDistanceTo(end)) ||
            !isOn(cn, tol))
            return nearerEnd(pointOnPlane);
        pointOnPlane = foot;
        return cn;
    }
    const WzGeCircArc3dImpl unit(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, 1.0);
    int count = 0;
    WzGePoint3d q[2];
    // The plane crosses the full ellipse, so a crossing on the arc is at distance zero and serves
    // as both results.
    unit.intersectWith(local, count, q[0], q[1], tol);
    for (int i = 0; i < count && i < 2; ++i)
    {
        const WzGePoint3d w = m.multiplyPoint(q[i]);
        if (isOn(w, tol))
        {
            pointOnPlane = w;
            return w;
        }
    }
    // Between two crossings the distance rises and then falls, so an arc that contains neither has
    // its least distance at an end.
    return nearerEnd(pointOnPlane);
}

bool WzGeEllipArc3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                       WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                       WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                       const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return false;
    // The helpers need a curve entity or its implementation, so this arc is rebuilt as a local
    // one. self points into t and is valid only while t lives.
    const WzGeEllipArc3d t(m_center, m_majorAxis, m_minorAxis, m_majorRadius, m_minorRadius, m_startAng,
                           m_startAng + m_sweepAng);
    const auto& self = *static_cast<const WzGeEllipArc3dImpl*>(t.impl());
    switch (curve.type())
    {
    case kCircArc3d:
    // The other curve comes first in this call, so its parameters and overlaps do too. The arrays
    // have the same types, so a mix-up would compile and silently exchange the results.
    case kEllipArc3d:
        // Through this ellipse's NURBS form met by the other curve.
        return intersectArcWithEllipse(curve, self, points, paramsOnOther, paramsOnThis, overlapsOnOther,
                                       overlapsOnThis, tol);
    case kLine3d:
    case kLineSeg3d:
        // Here also the other curve leads. The overlap arrays are not passed on and stay as the
        // caller gave them, as they do for a polyline.
        return segmentCurveIntersect(*static_cast<const WzGeLinearEnt3dImpl*>(curve.impl()), self, points,
                                     paramsOnOther, paramsOnThis, tol);
    case kPolyline3d:
    {
        const WzArray<WzGePoint3d>& v = static_cast<const WzGePolyline3dImpl*>(curve.impl())->vertices();
        return intersectEllipseWithPolyline(self, v.asArrayPtr(), v.length(), points, paramsOnThis, paramsOnOther);
    }
    case kNurbCurve3d:
        return intersectWithNurbCollect(t, *static_cast<const WzGe_NurbCurve3dImpl*>(curve.impl()), points,
                                        paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol);
    default:
        return false;
    }
}
