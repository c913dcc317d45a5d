#include "graphics/gs/properties/WzGsRenderProperties.h"

#include "graphics/gi/WzGiVisualStyle.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"

namespace
{
template <class H>
WzGsPropertiesPtr selfFor(const H* pThis, std::uint32_t kind)
{
    return kind == pThis->propertyType() ? WzGsPropertiesPtr(const_cast<H*>(pThis)) : WzGsPropertiesPtr();
}
}  // namespace

// ---------------------------------------------------------------- visual style

WzGsVisualStyleProperties::WzGsVisualStyleProperties() = default;
WzGsVisualStyleProperties::~WzGsVisualStyleProperties() = default;

WzGsPropertiesPtr WzGsVisualStyleProperties::propertiesForType(std::uint32_t kind) const
{
    return selfFor(this, kind);
}

const WzGiVisualStyle* WzGsVisualStyleProperties::visualStyle() const noexcept
{
    return m_pStyle.get();
}

void WzGsVisualStyleProperties::freeCopy()
{
    m_pStyle = nullptr;
    m_kept = false;
}

void WzGsVisualStyleProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!beginRefresh(pDrawable, pView, flags)) return;
    const WzGiDrawablePtr pHeld(pDrawable);
    const auto pTraits = wzGsCollectTraits<WzGiVisualStyleTraitsImpl>(*pDrawable);
    if (const WzGiVisualStyle* pStyle = pTraits->visualStyle())
    {
        auto pCopy = WzRxObjectImpl<WzGiVisualStyleDataContainer>::createObject();
        WzGiVisualStyle::copyVisualStyle(*pCopy, *pStyle);
        m_pStyle = pCopy;
    }
    m_kept = true;
}

bool WzGsVisualStyleProperties::isChanged() const
{
    if (!m_kept || !isUnderlyingDrawableValid()) return true;
    const WzGiDrawablePtr pObject = underlyingDrawable();
    if (!pObject) return true;
    const auto pTraits = wzGsCollectTraits<WzGiVisualStyleTraitsImpl>(*pObject);
    const WzGiVisualStyle* pFresh = pTraits->visualStyle();
    if (!pFresh || !m_pStyle) return pFresh || m_pStyle;
    return !WzGiVisualStyle::isEqualVisualStyle(*pFresh, *m_pStyle);
}

void WzGsVisualStyleProperties::display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput*, std::uint32_t flags)
{
    if ((flags & kVisualStyle) && m_pStyle) vectorizer.forwardToView(*m_pStyle);
}

// ---------------------------------------------------------------- render environment

bool WzGsRenderEnvironmentCopy::operator==(const WzGsRenderEnvironmentCopy& o) const
{
    const WzGiRenderEnvironmentTraitsData& a = values;
    const WzGiRenderEnvironmentTraitsData& b = o.values;
    return a.m_fogEnabled == b.m_fogEnabled && a.m_fogBackgroundEnabled == b.m_fogBackgroundEnabled &&
           a.m_fogColor == b.m_fogColor && wzGiTraitsRealsEqual(a.m_nearDistance, b.m_nearDistance) &&
           wzGiTraitsRealsEqual(a.m_farDistance, b.m_farDistance) &&
           wzGiTraitsRealsEqual(a.m_fogDensityNear, b.m_fogDensityNear) &&
           wzGiTraitsRealsEqual(a.m_fogDensityFar, b.m_fogDensityFar);
}

namespace
{
WzGsRenderEnvironmentCopy environmentOf(WzGiDrawable& drawable)
{
    const auto pTraits = wzGsCollectTraits<WzGiRenderEnvironmentTraitsImpl>(drawable);
    return WzGsRenderEnvironmentCopy{pTraits->data()};
}
}  // namespace

WzGsRenderEnvironmentProperties::WzGsRenderEnvironmentProperties() = default;
WzGsRenderEnvironmentProperties::~WzGsRenderEnvironmentProperties() = default;

WzGsPropertiesPtr WzGsRenderEnvironmentProperties::propertiesForType(std::uint32_t kind) const
{
    return selfFor(this, kind);
}

void WzGsRenderEnvironmentProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!beginRefresh(pDrawable, pView, flags)) return;
    const WzGiDrawablePtr pHeld(pDrawable);
    m_pData = std::make_unique<WzGsRenderEnvironmentCopy>(environmentOf(*pDrawable));
}

bool WzGsRenderEnvironmentProperties::isChanged() const
{
    if (!m_pData || !isUnderlyingDrawableValid()) return true;
    const WzGiDrawablePtr pObject = underlyingDrawable();
    if (!pObject) return true;
    return !(environmentOf(*pObject) == *m_pData);
}
