/*
 * Both constructors attach a new plain surface implementation before they report the elliptical
 * cone as not implemented; the longer one reads none of its arguments.
 */
#include "WzGeEllipCone.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

WzGeEllipCone::WzGeEllipCone()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeEllipCone::WzGeEllipCone", kEllipCone);
}

WzGeEllipCone::WzGeEllipCone(double, double, const WzGePoint3d&, double, double, const WzGeVector3d&,
                             const WzGeVector3d&, const WzGeInterval&, double, double)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeEllipCone::WzGeEllipCone", kEllipCone);
}
