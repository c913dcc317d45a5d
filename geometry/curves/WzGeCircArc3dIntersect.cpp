// The 3D circular arc against other entities: planes, other arcs, linear
// entities (directly and along a projection direction), any curve by kind, the
// point nearest to a plane, and the arc of a radius tangent to two curves. All
// in closed form; other classes are asked only for their own closed forms.

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurveIntersect3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/curves/WzGePolyline3dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphereImpl.h"

namespace
{
// Subtracting the signed distance along the normal lands on the plane only when that normal has
// unit length.
WzGePoint3d arcFootOnPlane(const WzGePlanarEnt& plane, const WzGePoint3d& p)
{
    return p - plane.normal() * plane.signedDistanceTo(p);
}

void resetOutputs(int& count, WzGePoint3d& p1, WzGePoint3d& p2)
{
    count = 0;
    p1 = WzGePoint3d::kOrigin;
    p2 = WzGePoint3d::kOrigin;
}

// Appends a candidate to the first free output.
void takePoint(int& count, WzGePoint3d& p1, WzGePoint3d& p2, const WzGePoint3d& p)
{
    (count == 0 ? p1 : p2) = p;
    // The count is not capped: a third candidate would overwrite the second output, so callers
    // offer at most two.
    ++count;
}

// The cast is unchecked, so the caller must have tested the kind of the curve first. The reference
// points into the curve and lasts no longer than it does.
const WzGeLinearEnt3dImpl& linearImplOf(const WzGeCurve3d& curve)
{
    return *static_cast<const WzGeLinearEnt3dImpl*>(curve.impl());
}

const WzGeCircArc3dImpl& arcImplOf(const WzGeCurve3d& curve)
{
    return *static_cast<const WzGeCircArc3dImpl*>(curve.impl());
}

// The in-plane unit direction from the centre towards the plane (the plane's
// normal taken into the arc's plane when the plane passes through the centre);
// false when the planes are parallel.
bool towardsPlane(const WzGePoint3d& centre, const WzGeVector3d& arcNormal, const WzGePlanarEnt& plane,
                  WzGeVector3d& u)
{
    // The arc's normal is stored as given by setAxes, so it is brought to unit length before being
    // used to strip components.
    const WzGeVector3d n = arcNormal.normal();
    WzGeVector3d d = arcFootOnPlane(plane, centre) - centre;
    // Dropping the part along the arc's normal leaves the in-plane direction in which the plane is
    // approached. It vanishes when the centre lies on the plane, and also when the planes are
    // parallel.
    d -= n * d.dotProduct(n);
    WzGeStatus status = kGeOk;
    d.normalize(WzGeSettings::defaultTolerance, status);
    if (status == kGeOk)
    {
        u = d;
        return true;
    }
    // Through the centre: the two planes share a line through it.
    d = plane.normal();
    // The in-plane part of the plane's normal is perpendicular to the common line, so it serves as
    // u here too. For parallel planes nothing is left of it and the normalisation fails.
    d -= n * d.dotProduct(n);
    d.normalize(WzGeSettings::defaultTolerance, status);
    u = d;
    return status == kGeOk;
}
} // namespace

// Walks from the centre along u to f, the point of the common line nearest to the centre, then
// steps half a chord to either side. With radius 5 and f at distance 3 from the centre, h is 4 and
// the candidates are f + 4w and f - 4w.
bool WzGeCircArc3dImpl::intersectWith(const WzGePlane& plane, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                      const WzGeTolerance& tol) const
{
    resetOutputs(count, p1, p2);
    // Parallel planes leave here with a count of 0, even when the arc lies in the plane, because
    // there is no single common line.
    if (wzGeRefuseNull(plane) || m_normal.isParallelTo(plane.normal(), tol))
        return false;
    const double r = std::fabs(m_radius);
    WzGeVector3d u;
    if (!towardsPlane(m_center, m_normal, plane, u))
        return false;
    const WzGeLine3d line(m_center, u * r);
    WzGePoint3d f;
    if (!plane.intersectWith(line, f, tol))
        return false;
    const double b = m_center.distanceTo(f);
    // The negated comparison also sends a NaN distance out as a miss.
    if (!(b <= r))
        return false;
    // Rounding may make the square slightly negative for a tangent plane.
    const double h = std::sqrt(std::max(0.0, r * r - b * b));
    const WzGeVector3d n = m_normal.normal();
    // w is perpendicular to u within the arc's plane, so it runs along the common line.
    WzGeVector3d w = n.crossProduct(u);
    w -= n * w.dotProduct(n);
    w.normalize();
    // The candidates belong to the full circle; isOn restricts them to the sweep of the arc.
    for (const WzGePoint3d& candidate : {f + w * h, f - w * h})
        if (isOn(candidate, tol))
            takePoint(count, p1, p2, candidate);
    return count > 0;
}

// Works for arcs in different planes. A common point lies on this circle and on the sphere around
// the other one, so the sphere is cut by this arc's plane and the problem becomes two circles in z
// = 0. The hits are then checked against both arcs and taken back to world coordinates.
bool WzGeCircArc3dImpl::intersectWith(const WzGeCircArc3dImpl& arc, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                      const WzGeTolerance& tol) const
{
    resetOutputs(count, p1, p2);
    // Cheap rejection: circles whose centres are further apart than both radii plus the tolerance
    // cannot meet.
    if (m_center.distanceTo(arc.m_center) > tol.pointValue + std::fabs(arc.m_radius) + std::fabs(m_radius))
        return false;
    // In the frame of this arc's plane this arc lies in z = 0.
    WzGePlane plane;
    getPlane(plane);
    const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(plane);
    const WzGeMatrix3d toWorld = toPlane.inverse();
    // Copies are transformed, so neither operand changes.
    WzGeCircArc3dImpl a1(*this);
    WzGeCircArc3dImpl a2(arc);
    a1.transformBy(toPlane);
    a2.transformBy(toPlane);
    const WzGePoint3d c1 = a1.m_center;
    const WzGePoint3d c2 = a2.m_center;
    const double r1 = std::fabs(a1.m_radius);
    const double r2 = std::fabs(a2.m_radius);
    // The other circle's sphere does not reach this arc's plane; the square root below would have
    // a negative argument.
    if (std::fabs(c2.z) > r2)
        return false;
    // The other circle's sphere cut by z = 0.
    const double l = std::sqrt(std::max(0.0, r2 * r2 - c2.z * c2.z));
    const WzGeVector3d d(c2.x - c1.x, c2.y - c1.y, 0.0);
    const double d2 = d.lengthSqrd();
    const double tv = tol.vectorValue;
    const double tp = tol.pointValue;
    // Lengths, not squares, against the tolerance: small circles would
    // otherwise all count as touching or concentric.
    const double dd = std::sqrt(d2);
    // Such circles share a stretch rather than separate points, so no hit is reported. Leaving
    // here also keeps r1 - l away from zero in the inner touching case below.
    if (dd <= tp && std::fabs(r1 - l) <= tv)
        return false; // concentric with equal radii
    // Rejects circles that are apart and circles of which one lies inside the other. For radii 5
    // and 2 the centre distance has to be between 3 and 7, within the tolerance.
    if (dd - (r1 + l) > tp || dd - std::fabs(r1 - l) < -tp)
        return false;
    // In the inner touching case the factor r1 / (r1 - l) turns negative when the other circle is
    // the larger one. With r1 = 3, l = 5 and distance 2 it is -1.5, which puts the point 3 from c1
    // on the side away from c2.
    WzGePoint3d candidates[2];
    int n = 0;
    // Touching within the tolerance: one point (the square root below would
    // turn the rounding of a touching pair into two points off both circles).
    if (dd - (r1 + l) >= -tp)
        candidates[n++] = c1 + d * (r1 / (r1 + l));
    else if (dd - std::fabs(r1 - l) <= tp)
        candidates[n++] = c1 + d * (r1 / (r1 - l));
    else
    {
        // t and s are fractions of the centre distance: t leads to the foot of the common chord, s
        // is half that chord. With r1 = l = 5 and distance 6, t is 0.5 and s is 4/6, so the points
        // lie 4 to either side of the middle.
        const double t = ((r1 * r1 - l * l) / d2 + 1.0) / 2.0;
        const double s = std::sqrt(std::max(0.0, r1 * r1 / d2 - t * t));
        const WzGePoint3d m = c1 + d * t;
        candidates[n++] = WzGePoint3d(m.x - d.y * s, m.y + d.x * s, m.z);
        candidates[n++] = WzGePoint3d(m.x + d.y * s, m.y - d.x * s, m.z);
    }
    for (int i = 0; i < n; ++i)
    {
        double param = 0.0;
        // The test on a1 applies its sweep. The test on a2 also drops points that lie on the
        // sphere but off the other circle, which happens when the arcs are not coplanar.
        if (a1.isOn(candidates[i], param, tol) && a2.isOn(candidates[i], param, tol))
            takePoint(count, p1, p2, toWorld.multiplyPoint(candidates[i]));
    }
    return count > 0;
}

// A point common to the arc and the line has the arc's radius as its distance from the centre, so
// the line is cut with that sphere first. This leaves at most two candidates, whatever the angle
// between the line and the arc's plane.
bool WzGeCircArc3dImpl::intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1,
                                      WzGePoint3d& p2, const WzGeTolerance& tol) const
{
    resetOutputs(count, p1, p2);
    const WzGeSphereImpl sphere(m_radius, m_center);
    int found = 0;
    WzGePoint3d s1;
    WzGePoint3d s2;
    if (!sphere.intersectWith(line, found, s1, s2, tol))
        return false;
    // A sphere hit may lie off the arc's plane, outside its sweep or beyond the end of a bounded
    // line, so both entities are asked.
    if (isOn(s1, tol) && line.isOn(s1, tol))
        takePoint(count, p1, p2, s1);
    if (found > 1 && isOn(s2, tol) && line.isOn(s2, tol))
        takePoint(count, p1, p2, s2);
    return count > 0;
}

// Flattens both entities along projDir, where the circle appears as an ellipse, intersects them in
// the view plane, then lifts each hit back to the arc and to the line separately. The two lifted
// points generally differ in space.
bool WzGeCircArc3dImpl::projIntersectWith(const WzGeLinearEnt3dImpl& line, const WzGeVector3d& projDir, int& count,
                                          WzGePoint3d& onArc1, WzGePoint3d& onArc2, WzGePoint3d& onLine1,
                                          WzGePoint3d& onLine2, const WzGeTolerance& tol) const
{
    resetOutputs(count, onArc1, onArc2);
    onLine1 = onLine2 = WzGePoint3d::kOrigin;
    if (projDir.isZeroLength(tol) || line.rawDirection().isZeroLength(tol))
        return false;
    const WzGePlane view(WzGePoint3d::kOrigin, projDir);
    const WzGeMatrix3d toView = WzGeMatrix3d::worldToPlane(view);
    // The line's points at parameters 0 and 1.
    const WzGePoint3d l0 = line.evalPoint(0.0);
    const WzGePoint3d l1 = line.evalPoint(1.0);
    WzGeCircArc3dImpl copy(*this);
    copy.transformBy(toView);
    const WzGeVector3d minor = copy.m_refVec.crossProduct(copy.m_normal).normal();
    const WzGeEllipArc3dImpl ellipse(copy.m_center, copy.m_refVec, minor, std::fabs(copy.m_radius),
                                     std::fabs(copy.m_radius), copy.m_startAng, copy.m_startAng + copy.m_sweepAng);
    // The projected entity is owned here and has to be deleted on each way out.
    WzGeEntity3d* flat = ellipse.project(WzGePlane::kXYPlane, WzGeVector3d(0.0, 0.0, -1.0), tol);
    if (!flat || flat->type() != kEllipArc3d)
    {
        delete flat;
        return false;
    }
    // This reference points into `flat` and must not be used after the delete below.
    const auto& seen = *static_cast<const WzGeEllipArc3dImpl*>(flat->impl());
    WzGePoint3d a = toView.multiplyPoint(l0);
    WzGePoint3d b = toView.multiplyPoint(l1);
    a.z = 0.0;
    b.z = 0.0;
    // Its parameter equals the given line's.
    const WzGeLine3dImpl flatLine(a, b);
    int found = 0;
    WzGePoint3d q[2];
    seen.intersectWith(flatLine, found, q[0], q[1], tol);
    delete flat;
    const WzGeMatrix3d toWorld = toView.inverse();
    WzGePlane own;
    getPlane(own);
    for (int i = 0; i < found && i < 2; ++i)
    {
        const WzGePoint3d back = toWorld.multiplyPoint(q[i]);
        WzGePoint3d onOwn = back;
        // The hit lies on the view plane; sliding it along projDir brings it onto the arc's own
        // plane.
        own.intersectWith(back, projDir, onOwn);
        const WzGeVector3d radial = onOwn - m_center;
        WzGeStatus status = kGeOk;
        const WzGeVector3d unit = WzGeVector3d(radial).normalize(WzGeSettings::defaultTolerance, status);
        // Pushing the point radially to the exact radius removes the rounding collected by the
        // transforms and the projection.
        const WzGePoint3d arcPoint = m_center + unit * std::fabs(m_radius);
        const WzGePoint3d linePoint = line.evalPoint(flatLine.paramOf(q[i], tol));
        // The slot is chosen by the count, which advances only for an accepted pair. A rejected
        // pair is wiped to the origin, so the next one can reuse the slot.
        WzGePoint3d& arcSlot = count == 0 ? onArc1 : onArc2;
        WzGePoint3d& lineSlot = count == 0 ? onLine1 : onLine2;
        arcSlot = arcPoint;
        lineSlot = linePoint;
        if (status == kGeOk && isOn(arcPoint, tol) && line.isOn(linePoint, tol))
            ++count;
        else
            arcSlot = lineSlot = WzGePoint3d::kOrigin;
    }
    return count > 0;
}

// The heights of the full circle over the plane are extreme at the two ends of one diameter. If
// both have the same sign the circle stays on one side and the lower extreme is the first choice;
// otherwise the circle crosses the plane and a crossing on the arc is looked for.
WzGePoint3d WzGeCircArc3dImpl::closestPointTo(const WzGePlane& plane, WzGePoint3d& pointOnPlane,
                                              const WzGeTolerance& tol) const
{
    const WzGeVector3d n = plane.normal();
    const WzGeVector3d axis = m_normal.normal();
    const WzGePoint3d origin = plane.pointOnPlane();
    WzGeVector3d v = n - axis * n.dotProduct(axis);
    const WzGePoint3d start = startPoint();
    const WzGePoint3d end = endPoint();
    // With parallel planes each point of the arc is equally far away, so the start point stands
    // for them.
    if (v.isZeroLength(tol))
    {
        pointOnPlane = arcFootOnPlane(plane, start);
        return start;
    }
    v.normalize(tol);
    const double r = std::fabs(m_radius);
    const WzGePoint3d a = m_center + v * r;
    const WzGePoint3d b = m_center - v * r;
    // For a circle of radius 5 standing perpendicular to the plane with its centre 8 above it, da
    // is 13 and db is 3, so b is the nearer extreme. With the centre at 2 the values are 7 and -3
    // and the circle crosses.
    const double da = (a - origin).dotProduct(n);
    const double db = (b - origin).dotProduct(n);
    if ((da >= 0.0 && db >= 0.0) || (da <= 0.0 && db <= 0.0))
    {
        const bool aNearer = std::fabs(db) > std::fabs(da);
        const WzGePoint3d q = aNearer ? a : b;
        if (isOn(q, tol))
        {
            pointOnPlane = arcFootOnPlane(plane, q);
            return q;
        }
        const WzGeVector3d s = aNearer ? v : -v;
        // The height grows steadily with the angle from the nearest extreme, so the end at the
        // smaller angle wins; a tie goes to the start.
        const WzGePoint3d nearer = (start - m_center).angleTo(s) > (end - m_center).angleTo(s) ? end : start;
        pointOnPlane = arcFootOnPlane(plane, nearer);
        return nearer;
    }
    WzGePoint3d q1;
    WzGePoint3d q2;
    if (planeIntersections(plane, q1, q2, tol) > 0)
    {
        // A crossing point lies on the plane, so it is its own foot.
        pointOnPlane = q1;
        return q1;
    }
    // The circle crosses the plane but the arc does not, so the arc stays on one side and one of
    // its ends is nearest.
    const WzGePoint3d nearer =
        std::fabs(plane.signedDistanceTo(start)) > std::fabs(plane.signedDistanceTo(end)) ? end : start;
    pointOnPlane = arcFootOnPlane(plane, nearer);
    return nearer;
}

int WzGeCircArc3dImpl::planeIntersections(const WzGePlane& plane, WzGePoint3d& p1, WzGePoint3d& p2,
                                          const WzGeTolerance& tol) const
{
    const WzGePlane given(plane.pointOnPlane(), plane.normal());
    const WzGePlane own(m_center, m_normal);
    WzGeLine3d common;
    // Parallel or coincident planes have no common line and give 0.
    if (!given.intersectWith(own, common, tol))
        return 0;
    int count = 0;
    return intersectWith(*static_cast<const WzGeLinearEnt3dImpl*>(common.impl()), count, p1, p2, tol) ? count : 0;
}

// Dispatches on the kind of the other curve. Results are appended, so entries already in the
// arrays stay; a kind without a case returns false and adds nothing.
bool WzGeCircArc3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                      WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                      WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                      const WzGeTolerance& tol) const
{
    if (wzGeRefuseNull(curve))
        return false;
    // The parameters reported on this arc are the stored angles.
    const WzGeCircArc3d t(m_center, m_normal, m_refVec, m_radius, m_startAng, m_startAng + m_sweepAng);
    // `self` refers into `t`, which therefore has to live until the end of the call.
    const WzGeCircArc3dImpl& self = arcImplOf(t);
    switch (curve.type())
    {
    case kCircArc3d:
    {
        const WzGeCircArc3dImpl& other = arcImplOf(curve);
        int count = 0;
        WzGePoint3d p[2];
        if (!self.intersectWith(other, count, p[0], p[1], tol))
            return false;
        for (int i = 0; i < count && i < 2; ++i)
        {
            points.append(p[i]);
            paramsOnThis.append(self.paramOf(p[i], tol));
            paramsOnOther.append(other.paramOf(p[i], tol));
        }
        return true;
    }
    case kLine3d:
    case kLineSeg3d:
        // The line is the first operand here, so the two parameter arrays are passed in swapped
        // order.
        return segmentCurveIntersect(linearImplOf(curve), self, points, paramsOnOther, paramsOnThis, tol);
    case kEllipArc3d:
        return intersectArcWithEllipse(t, *static_cast<const WzGeEllipArc3dImpl*>(curve.impl()), points,
                                       paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol);
    case kPolyline3d:
    {
        const WzArray<WzGePoint3d>& v = static_cast<const WzGePolyline3dImpl*>(curve.impl())->vertices();
        return intersectArcWithPolyline(self, v.asArrayPtr(), v.length(), points, paramsOnThis, paramsOnOther);
    }
    case kNurbCurve3d:
        return intersectWithNurbCollect(t, *static_cast<const WzGe_NurbCurve3dImpl*>(curve.impl()), points,
                                        paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol);
    default:
        return false;
    }
}

namespace
{
// Whether the point moved by `distance` away from the arc's centre lies in the
// arc's angular range.
bool isOnOffset(const WzGeCircArc3dImpl& arc, const WzGePoint3d& point, double distance)
{
    WzGeVector3d away = point - arc.center();
    WzGeStatus status = kGeOk;
    away.normalize(WzGeSettings::defaultTolerance, status);
    // A negative distance moves the point towards the centre. Only the angle of the moved point is
    // tested, not its distance from the circle.
    const WzGePoint3d moved = point + away * distance;
    WzGeInterval interval(1e-12);
    arc.getInterval(interval);
    const double p = arc.paramOf(moved, WzGeSettings::defaultTolerance);
    // The bounds are widened by 1e-12 so that rounding does not lose a contact exactly at an end.
    return p >= interval.lowerBound() - 1e-12 && p <= interval.upperBound() + 1e-12;
}

// A copy of the linear entity (same kind and extent) moved by the vector.
std::unique_ptr<WzGeLinearEnt3dImpl> movedCopy(const WzGeLinearEnt3dImpl& line, const WzGeVector3d& by)
{
    // copy() hands over a new object, which the unique_ptr owns. As the copy keeps the extent, a
    // hit on a moved segment means that the contact on the original lies between its ends.
    std::unique_ptr<WzGeLinearEnt3dImpl> copy(static_cast<WzGeLinearEnt3dImpl*>(line.copy()));
    copy->translateBy(by);
    return copy;
}

// Returns the fallback when the vector is too short to normalise.
WzGeVector3d unitOr(const WzGeVector3d& v, const WzGeVector3d& fallback)
{
    WzGeVector3d u = v;
    WzGeStatus status = kGeOk;
    u.normalize(WzGeSettings::defaultTolerance, status);
    return status == kGeOk ? u : fallback;
}

// The arc of radius |x| tangent to a circular arc and a linear entity (the
// tangent-arc cases with one arc). False when no candidate exists.
bool tangentToArcAndLine(const WzGeCircArc3dImpl& arc, const WzGeLinearEnt3dImpl& line, double x, double lineHint,
                         WzGeCircArc3dImpl& result, double& arcParam, double& lineParam)
{
    const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
    const WzGeVector3d dir = line.rawDirection();
    // The line must run parallel to the arc's plane. One that is parallel but outside it passes
    // this test and finds no hit on the offset circle later.
    if (!arc.normal().isPerpendicularTo(dir, dflt))
        return false;
    WzGeVector3d n = unitOr(arc.normal().crossProduct(dir), WzGeVector3d());
    if (n.isZeroLength())
        return false;
    const WzGePoint3d c = arc.center();
    // Turns n towards the arc's centre, so the line is shifted to that side. A centre within 1e-10
    // of the line leaves n as it is.
    if ((c - line.pointOnLine()).dotProduct(n) < -1e-10)
        n.negate();
    const double y = (c - line.pointOnLine()).crossProduct(dir.normal()).length();
    const double r = std::fabs(arc.radius());
    const bool smaller = y > x;
    const WzGeCircArc3dImpl offset(c, arc.normal(), smaller ? r - x : r + x);
    const std::unique_ptr<WzGeLinearEnt3dImpl> moved = movedCopy(line, n * std::fabs(x));
    int count = 0;
    WzGePoint3d found[2];
    offset.intersectWith(*moved, count, found[0], found[1], dflt);
    // Up to two centres remain; the one nearest to the hinted point of the line is taken.
    const WzGePoint3d hint = line.evalPoint(lineHint);
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < count && i < 2; ++i)
    {
        if (!isOnOffset(arc, found[i], x))
            continue;
        const double d = found[i].distanceTo(hint);
        if (best < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    if (best < 0)
        return false;
    const WzGePoint3d p = found[best];
    const WzGeVector3d radial = unitOr(p - c, arc.refVec());
    const WzGePoint3d t1 = p - radial * std::fabs(x);
    const WzGePoint3d t2 = p - n * std::fabs(x);
    // The new arc starts at its contact with the circular arc: beyond P on the
    // smaller offset circle, towards the centre on the larger one.
    const WzGeVector3d ref = (x > 0.0 && smaller) ? radial : -radial;
    result.set(p, arc.normal(), ref, std::fabs(x), 0.0, kWzGeTwoPi);
    // The full circle is set first so that the angle of t2 is measured in the new frame; the sweep
    // is then cut to end there, counter-clockwise about the arc's normal.
    result.setAngles(0.0, result.paramOf(t2, dflt));
    arcParam = arc.paramOf(t1, dflt);
    lineParam = line.paramOf(t2, dflt);
    return true;
}
} // namespace

WzGeCircArc3dImpl& WzGeCircArc3dImpl::set(const WzGeCurve3d& curve1, const WzGeCurve3d& curve2, double radius,
                                          double& param1, double& param2, bool& success)
{
    // Cleared first, so each early return below reports failure.
    success = false;
    if (!curve1.impl() || !curve2.impl() || !std::isfinite(radius) || !std::isfinite(param1) ||
        !std::isfinite(param2))
        return *this;
    const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
    const bool arc1 = curve1.type() == kCircArc3d;
    const bool arc2 = curve2.type() == kCircArc3d;
    const bool line1 = curve1.isKindOf(kLinearEnt3d);
    const bool line2 = curve2.isKindOf(kLinearEnt3d);
    const double x = radius;
    if (arc1 && arc2)
    {
        const WzGeCircArc3dImpl& a = arcImplOf(curve1);
        const WzGeCircArc3dImpl& b = arcImplOf(curve2);
        // Beyond 1e-10 either sign of the radius gives a negative m: 1 and -1 both shrink an
        // offset circle from 5 to 4.
        const double m = x > 1e-10 ? -x : x;
        WzGePlane common;
        if (!curve1.isCoplanarWith(curve2, common, dflt))
            return *this;
        // The offset circles are full; the sweeps of the given arcs are applied by isOnOffset in
        // the loop.
        const WzGeCircArc3dImpl o1(a.center(), a.normal(), std::fabs(a.radius()) + m);
        const WzGeCircArc3dImpl o2(b.center(), b.normal(), std::fabs(b.radius()) + m);
        int count = 0;
        WzGePoint3d found[2];
        o1.intersectWith(o2, count, found[0], found[1], dflt);
        const WzGePoint3d h1 = a.evalPoint(param1);
        const WzGePoint3d h2 = b.evalPoint(param2);
        int best = -1;
        double bestScore = 0.0;
        WzGePoint3d t1;
        WzGePoint3d t2;
        for (int i = 0; i < count && i < 2; ++i)
        {
            const WzGePoint3d& p = found[i];
            if (!isOnOffset(a, p, m) || !isOnOffset(b, p, m))
                continue;
            const WzGePoint3d c1 = p + unitOr(p - a.center(), a.refVec()) * m;
            const WzGePoint3d c2 = p + unitOr(p - b.center(), b.refVec()) * m;
            const double score = c1.distanceTo(h1) + c2.distanceTo(h2);
            if (best < 0 || score < bestScore)
            {
                best = i;
                bestScore = score;
                t1 = c1;
                t2 = c2;
            }
        }
        if (best < 0)
            return *this;
        const WzGePoint3d p = found[best];
        set(p, a.normal(), unitOr(p - a.center(), a.refVec()), std::fabs(m), 0.0, kWzGeTwoPi);
        // c2 was taken on the centre side of p. For a circle of radius 5 and x = 1, p is 4 from
        // the centre and c2 is 3, while the new arc meets the circle at 5, on the opposite side of
        // p. The half turn corrects the angle for that.
        double e = paramOf(t2, dflt) + kWzGePi;
        if (e >= kWzGeTwoPi)
            e -= kWzGeTwoPi;
        setAngles(0.0, e);
        param1 = a.paramOf(t1, dflt);
        param2 = b.paramOf(t2, dflt);
        success = true;
        return *this;
    }
    if (arc1 && line2)
    {
        // The result is built aside, so a failed attempt leaves this arc and both parameters
        // unchanged.
        WzGeCircArc3dImpl made;
        double p1 = 0.0;
        double p2 = 0.0;
        if (tangentToArcAndLine(arcImplOf(curve1), linearImplOf(curve2), x, param2, made, p1, p2))
        {
            *this = made;
            param1 = p1;
            param2 = p2;
            success = true;
        }
        return *this;
    }
    if (line1 && arc2)
    {
        WzGeCircArc3dImpl made;
        double p1 = 0.0;
        double p2 = 0.0;
        // The operands change places, and p2 and p1 with them, so that each parameter returns to
        // its own curve. The new arc still starts at the circular arc, here curve2.
        if (tangentToArcAndLine(arcImplOf(curve2), linearImplOf(curve1), x, param1, made, p2, p1))
        {
            *this = made;
            param1 = p1;
            param2 = p2;
            success = true;
        }
        return *this;
    }
    if (line1 && line2)
    {
        const WzGeLinearEnt3dImpl& l1 = linearImplOf(curve1);
        const WzGeLinearEnt3dImpl& l2 = linearImplOf(curve2);
        const WzGeVector3d d1 = l1.rawDirection();
        const WzGeVector3d d2 = l2.rawDirection();
        // Parallel lines have no crossing to anchor the arc, and their cross product could not be
        // normalised below.
        if (d1.isZeroLength(dflt) || d2.isZeroLength(dflt) || d1.isParallelTo(d2, dflt))
            return *this;
        const WzGeVector3d l = d1.crossProduct(d2).normal();
        WzGeVector3d n1 = d1.crossProduct(l).normal();
        WzGeVector3d n2 = d2.crossProduct(l).normal();
        const WzGePoint3d h1 = l1.evalPoint(param1);
        const WzGePoint3d h2 = l2.evalPoint(param2);
        // Each offset normal is turned towards the hint point on the other line, so the hints
        // choose which of the four corners receives the arc.
        if ((h2 - h1).dotProduct(n1) < -1e-10)
            n1.negate();
        if ((h1 - h2).dotProduct(n2) < -1e-10)
            n2.negate();
        const double ax = std::fabs(x);
        // Both lines are shifted by the radius and their crossing is the arc's centre. For the x
        // and y axes with hints (3,0) and (0,3) and radius 1, the centre is (1,1) and the contacts
        // are (1,0) and (0,1).
        const std::unique_ptr<WzGeLinearEnt3dImpl> m1 = movedCopy(l1, n1 * ax);
        const std::unique_ptr<WzGeLinearEnt3dImpl> m2 = movedCopy(l2, n2 * ax);
        WzGePoint3d p;
        // The qualified call uses the base class's version and bypasses any override.
        if (!m1->WzGeLinearEnt3dImpl::intersectWith(*m2, p, dflt))
            return *this;
        const WzGePoint3d t1 = p - n1 * ax;
        const WzGePoint3d t2 = p - n2 * ax;
        // Both contacts must lie on the given entities themselves, which rejects an arc that would
        // touch a segment beyond its end.
        if (!l1.isOn(t1, dflt) || !l2.isOn(t2, dflt))
            return *this;
        set(p, l, unitOr(t1 - p, l.perpVector()), ax, 0.0, kWzGeTwoPi);
        // Needs the full circle from the set call above, because the angle of t2 is read in that
        // frame, in which t1 is at angle 0.
        setAngles(0.0, paramOf(t2, dflt));
        param1 = l1.paramOf(t1, dflt);
        param2 = l2.paramOf(t2, dflt);
        success = true;
    }
    return *this;
}
