#pragma once
// Public sphere. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeSphere : public WzGeSurface
{
public:
    WzGeSphere();
    WzGeSphere(const WzGeSphere&) = default;
    WzGeSphere& operator=(const WzGeSphere&) = default;
};
