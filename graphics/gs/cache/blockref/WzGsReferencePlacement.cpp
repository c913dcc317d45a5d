/*
 * Splits a transform into origin, unit axes and axis lengths, then rebuilds a matrix from the
 * origin and axes alone, so the lengths must be applied separately.
 */
#include "graphics/gs/cache/blockref/WzGsReferencePlacement.h"

#include <cmath>

#include "geometry/base/WzGeSettings.h"

bool WzGsReferencePlacement::decompose(const WzGeMatrix3d& xfm)
{
    // Covers the translation column too, which no later test looks at.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!std::isfinite(xfm(r, c))) return false;
    // A perspective row is no placement.
    if (xfm(3, 0) != 0.0 || xfm(3, 1) != 0.0 || xfm(3, 2) != 0.0 || xfm(3, 3) != 1.0) return false;
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    WzGeVector3d axes[3] = {xfm.getCsXAxis(), xfm.getCsYAxis(), xfm.getCsZAxis()};
    double lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = axes[i].length();
        // Finite entries can still overflow in the length; testing here also keeps the division
        // below from dividing by zero.
        if (!std::isfinite(lengths[i]) || lengths[i] <= tol.vectorValue) return false;
        axes[i] = axes[i] / lengths[i];
    }
    if (axes[1].dotProduct(axes[0]) > tol.pointValue || axes[2].dotProduct(axes[1]) > tol.pointValue ||
        axes[2].dotProduct(axes[0]) > tol.pointValue)
        return false;
    origin = WzGePoint3d(xfm(0, 3), xfm(1, 3), xfm(2, 3));
    xAxis = axes[0];
    yAxis = axes[1];
    zAxis = axes[2];
    // Lengths are positive: an x column of (-2, 0, 0) gives scale 2 and axis (-1, 0, 0).
    for (int i = 0; i < 3; ++i) scale[i] = lengths[i];
    return true;
}

WzGeMatrix3d WzGsReferencePlacement::matrix() const
{
    WzGeMatrix3d m;
    m.setCoordSystem(origin, xAxis, yAxis, zAxis);
    return m;
}
