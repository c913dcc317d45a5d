/*
 * Converts between per-axis factors and matrices, reading factors back as the lengths of the
 * matrix axes.
 */
#include "geometry/base/WzGeScale3d.h"

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"

bool WzGeScale3d::isProportional(const WzGeTolerance& tol) const noexcept
{
    // Neighbouring factors are compared, so sx and sz may differ by up to twice the tolerance.
    const double d1 = std::fabs(sx) - std::fabs(sy);
    const double d2 = std::fabs(sy) - std::fabs(sz);
    return std::fabs(d1) <= tol.vectorValue && std::fabs(d2) <= tol.vectorValue;
}

WzGeMatrix3d& WzGeScale3d::getMatrix(WzGeMatrix3d& m) const noexcept
{
    return m.setToScaling(*this, WzGePoint3d::kOrigin);
}

WzGeScale3d& WzGeScale3d::extractScale(const WzGeMatrix3d& m) noexcept
{
    sx = m.getCsXAxis().length();
    sy = m.getCsYAxis().length();
    sz = m.getCsZAxis().length();
    return *this;
}

WzGeScale3d& WzGeScale3d::removeScale(WzGeMatrix3d& m) noexcept
{
    extractScale(m);
    // Lengths carry no sign, so sx alone records a mirroring: axes (-2,0,0), (0,3,0), (0,0,1) give
    // factors (-2, 3, 1), and dividing by -2 turns x into (1,0,0).
    if (!(m.det() > 0.0))
        sx = -sx;
    WzGePoint3d origin;
    WzGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    // A zero factor leaves its (zero) axis as it is.
    if (sx != 0.0) x /= sx;
    if (sy != 0.0) y /= sy;
    if (sz != 0.0) z /= sz;
    m.setCoordSystem(origin, x, y, z);
    return *this;
}
