/*
 * Builds a WzGeCachingCurve3dImpl and reads the wrapped curve back from it; the static cast relies
 * on that type.
 */
#include "geometry/curves/WzGeCachingCurve3d.h"

#include "geometry/curves/WzGeCachingCurve3dImpl.h"

WzGeCachingCurve3d::WzGeCachingCurve3d(const WzGeCurve3d* curve, double approximation)
    : WzGeCurve3d(new WzGeCachingCurve3dImpl(curve, approximation))
{
}

const WzGeCurve3d* WzGeCachingCurve3d::curve() const
{
    return static_cast<const WzGeCachingCurve3dImpl*>(impl())->curve();
}
