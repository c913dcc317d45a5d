#pragma once
// Public elliptical cylinder. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;

class WzGeEllipCylinder : public WzGeSurface
{
public:
    WzGeEllipCylinder();
    // The full definition: minor and major radius, origin, axis, major axis,
    // the height along the axis, start and end angle about it.
    WzGeEllipCylinder(double minorRadius, double majorRadius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                      const WzGeVector3d& majorAxis, const WzGeInterval& height, double startAngle,
                      double endAngle);
    WzGeEllipCylinder(const WzGeEllipCylinder&) = default;
    WzGeEllipCylinder& operator=(const WzGeEllipCylinder&) = default;
};
