#pragma once
// Helpers shared by the files of the NURBS curve implementation.

#include <cmath>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzResultCodes.h"

namespace WzGeNurb
{
// Fit point counts beyond these are refused: the interpolation systems are
// tridiagonal (linear cost) or, for periodic curves, dense (cubic cost).
constexpr int kMaxFitPoints = 1 << 20;
constexpr int kMaxPeriodicFitPoints = 400;

inline void report(WzResult code) { WzGeSettings::errorHandler(code); }
inline const WzGeTolerance& defaultTol() { return WzGeSettings::defaultTolerance; }
inline bool finitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace WzGeNurb
