#pragma once
// Public elliptical cone. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "WzGeSurface.h"
#include "WzGeVector3d.h"

class WzGeEllipCone : public WzGeSurface
{
public:
    WzGeEllipCone();
    WzGeEllipCone(const WzGeEllipCone&) = default;
    WzGeEllipCone& operator=(const WzGeEllipCone&) = default;
};
