/*
 * Both constructors attach a plain surface implementation, then report the torus as not
 * implemented; the second reads none of its arguments.
 */
#include "WzGeTorus.h"

#include "WzGeNotImplemented.h"
#include "WzGeSurfaceImpl.h"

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
