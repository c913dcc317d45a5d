#pragma once
// Public elliptical cone: forwards to WzGeEllipConeImpl (or its reparametrised
// form).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;
class WzGeEllipConeImpl;

class WzGeEllipCone : public WzGeSurface
{
public:
    // Half angle pi/4, radii 1 about the origin, axis (0, 1, 0): the apex at
    // (0, 1, 0), the height [0, 1].
    WzGeEllipCone();
    // The full definition: cosine and sine of the half angle, base centre, minor
    // and major radius, axis, major axis, the height along the axis, start and
    // end angle about it.
    WzGeEllipCone(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                  double majorRadius, const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                  const WzGeInterval& height, double startAngle, double endAngle);
    WzGeEllipCone(const WzGeEllipCone&) = default;
    WzGeEllipCone& operator=(const WzGeEllipCone&) = default;

    double radiusRatio() const;
    double minorRadius() const;
    double majorRadius() const;
    WzGePoint3d baseCenter() const;
    void getAngles(double& start, double& end) const;
    double halfAngle() const;
    void getHalfAngle(double& cosineAngle, double& sineAngle) const;
    void getHeight(WzGeInterval& height) const;
    double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d majorAxis() const;
    WzGeVector3d minorAxis() const;
    WzGePoint3d apex() const;
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isOuterNormal() const;
    // Not provided: the radii are given by set.
    WzGeEllipCone& setMinorRadius(double radius);
    WzGeEllipCone& setMajorRadius(double radius);
    WzGeEllipCone& setAngles(double start, double end);
    WzGeEllipCone& setHeight(const WzGeInterval& height);
    WzGeEllipCone& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                       double majorRadius, const WzGeVector3d& axis);
    WzGeEllipCone& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                       double majorRadius, const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                       const WzGeInterval& height, double startAngle, double endAngle);

private:
    const WzGeEllipConeImpl* ellipConeImpl() const noexcept;
    WzGeEllipConeImpl* ellipConeImpl() noexcept;
};
