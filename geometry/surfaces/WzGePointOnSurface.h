#pragma once
// Public point bound to a surface. Its implementation is not built yet:
// constructing one raises the not-implemented failure (with a handler that
// returns, the handle holds the entity base, whose operations raise the same
// failure).

#include "geometry/base/WzGeEntity3d.h"

class WzGePointOnSurface : public WzGeEntity3d
{
public:
    WzGePointOnSurface();
    WzGePointOnSurface(const WzGePointOnSurface&) = default;
    WzGePointOnSurface& operator=(const WzGePointOnSurface&) = default;
};
