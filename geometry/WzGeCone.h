#pragma once
// Public circular cone. Its implementation is not built yet: constructing one raises
// the not-implemented failure (with a handler that returns, the handle holds
// the surface base, whose operations raise the same failure).

#include "WzGeSurface.h"
#include "WzGeVector3d.h"

class WzGeCone : public WzGeSurface
{
public:
    WzGeCone();
    WzGeCone(const WzGeCone&) = default;
    WzGeCone& operator=(const WzGeCone&) = default;
};
