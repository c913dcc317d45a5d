#pragma once
// Public elliptical cylinder. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "WzGeSurface.h"
#include "WzGeVector3d.h"

class WzGeEllipCylinder : public WzGeSurface
{
public:
    WzGeEllipCylinder();
    WzGeEllipCylinder(const WzGeEllipCylinder&) = default;
    WzGeEllipCylinder& operator=(const WzGeEllipCylinder&) = default;
};
