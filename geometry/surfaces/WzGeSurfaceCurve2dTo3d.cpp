#include "geometry/surfaces/WzGeSurfaceCurve2dTo3d.h"

#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeNotImplemented.h"

WzGeSurfaceCurve2dTo3d::WzGeSurfaceCurve2dTo3d(const WzGeCurve2d&, const WzGeSurface&)
{
    attachImpl(new WzGeCurve3dImpl());
    reportNotImplemented("WzGeSurfaceCurve2dTo3d::WzGeSurfaceCurve2dTo3d", kSurfaceCurve2dTo3d);
}
