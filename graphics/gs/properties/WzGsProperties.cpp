/*
 * Binds a holder to its drawable, opens that drawable again on request and decides when a holder
 * must rebuild its copy. beginRefresh ties this together: it compares the source pointer, asks the
 * derived class through isChanged, drops a stale copy through freeCopy and binds anew. The derived
 * update builds a copy only when it returns true.
 */
#include "graphics/gs/properties/WzGsProperties.h"

#include "gi/WzGiContext.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

void WzGsProperties::setUnderlyingDrawable(WzGiDrawable* pDrawable, WzGiContext* pContext)
{
    if (!pDrawable)
    {
        m_pUnderlying = nullptr;
        m_underlyingId = WzDbObjectId();
        m_pSourceDrawable = nullptr;
        m_pContext = nullptr;
        m_underlyingIsId = false;
        return;
    }
    // Only one of id and held pointer is set at a time; the other is cleared so that no earlier
    // binding shows through.
    m_underlyingIsId = pDrawable->isPersistent();
    if (m_underlyingIsId)
    {
        m_underlyingId = pDrawable->id();
        m_pUnderlying = nullptr;
    }
    else
    {
        m_pUnderlying = pDrawable;
        m_underlyingId = WzDbObjectId();
    }
    // Holds no reference; isUnderlyingDrawableChanged only compares its address.
    m_pSourceDrawable = pDrawable;
    m_pContext = pContext;
    m_drawableType = pDrawable->drawableType();
}

WzGiDrawablePtr WzGsProperties::openThrough(WzGiContext* pContext, WzDbObjectId id) const
{
    if (id.isNull()) return WzGiDrawablePtr();
    if (m_openCallback) return m_openCallback(id);
    return pContext ? pContext->openDrawable(id) : WzGiDrawablePtr();
}

WzGiDrawablePtr WzGsProperties::underlyingDrawable() const
{
    // This applies to a drawable held by pointer too: without a context or a callback it is not
    // returned.
    if (!m_pContext && !m_openCallback) return WzGiDrawablePtr();
    if (!m_underlyingIsId) return m_pUnderlying;
    return openThrough(m_pContext, m_underlyingId);
}

bool WzGsProperties::beginRefresh(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    if (!(flags & propertyType())) return false;
    // Another drawable always replaces the copy, also one kept from a
    // drawable that cannot be opened again (a persistent one without an id);
    // the same one is compared only when it can be opened.
    if (isUnderlyingDrawableChanged(pDrawable) || (isUnderlyingDrawableValid() && isChanged())) freeCopy();
    // A copy that survived the test above is kept, binding included.
    if (hasCopy()) return false;
    // A null drawable clears the binding here, and the result is then false.
    setUnderlyingDrawable(pDrawable, pView ? pView->userGiContext() : nullptr);
    return pDrawable != nullptr;
}

WzGsPropertiesPtr wzGsCreateProperties(const char16_t* className)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pDict ? pDict->getAt(WzString(className)) : WzRxObjectPtr();
    // A missing dictionary, a missing entry and an entry that is not a class all end as null here
    // and share one error.
    const auto* pClass = dynamic_cast<const WzRxClass*>(pEntry.get());
    if (!pClass || !WzGsProperties::desc()) rxThrowNotInitialized();
    const WzRxObjectPtr pObject = rxCreateObjectOf(pClass);
    if (!pObject) rxThrowNotInitialized();
    return checkedCast<WzGsProperties>(pObject.get());
}
