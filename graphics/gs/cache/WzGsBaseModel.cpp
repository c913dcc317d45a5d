#include "graphics/gs/cache/WzGsBaseModel.h"

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewImpl.h"
#include "runtime/WzError.h"

WzGsBaseModel::WzGsBaseModel()
    : m_localIds(WzRxObjectImpl<WzGsBaseModelLocalIdsImpl, WzGsBaseModelLocalIds>::createObject())
{
}

WzGsBaseModel::~WzGsBaseModel() = default;

std::uint32_t WzGsBaseModel::localViewId(WzGsViewImpl* pView, const WzGsViewImpl* pShareWith)
{
    if (pShareWith)
    {
        const std::uint32_t shared = m_localIds->viewId(pShareWith);
        if (shared != WzGsBaseModelLocalIds::kNoId)
        {
            const std::uint32_t own = m_localIds->viewId(pView);
            if (own != WzGsBaseModelLocalIds::kNoId) return own;
            m_localIds->setViewId(pView, shared);
            // Registered like an assigned id, so that the view's destruction
            // takes it back out of the table.
            pView->registerLocalIds(m_localIds.get());
            return shared;
        }
    }
    return localViewId(pView);
}

std::uint32_t WzGsBaseModel::localViewId(WzGsViewImpl* pView)
{
    const std::uint32_t id = m_localIds->viewId(pView);
    if (id != WzGsBaseModelLocalIds::kNoId) return id;
    return m_localIds->assignViewId(pView);
}

std::uint32_t WzGsBaseModel::maxLocalViewId() const
{
    return m_localIds->maxViewId();
}

void WzGsBaseModel::setRenderType(std::int32_t renderType)
{
    if (renderType == m_renderType) return;
    if (renderType < -3 || renderType > 9) throw WzError(eInvalidInput);
    for (const Use& u : m_views)
    {
        auto* pView = static_cast<WzGsViewImpl*>(const_cast<void*>(u.object));
        for (std::uint32_t i = 0; i < u.count; ++i) pView->onModelDetached(this);
    }
    m_renderType = renderType;
    for (const Use& u : m_views)
    {
        auto* pView = static_cast<WzGsViewImpl*>(const_cast<void*>(u.object));
        for (std::uint32_t i = 0; i < u.count; ++i) pView->onModelAttached(this);
    }
}

void WzGsBaseModel::countUse(std::vector<Use>& uses, const void* p)
{
    for (Use& u : uses)
        if (u.object == p)
        {
            ++u.count;
            return;
        }
    uses.push_back({p, 1});
}

void WzGsBaseModel::dropUse(std::vector<Use>& uses, const void* p)
{
    for (auto it = uses.begin(); it != uses.end(); ++it)
        if (it->object == p)
        {
            if (--it->count == 0) uses.erase(it);
            return;
        }
}

void WzGsBaseModel::attachView(WzGsViewImpl* pView)
{
    countUse(m_views, pView);
    if (pView->device()) countUse(m_devices, pView->device());
    ensureRecord(localViewId(pView, nullptr));
}

void WzGsBaseModel::detachView(WzGsViewImpl* pView)
{
    dropUse(m_views, pView);
    if (pView->device()) dropUse(m_devices, pView->device());
}

WzGsBaseVectorizeDevice* WzGsBaseModel::firstViewDevice() const
{
    if (m_views.empty()) return nullptr;
    return static_cast<const WzGsViewImpl*>(m_views.front().object)->device();
}

std::uint32_t WzGsBaseModel::viewCount(const WzGsViewImpl* pView) const
{
    for (const Use& u : m_views)
        if (u.object == pView) return u.count;
    return 0;
}

void WzGsBaseModel::ensureRecord(std::uint32_t slot)
{
    // A new record is empty, so the view's cache starts invalid.
    if (slot >= m_viewProps.size()) m_viewProps.resize(static_cast<std::size_t>(slot) + 1, kViewPropsInvalid);
}

bool WzGsBaseModel::isViewPropsValid(std::uint32_t slot) const
{
    return slot < m_viewProps.size() && (m_viewProps[slot] & kViewPropsInvalid) == 0;
}

std::uint32_t WzGsBaseModel::viewPropsFlags(std::uint32_t slot) const
{
    if (slot >= m_viewProps.size()) throw WzError_InvalidIndex();
    return m_viewProps[slot];
}

void WzGsBaseModel::setViewPropsFlags(std::uint32_t slot, std::uint32_t flags)
{
    ensureRecord(slot);
    m_viewProps[slot] = flags;
}

void WzGsBaseModel::invalidateView(WzGsViewImpl* pView, std::uint32_t reasons)
{
    if (!pView)
    {
        for (std::uint32_t& f : m_viewProps) f |= reasons | kViewPropsInvalid;
        return;
    }
    const std::uint32_t slot = pView->viewportIndexFor(this);
    ensureRecord(slot);
    m_viewProps[slot] |= reasons | kViewPropsInvalid;
}

void WzGsBaseModel::checkViewProps(WzGsViewImpl*)
{
    // The records of view properties come with the node cache.
}

void WzGsBaseModel::viewsOfModel(std::vector<WzGsViewImpl*>& out) const
{
    out.clear();
    out.reserve(m_views.size());
    for (const Use& u : m_views) out.push_back(static_cast<WzGsViewImpl*>(const_cast<void*>(u.object)));
}
