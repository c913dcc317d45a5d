/*
 * Attaches a plain surface implementation, then reports the NURBS surface as not implemented.
 */
#include "WzGeNurbSurface.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeNurbSurface::WzGeNurbSurface()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeNurbSurface::WzGeNurbSurface", kNurbSurface);
}
