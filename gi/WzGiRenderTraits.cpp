#include "gi/WzGiRenderTraits.h"

#include <cmath>

namespace
{
// A fixed bound, not the geometry tolerance: the background copy must not
// start to count as stale when an application changes that tolerance.
constexpr double kBackgroundRealBound = 1e-10;
} // namespace

// A value that became NaN differs from any number (the plain difference test
// would call it equal to everything and the background would never be
// rebuilt); two NaNs are the same stored value.
bool wzGiTraitsRealsEqual(double left, double right) noexcept
{
    if (left == right) return true;
    if (std::isnan(left) || std::isnan(right)) return std::isnan(left) && std::isnan(right);
    const double d = left - right;
    return d <= kBackgroundRealBound && d >= -kBackgroundRealBound;
}

namespace
{
bool realsEqual(double left, double right) noexcept
{
    return wzGiTraitsRealsEqual(left, right);
}
} // namespace

bool WzGiGradientBackgroundTraitsData::operator==(const WzGiGradientBackgroundTraitsData& other) const
{
    return m_drawableType == other.m_drawableType && m_colorTop == other.m_colorTop &&
           m_colorMiddle == other.m_colorMiddle && m_colorBottom == other.m_colorBottom &&
           realsEqual(m_horizon, other.m_horizon) && realsEqual(m_height, other.m_height) &&
           realsEqual(m_rotation, other.m_rotation);
}

bool WzGiGroundPlaneBackgroundTraitsData::operator!=(const WzGiGroundPlaneBackgroundTraitsData& other) const
{
    return m_drawableType != other.m_drawableType || !(m_colorSkyZenith == other.m_colorSkyZenith) ||
           !(m_colorSkyHorizon == other.m_colorSkyHorizon) ||
           !(m_colorUndergroundHorizon == other.m_colorUndergroundHorizon) ||
           !(m_colorUndergroundAzimuth == other.m_colorUndergroundAzimuth) ||
           !(m_colorGroundPlaneNear == other.m_colorGroundPlaneNear) ||
           !(m_colorGroundPlaneFar == other.m_colorGroundPlaneFar);
}

bool WzGiSkyBackgroundTraitsData::operator==(const WzGiSkyBackgroundTraitsData& other) const
{
    const WzGiSkyParameters& a = m_skyParameters;
    const WzGiSkyParameters& b = other.m_skyParameters;
    // The sun direction alone is compared within the geometry tolerance.
    return m_drawableType == other.m_drawableType && a.m_setting70 == b.m_setting70 &&
           realsEqual(a.m_setting40, b.m_setting40) && realsEqual(a.m_setting41, b.m_setting41) &&
           realsEqual(a.m_setting42, b.m_setting42) && realsEqual(a.m_setting43, b.m_setting43) &&
           a.m_color62 == b.m_color62 && a.m_color63 == b.m_color63 && a.m_setting71 == b.m_setting71 &&
           realsEqual(a.m_setting44, b.m_setting44) && realsEqual(a.m_setting45, b.m_setting45) &&
           realsEqual(a.m_setting46, b.m_setting46) && realsEqual(a.m_setting47, b.m_setting47) &&
           a.m_setting72 == b.m_setting72 && a.m_sunDirection == b.m_sunDirection &&
           realsEqual(a.m_setting120, b.m_setting120) && realsEqual(a.m_setting128, b.m_setting128);
}
