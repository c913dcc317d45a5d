#pragma once
// Implementation of the 2D ellipse and elliptical arc. The point at angle a is
// center + cos a majorRadius majorAxis + sin a minorRadius minorAxis; the curve
// parameter p in [0, sweepAng] denotes the angle startAng + p. The arc runs
// counter-clockwise when majorAxis x minorAxis > 0, clockwise otherwise.

#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"

class WzGeCircArc2dImpl;
class WzGeExtents2d;
class WzGeLinearEnt2dImpl;

class WzGeEllipArc2dImpl : public WzGeCurve2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeEllipArc2dImpl)

public:
    // The unit circle.
    WzGeEllipArc2dImpl() = default;
    WzGeEllipArc2dImpl(const WzGeEllipArc2dImpl&) = default;
    WzGeEllipArc2dImpl& operator=(const WzGeEllipArc2dImpl&) = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    // The image's principal axes become the axes (also under a non-uniform
    // scale of a rotated ellipse); an arc keeps the images of its end points.
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override;

    void getInterval(WzGeInterval& interval) const override;
    using WzGeCurve2dImpl::getInterval;
    WzGeCurve2dImpl& reverseParam() override;
    bool isOn(double param, const WzGeTolerance& tol) const override;
    using WzGeCurve2dImpl::isOn;
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    bool isClosed(const WzGeTolerance& tol) const override;
    bool isPeriodic(double& period) const override;
    bool area(double start, double end, double& value, const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint2d& point) const override;
    bool hasEndPoint(WzGePoint2d& point) const override;
    WzGePoint2d evalPoint(double param) const override;
    using WzGeCurve2dImpl::evalPoint;
    // from = to samples the whole arc.
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params) const override;
    using WzGeCurve2dImpl::appendSamplePoints;

    // Up to two points where the linear entity meets the arc.
    bool intersectWith(const WzGeLinearEnt2dImpl& line, int& count, WzGePoint2d& p1, WzGePoint2d& p2,
                       const WzGeTolerance& tol) const;
    bool isCircular(const WzGeTolerance& tol) const;
    // Inside the full ellipse.
    bool isInside(const WzGePoint2d& point, const WzGeTolerance& tol) const;

    const WzGePoint2d& center() const noexcept { return m_center; }
    const WzGeVector2d& majorAxis() const noexcept { return m_majorAxis; }
    const WzGeVector2d& minorAxis() const noexcept { return m_minorAxis; }
    double majorRadius() const noexcept { return m_majorRadius; }
    double minorRadius() const noexcept { return m_minorRadius; }
    double storedStartAng() const noexcept { return m_startAng; }
    double sweepAng() const noexcept { return m_sweepAng; }
    // The stored start angle; for a zero sweep, the negated one reduced into
    // [0, 2 pi).
    double startAng() const;
    double endAng() const;
    WzGePoint2d startPoint() const;
    WzGePoint2d endPoint() const;
    bool isClockWise() const noexcept;

    WzGeEllipArc2dImpl& setCenter(const WzGePoint2d& center) noexcept;
    WzGeEllipArc2dImpl& setMajorRadius(double radius) noexcept;
    WzGeEllipArc2dImpl& setMinorRadius(double radius) noexcept;
    WzGeEllipArc2dImpl& setAxes(const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis);
    // sweepAng = end - start, an end below the start moved up by whole turns; a
    // non-finite angle reports 5 and changes nothing.
    WzGeEllipArc2dImpl& setAngles(double startAngle, double endAngle);
    WzGeEllipArc2dImpl& set(const WzGeCircArc2dImpl& arc);
    WzGeEllipArc2dImpl& set(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                            const WzGeVector2d& minorAxis, double majorRadius, double minorRadius,
                            double startAngle, double endAngle);
    WzGeEllipArc2dImpl& set(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                            const WzGeVector2d& minorAxis, double majorRadius, double minorRadius);

    // Appends the parameters inside the arc whose tangent is parallel to the
    // direction.
    void getTangentParams(const WzGeVector2d& direction, WzArray<double>& params) const;
    // Widens the extents by the arc.
    void getGeomExtents(WzGeExtents2d& extents) const;

private:
    WzGePoint2d pointAtAngle(double angle) const noexcept;
    // Angle of the direction v from majorAxis, counted in the arc's own turning
    // sense, in (-pi, pi].
    double angleInFrame(const WzGeVector2d& v) const;

    WzGePoint2d m_center;
    WzGeVector2d m_majorAxis{1.0, 0.0};
    WzGeVector2d m_minorAxis{0.0, 1.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    double m_startAng = 0.0;
    double m_sweepAng = 6.283185307179586;
};
