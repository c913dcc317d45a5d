/*
 * Bridges real and integer device rectangles, so a device that overrides just onSize and getSize
 * serves both forms. Corners are converted one by one and not reordered, which keeps a flipped
 * axis flipped.
 */
#include "runtime/host/WzGsDevice.h"

#include <cmath>
#include <cstdint>

#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzGsDevice, WzRxObject)

void WzGsDevice::getSnapshot(WzRxObjectPtr&, const WzGsDCRect&)
{
    throw WzError(eNotImplementedYet);
}

namespace
{
// Halves away from zero; beyond the 32-bit range the nearest end of it.
std::int32_t deviceRoundToInt(double value) noexcept
{
    const double r = std::round(value);
    // NaN fails both range tests below, and casting it would be undefined, so it is caught first.
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    // In range by now: -2.5 arrives as -3.
    return static_cast<std::int32_t>(r);
}
} // namespace

void WzGsDevice::onSizeReal(const WzGsDCRectDouble& rect)
{
    WzGsDCRect r;
    r.m_min.x = deviceRoundToInt(rect.m_min.x);
    r.m_min.y = deviceRoundToInt(rect.m_min.y);
    r.m_max.x = deviceRoundToInt(rect.m_max.x);
    r.m_max.y = deviceRoundToInt(rect.m_max.y);
    onSize(r);
}

void WzGsDevice::getSizeReal(WzGsDCRectDouble& rect) const
{
    WzGsDCRect r;
    getSize(r);
    rect.m_min.x = r.m_min.x;
    rect.m_min.y = r.m_min.y;
    rect.m_max.x = r.m_max.x;
    rect.m_max.y = r.m_max.y;
}
