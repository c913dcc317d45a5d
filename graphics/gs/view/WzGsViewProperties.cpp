// The background and visual style a view uses when it shows no database
// viewport, and the properties object that gathers them for drawing.

#include "gi/WzGiContext.h"
#include "gi/WzGiRenderTraits.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/view/WzGsTransientViewportDrawable.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/gs/view/WzGsViewportObjectPE.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// The class registered under a name, or null.
WzRxClass* propsClassNamed(const char16_t* name)
{
    // With no dictionary, no entry of that name, or an entry that is not a class, the cast is
    // given null or fails, so each case ends as null.
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pDict ? pDict->getAt(WzString(name)) : WzRxObjectPtr();
    return dynamic_cast<WzRxClass*>(pEntry.get());
}
}  // namespace

// Keeps the style in the transient drawable's container, which visualStyleData reads first and
// updateProperties draws from when no viewport opens.
void WzGsViewImpl::setVisualStyle(const WzGiVisualStyle& style)
{
    if (!m_transientDrawable)
        m_transientDrawable = WzRxObjectImpl<WzGsTransientViewportDrawable>::createObject(this);
    // The container can still be null here, because updateProperties may have made the drawable
    // for a background alone. An equal style returns before invalidate(), so setting it again
    // causes no redraw.
    if (const WzGiVisualStyleDataContainer* p = m_transientDrawable->container())
        if (WzGiVisualStyle::isEqualVisualStyle(*p, style)) return;
    WzGiVisualStyle::copyVisualStyle(m_transientDrawable->ensureContainer(), style);
    invalidate();
}

// A style set through setVisualStyle wins over the database object m_visualStyle. On false the
// caller's style is untouched, since both copies come just before a true return.
bool WzGsViewImpl::visualStyleData(WzGiVisualStyle& style) const
{
    if (m_transientDrawable && m_transientDrawable->container())
    {
        WzGiVisualStyle::copyVisualStyle(style, *m_transientDrawable->container());
        return true;
    }
    WzGiContext* pContext = userGiContext();
    if (m_visualStyle.isNull() || !pContext) return false;
    const WzGiDrawablePtr pObject = pContext->openDrawable(m_visualStyle);
    // The style object hands its style to a traits collector in its
    // attribute step; the collector comes with the graphics system module.
    WzRxClass* pClass = propsClassNamed(u"WzGiVisualStyleTraitsImpl");
    // An unregistered collector class throws, while a missing context, object or style only
    // returns false.
    if (!pClass) rxThrowNotInitialized();
    const WzRxObjectPtr pCollector = rxCreateObjectOf(pClass);
    auto* pTraits = dynamic_cast<WzGiVisualStyleTraits*>(pCollector.get());
    if (!pObject || !pTraits) return false;
    // setAttributes must run before visualStyle() is read, as it is what fills the collector. The
    // style is then copied out while pCollector still holds the object pStyle came from.
    pObject->setAttributes(pTraits);
    const WzGiVisualStyle* pStyle = pTraits->visualStyle();
    if (!pStyle) return false;
    WzGiVisualStyle::copyVisualStyle(style, *pStyle);
    return true;
}

// Picks the source for the properties: the database viewport if it opens, otherwise the transient
// drawable if there is a background or style to show.
bool WzGsViewImpl::updateProperties(std::uint32_t selection)
{
    if (!m_propertiesObject)
    {
        m_propertiesObject = wzGsCreateProperties(u"WzGsViewportProperties");
    }
    WzGiContext* pContext = userGiContext();
    // A null id, a missing context and an id that fails to open all give a null pointer and so
    // fall through to the background branch.
    const WzGiDrawablePtr pViewport =
        pContext && !m_clientInfo.viewportObject.isNull() ? pContext->openDrawable(m_clientInfo.viewportObject)
                                                          : WzGiDrawablePtr();
    if (pViewport)
    {
        m_propertiesObject->update(pViewport.get(), this, selection);
    }
    else if (!m_background.isNull() || !m_visualStyle.isNull() ||
             (m_transientDrawable && m_transientDrawable->container()))
    {
        // Still missing when only m_background or m_visualStyle is set, as setVisualStyle never
        // ran.
        if (!m_transientDrawable)
            m_transientDrawable = WzRxObjectImpl<WzGsTransientViewportDrawable>::createObject(this);
        m_propertiesObject->update(m_transientDrawable.get(), this, selection);
    }
    // True does not mean an update ran: with no viewport, background or style the object keeps
    // what it held.
    return static_cast<bool>(m_propertiesObject);
}

WzGsPropertiesPtr WzGsViewImpl::propertiesObjectRef() const
{
    return m_propertiesObject;
}

// Null until updateProperties has created the properties object.
WzGsPropertiesPtr WzGsViewImpl::propertiesPart(std::uint32_t kind) const
{
    return m_propertiesObject ? m_propertiesObject->propertiesForType(kind) : WzGsPropertiesPtr();
}

bool WzGsViewImpl::viewportHasAppData() const
{
    WzGiContext* pContext = userGiContext();
    return pContext && pContext->hasSynergyData(m_clientInfo.viewportObject);
}

WZ_RX_DEFINE_MEMBERS(WzGsViewportObjectPE, WzRxObject)

WzRxObjectPtr WzGsViewImpl::viewportObjectExtensionValue() const
{
    const WzRxClass* pProtocol = WzGsViewportObjectPE::desc();
    WzGiContext* pContext = userGiContext();
    // A null protocol means the extension class is not registered, so the viewport is not opened
    // at all.
    if (!pProtocol || !pContext || m_clientInfo.viewportObject.isNull()) return WzRxObjectPtr();
    const WzGiDrawablePtr pViewport = pContext->openDrawable(m_clientInfo.viewportObject);
    const auto* pExt = dynamic_cast<const WzGsViewportObjectPE*>(protocolExtension(pViewport.get(), pProtocol));
    return pExt ? pExt->viewportObjectValue(pViewport.get()) : WzRxObjectPtr();
}
