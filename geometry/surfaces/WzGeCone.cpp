#include "geometry/surfaces/WzGeCone.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeCone::WzGeCone()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeCone::WzGeCone", kCone);
}

WzGeCone::WzGeCone(double, double, const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d&,
                   const WzGeInterval&, double, double)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeCone::WzGeCone", kCone);
}
