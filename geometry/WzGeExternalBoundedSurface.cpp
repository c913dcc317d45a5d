/*
 * Attaches a plain surface implementation, then reports the type as not implemented; the three
 * constructor arguments are not read.
 */
#include "WzGeExternalBoundedSurface.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeExternalBoundedSurface::WzGeExternalBoundedSurface(void*, int, bool)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeExternalBoundedSurface::WzGeExternalBoundedSurface", kExternalBoundedSurface);
}
