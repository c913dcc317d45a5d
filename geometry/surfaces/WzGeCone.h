#pragma once
// Public circular cone. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;

class WzGeCone : public WzGeSurface
{
public:
    WzGeCone();
    // The full definition: cosine and sine of the half angle, base centre, base
    // radius, axis, reference axis, the height along the axis, start and end
    // angle about it.
    WzGeCone(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
             const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
             double endAngle);
    WzGeCone(const WzGeCone&) = default;
    WzGeCone& operator=(const WzGeCone&) = default;
};
