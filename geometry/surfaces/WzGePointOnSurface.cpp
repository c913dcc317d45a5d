#include "geometry/surfaces/WzGePointOnSurface.h"

#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/base/WzGeNotImplemented.h"

WzGePointOnSurface::WzGePointOnSurface()
{
    attachImpl(new WzGeEntity3dImpl());
    reportNotImplemented("WzGePointOnSurface::WzGePointOnSurface", kPointOnSurface);
}
