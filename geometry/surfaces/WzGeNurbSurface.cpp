#include "geometry/surfaces/WzGeNurbSurface.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeNurbSurface::WzGeNurbSurface()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeNurbSurface::WzGeNurbSurface", kNurbSurface);
}
