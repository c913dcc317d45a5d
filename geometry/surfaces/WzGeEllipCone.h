#pragma once
// Public elliptical cone. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;

class WzGeEllipCone : public WzGeSurface
{
public:
    WzGeEllipCone();
    // The full definition: cosine and sine of the half angle, base centre, minor
    // and major radius, axis, major axis, the height along the axis, start and
    // end angle about it.
    WzGeEllipCone(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double minorRadius,
                  double majorRadius, const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                  const WzGeInterval& height, double startAngle, double endAngle);
    WzGeEllipCone(const WzGeEllipCone&) = default;
    WzGeEllipCone& operator=(const WzGeEllipCone&) = default;
};
