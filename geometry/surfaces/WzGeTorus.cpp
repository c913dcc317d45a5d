#include "geometry/surfaces/WzGeTorus.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

WzGeTorus::WzGeTorus()
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeTorus::WzGeTorus", kTorus);
}

WzGeTorus::WzGeTorus(double, double, const WzGePoint3d&, const WzGeVector3d&)
{
    attachImpl(new WzGeSurfaceImpl());
    reportNotImplemented("WzGeTorus::WzGeTorus", kTorus);
}
