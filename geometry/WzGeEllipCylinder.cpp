/*
 * Attaches a plain surface implementation, then reports the elliptical cylinder as not
 * implemented.
 */
#include "WzGeEllipCylinder.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeEllipCylinder::WzGeEllipCylinder()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeEllipCylinder::WzGeEllipCylinder", kEllipCylinder);
}
