#pragma once
// Public circular cone: forwards to WzGeConeImpl (or its reparametrised form).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;
class WzGeLinearEnt3d;
class WzGeConeImpl;

class WzGeCone : public WzGeSurface
{
public:
    // Half angle pi/4, base radius 2 about the origin, axis (0, 1, 0): the apex
    // at (0, 2, 0), the height from the base to the apex.
    WzGeCone();
    // The full definition: cosine and sine of the half angle, base centre, base
    // radius, axis, reference axis, the height along the axis, start and end
    // angle about it.
    WzGeCone(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
             const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
             double endAngle);
    WzGeCone(const WzGeCone&) = default;
    WzGeCone& operator=(const WzGeCone&) = default;

    double baseRadius() const;
    WzGePoint3d baseCenter() const;
    void getAngles(double& start, double& end) const;
    double halfAngle() const;
    void getHalfAngle(double& cosineAngle, double& sineAngle) const;
    void getHeight(WzGeInterval& height) const;
    double heightAt(double u) const;
    WzGeVector3d axisOfSymmetry() const;
    WzGeVector3d refAxis() const;
    WzGePoint3d apex() const;
    // Closed when the angle spans 2 pi or more (no tolerance).
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isOuterNormal() const;
    WzGeCone& setBaseRadius(double radius);
    WzGeCone& setAngles(double start, double end);
    WzGeCone& setHeight(const WzGeInterval& height);
    WzGeCone& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                  const WzGeVector3d& axis);
    WzGeCone& set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                  const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height,
                  double startAngle, double endAngle);
    // Not provided for cones.
    bool intersectWith(const WzGeLinearEnt3d& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

private:
    const WzGeConeImpl* coneImpl() const noexcept;
    WzGeConeImpl* coneImpl() noexcept;
};
