/*
 * Feeds visual style and viewport settings into a traits object when a drawable is asked for its
 * attributes. The base class hands over a style container that exists only once ensureContainer
 * has been called; the viewport class first passes on settings read from its view, then runs the
 * base step.
 */
#include "graphics/gs/view/WzGsTransientViewportDrawable.h"

#include "gi/WzGiRenderTraits.h"
#include "gi/WzGiViewportTraits.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/view/WzGsViewBase.h"

WzGsTransientVisualStyleDrawable::~WzGsTransientVisualStyleDrawable()
{
    m_container = nullptr;
    if (m_pNode) m_pNode->drawableDestroyed();
}

WzGiVisualStyleDataContainer& WzGsTransientVisualStyleDrawable::ensureContainer()
{
    // Created on first use; later calls return the same container.
    if (!m_container) m_container = WzRxObjectImpl<WzGiVisualStyleDataContainer>::createObject();
    return *m_container;
}

std::uint32_t WzGsTransientVisualStyleDrawable::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    if (m_container)
        if (auto* pStyleTraits = dynamic_cast<WzGiVisualStyleTraits*>(pTraits))
            pStyleTraits->setVisualStyle(m_container.get());
    return 0;
}

std::uint32_t WzGsTransientViewportDrawable::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    // After forgetView, or with traits of another kind, this block is skipped and the base step
    // still runs.
    if (auto* pViewport = dynamic_cast<WzGiViewportTraits*>(pTraits); pViewport && m_pView)
    {
        // The view's option is its default lighting: on or off, and its
        // kind (0 and 2 as they are, anything else 1).
        pViewport->setDefaultLightingOn(m_pView->viewOptionOn());
        const std::uint32_t option = m_pView->viewOption();
        pViewport->setDefaultLightingType(static_cast<std::int32_t>(option == 0 || option == 2 ? option : 1));
        pViewport->setBackground(m_pView->background());
        pViewport->setVisualStyle(m_pView->visualStyle());
    }
    return WzGsTransientVisualStyleDrawable::subSetAttributes(pTraits);
}
