#pragma once
// Implementation of the 3D ellipse and elliptical arc. The point at parameter
// t is center + cos t majorRadius majorAxis + sin t minorRadius minorAxis; the
// two axes are unit conjugate semi-diameters (perpendicular unless a
// non-uniform transform skewed them) and the parameter is t itself, running
// from startAng over a non-negative sweepAng.

#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeCircArc3dImpl;
class WzGeCurve3d;
class WzGeEntity3d;
class WzGeExtents3d;
class WzGeLinearEnt3dImpl;
class WzGePlane;

class WzGeEllipArc3dImpl : public WzGeCurve3dImpl
{
    WZ_GE_POOLED_IMPL(WzGeEllipArc3dImpl)

public:
    // The unit circle in the XY plane.
    WzGeEllipArc3dImpl() = default;
    WzGeEllipArc3dImpl(const WzGeEllipArc3dImpl&) = default;
    WzGeEllipArc3dImpl& operator=(const WzGeEllipArc3dImpl&) = default;
    explicit WzGeEllipArc3dImpl(const WzGeCircArc3dImpl& arc);
    WzGeEllipArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                       double majorRadius, double minorRadius);
    // Angles given in the wrong order are swapped; a sweep below 1e-6 becomes 0.
    WzGeEllipArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                       double majorRadius, double minorRadius, double startAngle, double endAngle);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity3dImpl& transformBy(const WzGeMatrix3d& m) override;
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    // The point test above, with the point's parameter (the curve base would
    // need the parameter test, which this class does not give).
    bool isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const override;
    using WzGeCurve3dImpl::isOn;

    void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const override;
    void getInterval(WzGeInterval& interval) const override;
    WzGeCurve3dImpl& reverseParam() override;
    bool setInterval(const WzGeInterval& interval) override;
    using WzGeCurve3dImpl::setInterval;
    WzGeBoundBlock3d orthoBoundBlock() const override;
    using WzGeCurve3dImpl::orthoBoundBlock;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isClosed(const WzGeTolerance& tol) const override;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol) const override;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    bool area(double start, double end, double& value, const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint3d& point) const override;
    bool hasEndPoint(WzGePoint3d& point) const override;
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(double param) const override;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve3dImpl::appendSamplePoints;
    // The sampled nearest point refined on the ellipse to the tolerance's point
    // value; a non-finite point reports 5 and gives the start point.
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeCurve3dImpl::closestPointTo;
    // The integral of the speed between the parameters, to within the tolerance's
    // point value.
    double lengthBetween(double from, double to, const WzGeTolerance& tol) const override;

    WzGePlane& getPlane(WzGePlane& plane) const;
    bool isCircular(const WzGeTolerance& tol) const;
    // Inside the full ellipse (the arc's range plays no part).
    bool isInside(const WzGePoint3d& point, const WzGeTolerance& tol) const;
    // Whether the parameter of the point lies in the arc's range; the point is
    // not tested against the ellipse.
    bool isInArcRange(const WzGePoint3d& point, const WzGeTolerance& tol) const;

    const WzGePoint3d& center() const noexcept { return m_center; }
    const WzGeVector3d& majorAxis() const noexcept { return m_majorAxis; }
    const WzGeVector3d& minorAxis() const noexcept { return m_minorAxis; }
    double majorRadius() const noexcept { return m_majorRadius; }
    double minorRadius() const noexcept { return m_minorRadius; }
    double startAng() const noexcept { return m_startAng; }
    double endAng() const noexcept { return m_startAng + m_sweepAng; }
    double sweepAng() const noexcept { return m_sweepAng; }
    // Unit normal of the plane of the axes (a perpendicular of the major axis
    // when the axes are parallel).
    WzGeVector3d normal() const;
    WzGePoint3d startPoint() const;
    WzGePoint3d endPoint() const;

    WzGeEllipArc3dImpl& setCenter(const WzGePoint3d& center) noexcept;
    WzGeEllipArc3dImpl& setMajorRadius(double radius) noexcept;
    WzGeEllipArc3dImpl& setMinorRadius(double radius) noexcept;
    WzGeEllipArc3dImpl& setAxes(const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis);
    // sweepAng = end - start brought into [0, 2 pi) by whole turns; a
    // non-finite angle reports 5 and changes nothing.
    WzGeEllipArc3dImpl& setAngles(double startAngle, double endAngle);
    WzGeEllipArc3dImpl& set(const WzGeCircArc3dImpl& arc);
    WzGeEllipArc3dImpl& set(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                            const WzGeVector3d& minorAxis, double majorRadius, double minorRadius);
    WzGeEllipArc3dImpl& set(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                            const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                            double startAngle, double endAngle);
    // Takes every value as given: no axis is normalised and the sweep is not
    // brought into range. Only for giving back an arc whose values were read
    // from one that was valid (a copy or undo record), so that it comes back
    // to the last bit.
    WzGeEllipArc3dImpl& restore(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                double startAngle, double sweepAngle) noexcept;

    // Turns the axes into the principal (perpendicular) ones keeping the start
    // and end points; kGeDegenerate (nothing changed) for parallel or zero axes.
    WzGeEllipArc3dImpl& orthogonalizeAxes(const WzGeTolerance& tol, WzGeStatus& status);
    // The same; a failure reports 147.
    WzGeEllipArc3dImpl& orthogonalizeAxes(const WzGeTolerance& tol = WzGeSettings::defaultTolerance);
    // Unit tangent at the angle (5 for a zero tangent).
    WzGeVector3d tangentAt(double angle) const;
    // Appends the parameters inside the arc whose tangent is parallel to the
    // direction; returns 0, or 147 when the direction has no component in the
    // ellipse's plane.
    int getTangentParams(const WzGeVector3d& direction, WzArray<double>& params) const;
    // Widens the extents by the arc.
    void getGeomExtents(WzGeExtents3d& extents) const;

    // Intersections: the outputs start as the origin and a count of 0; true when
    // the count is positive. A plane through the centre meets the arc along the
    // line common to both planes.
    bool intersectWith(const WzGePlane& plane, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    // Only points on both (a line out of the arc's plane meets it at most where
    // it crosses that plane).
    bool intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    bool projIntersectWith(const WzGeLinearEnt3dImpl& line, const WzGeVector3d& direction, int& count,
                           WzGePoint3d& onArc1, WzGePoint3d& onArc2, WzGePoint3d& onLine1, WzGePoint3d& onLine2,
                           const WzGeTolerance& tol) const;
    // The projection along the direction: an elliptical arc, or a segment when
    // the arc is seen edge-on; a new entity owned by the caller (null when the
    // projection fails).
    WzGeEntity3d* project(const WzGePlane& plane, const WzGeVector3d& direction,
                          const WzGeTolerance& tol) const override;
    WzGeEntity3d* orthoProject(const WzGePlane& plane, const WzGeTolerance& tol) const override;
    WzGePoint3d closestPointToPlane(const WzGePlane& plane, WzGePoint3d& pointOnPlane,
                                    const WzGeTolerance& tol) const;
    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther, const WzGeTolerance& tol) const override;

private:
    WzGePoint3d m_center;
    WzGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    WzGeVector3d m_minorAxis{0.0, 1.0, 0.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    double m_startAng = 0.0;
    double m_sweepAng = 6.283185307179586;
};
