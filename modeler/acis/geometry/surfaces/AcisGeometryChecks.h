#pragma once
// Checks of the values a curve or surface definition read, made before they
// reach the geometry library, whose error handler would otherwise fail the
// whole model for one degenerate face or edge.

#include <cmath>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

namespace ACIS
{
inline bool isFiniteValue(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool isFiniteValue(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Finite, and long enough to be normalised.
inline bool isUsableAxis(const WzGeVector3d& v) noexcept
{
    return isFiniteValue(v) && std::isfinite(v.length()) && !v.isZeroLength();
}
// Two usable axes that span a plane.
inline bool spanPlane(const WzGeVector3d& a, const WzGeVector3d& b) noexcept
{
    return isUsableAxis(a) && isUsableAxis(b) && !a.normal().crossProduct(b.normal()).isZeroLength();
}
} // namespace ACIS
