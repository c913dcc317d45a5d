#pragma once
// Input checks shared by the analytic surfaces: their setters and queries
// refuse non-finite values (code 5) instead of storing or returning NaN.

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

inline bool wzGeIsFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool wzGeIsFinite(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool wzGeIsFinite(const WzGePoint2d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The bounds that are set are finite.
inline bool wzGeIsFinite(const WzGeInterval& i) noexcept
{
    return (!i.isBoundedBelow() || std::isfinite(i.lowerBound())) &&
           (!i.isBoundedAbove() || std::isfinite(i.upperBound()));
}

// Stores the sweep [min(a, b), max(a, b)]; a non-finite bound leaves it as it
// was and returns false so the caller reports the input.
inline bool wzGeSetSweep(double a, double b, double& start, double& end) noexcept
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    start = std::min(a, b);
    end = std::max(a, b);
    return true;
}
