#pragma once
// Public circular cylinder. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "WzGeSurface.h"
#include "WzGeVector3d.h"

class WzGeCylinder : public WzGeSurface
{
public:
    WzGeCylinder();
    WzGeCylinder(const WzGeCylinder&) = default;
    WzGeCylinder& operator=(const WzGeCylinder&) = default;
};
