/*
 * Both constructors attach a general surface implementation before reporting kCone as not
 * implemented; the longer one ignores all its arguments, so no cone geometry is stored.
 */
#include "WzGeCone.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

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
