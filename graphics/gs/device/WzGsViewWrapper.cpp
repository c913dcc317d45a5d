/*
 * Keeps a view's own viewports, clip region and device link, and hands drawing and camera calls to
 * a wrapped view when there is one. The normalised viewport and the device rectangle are separate
 * values: setting one does not change the other, and neither reaches the wrapped view. The device
 * is an uncounted pointer, so setDevice and the destructor keep a device wrapper's list of made
 * views in step with it.
 */
#include "graphics/gs/device/WzGsViewWrapper.h"

#include <cmath>

#include "graphics/gs/WzGsHelpers.h"
#include "graphics/gs/device/WzGsDeviceWrapper.h"
#include "runtime/errors/WzError.h"

namespace
{
// Toward zero, limited to the 32-bit range; NaN gives 0.
std::int32_t viewWrapperTruncate(double value) noexcept
{
    // NaN is the one value unequal to itself. It would pass both limit tests below and reach the
    // cast, which is undefined for it.
    if (!(value == value)) return 0;
    // A cast outside the 32-bit range is undefined, so the limits come first: 3e9 gives INT32_MAX,
    // and -1.9 gives -1.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}
} // namespace

WzGsViewWrapperMinimalImpl::~WzGsViewWrapperMinimalImpl()
{
    // A device wrapper that went first has already set m_pDevice to null, and the cast then gives
    // null. Devices of other types keep no list to clear.
    if (auto* pWrapper = dynamic_cast<WzGsDeviceWrapperMinimalImpl*>(m_pDevice)) pWrapper->forgetMadeView(this);
}

void WzGsViewWrapperMinimalImpl::setDevice(WzGsDevice* pDevice)
{
    // Needed for more than speed: with the same device, the steps below would find the view listed
    // and then remove it.
    if (pDevice == m_pDevice) return;
    // Registering can throw when the list grows, so it comes first; the old link is then still
    // whole.
    if (auto* pNew = dynamic_cast<WzGsDeviceWrapperMinimalImpl*>(pDevice)) pNew->rememberMadeView(this);
    if (auto* pOld = dynamic_cast<WzGsDeviceWrapperMinimalImpl*>(m_pDevice)) pOld->forgetMadeView(this);
    m_pDevice = pDevice;
}

void WzGsViewWrapperMinimalImpl::setViewport(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight)
{
    m_lowerLeft = lowerLeft;
    m_upperRight = upperRight;
}

void WzGsViewWrapperMinimalImpl::viewport(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const
{
    lowerLeft = m_lowerLeft;
    upperRight = m_upperRight;
}

void WzGsViewWrapperMinimalImpl::setViewport(const WzGsDCRect& rect) noexcept
{
    m_dcRect = WzGsDCRectDouble{{double(rect.m_min.x), double(rect.m_min.y)},
                                {double(rect.m_max.x), double(rect.m_max.y)}};
}

void WzGsViewWrapperMinimalImpl::viewport(WzGsDCRect& rect) const
{
    rect.m_min.x = gsRoundToInt(m_dcRect.m_min.x);
    rect.m_min.y = gsRoundToInt(m_dcRect.m_min.y);
    rect.m_max.x = gsRoundToInt(m_dcRect.m_max.x);
    rect.m_max.y = gsRoundToInt(m_dcRect.m_max.y);
}

void WzGsViewWrapperMinimalImpl::setViewportClipRegion(std::int32_t numPolygons, const std::int32_t* pCounts,
                                                       const WzGePoint2d* pPoints, std::size_t numPoints)
{
    // Null arrays are accepted when their count is 0. All checks come before the first assignment,
    // so a refused call leaves the old region in place.
    if (numPolygons < 0 || (numPolygons > 0 && !pCounts) || (numPoints > 0 && !pPoints)) throw WzError(eInvalidInput);
    std::size_t sum = 0;
    for (std::int32_t i = 0; i < numPolygons; ++i)
    {
        // Tested before the cast, which would turn -1 into a huge unsigned count.
        if (pCounts[i] < 0) throw WzError(eInvalidInput);
        sum += static_cast<std::size_t>(pCounts[i]);
    }
    // Counts of 3 and 4 need exactly 7 points.
    if (sum != numPoints) throw WzError(eInvalidInput);
    // Zero polygons with zero points clears the region.
    m_clipCounts.assign(pCounts, pCounts + numPolygons);
    m_clipPoints.assign(pPoints, pPoints + numPoints);
}

void WzGsViewWrapperMinimalImpl::viewportClipRegion(std::vector<std::int32_t>& counts,
                                                    std::vector<WzGePoint2d>& points) const
{
    counts = m_clipCounts;
    points = m_clipPoints;
}

void WzGsViewWrapperMinimalImpl::viewportClipRegion(std::vector<std::int32_t>& counts,
                                                    std::vector<WzGsDCPoint>& points) const
{
    counts = m_clipCounts;
    points.clear();
    points.reserve(m_clipPoints.size());
    // Clip points are cut, not rounded like the viewport: 2.7 becomes 2 here but 3 there.
    for (const WzGePoint2d& p : m_clipPoints)
        points.push_back(WzGsDCPoint{viewWrapperTruncate(p.x), viewWrapperTruncate(p.y)});
}

bool WzGsViewWrapperMinimalImpl::worldToDeviceMatrix(WzGeMatrix3d& matrix) const
{
    return m_pWrapped ? m_pWrapped->worldToDeviceMatrix(matrix) : false;
}

void WzGsViewWrapperMinimalImpl::setLegacyLights(WzRxIterator* pLights)
{
    if (m_pWrapped) m_pWrapped->setLegacyLights(pLights);
}

void WzGsViewWrapperMinimalImpl::show()
{
    if (m_pWrapped) m_pWrapped->show();
}

void WzGsViewWrapperMinimalImpl::hide()
{
    if (m_pWrapped) m_pWrapped->hide();
}

void WzGsViewWrapperMinimalImpl::setViewportBorderVisibility(bool visible)
{
    if (m_pWrapped) m_pWrapped->setViewportBorderVisibility(visible);
}

void WzGsViewWrapperMinimalImpl::setViewportBorderProperties(std::uint32_t color, std::int32_t weight)
{
    if (m_pWrapped) m_pWrapped->setViewportBorderProperties(color, weight);
}

WzGeMatrix3d WzGsViewWrapperMinimalImpl::worldToDeviceMatrix() const
{
    return m_pWrapped ? m_pWrapped->worldToDeviceMatrix() : WzGeMatrix3d();
}

WzGeMatrix3d WzGsViewWrapperMinimalImpl::viewingMatrix() const
{
    return m_pWrapped ? m_pWrapped->viewingMatrix() : WzGeMatrix3d();
}

void WzGsViewWrapperMinimalImpl::dolly(double x, double y, double z)
{
    // Without a wrapped view the move is dropped, not saved for one set later.
    if (m_pWrapped) m_pWrapped->dolly(x, y, z);
}

void WzGsViewWrapperMinimalImpl::zoom(double factor)
{
    if (m_pWrapped) m_pWrapped->zoom(factor);
}
