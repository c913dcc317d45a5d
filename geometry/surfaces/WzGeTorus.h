#pragma once
// Public torus. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeTorus : public WzGeSurface
{
public:
    WzGeTorus();
    WzGeTorus(double majorRadius, double minorRadius, const WzGePoint3d& center, const WzGeVector3d& axis);
    WzGeTorus(const WzGeTorus&) = default;
    WzGeTorus& operator=(const WzGeTorus&) = default;
};
