/*
 * Hands the base class a new implementation object built from both arguments.
 */
#include "geometry/surfaces/WzGeSurfaceCurve2dTo3d.h"

#include "geometry/surfaces/WzGeSurfaceCurve2dTo3dImpl.h"

WzGeSurfaceCurve2dTo3d::WzGeSurfaceCurve2dTo3d(const WzGeCurve2d& curve, const WzGeSurface& surface)
{
    attachImpl(new WzGeSurfaceCurve2dTo3dImpl(curve, surface));
}
