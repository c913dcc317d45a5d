#pragma once
// Public elliptical cylinder: forwards to WzGeEllipCylinderImpl (or its
// reparametrised form).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;
class WzGeLinearEnt3d;
class WzGeEllipCylinderImpl;

class WzGeEllipCylinder : public WzGeSurface
{
public:
    // Radii 2 about the origin, axis (0, 1, 0), major axis (1, 0, 0),
    // unbounded height, the whole angle.
    WzGeEllipCylinder();
    // The full definition: minor and major radius, origin, axis, major axis,
    // the height along the axis, start and end angle about it. The radii are
    // stored positive.
    WzGeEllipCylinder(double minorRadius, double majorRadius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                      const WzGeVector3d& majorAxis, const WzGeInterval& height, double startAngle,
                      double endAngle);
    WzGeEllipCylinder(const WzGeEllipCylinder&) = default;
    WzGeEllipCylinder& operator=(const WzGeEllipCylinder&) = default;

    double radiusRatio() const;
    double minorRadius() const;
    double majorRadius() const;
    WzGePoint3d origin() const;
    void getAngles(double& start, double& end) const;
    void getHeight(WzGeInterval& height) const;
    double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d majorAxis() const;
    WzGeVector3d minorAxis() const;
    bool isOuterNormal() const;
    // Closed when the angle spans 2 pi (within 1e-10); the tolerance is not used.
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeEllipCylinder& setMinorRadius(double radius);
    WzGeEllipCylinder& setMajorRadius(double radius);
    WzGeEllipCylinder& setAngles(double start, double end);
    WzGeEllipCylinder& setHeight(const WzGeInterval& height);
    WzGeEllipCylinder& set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                           const WzGeVector3d& axis);
    WzGeEllipCylinder& set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                           const WzGeVector3d& axis, const WzGeVector3d& majorAxis, const WzGeInterval& height,
                           double startAngle, double endAngle);
    // Normals point away from the axis when true (unless reversed).
    WzGeEllipCylinder& setOuterNormal(bool outer);
    bool intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

private:
    const WzGeEllipCylinderImpl* ellipCylinderImpl() const noexcept;
    WzGeEllipCylinderImpl* ellipCylinderImpl() noexcept;
};
