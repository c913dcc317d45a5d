#include "geometry/surfaces/WzGeEllipCone.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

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
