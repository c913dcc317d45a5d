#pragma once
// Public surface whose geometry lives in an object outside the geometry
// library: an object of the external surface interfaces (kind 0) or a public
// surface of the library (kind 2); kind 3 wraps nothing. Its implementation is
// not built yet: constructing one raises the not-implemented failure (with a
// handler that returns, the handle holds the surface base, whose operations
// raise the same failure).

#include "geometry/surfaces/WzGeSurface.h"

class WzGeExternalBoundedSurface : public WzGeSurface
{
public:
    // `pSurface` is of the type `externalKind` names; with `ownsSurface` the new
    // entity owns it (an owning copy).
    WzGeExternalBoundedSurface(void* pSurface, int externalKind, bool ownsSurface);
    WzGeExternalBoundedSurface(const WzGeExternalBoundedSurface&) = default;
    WzGeExternalBoundedSurface& operator=(const WzGeExternalBoundedSurface&) = default;
};
