#pragma once
// Implementation of the 3D circle and circular arc. The point at angle a is
// center + radius (cos a X + sin a Y) with X the unit reference vector and Y
// the unit normal x X; angles run counter-clockwise about the normal from
// startAng over sweepAng. While `reversed` is set (reverseParam) the parameter
// p denotes the angle startAng + (p - savedStartParam).

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeCurve3d;
class WzGeExtents3d;
class WzGeLine3d;
class WzGeLinearEnt3dImpl;
class WzGePlane;


class WzGeCircArc3dImpl : public WzGeCurve3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeCircArc3dImpl)

public:
    // The unit circle in the XY plane.
    WzGeCircArc3dImpl() = default;
    WzGeCircArc3dImpl(const WzGeCircArc3dImpl&) = default;
    WzGeCircArc3dImpl& operator=(const WzGeCircArc3dImpl&) = default;
    WzGeCircArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& normal, double radius);
    WzGeCircArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& normal, const WzGeVector3d& refVec,
                      double radius, double startAngle, double endAngle);
    // Through three points; when they admit no circle, the half circle from the
    // start point over the start-end chord (or the start-point chord when start
    // and end coincide), or the default circle when all three coincide.
    WzGeCircArc3dImpl(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    // A matrix that does not map the circle onto a circle (a non-uniform scale
    // in its plane) is refused with the not-implemented failure and the arc is
    // left unchanged: callers turn such arcs into ellipses.
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;

    void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const override;
    void getInterval(WzGeInterval& interval) const override;
    WzGeCurve3dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    // The full circle.
    WzGeCurve3dImpl& setInterval() override;
    WzGeBoundBlock3d orthoBoundBlock() const override;
    using WzGeCurve3dImpl::orthoBoundBlock;
    using WzGeCurve3dImpl::isOn;
    bool isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const override;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isClosed(const WzGeTolerance& tol) const override;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const override;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    // Signed: (to - from) radius.
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;
    double paramAtLength(double datum, double length, bool positiveDirection, double tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    // The radial projection of the point when it falls on the arc, else the nearer
    // end; a point on the axis gives the start point, a non-finite one reports 5.
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeCurve3dImpl::closestPointTo;
    using WzGeCurve3dImpl::appendSamplePoints;

    // The tangent line at a point on the circle (within tol.pointValue).
    bool tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol,
                 WzGeArcStatus& status) const;
    bool tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol) const;
    WzGePlane& getPlane(WzGePlane& plane) const;
    // On the arc's plane and inside the full circle.
    bool isInside(const WzGePoint3d& point, const WzGeTolerance& tol) const;

    const WzGePoint3d& center() const noexcept { return m_center; }
    const WzGeVector3d& normal() const noexcept { return m_normal; }
    const WzGeVector3d& refVec() const noexcept { return m_refVec; }
    double radius() const noexcept { return m_radius; }
    double startAng() const noexcept { return m_startAng; }
    double endAng() const noexcept { return m_startAng + m_sweepAng; }
    bool isReversed() const noexcept { return m_reversed; }
    WzGePoint3d startPoint() const;
    WzGePoint3d endPoint() const;

    WzGeCircArc3dImpl& setCenter(const WzGePoint3d& center) noexcept;
    // Stored as given.
    WzGeCircArc3dImpl& setAxes(const WzGeVector3d& normal, const WzGeVector3d& refVec) noexcept;
    WzGeCircArc3dImpl& setRadius(double radius) noexcept;
    // sweepAng = end - start, an end below the start moved up by whole turns;
    // a non-finite angle reports 5 and changes nothing.
    WzGeCircArc3dImpl& setAngles(double startAngle, double endAngle);
    WzGeCircArc3dImpl& identity() noexcept { return *this; }
    WzGeCircArc3dImpl& set(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                           WzGeArcStatus& status);
    // A status other than kStatusOk reports 5.
    WzGeCircArc3dImpl& set(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end);
    WzGeCircArc3dImpl& set(const WzGePoint3d& center, const WzGeVector3d& normal, const WzGeVector3d& refVec,
                           double radius, double startAngle, double endAngle);
    // The full circle.
    WzGeCircArc3dImpl& set(const WzGePoint3d& center, const WzGeVector3d& normal, double radius);

    // Widens the extents by the arc.
    void getGeomExtents(WzGeExtents3d& extents) const;

    // Intersections. The outputs start as the origin and a count of 0; the
    // first point is filled before the second; true when the count is positive.
    // A plane through the centre meets the arc along the line common to both
    // planes.
    bool intersectWith(const WzGePlane& plane, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    bool intersectWith(const WzGeCircArc3dImpl& arc, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    bool intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    // Pairs of arc and line points that coincide when seen along the direction.
    bool projIntersectWith(const WzGeLinearEnt3dImpl& line, const WzGeVector3d& projDir, int& count,
                           WzGePoint3d& onArc1, WzGePoint3d& onArc2, WzGePoint3d& onLine1, WzGePoint3d& onLine2,
                           const WzGeTolerance& tol) const;
    // The point of the arc nearest to the plane, and its foot on the plane.
    WzGePoint3d closestPointTo(const WzGePlane& plane, WzGePoint3d& pointOnPlane, const WzGeTolerance& tol) const;
    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const override;
    // The arc of the radius tangent to two curves (circular arcs or linear
    // entities); the parameters are read as hints and written as the contact
    // parameters. The arc is unchanged unless `success`.
    WzGeCircArc3dImpl& set(const WzGeCurve3d& curve1, const WzGeCurve3d& curve2, double radius, double& param1,
                           double& param2, bool& success);
    // The intersections with the line common to the plane and the arc's plane.
    int planeIntersections(const WzGePlane& plane, WzGePoint3d& p1, WzGePoint3d& p2,
                           const WzGeTolerance& tol) const;

private:
    // The angle that a parameter denotes.
    double angleOf(double param) const noexcept
    {
        return m_reversed ? param + m_startAng - m_savedStartParam : param;
    }
    double firstParam() const noexcept { return m_reversed ? m_savedStartParam : m_startAng; }
    void setHalfCircleFallback(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end);

    WzGePoint3d m_center;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    WzGeVector3d m_refVec{1.0, 0.0, 0.0};
    double m_radius = 1.0;
    double m_startAng = 0.0;
    double m_sweepAng = 6.283185307179586;
    bool m_reversed = false;
    double m_savedStartParam = 0.0;
};
