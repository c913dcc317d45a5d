/*
 * Makes scale data for single-line text, attributes and attribute definitions. Plain text gets a
 * bound copy, while the other two get the multiline attribute form with any embedded box resized.
 * The attribute extension inherits this and changes only how a scale is added: a held multiline
 * text receives it first, then the attribute goes through the generic steps, which come back to
 * createContextData here.
 */
#include "database/annotation/WzDbObjectContextTextPE.h"

#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/registry/WzDbClassTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextTextPE, WzDbObjectContextPE, WzDbObjectContextTextPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextTextPE, &WzDbObjectContextTextPE::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextAttributePE, WzDbObjectContextTextPE, WzDbObjectContextAttributePE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextAttributePE, &WzDbObjectContextAttributePE::pseudoConstructor)

WzRxObjectPtr WzDbObjectContextTextPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextTextPE>::createObject());
}

WzDbObjectContextDataPtr WzDbObjectContextTextPE::createContextData(const WzDbObject* pObject,
                                                                    WzDbObjectContext* pContext,
                                                                    const WzDbObjectContext* pReference) const
{
    // Neither cast matches a null object, so null takes the plain text branch.
    if (!dynamic_cast<const WzDbAttribute*>(pObject) && !dynamic_cast<const WzDbAttributeDefinition*>(pObject))
    {
        return WzDbObjectContextDataPtr(wzMakeContextData<WzDbTextObjectContextData>(pObject, pContext).get());
    }
    const WzDbMTextAttributeObjectContextDataPtr pData =
        wzMakeContextData<WzDbMTextAttributeObjectContextData>(pObject, pContext);
    // Without embedded data there is no box to resize, and the copied alignment point stays.
    if (const WzDbMTextObjectContextDataPtr pMText = pData->mtextContextData())
    {
        auto* m = static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pMText.get()));
        double r = 1.0;
        // Without two usable ratios only the resizing is skipped; the alignment point and the
        // context below are still set.
        if (wzRescaleRatio(pReference, pContext, r)) m->rescaleBox(r);
        // The attribute's single-line placement follows its multiline box.
        pData->setAlignmentPoint(WzGePoint2d(m->m_location.x, m->m_location.y));
        // wzMakeContextData called setContext on the outer data only; the embedded data is bound
        // by this call of its own.
        pMText->setContext(pContext);
    }
    return WzDbObjectContextDataPtr(pData.get());
}

WzRxObjectPtr WzDbObjectContextAttributePE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextAttributePE>::createObject());
}

WzResult WzDbObjectContextAttributePE::addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const
{
    // A null object passes the cast as null, while an object of another class is refused here,
    // before anything is changed.
    auto* pAttribute = checkedCast<WzDbAttribute>(pObject).get();
    // No object: the generic answer (no set).
    if (!pAttribute) return WzDbObjectContextPE::addContext(pObject, pContext);
    const auto* pImpl = static_cast<const WzDbAttributeImpl*>(WzDbObject::requireReadOpen(pAttribute));
    if (auto* pMText = dynamic_cast<WzDbObject*>(pImpl->m_pMText.get()))
        if (const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pMText))
            pInterface->addContext(pMText, pContext);
    // Only the attribute's own outcome is returned; the answer for the held text was not kept. A
    // scale the attribute already has gives eOk, though the held text was still offered it.
    return WzDbObjectContextPE::addContext(pObject, pContext);
}

const WzRxClass* WzDbObjectContextTextPE::contextDataClass(const WzString&) const
{
    // The multiline attribute form is text data too.
    return WzDbTextObjectContextData::desc();
}
