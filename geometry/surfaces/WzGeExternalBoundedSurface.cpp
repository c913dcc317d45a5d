#include "geometry/surfaces/WzGeExternalBoundedSurface.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeExternalBoundedSurface::WzGeExternalBoundedSurface(void*, int, bool)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeExternalBoundedSurface::WzGeExternalBoundedSurface", kExternalBoundedSurface);
}
