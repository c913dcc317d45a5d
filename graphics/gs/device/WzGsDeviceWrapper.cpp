/*
 * Splits a device's work between state kept here and an optional wrapped device. The view list,
 * context, rectangle, background and palette are stored here without being passed on, while
 * invalidation, updates, models and snapshots go to the wrapped device. Views are tracked twice:
 * m_views holds those added to the device, and m_madeViews holds plain pointers to the wrappers
 * that name it as their device. createView fills just the second, so the caller still has to add
 * the view. The plain pointers stay valid because whichever side dies first cuts the link.
 */
#include "graphics/gs/device/WzGsDeviceWrapper.h"

#include <algorithm>

#include "graphics/gs/WzGsHelpers.h"
#include "graphics/gs/device/WzGsViewWrapper.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"


WzGsDeviceWrapperMinimalImpl::~WzGsDeviceWrapperMinimalImpl()
{
    // deviceGone just clears the view's pointer and does not call forgetMadeView, so the vector is
    // not changed while it is walked. It has to run before the members go: views released with
    // m_views would otherwise call back into a list already destroyed.
    for (WzGsViewWrapperMinimalImpl* pView : m_madeViews) pView->deviceGone();
}

void WzGsDeviceWrapperMinimalImpl::rememberMadeView(WzGsViewWrapperMinimalImpl* pView)
{
    if (std::find(m_madeViews.begin(), m_madeViews.end(), pView) == m_madeViews.end()) m_madeViews.push_back(pView);
}

void WzGsDeviceWrapperMinimalImpl::forgetMadeView(WzGsViewWrapperMinimalImpl* pView) noexcept
{
    // The pointer is compared and not followed, so a view may call this from its destructor. An
    // unknown pointer changes nothing.
    m_madeViews.erase(std::remove(m_madeViews.begin(), m_madeViews.end(), pView), m_madeViews.end());
}

void WzGsDeviceWrapperMinimalImpl::setUserGiContext(WzGiContext* pContext)
{
    m_pContext = pContext;
    // Views of neither type are skipped. A made view that was not added to the list keeps the
    // context it had.
    for (const WzSmartPtr<WzGsView>& pView : m_views)
        if (auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView.get()))
            pImpl->setUserGiContext(pContext);
        else if (auto* pWrapper = dynamic_cast<WzGsViewWrapperMinimalImpl*>(pView.get()))
            pWrapper->setUserGiContext(pContext);
}

void WzGsDeviceWrapperMinimalImpl::onSize(const WzGsDCRect& rect)
{
    m_rect.m_min.x = rect.m_min.x;
    m_rect.m_min.y = rect.m_min.y;
    m_rect.m_max.x = rect.m_max.x;
    m_rect.m_max.y = rect.m_max.y;
}

void WzGsDeviceWrapperMinimalImpl::getSize(WzGsDCRect& rect) const
{
    // Rounding happens on reading, so getSizeReal still gives the fractions: a stored 10.5 reads
    // as 11 here.
    rect.m_min.x = gsRoundToInt(m_rect.m_min.x);
    rect.m_min.y = gsRoundToInt(m_rect.m_min.y);
    rect.m_max.x = gsRoundToInt(m_rect.m_max.x);
    rect.m_max.y = gsRoundToInt(m_rect.m_max.y);
}

void WzGsDeviceWrapperMinimalImpl::addView(WzGsView* pView)
{
    m_views.emplace_back(pView);
}

void WzGsDeviceWrapperMinimalImpl::insertView(std::uint32_t index, WzGsView* pView)
{
    // An index equal to the size appends: with 3 views, 0 to 3 are accepted and 4 throws.
    if (index > m_views.size()) throw WzError(eInvalidIndex);
    m_views.insert(m_views.begin() + index, WzSmartPtr<WzGsView>(pView));
}

bool WzGsDeviceWrapperMinimalImpl::eraseViewAt(std::uint32_t index)
{
    // Unlike insertView, the size itself is refused here: with 3 views, 3 throws.
    if (index >= m_views.size()) throw WzError(eInvalidIndex);
    m_views.erase(m_views.begin() + index);
    return true;
}

bool WzGsDeviceWrapperMinimalImpl::eraseView(WzGsView* pView)
{
    const auto it = std::find_if(m_views.begin(), m_views.end(),
                                 [pView](const WzSmartPtr<WzGsView>& p) { return p.get() == pView; });
    // Just the first match goes, so a view added twice stays in the list once.
    if (it != m_views.end()) m_views.erase(it);
    return true;
}

WzGsView* WzGsDeviceWrapperMinimalImpl::viewAt(std::uint32_t index) const
{
    if (index >= m_views.size()) throw WzError(eInvalidIndex);
    return m_views[index].get();
}

bool WzGsDeviceWrapperMinimalImpl::setBackgroundColor(std::uint32_t color)
{
    m_background = color;
    return true;
}

void WzGsDeviceWrapperMinimalImpl::setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count)
{
    if (!pColors || count == 0)
    {
        m_palette.clear();
        return;
    }
    // The colours are copied, so the caller may free its array afterwards.
    m_palette.assign(pColors, pColors + count);
}

const std::uint32_t* WzGsDeviceWrapperMinimalImpl::logicalPalette(std::uint32_t& count) const
{
    count = static_cast<std::uint32_t>(m_palette.size());
    // The pointer holds until the palette is next set.
    return m_palette.empty() ? nullptr : m_palette.data();
}

void WzGsDeviceWrapperMinimalImpl::invalidateRect(const WzGsDCRect& rect)
{
    if (m_pWrapped) m_pWrapped->invalidateRect(rect);
}

void WzGsDeviceWrapperMinimalImpl::invalidate()
{
    if (m_pWrapped) m_pWrapped->invalidate();
}

void WzGsDeviceWrapperMinimalImpl::update(WzGsDCRect* pUpdatedRect)
{
    // Without a wrapped device, pUpdatedRect is left as the caller had it.
    if (m_pWrapped) m_pWrapped->update(pUpdatedRect);
}

void WzGsDeviceWrapperMinimalImpl::onRealizeForegroundPalette()
{
    if (m_pWrapped) m_pWrapped->onRealizeForegroundPalette();
}

void WzGsDeviceWrapperMinimalImpl::onRealizeBackgroundPalette()
{
    if (m_pWrapped) m_pWrapped->onRealizeBackgroundPalette();
}

void WzGsDeviceWrapperMinimalImpl::onDisplayChange(std::int32_t bitsPerPixel, std::int32_t xPixels,
                                                   std::int32_t yPixels)
{
    if (m_pWrapped) m_pWrapped->onDisplayChange(bitsPerPixel, xPixels, yPixels);
}

WzSmartPtr<WzGsView> WzGsDeviceWrapperMinimalImpl::createView(const ViewClientInfo* pInfo, bool)
{
    // A view wrapper of this device's own, not added to the list.
    const WzSmartPtr<WzGsViewWrapperMinimalImpl> pView = WzRxObjectImpl<WzGsViewWrapperMinimalImpl>::createObject();
    if (pInfo) pView->setClientInfo(*pInfo);
    pView->setUserGiContext(m_pContext.get());
    // This also enters the view in m_madeViews, which lets the destructor reach it later.
    pView->setDevice(this);
    return WzSmartPtr<WzGsView>(pView.get());
}

WzSmartPtr<WzGsModel> WzGsDeviceWrapperMinimalImpl::createModel()
{
    return m_pWrapped ? m_pWrapped->createModel() : WzSmartPtr<WzGsModel>();
}

bool WzGsDeviceWrapperMinimalImpl::isModelCompatible(WzGsModel* pModel) const
{
    return m_pWrapped ? m_pWrapped->isModelCompatible(pModel) : false;
}

void WzGsDeviceWrapperMinimalImpl::getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect)
{
    if (m_pWrapped) m_pWrapped->getSnapshot(image, rect);
    else image = WzRxObjectPtr();
}
