/*
 * Attaches a plain 3D entity implementation, not a surface one, then reports the type as not
 * implemented.
 */
#include "WzGePointOnSurface.h"

#include "WzGeEntity3dImpl.h"
#include "WzGeNotImplemented.h"

WzGePointOnSurface::WzGePointOnSurface()
{
    attachImpl(new WzGeEntity3dImpl());
    reportNotImplemented("WzGePointOnSurface::WzGePointOnSurface", kPointOnSurface);
}
