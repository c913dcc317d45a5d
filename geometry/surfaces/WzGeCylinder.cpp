#include "geometry/surfaces/WzGeCylinder.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeCylinder::WzGeCylinder()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeCylinder::WzGeCylinder", kCylinder);
}

WzGeCylinder::WzGeCylinder(double, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                           const WzGeInterval&, double, double)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeCylinder::WzGeCylinder", kCylinder);
}
