#include "graphics/gs/properties/WzGsViewportProperties.h"

#include <iterator>

#include "gi/WzGiContext.h"
#include "gi/WzGiRenderTraits.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// How the viewport properties find the object of one holder kind.
struct WzGsViewportSubProp
{
    std::uint32_t kind;
    const char16_t* className;
    // The id of the object to show for this kind.
    WzDbObjectId (*sourceId)(const WzGiViewportTraitsData& traits, const WzGsViewImpl* pView);
    // The drawable to use when the id does not open; null when there is none.
    WzGiDrawablePtr (*fallbackDrawable)(WzGiDrawable* pDrawable, const WzGsViewImpl* pView);
};

WzGiDrawablePtr noFallback(WzGiDrawable*, const WzGsViewImpl*)
{
    return WzGiDrawablePtr();
}

// Visual style traits that only note that the drawable handed a style.
class VisualStyleProbe : public WzGiVisualStyleTraits
{
public:
    void setVisualStyle(const WzGiVisualStyleCPtr&) override { handed = true; }
    WzGiVisualStyleCPtr visualStyle() const override { return nullptr; }
    bool handed = false;
};

// A drawable of the graphics system that carries a visual style of its own
// (the view's transient drawable) is its own visual style object.
WzGiDrawablePtr visualStyleFallback(WzGiDrawable* pDrawable, const WzGsViewImpl*)
{
    if (!pDrawable || pDrawable->isPersistent()) return WzGiDrawablePtr();
    WzStaticRxObject<VisualStyleProbe> probe;
    pDrawable->setAttributes(&probe);
    return probe.handed ? WzGiDrawablePtr(pDrawable) : WzGiDrawablePtr();
}

// In the order of WzGsViewportProperties::SubHolder.
const WzGsViewportSubProp kSubProps[] = {
    {WzGsProperties::kBackground, u"WzGsBackgroundProperties",
     [](const WzGiViewportTraitsData& t, const WzGsViewImpl* pView) {
         return !t.m_background.isNull() || !pView ? t.m_background : pView->background();
     },
     &noFallback},
    {WzGsProperties::kVisualStyle, u"WzGsVisualStyleProperties",
     [](const WzGiViewportTraitsData& t, const WzGsViewImpl* pView) {
         return !t.m_visualStyle.isNull() || !pView ? t.m_visualStyle : pView->visualStyle();
     },
     &visualStyleFallback},
    {WzGsProperties::kRenderEnvironment, u"WzGsRenderEnvironmentProperties",
     [](const WzGiViewportTraitsData& t, const WzGsViewImpl*) { return t.m_renderEnvironment; }, &noFallback},
    {WzGsProperties::kRenderSettings, u"WzGsRenderSettingsProperties",
     [](const WzGiViewportTraitsData& t, const WzGsViewImpl*) { return t.m_renderSettings; }, &noFallback},
};
static_assert(std::size(kSubProps) == WzGsViewportProperties::kSubHolderCount);

WzGiContext* contextOf(const WzGsViewImpl* pView)
{
    return pView ? pView->userGiContext() : nullptr;
}

}  // namespace

WzGsViewportProperties::WzGsViewportProperties() = default;

WzGsViewportProperties::~WzGsViewportProperties()
{
    freeCopy();
}

WzGsPropertiesPtr WzGsViewportProperties::propertiesForType(std::uint32_t kind) const
{
    if (kind == kViewport) return WzGsPropertiesPtr(const_cast<WzGsViewportProperties*>(this));
    for (int i = 0; i < kSubHolderCount; ++i)
        if (kSubProps[i].kind == kind) return m_subHolders[i];
    return WzGsPropertiesPtr();
}

void WzGsViewportProperties::freeCopy()
{
    m_pTraits.reset();
    for (WzGsPropertiesPtr& p : m_subHolders) p = nullptr;
}

bool WzGsViewportProperties::isChanged() const
{
    if (!m_pTraits) return true;
    // A viewport object that no longer opens (erased, or its database gone)
    // counts as changed: nothing of it is shown any more.
    const WzGiDrawablePtr pUnderlying = underlyingDrawable();
    if (!pUnderlying) return true;
    return wzGsCollectTraits<WzGiViewportTraitsImpl>(*pUnderlying)->data() != *m_pTraits;
}

void WzGsViewportProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!(flags & kViewport)) return;
    if (beginRefresh(pDrawable, pView, flags))
    {
        const auto pTraits = wzGsCollectTraits<WzGiViewportTraitsImpl>(*pDrawable);
        m_pTraits = std::make_unique<WzGiViewportTraitsData>(pTraits->data());
        ++m_buildCount;
    }
    if (!pDrawable || !m_pTraits || (!pView && !openCallback())) return;

    for (int i = 0; i < kSubHolderCount; ++i)
    {
        const WzGsViewportSubProp& prop = kSubProps[i];
        if (!(flags & prop.kind)) continue;
        const WzDbObjectId id = prop.sourceId(*m_pTraits, pView);
        WzGiDrawablePtr pSource = id.isNull() ? WzGiDrawablePtr() : openThrough(contextOf(pView), id);
        if (!id.isNull() && !pSource) pSource = prop.fallbackDrawable(pDrawable, pView);
        if (!pSource)
        {
            m_subHolders[i] = nullptr;
            continue;
        }
        // Made only for an object it can show.
        if (!m_subHolders[i]) m_subHolders[i] = wzGsCreateProperties(prop.className);
        m_subHolders[i]->update(pSource.get(), pView, flags);
    }
}

void WzGsViewportProperties::display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput,
                                     std::uint32_t flags)
{
    const auto show = [&](int i) {
        if ((flags & kSubProps[i].kind) && m_subHolders[i]) m_subHolders[i]->display(vectorizer, pOutput, flags);
    };
    show(kVisualStyleHolder);
    if ((flags & kBackground) && m_subHolders[kBackgroundHolder])
    {
        WzGsProperties& background = *m_subHolders[kBackgroundHolder];
        bool shown = true;
        // An image background object can ask not to be shown; one that no
        // longer opens is not shown either.
        if (background.underlyingDrawableType() == WzGiDrawable::kImageBackground)
        {
            const WzGiDrawablePtr pObject = background.underlyingDrawable();
            shown = pObject && !(pObject->setAttributes(nullptr) & 1u);
        }
        if (shown) background.display(vectorizer, pOutput, flags);
    }
    show(kRenderEnvironmentHolder);
    show(kRenderSettingsHolder);
}
