/*
 * Passes the curve and scale to a new implementation at construction and reads both back through
 * unchecked casts, which rely on that implementation type being held.
 */
#include "geometry/curves/WzGeLengthScaledCurve3d.h"

#include "geometry/curves/WzGeLengthScaledCurve3dImpl.h"

WzGeLengthScaledCurve3d::WzGeLengthScaledCurve3d(const WzGeCurve3d* curve, double scale)
    : WzGeCurve3d(new WzGeLengthScaledCurve3dImpl(curve, scale))
{
}

const WzGeCurve3d* WzGeLengthScaledCurve3d::curve() const
{
    return static_cast<const WzGeLengthScaledCurve3dImpl*>(impl())->curve();
}

double WzGeLengthScaledCurve3d::scale() const
{
    return static_cast<const WzGeLengthScaledCurve3dImpl*>(impl())->scale();
}
