/*
 * Splits a vector along a unit axis, picks a perpendicular to a vector and builds orthonormal
 * frames, with completeFrame falling back on perpendicularTo when its hint gives no direction.
 */
#include "modeler/acis/geometry/nurbs/AcisFrameHelpers.h"

#include <cmath>

namespace ACIS
{
double splitAlongAxis(const WzGeVector3d& axis, const WzGeVector3d& v, WzGeVector3d& foot, WzGeVector3d& rest)
{
    foot = axis * axis.dotProduct(v);
    rest = v - foot;
    return rest.z;
}

WzGeVector3d perpendicularTo(const WzGeVector3d& v)
{
    const double a = v.x, b = v.y, c = v.z;
    const double fa = std::fabs(a), fb = std::fabs(b), fc = std::fabs(c);
    // The smallest component is dropped and the other two are swapped with one sign changed: (3,
    // 4, 0) gives (-4, 3, 0).
    int smallest = 0;
    if (fa >= fb) smallest = fb > fc ? 2 : 1;
    else smallest = fa > fc ? 2 : 0;
    switch (smallest)
    {
    case 2: return fa > fb ? WzGeVector3d(b, -a, 0.0) : WzGeVector3d(-b, a, 0.0);
    case 1: return (fa > fc || fa < 1e-6) ? WzGeVector3d(c, 0.0, -a) : WzGeVector3d(-c, 0.0, a);
    default: return fb > fc ? WzGeVector3d(0.0, c, -b) : WzGeVector3d(0.0, -c, b);
    }
}

void completeFrame(WzGeVector3d& x, WzGeVector3d& y, WzGeVector3d& z)
{
    if (z.isZeroLength())
    {
        x = WzGeVector3d(1.0, 0.0, 0.0);
        y = WzGeVector3d(0.0, 1.0, 0.0);
        z = WzGeVector3d(0.0, 0.0, 1.0);
        return;
    }
    z.normalize();
    if (x.isZeroLength()) x = perpendicularTo(z);
    else x = x - z * z.dotProduct(x);
    // A hint parallel to z projects to nothing, so x is chosen again.
    if (x.isZeroLength()) x = perpendicularTo(z);
    x.normalize();
    y = z.crossProduct(x);
    y.normalize();
}
} // namespace ACIS
