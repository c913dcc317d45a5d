#include "geometry/surfaces/WzGeEllipCylinder.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeEllipCylinder::WzGeEllipCylinder()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeEllipCylinder::WzGeEllipCylinder", kEllipCylinder);
}

WzGeEllipCylinder::WzGeEllipCylinder(double, double, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                                     const WzGeInterval&, double, double)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeEllipCylinder::WzGeEllipCylinder", kEllipCylinder);
}
