/*
 * Attaches a plain surface implementation, then reports the cylinder as not implemented.
 */
#include "WzGeCylinder.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeCylinder::WzGeCylinder()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeCylinder::WzGeCylinder", kCylinder);
}
