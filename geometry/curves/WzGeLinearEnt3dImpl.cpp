/*
 * Computes the geometry of 3D lines, rays and segments from a base point and an unnormalised
 * direction. The base class mostly works on the infinite carrier line; the segment and the ray
 * narrow isOn to their own extent, and because the base calls isOn virtually, its crossing test
 * honours that extent. Crossings with general curves are dispatched on the curve's type, and
 * results are appended to the caller's arrays without clearing them first. A segment adds a
 * parameter range from which its end points, mid point and length derive, so code that changes the
 * point or direction must keep that range in step.
 */
#include "geometry/curves/WzGeLinearEnt3dImpl.h"

#include <cmath>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeCurveIntersect3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGePolyline3dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneImpl.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// More derivatives than any curve has; a larger request is refused.
constexpr int kMaxDerivatives = 64;

// The curve must hold an implementation of a linear kind. The cast tests nothing, so callers
// refuse null and look at the curve's type first.
const WzGeLinearEnt3dImpl& linearImplOf(const WzGeCurve3d& curve)
{
    return *static_cast<const WzGeLinearEnt3dImpl*>(curve.impl());
}

bool refuseNullCurve(const WzGeCurve3d& curve)
{
    // True means refused: the error handler has been told eInvalidInput, and the caller must
    // return before it calls anything on the curve.
    if (curve.impl())
        return false;
    WzGeSettings::errorHandler(eInvalidInput);
    return true;
}

// The line with a segment; the segment's own operation passes its arrays the
// other way round, so each curve's parameters land in that curve's arrays.
bool intersectLineWithSegment(const WzGeLinearEnt3dImpl& line, const WzGeLineSeg3dImpl& segment,
                              WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLine,
                              WzArray<double>& paramsOnSegment, WzArray<WzGeInterval>& overlapsOnLine,
                              WzArray<WzGeInterval>& overlapsOnSegment, const WzGeTolerance& tol)
{
    WzGePoint3d crossing;
    // The single crossing is tried first. It fails for parallel directions, collinear ones
    // included, which is why the overlap test has to follow.
    if (line.intersectWith(segment, crossing, tol))
    {
        points.append(crossing);
        paramsOnLine.append(line.paramOf(crossing, tol));
        paramsOnSegment.append(segment.paramOf(crossing, tol));
        return true;
    }
    const WzGePoint3d start = segment.startPoint();
    const WzGePoint3d end = segment.endPoint();
    // Two ends on the line put the whole segment on it, so the overlap is the segment's full
    // range, given once in each curve's parameters. A line from the origin along (2, 0, 0) and a
    // segment from (4, 0, 0) to (10, 0, 0) overlap from 2 to 5 on the line.
    if (line.isOn(start, tol) && line.isOn(end, tol))
    {
        overlapsOnLine.append(WzGeInterval(line.paramOf(start, WzGeSettings::defaultTolerance),
                                           line.paramOf(end, WzGeSettings::defaultTolerance), 1e-12));
        WzGeInterval own(1e-12);
        segment.getInterval(own);
        overlapsOnSegment.append(own);
        return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------------------
// Linear entity base

bool WzGeLinearEnt3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kLinearEnt3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeLinearEnt3dImpl::type() const
{
    return kLinearEnt3d;
}

bool WzGeLinearEnt3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The types must match exactly. That makes the cast below valid, and the segment's override
    // relies on it for its own cast. Equality concerns the stored data, so the same line described
    // from another base point compares as different.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeLinearEnt3dImpl&>(other);
    // Directions are compared with the default tolerance whatever is given.
    return m_point.isEqualTo(o.m_point, tol) && m_direction.isEqualTo(o.m_direction, WzGeSettings::defaultTolerance);
}

WzGeEntity3dImpl& WzGeLinearEnt3dImpl::transformBy(const WzGeMatrix3d& m)
{
    // A linear map keeps parameters: the image of point + t direction is the mapped point + t
    // times the mapped direction, so both members have to be transformed.
    m_point.transformBy(m);
    m_direction.transformBy(m);
    return *this;
}

bool WzGeLinearEnt3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // With a zero direction the comparison at the end would be 0 <= 0 and accept every point, so
    // here just the base point counts.
    if (m_direction.isZeroLength(tol))
        return point.isEqualTo(m_point, tol);
    if (point.isEqualTo(m_point, tol))
        return true;
    // The cross product's length is the distance to the line times the direction's length, so
    // comparing squares avoids both a root and a division. Direction (2, 0, 0) and offset (5, 0.1,
    // 0) give 0.04 against tol squared times 4, which is a distance of 0.1.
    return (point - m_point).crossProduct(m_direction).lengthSqrd() <=
           tol.pointValue * tol.pointValue * m_direction.lengthSqrd();
}

WzGeCurve3dImpl& WzGeLinearEnt3dImpl::reverseParam()
{
    // Parameter t now gives the point that was at -t, while the base point stays. The segment has
    // its own version, since this one would move it to the other side of its base point.
    m_direction.negate();
    return *this;
}

WzGePoint3d WzGeLinearEnt3dImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (m_direction.isZeroLength(tol))
        return m_point;
    // Parameter of the foot of the perpendicular on the carrier line. It may lie outside the
    // entity, so it is clamped to the entity's interval next.
    double t = (point - m_point).dotProduct(m_direction) / m_direction.lengthSqrd();
    const WzGeInterval interval = queryInterval();
    if (!interval.contains(t))
    {
        // Without an upper bound, a parameter outside the interval can only lie below the lower
        // one. On a ray t = -3 becomes 0; on a segment over [0, 1] t = 1.4 becomes 1.
        if (!interval.isBoundedAbove())
            t = interval.lowerBound();
        else if (t > interval.upperBound())
            t = interval.upperBound();
        else
            t = interval.lowerBound();
    }
    return m_point + m_direction * t;
}

WzGeBoundBlock3d WzGeLinearEnt3dImpl::boundBlock() const
{
    WzGeBoundBlock3d block(m_point, m_point);
    block.extend(m_point + m_direction);
    return block;
}

bool WzGeLinearEnt3dImpl::isOn(double param, const WzGeTolerance& tol) const
{
    // evalPoint accepts parameters beyond the extent, so the virtual isOn decides: for a segment
    // over [0, 1], parameter 2 gives false.
    return isOn(evalPoint(param), tol);
}

bool WzGeLinearEnt3dImpl::isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const
{
    const bool on = isOn(point, tol);
    // The 0 written for a point off the entity is also a valid parameter, so the returned flag is
    // what tells the two cases apart.
    param = on ? paramOf(point, tol) : 0.0;
    return on;
}

double WzGeLinearEnt3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    // Guards the division below. Otherwise the result is the projection on the carrier line,
    // neither clamped to the extent nor dependent on the point being on the line: base (0, 0, 0),
    // direction (2, 0, 0) and point (3, 5, 0) give 6 / 4 = 1.5.
    if (m_direction.isZeroLength())
        return 0.0;
    return (point - m_point).dotProduct(m_direction) / m_direction.lengthSqrd();
}

bool WzGeLinearEnt3dImpl::isPlanar(WzGePlane& plane, const WzGeTolerance&) const
{
    // A straight entity lies in infinitely many planes. Taking a vector perpendicular to the
    // direction as normal picks one that contains it.
    plane.set(m_point, m_direction.perpVector());
    return true;
}

bool WzGeLinearEnt3dImpl::isLinear(WzGeLine3d& line, const WzGeTolerance&) const
{
    // The stored direction is passed on unnormalised, so a parameter means the same point on the
    // resulting line as on this entity.
    line.set(m_point, m_direction);
    return true;
}

double WzGeLinearEnt3dImpl::paramAtLength(double datum, double length, bool positiveDirection, double) const
{
    // One unit of parameter covers the direction's length. With a direction of length 2, a
    // distance of 6 from datum 1 leads to parameter 4 forwards or -2 backwards.
    const double step = length / m_direction.length();
    return positiveDirection ? datum + step : datum - step;
}

WzGePoint3d WzGeLinearEnt3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    // An excessive count is reported and then treated as 0: the derivatives array is left as it
    // was, and the point is still returned.
    if (count > kMaxDerivatives)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        count = 0;
    }
    if (count > 0)
    {
        // The array is rebuilt with exactly count entries. The first derivative of point + t
        // direction is the direction itself at every t, so the higher ones carry no information
        // and are default vectors.
        derivatives.clear();
        derivatives.append(m_direction);
        for (int i = 1; i < count; ++i)
            derivatives.append(WzGeVector3d());
    }
    return evalPoint(param);
}

WzGePoint3d WzGeLinearEnt3dImpl::evalPoint(double param) const
{
    return m_point + m_direction * param;
}

bool WzGeLinearEnt3dImpl::isOn(const WzGePlanarEnt&, const WzGeTolerance&) const
{
    // This false comes with an error report and is no geometric answer. The other operations here
    // that call reportNotImplemented behave the same way and leave their output arguments
    // untouched.
    reportNotImplemented("WzGeLinearEnt3dImpl::isOn", type());
    return false;
}

bool WzGeLinearEnt3dImpl::intersectWith(const WzGePlanarEnt& plane, WzGePoint3d& point,
                                        const WzGeTolerance& tol) const
{
    // The roles are swapped: the plane's implementation does the computation with this entity as
    // its argument. The handle may hold nothing, hence the test before the call.
    const auto* pPlane = static_cast<const WzGePlanarEntImpl*>(plane.impl());
    if (!pPlane)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return false;
    }
    return pPlane->intersectWith(*this, point, tol);
}

// Finds the single common point in stages: reject parallel entities, try the other's base point,
// reject skew lines, then solve the crossing in a plane and check it against both extents. The
// point is written only when the answer is true. A segment over [1, 2] does not contain its own
// base point, so the base point shortcut passes it by.
bool WzGeLinearEnt3dImpl::intersectWith(const WzGeLinearEnt3dImpl& other, WzGePoint3d& point,
                                        const WzGeTolerance& tol) const
{
    if (isParallelTo(other, tol))
        return false; // also for collinear entities
    // The other's base point is only its own point when its extent holds it.
    if (isOn(other.m_point, tol) && other.isOn(other.m_point, tol))
    {
        point = other.m_point;
        return true;
    }
    // Zero directions get this far because isParallelTo answers false for them. Apart from the
    // base point already tried, they have no crossing, and normal() below needs a length.
    if (m_direction.isZeroLength(tol) || other.m_direction.isZeroLength(tol))
        return false;
    // Perpendicular to both lines. Having excluded parallel directions above, the cross product is
    // not zero and can be normalised.
    WzGeVector3d n = m_direction.normal().crossProduct(other.m_direction.normal());
    n.normalize();
    // As n has unit length, this is the distance between the two carrier lines. The X axis and a
    // line through (0, 0, 1) along Y give 1, so they are skew and have no common point.
    if (std::fabs(n.dotProduct(other.m_point - m_point)) > tol.pointValue)
        return false;
    // Both lines in the frame of this point and the two directions, where they
    // meet in the plane z = 0.
    WzGeMatrix3d frame;
    // The axes need not be perpendicular to each other. The two directions and n are linearly
    // independent, which is what the inverse requires.
    frame.setCoordSystem(m_point, m_direction, other.m_direction, n);
    const WzGeMatrix3d toLocal = frame.inverse();
    const WzGePoint3d p = toLocal.multiplyPoint(m_point);
    const WzGePoint3d q = toLocal.multiplyPoint(other.m_point);
    const WzGeVector3d d1 = toLocal.multiplyVector(m_direction);
    const WzGeVector3d d2 = toLocal.multiplyVector(other.m_direction);
    // Infinite 2D lines are used even for segments and rays, so the planar step does not cut
    // anything off. The extents are tested in 3D once the crossing has been mapped back.
    const WzGeLine2dImpl l1(WzGePoint2d(p.x, p.y), WzGeVector2d(d1.x, d1.y));
    const WzGeLine2dImpl l2(WzGePoint2d(q.x, q.y), WzGeVector2d(d2.x, d2.y));
    WzGePoint2d crossing;
    if (!l1.intersectWith(l2, crossing, tol))
        return false;
    // From the origin along (2, 0, 0) and from (3, 4, 0) along (0, 1, 0), the crossing comes back
    // as (3, 0, 0).
    const WzGePoint3d result = frame.multiplyPoint(WzGePoint3d(crossing.x, crossing.y, 0.0));
    // An infinite line contains any crossing of its carrier, so the extent test is needed just for
    // the bounded kinds.
    if (type() != kLine3d && !isOn(result, tol))
        return false;
    if (other.type() != kLine3d && !other.isOn(result, tol))
        return false;
    point = result;
    return true;
}

bool WzGeLinearEnt3dImpl::projIntersectWith(const WzGeLinearEnt3dImpl&, const WzGeVector3d&, WzGePoint3d&,
                                            WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeLinearEnt3dImpl::projIntersectWith", type());
    return false;
}

bool WzGeLinearEnt3dImpl::overlap(const WzGeLinearEnt3dImpl&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeLinearEnt3dImpl::overlap", type());
    return false;
}

bool WzGeLinearEnt3dImpl::isParallelTo(const WzGePlanarEnt&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeLinearEnt3dImpl::isParallelTo", type());
    return false;
}

bool WzGeLinearEnt3dImpl::isParallelTo(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const
{
    // Normalised copies keep the stored directions, and with them the parameterisation, unchanged.
    // The status reports a direction too short for the tolerance, and such an entity counts as
    // parallel to nothing.
    WzGeVector3d u1 = m_direction;
    WzGeVector3d u2 = other.m_direction;
    WzGeStatus s1 = kGeOk;
    WzGeStatus s2 = kGeOk;
    u1.normalize(tol, s1);
    u2.normalize(tol, s2);
    if (s1 != kGeOk || s2 != kGeOk)
        return false;
    // The difference covers equal directions and the sum opposite ones. For unit vectors this
    // length is 2 sin(angle / 2), so for small angles the tolerance acts as an angle in radians.
    return (u1 - u2).length() <= tol.vectorValue || (u1 + u2).length() <= tol.vectorValue;
}

bool WzGeLinearEnt3dImpl::isPerpendicularTo(const WzGePlanarEnt&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeLinearEnt3dImpl::isPerpendicularTo", type());
    return false;
}

bool WzGeLinearEnt3dImpl::isPerpendicularTo(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const
{
    return m_direction.isPerpendicularTo(other.direction(), tol);
}

bool WzGeLinearEnt3dImpl::isColinearTo(const WzGeLinearEnt3dImpl&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeLinearEnt3dImpl::isColinearTo", type());
    return false;
}

WzGePlane& WzGeLinearEnt3dImpl::getPerpPlane(const WzGePoint3d& point, WzGePlane& plane) const
{
    // The plane passes through the given point, not through this entity's base point, and has the
    // direction as its normal.
    return plane.set(point, m_direction);
}

WzGePoint3d WzGeLinearEnt3dImpl::pointOnLine() const
{
    return m_point;
}

WzGeVector3d WzGeLinearEnt3dImpl::direction() const
{
    // A zero vector cannot be normalised, so it is handed back as stored and callers have to
    // expect it.
    if (m_direction.isZeroLength())
        return m_direction;
    return m_direction.normal();
}

WzGeLine3d& WzGeLinearEnt3dImpl::getLine(WzGeLine3d& line) const
{
    // The line receives the unit direction, so its parameters are distances: parameter t here
    // corresponds to t times the direction's length there. isLinear, in contrast, keeps the
    // parameters.
    line.set(pointOnLine(), direction());
    return line;
}

// ---------------------------------------------------------------------------
// Segment

bool WzGeLineSeg3dImpl::isKindOf(WzGeEntityKind kind) const
{
    // Accepts its own kind and then asks the base, so a segment also answers to kLinearEnt3d.
    // type() names just the most derived kind, which is what the casts in this code go by.
    return kind == kLineSeg3d || WzGeLinearEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeLineSeg3dImpl::type() const
{
    return kLineSeg3d;
}

WzGeEntity3dImpl* WzGeLineSeg3dImpl::copy() const
{
    return new WzGeLineSeg3dImpl(*this);
}

bool WzGeLineSeg3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (!WzGeLinearEnt3dImpl::isEqualTo(other, tol))
        return false;
    const auto& o = static_cast<const WzGeLineSeg3dImpl&>(other);
    // The ranges are compared exactly, without tolerance. Segments that cover the same points with
    // different direction lengths and ranges are not equal.
    return m_startParam == o.m_startParam && m_endParam == o.m_endParam;
}

WzGeEntity3dImpl& WzGeLineSeg3dImpl::transformBy(const WzGeMatrix3d& m)
{
    // The parameter range stays as it is, because a linear map takes the point at parameter t to
    // the point at t of the transformed segment.
    m_point.transformBy(m);
    if (!m_direction.isZeroLength())
        m_direction.transformBy(m);
    return *this;
}

bool WzGeLineSeg3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // The base version is called explicitly to test the carrier line alone; the extent is narrowed
    // down afterwards.
    if (!WzGeLinearEnt3dImpl::isOn(point, tol))
        return false;
    const WzGePoint3d start = startPoint();
    const WzGePoint3d end = endPoint();
    if (point.isEqualTo(start, tol) || point.isEqualTo(end, tol))
        return true;
    // Between the ends, the vectors to them point in opposite directions and the product is
    // negative. On a segment from 0 to 10 along X, x = 4 gives 4 * -6 = -24 and x = 12 gives 12 *
    // 2 = 24. The ends themselves were accepted above within the tolerance.
    return (point - start).dotProduct(point - end) < 0.0;
}

void WzGeLineSeg3dImpl::getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const
{
    interval.set(m_startParam, m_endParam);
    start = startPoint();
    end = endPoint();
}

void WzGeLineSeg3dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set(m_startParam, m_endParam);
}

WzGeCurve3dImpl& WzGeLineSeg3dImpl::reverseParam()
{
    // Must use the direction before it is negated. The point at t moves to start + end - t, so the
    // range stays valid and the end points swap: for base 0, direction 1 and range [1, 3] the new
    // base is 4, and parameters 1 and 3 now give 3 and 1.
    m_point = m_point + m_direction * (m_startParam + m_endParam);
    m_direction.negate();
    return *this;
}

bool WzGeLineSeg3dImpl::setInterval(const WzGeInterval& interval)
{
    // Only the range changes, while the base point and direction remain. The range [0, 2] makes a
    // default segment twice as long, and [0.5, 1] keeps its second half.
    m_startParam = interval.lowerBound();
    m_endParam = interval.upperBound();
    return true;
}

WzGeCurve3dImpl& WzGeLineSeg3dImpl::setInterval()
{
    // Restores the range that set() gives, running from the base point to base point + direction.
    m_startParam = 0.0;
    m_endParam = 1.0;
    return *this;
}

double WzGeLineSeg3dImpl::distanceTo(const WzGePoint3d& point, const WzGeTolerance&) const
{
    const double dd = m_direction.lengthSqrd();
    // A segment of zero length is its start point (no division by zero).
    if (dd == 0.0)
        return point.distanceTo(startPoint());
    // Projection parameter on the carrier line, compared with the segment's own range. From (0, 0,
    // 0) along (4, 0, 0) over [0, 1], the point (7, 4, 0) gives 28 / 16 = 1.75, so the end point
    // (4, 0, 0) is nearest, at distance 5.
    const double t = (point - m_point).dotProduct(m_direction) / dd;
    WzGePoint3d nearest;
    if (t < m_startParam)
        nearest = startPoint();
    else if (t > m_endParam)
        nearest = endPoint();
    else
        nearest = m_point + m_direction * t;
    return point.distanceTo(nearest);
}

bool WzGeLineSeg3dImpl::getNormalPoint(const WzGePoint3d& point, WzGePointOnCurve3d&, const WzGeTolerance&) const
{
    const WzGePoint3d start = startPoint();
    const WzGePoint3d end = endPoint();
    const double a = point.distanceTo(start);
    const double b = point.distanceTo(end);
    const double c = start.distanceTo(end);
    // With coinciding ends there is no direction to project on, and the start point serves as the
    // foot.
    WzGePoint3d foot = start;
    if (c > 1e-10 || c < -1e-10)
    {
        // Law of cosines: d is the signed distance from the start to the foot of the
        // perpendicular. Start (0, 0, 0), end (10, 0, 0) and point (3, 4, 0) give (100 + 25 - 65)
        // / 20 = 3. The foot may fall beyond an end, which isOn then rejects.
        const double d = (c * c + a * a - b * b) / (2.0 * c);
        foot = start + (end - start) * (d / c);
    }
    return isOn(foot, WzGeSettings::defaultTolerance);
}

double WzGeLineSeg3dImpl::length(const WzGeTolerance&) const
{
    // The range scales the direction's length: direction (3, 4, 0) over [0, 2] has length 10.
    return m_direction.length() * (m_endParam - m_startParam);
}

double WzGeLineSeg3dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    // Signed and not limited to the segment's range: the result is negative when to is less than
    // from.
    return m_direction.length() * (to - from);
}

bool WzGeLineSeg3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    point = startPoint();
    return true;
}

bool WzGeLineSeg3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    point = endPoint();
    return true;
}

void WzGeLineSeg3dImpl::appendSamplePoints(double from, double to, double, WzArray<WzGePoint3d>& points,
                                           WzArray<double>* params) const
{
    // The two ends describe a straight piece exactly, so the approximation argument has no effect.
    // Points and parameters are appended in the same order, which keeps their entries matched.
    points.append(evalPoint(from));
    points.append(evalPoint(to));
    if (params)
    {
        params->append(from);
        params->append(to);
    }
}

bool WzGeLineSeg3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                      WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                      WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                      const WzGeTolerance& tol) const
{
    if (refuseNullCurve(curve))
        return false;
    // The parameters reported on this segment run from 0 at its start point to
    // 1 at its end point, whatever its own interval.
    const WzGeLineSeg3dImpl s(startPoint(), endPoint());
    switch (curve.type())
    {
    case kLineSeg3d:
    {
        const WzGeLinearEnt3dImpl& other = linearImplOf(curve);
        WzGePoint3d crossing;
        if (!s.intersectWith(other, crossing, tol))
            return false;
        // The first parameter refers to s and so lies on the 0 to 1 scale, while the second uses
        // the other segment's own parameterisation. Collinear segments do not get here, as the
        // crossing test refuses them.
        points.append(crossing);
        paramsOnThis.append(s.paramOf(crossing, tol));
        paramsOnOther.append(other.paramOf(crossing, tol));
        return true;
    }
    case kLine3d:
        // The helper expects the line first, so the arrays are handed over swapped to keep this
        // segment's results in its own arrays.
        return intersectLineWithSegment(linearImplOf(curve), s, points, paramsOnOther, paramsOnThis, overlapsOnOther,
                                        overlapsOnThis, tol);
    case kCircArc3d:
        return segmentCurveIntersect(s, *static_cast<const WzGeCircArc3dImpl*>(curve.impl()), points, paramsOnThis,
                                     paramsOnOther, tol);
    case kEllipArc3d:
        return segmentCurveIntersect(s, *static_cast<const WzGeEllipArc3dImpl*>(curve.impl()), points, paramsOnThis,
                                     paramsOnOther, tol);
    case kPolyline3d:
    {
        const WzArray<WzGePoint3d>& v = static_cast<const WzGePolyline3dImpl*>(curve.impl())->vertices();
        return intersectSegmentWithPolyline(s, v.asArrayPtr(), v.length(), points, paramsOnThis, paramsOnOther, tol);
    }
    case kNurbCurve3d:
    {
        // The NURBS routine is given a public segment handle, so one is built for the call from
        // the ends of s.
        const WzGeLineSeg3d self(s.startPoint(), s.endPoint());
        return intersectWithNurbCollect(self, *static_cast<const WzGe_NurbCurve3dImpl*>(curve.impl()), points,
                                        paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol);
    }
    default:
        // Kinds without a case, a ray for instance, give false and leave the arrays as they were.
        return false;
    }
}

// Tests for contact along one carrier line. Two parallel extents that share a point have an end of
// this segment on the other, or the other lies inside this one and its base point is tested. For 0
// to 10 against 3 to 5 only the last test succeeds. Touching at a single end counts too: 0 to 5
// and 5 to 10 overlap.
bool WzGeLineSeg3dImpl::overlap(const WzGeLinearEnt3dImpl& other, const WzGeTolerance& tol) const
{
    const WzGePoint3d start = startPoint();
    const WzGePoint3d end = endPoint();
    // A segment of no length has no usable direction for the parallel test that follows.
    if (start.isEqualTo(end, tol))
        return false;
    if (other.rawDirection().isZeroLength(tol) || !direction().isParallelTo(other.rawDirection(), tol))
        return false;
    if (other.isOn(start, tol) || other.isOn(end, tol))
        return true;
    return isOn(other.pointOnLine(), tol);
}

WzGeVector3d WzGeLineSeg3dImpl::direction() const
{
    // Normalises a copy, since the stored length carries the parameter scale.
    WzGeVector3d d = m_direction;
    WzGeStatus status = kGeOk;
    d.normalize(WzGeSettings::zeroTolerance, status);
    return d;
}

WzGePlane& WzGeLineSeg3dImpl::getBisector(WzGePlane& plane) const
{
    // The plane through the mid point with the unit direction as its normal holds the points
    // equally far from both ends.
    return plane.set(midPoint(), direction());
}

WzGePoint3d WzGeLineSeg3dImpl::pointAtFraction(double fraction) const
{
    // Maps the fraction linearly onto the range: 0.25 on [1, 3] is parameter 1.5. Fractions
    // outside 0 to 1 are not clamped and give points beyond the ends.
    return evalPoint(m_startParam + (m_endParam - m_startParam) * fraction);
}

WzGePoint3d WzGeLineSeg3dImpl::startPoint() const
{
    // For a range starting at 0, the stored point is returned as it is, with no arithmetic.
    return m_startParam == 0.0 ? m_point : evalPoint(m_startParam);
}

WzGePoint3d WzGeLineSeg3dImpl::midPoint() const
{
    return evalPoint((m_startParam + m_endParam) * 0.5);
}

WzGePoint3d WzGeLineSeg3dImpl::endPoint() const
{
    // The default upper bound needs no multiplication; other bounds go through evalPoint.
    return m_endParam == 1.0 ? m_point + m_direction : evalPoint(m_endParam);
}

WzGeLineSeg3dImpl& WzGeLineSeg3dImpl::set(const WzGePoint3d& start, const WzGePoint3d& end)
{
    return set(start, end - start);
}

WzGeLineSeg3dImpl& WzGeLineSeg3dImpl::set(const WzGePoint3d& point, const WzGeVector3d& vector)
{
    // The range has to be reset together with the geometry, because a range left by setInterval
    // would trim or stretch the new vector.
    m_point = point;
    m_direction = vector;
    m_startParam = 0.0;
    m_endParam = 1.0;
    return *this;
}

bool intersectSegmentWithPolyline(const WzGeLineSeg3dImpl& segment, const WzGePoint3d* vertices, unsigned count,
                                  WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnSegment,
                                  WzArray<double>& paramsOnPolyline, const WzGeTolerance& tol)
{
    // Without candidates, every piece of the polyline is visited and the running length is summed
    // along the way.
    return intersectSegmentWithPolyline(segment, vertices, count, points, paramsOnSegment, paramsOnPolyline, tol,
                                        nullptr, nullptr);
}

// Tests polyline pieces one at a time against the segment and reports polyline parameters as arc
// length from the first vertex. Candidates, when given, are start vertex indices of the pieces to
// test, and lengthsBefore[k] must hold the arc length up to vertex k for each of them. They should
// ascend, as a repeated crossing is recognised only against the one recorded last.
bool intersectSegmentWithPolyline(const WzGeLineSeg3dImpl& segment, const WzGePoint3d* vertices, unsigned count,
                                  WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnSegment,
                                  WzArray<double>& paramsOnPolyline, const WzGeTolerance& tol,
                                  const std::vector<unsigned>* candidates, const double* lengthsBefore)
{
    if (segment.rawDirection().isZeroLength() || !vertices || (candidates && !lengthsBefore))
        return false;
    // A frame in which the segment lies on the X axis from its start point.
    const WzGeVector3d d = segment.rawDirection().normal();
    // Supplies the second axis direction; the cross product with d gives the third. All three are
    // perpendicular to each other, which the sign tests on y and z below depend on.
    const WzGeVector3d p = d.perpVector();
    WzGeMatrix3d frame;
    frame.setCoordSystem(segment.startPoint(), d, d.crossProduct(p), p);
    const WzGeMatrix3d toLocal = frame.inverse();
    // Built from the end points, so its range is [0, 1] even when the given segment has a
    // different one. In the local frame x0 is its start and x1 its end along X.
    WzGeLineSeg3dImpl local(segment.startPoint(), segment.endPoint());
    local.transformBy(toLocal);
    const double x0 = local.startPoint().x;
    const double x1 = local.endPoint().x;

    double length = 0.0;
    double lastParam = 0.0;
    bool found = false;
    // A polyline of count vertices has count - 1 pieces. The test for 0 matters because count is
    // unsigned and would wrap around to a huge value.
    const std::size_t steps = candidates ? candidates->size() : (count > 0 ? count - 1 : 0);
    for (std::size_t step = 0; step < steps; ++step)
    {
        const unsigned k = candidates ? (*candidates)[step] : static_cast<unsigned>(step);
        // Piece k needs vertex k + 1. An index beyond the last piece ends the whole search, not
        // just this step.
        if (k + 1 >= count)
            break;
        const WzGePoint3d a = toLocal.multiplyPoint(vertices[k]);
        const WzGePoint3d b = toLocal.multiplyPoint(vertices[k + 1]);
        // Skipped pieces have not been added to the running length, so the start length is looked
        // up for each candidate.
        if (candidates)
            length = lengthsBefore[k];
        // Cheap rejection before the full crossing test: a piece is dropped when both its ends lie
        // on the same side of the segment's X span, or of the plane y = 0 or z = 0. For a segment
        // from 0 to 10, a piece from (12, -1, 0) to (15, 1, 0) is dropped since both x exceed 10.
        // An end exactly on a limit keeps the piece.
        const bool apart = (a.x < x0 && b.x < x0) || (a.x > x1 && b.x > x1) || (a.y < 0.0 && b.y < 0.0) ||
                           (a.y > 0.0 && b.y > 0.0) || (a.z < 0.0 && b.z < 0.0) || (a.z > 0.0 && b.z > 0.0);
        if (!apart)
        {
            const WzGeLineSeg3dImpl piece(a, b);
            WzGePoint3d q;
            if (local.intersectWith(piece, q, WzGeSettings::defaultTolerance))
            {
                // Arc length up to this piece plus the distance within it. With pieces of length 2
                // and 3 crossed at their shared vertex, the first gives 0 + 2 and the second 2 +
                // 0, so the second is recognised as a repeat.
                const double t = length + (q - a).length();
                // A crossing at a shared vertex is reported once.
                if (!(found && std::fabs(lastParam - t) <= 1e-10))
                {
                    // Mapped back first, so that the segment parameter is taken from the original
                    // segment and follows its own parameterisation rather than that of the local
                    // copy.
                    const WzGePoint3d world = frame.multiplyPoint(q);
                    points.append(world);
                    paramsOnSegment.append(segment.paramOf(world, tol));
                    paramsOnPolyline.append(t);
                    lastParam = t;
                }
                found = true;
            }
        }
        // Rejected pieces have to be counted as well, or the parameters of later crossings would
        // come out too small.
        length += (b - a).length();
    }
    return found;
}

// ---------------------------------------------------------------------------
// Infinite line

bool WzGeLine3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kLine3d || WzGeLinearEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeLine3dImpl::type() const
{
    return kLine3d;
}

WzGeEntity3dImpl* WzGeLine3dImpl::copy() const
{
    return new WzGeLine3dImpl(*this);
}

bool WzGeLine3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    const WzGeVector3d u = m_direction.normal(); // a zero direction reports 5
    // With a unit direction, the cross product's length is the distance itself, so no factor for
    // the direction's length is needed. No extent is tested, as the line has none.
    return u.crossProduct(point - m_point).lengthSqrd() <= tol.pointValue * tol.pointValue;
}

void WzGeLine3dImpl::getInterval(WzGeInterval& interval) const
{
    // The interval without arguments is unbounded on both sides, so clamping to it never changes a
    // parameter.
    interval.set();
}

// For two lines, finds the parameters of the shortest connection by solving two linear equations;
// other curve kinds go to the base version. Degenerate and parallel cases come first, because the
// solution divides by a determinant that vanishes for them. Results are delivered as parameters on
// the two point objects.
void WzGeLine3dImpl::getClosestPointTo(const WzGeCurve3d& curve, WzGePointOnCurve3d& onThis,
                                       WzGePointOnCurve3d& onOther, const WzGeTolerance& tol) const
{
    if (refuseNullCurve(curve))
        return;
    if (curve.type() != kLine3d)
    {
        WzGeLinearEnt3dImpl::getClosestPointTo(curve, onThis, onOther, tol);
        return;
    }
    const WzGeLinearEnt3dImpl& other = linearImplOf(curve);
    const WzGeVector3d& d1 = m_direction;
    const WzGeVector3d& d2 = other.rawDirection();
    const WzGePoint3d& p1 = m_point;
    const WzGePoint3d& p2 = other.basePoint();
    // The other line has shrunk to a point, so that point is projected on this line. Checking it
    // first means the next branch projects on a line that has a direction.
    if (d2.length() < tol.vectorValue)
    {
        onOther.setParameter(0.0);
        getClosestPointTo(p2, onThis, tol);
        return;
    }
    // Parallel lines have equally good pairs everywhere, so this line's base point is chosen and
    // its partner looked up. The same works when this line has no direction.
    if (d1.length() < tol.vectorValue || isParallelTo(other, tol))
    {
        onThis.setParameter(0.0);
        curve.getClosestPointTo(p1, onOther, tol);
        return;
    }
    const WzGeVector3d w = p2 - p1;
    const double a = d1.dotProduct(d1);
    const double b = d1.dotProduct(d2);
    const double c = d2.dotProduct(d2);
    const double cw = d1.dotProduct(w);
    const double dw = d2.dotProduct(w);
    // Equals minus the squared length of d1 x d2, so it is never positive in exact arithmetic and
    // shrinks to 0 as the lines become parallel.
    const double det = b * b - a * c;
    // Directions that passed the tests above can still give a determinant too small to divide by.
    // The other's base point is then projected instead.
    if (std::fabs(det) < 1e-16)
    {
        onOther.setParameter(0.0);
        getClosestPointTo(p2, onThis, tol);
        return;
    }
    // Solution of the condition that the connecting vector is perpendicular to both directions.
    // For the X axis with direction (1, 0, 0) and a line through (3, 4, 5) along (0, 2, 0): a = 1,
    // b = 0, c = 4, cw = 3, dw = 8, det = -4, hence parameters 3 and -2, the points (3, 0, 0) and
    // (3, 0, 5).
    onThis.setParameter((cw * -c + dw * b) / det);
    onOther.setParameter((dw * a - cw * b) / det);
}

void WzGeLine3dImpl::getClosestPointTo(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                                       const WzGeTolerance&) const
{
    const WzGeVector3d d = point - m_point;
    const double lenD = d.length();
    const double lenDir = m_direction.length();
    double t = 0.0;
    // Cosine of the angle times the distance, divided by the direction's length. Offset (3, 4, 0)
    // and direction (2, 0, 0) give 6 / (2 * 5) = 0.6, then 0.6 * 5 / 2 = 1.5. When the point is
    // the base point or the direction is zero, the quotient is undefined and t stays 0.
    if (std::fabs(lenD) > 1e-10 && std::fabs(lenDir) > 1e-10)
        t = (d.dotProduct(m_direction) / (lenDir * lenD)) * lenD / lenDir;
    onThis.setParameter(t);
}

bool WzGeLine3dImpl::isPeriodic(double&) const
{
    return false;
}

bool WzGeLine3dImpl::hasStartPoint(WzGePoint3d&) const
{
    return false;
}

bool WzGeLine3dImpl::hasEndPoint(WzGePoint3d&) const
{
    return false;
}

void WzGeLine3dImpl::appendSamplePoints(double from, double to, double, WzArray<WzGePoint3d>& points,
                                        WzArray<double>* params) const
{
    // The line has no ends of its own, so the sampled stretch is set entirely by the two given
    // parameters.
    points.append(evalPoint(from));
    points.append(evalPoint(to));
    if (params)
    {
        params->append(from);
        params->append(to);
    }
}

bool WzGeLine3dImpl::intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points,
                                   WzArray<double>& paramsOnThis, WzArray<double>& paramsOnOther,
                                   WzArray<WzGeInterval>& overlapsOnThis, WzArray<WzGeInterval>& overlapsOnOther,
                                   const WzGeTolerance& tol) const
{
    if (refuseNullCurve(curve))
        return false;
    // The casts in the cases rely on the type just tested, so a new case must name the
    // implementation class belonging to its kind.
    switch (curve.type())
    {
    case kLine3d:
    {
        WzGePoint3d crossing;
        if (!WzGeLinearEnt3dImpl::intersectWith(linearImplOf(curve), crossing, tol))
            return false;
        points.append(crossing);
        paramsOnThis.append(paramOf(crossing, tol));
        return true;
    }
    case kLineSeg3d:
        return intersectLineWithSegment(*this, static_cast<const WzGeLineSeg3dImpl&>(linearImplOf(curve)), points,
                                        paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol);
    case kCircArc3d:
        return segmentCurveIntersect(*this, *static_cast<const WzGeCircArc3dImpl*>(curve.impl()), points,
                                     paramsOnThis, paramsOnOther, tol);
    case kEllipArc3d:
        return segmentCurveIntersect(*this, *static_cast<const WzGeEllipArc3dImpl*>(curve.impl()), points,
                                     paramsOnThis, paramsOnOther, tol);
    case kPolyline3d:
    {
        const WzArray<WzGePoint3d>& v = static_cast<const WzGePolyline3dImpl*>(curve.impl())->vertices();
        return intersectLineWithPolyline(*this, v.asArrayPtr(), v.length(), points, paramsOnThis, paramsOnOther,
                                         tol);
    }
    case kNurbCurve3d:
        return intersectLineWithNurbs(*this, *static_cast<const WzGe_NurbCurve3dImpl*>(curve.impl()), points,
                                      paramsOnThis, paramsOnOther, overlapsOnThis, overlapsOnOther, tol);
    default:
        return false;
    }
}

WzGeLine3dImpl& WzGeLine3dImpl::set(const WzGePoint3d& first, const WzGePoint3d& second)
{
    // The second point ends up at parameter 1, since the difference is stored unnormalised.
    return set(first, second - first);
}

WzGeLine3dImpl& WzGeLine3dImpl::set(const WzGePoint3d& point, const WzGeVector3d& vector)
{
    m_point = point;
    m_direction = vector;
    return *this;
}

// ---------------------------------------------------------------------------
// Ray

bool WzGeRay3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kRay3d || WzGeLinearEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeRay3dImpl::type() const
{
    return kRay3d;
}

WzGeEntity3dImpl* WzGeRay3dImpl::copy() const
{
    return new WzGeRay3dImpl(*this);
}

bool WzGeRay3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!WzGeLinearEnt3dImpl::isOn(point, tol))
        return false;
    // The product is negative behind the start. A point behind it by less than the tolerance is
    // still accepted through the comparison with the start point.
    return point.isEqualTo(m_point, tol) || (point - m_point).dotProduct(m_direction) >= 0.0;
}

void WzGeRay3dImpl::getInterval(WzGeInterval& interval) const
{
    // Bounded below at 0 and open above, which is the case closestPointTo handles by falling back
    // to the lower bound.
    interval.set(true, 0.0);
}

bool WzGeRay3dImpl::isPeriodic(double&) const
{
    return false;
}

bool WzGeRay3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    // The start is the base point at parameter 0, the lower bound of the interval; the ray has no
    // end point to match it.
    point = m_point;
    return true;
}

bool WzGeRay3dImpl::hasEndPoint(WzGePoint3d&) const
{
    return false;
}

WzGeRay3dImpl& WzGeRay3dImpl::set(const WzGePoint3d& first, const WzGePoint3d& second)
{
    // The second point gives the direction and lies at parameter 1, but the ray runs on past it.
    return set(first, second - first);
}

WzGeRay3dImpl& WzGeRay3dImpl::set(const WzGePoint3d& point, const WzGeVector3d& vector)
{
    m_point = point;
    m_direction = vector;
    return *this;
}
