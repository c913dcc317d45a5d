#pragma once
// Public circular cylinder. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;

class WzGeCylinder : public WzGeSurface
{
public:
    WzGeCylinder();
    // The full definition: radius, origin, axis, reference axis, the height
    // along the axis, start and end angle about it.
    WzGeCylinder(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis, const WzGeVector3d& refAxis,
                 const WzGeInterval& height, double startAngle, double endAngle);
    WzGeCylinder(const WzGeCylinder&) = default;
    WzGeCylinder& operator=(const WzGeCylinder&) = default;
};
