/*
 * Keeps an object's per-scale data: the generic extension finds the object's data set, then the
 * list for the context's collection, and adds, removes or looks up entries there. Derived
 * extensions mainly supply createContextData, which addContext calls after finding or making the
 * list. The ratio helpers below serve those overrides. The entity's side reads the same lists to
 * choose the data for the current scale, falling back to the list's default, and to merge entries
 * that share a scale.
 */
#include "database/annotation/WzDbObjectContextPE.h"

#include <cmath>
#include <map>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

// The interface and WzDbObjectContextPE have pure virtual methods and so get no creator; only the
// default extension can be instantiated here.
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextInterface, WzRxObject, WzDbObjectContextInterface)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextDefaultPE, WzDbObjectContextInterface, WzDbObjectContextDefaultPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextDefaultPE, &WzDbObjectContextDefaultPE::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextPE, WzDbObjectContextInterface, WzDbObjectContextPE)

namespace
{
WzDbContextDataList* contextListOf(const WzDbObject* pObject, const WzDbObjectContext* pContext, WzDbContextDataSet** ppSet)
{
    WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    // The set is handed out before the context is tested, so callers can tell a missing set from a
    // missing list or context.
    if (ppSet) *ppSet = pSet;
    if (!pSet || !pContext) return nullptr;
    return pSet->findCollection(pContext->collectionName());
}
} // namespace

WzRxObjectPtr WzDbObjectContextDefaultPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextDefaultPE>::createObject());
}

WzResult WzDbObjectContextDefaultPE::addContext(WzDbObject*, WzDbObjectContext*) const
{
    return eNotApplicable;
}

WzResult WzDbObjectContextDefaultPE::removeContext(WzDbObject*, const WzDbObjectContext*) const
{
    return eNotApplicable;
}

bool WzDbObjectContextPE::supportsCollection(const WzDbObject* pObject, const WzString& collectionName) const
{
    const WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    return pSet && pSet->findCollection(collectionName) != nullptr;
}

bool WzDbObjectContextPE::hasContext(const WzDbObject* pObject, const WzDbObjectContext* pContext) const
{
    const WzDbContextDataList* pList = contextListOf(pObject, pContext, nullptr);
    return pList && pList->hasContext(pContext);
}

WzDbContextDataList* WzDbObjectContextPE::findOrAddList(WzDbObject* pObject, const WzDbObjectContext* pContext,
                                                         WzDbContextDataSet*& pSet, WzResult& result)
{
    WzDbContextDataList* pList = contextListOf(pObject, pContext, &pSet);
    // A missing set is reported ahead of a missing context when both apply.
    result = !pSet ? eNotImplementedYet : !pContext ? eInvalidInput : eOk;
    if (result != eOk || pList) return pList;
    auto pNew = std::make_unique<WzDbContextDataList>(pContext->collectionName());
    // The raw pointer is taken before the move, which empties pNew; from then on the set owns the
    // list.
    pList = pNew.get();
    pSet->addCollection(std::move(pNew));
    return pList;
}

WzDbObjectContextDataPtr WzDbObjectContextPE::createAgainstDefault(const WzDbObject* pObject,
                                                                   const WzDbContextDataList* pList,
                                                                   WzDbObjectContext* pContext) const
{
    const WzDbObjectContextDataPtr pDefault = pList->defaultData();
    const WzDbObjectContextPtr pDefaultContext = pDefault ? pDefault->context() : nullptr;
    // Three cases: no default data makes the new context its own reference, giving a ratio of 1;
    // default data with a context gives that context; default data without one gives null, and
    // wzRescaleRatio then refuses. pDefaultContext holds the reference alive during the call.
    return createContextData(pObject, pContext, pDefault ? pDefaultContext.get() : pContext);
}

WzResult WzDbObjectContextPE::addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const
{
    WzDbContextDataSet* pSet = nullptr;
    WzResult result = eOk;
    WzDbContextDataList* pList = findOrAddList(pObject, pContext, pSet, result);
    if (!pList) return result;
    // Tested before any data is made, so adding a scale twice is a success that leaves the
    // existing entry alone.
    if (pList->hasContext(pContext)) return eOk;
    const WzDbObjectContextDataPtr pData = createAgainstDefault(pObject, pList, pContext);
    if (!pData) return eNotApplicable;
    // The test must precede add: only the first entry is made the default this way.
    if (pList->isEmpty()) pData->setIsDefault(true);
    WzDbObject::requireWriteOpen(pObject, true, true);
    pList->add(pData.get());
    // pSet cannot be null here, since a list is only ever found in or added to a set.
    if (pObject->isDatabaseResident()) pSet->writeToExtensionDictionary(pObject);
    return eOk;
}

WzResult WzDbObjectContextPE::removeContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const
{
    WzDbContextDataSet* pSet = nullptr;
    WzDbContextDataList* pList = contextListOf(pObject, pContext, &pSet);
    // A null context also ends here, because contextListOf gives no list for it; pContext can be
    // used freely below.
    if (!pSet || !pList) return eNotImplementedYet;
    WzDbObject::requireWriteOpen(pObject, true, true);
    // Only annotation scales, matched without regard to case, go on to update the object; in other
    // collections the entry is just removed.
    if (pContext->collectionName().compareNoCase(WzString(kWzAnnotationScalesCollection)) != 0)
        return pList->remove(pContext);
    // This pointer keeps the old default data alive after its removal from the list, as
    // applyContextData still needs it.
    const WzDbObjectContextDataPtr pOldDefault = pList->defaultData();
    const WzResult result = pList->remove(pContext);
    const WzDbObjectContextDataPtr pNewDefault = pList->defaultData();
    // The object changes only when the default really moved. Removing a scale that was not the
    // default, or the last one so that no default remains, leaves its properties as they are.
    if (result == eOk && pNewDefault && pNewDefault != pOldDefault)
        if (auto* pImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pObject)))
            pImpl->applyContextData(pObject, pNewDefault.get(), pOldDefault.get());
    return result;
}

WzResult WzDbObjectContextPE::setDefaultContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const
{
    WzDbContextDataSet* pSet = nullptr;
    WzDbContextDataList* pList = contextListOf(pObject, pContext, &pSet);
    if (!pSet) return eNotImplementedYet;
    // A null context or a collection without a list changes nothing and still answers eOk.
    if (pList) pList->setDefault(pContext);
    return eOk;
}

WzDbObjectContextDataPtr WzDbObjectContextPE::getDefaultContextData(const WzDbObject* pObject,
                                                                    const WzString& collectionName) const
{
    const WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(collectionName) : nullptr;
    if (!pList) return nullptr;
    if (WzDbObjectContextDataPtr p = pList->defaultData()) return p;
    // With entries but none marked as default, the first entry stands in.
    return pList->isEmpty() ? nullptr : pList->entry(0).m_pData;
}

WzDbObjectContextDataPtr WzDbObjectContextPE::getContextData(const WzDbObject* pObject,
                                                             const WzDbObjectContext* pContext) const
{
    const WzDbContextDataList* pList = contextListOf(pObject, pContext, nullptr);
    return pList ? pList->dataFor(pContext) : nullptr;
}

bool wzUsableScaleRatio(const WzDbObjectContext* pContext, double& ratio)
{
    const auto* pScale = dynamic_cast<const WzDbAnnotationScale*>(pContext);
    // The cast gives null for a null context or another kind of context. The magnitude test keeps
    // later divisions away from zero, and a negative ratio passes it.
    return pScale && pScale->scaleRatio(ratio) == eOk && std::isfinite(ratio) && std::fabs(ratio) > 1e-10;
}

bool wzRescaleRatio(const WzDbObjectContext* pReference, const WzDbObjectContext* pContext, double& r)
{
    // Local variables take both ratios, so r is written only on success. From 0.5 to 0.25, r is 2.
    double from = 0.0, to = 0.0;
    if (!wzUsableScaleRatio(pReference, from) || !wzUsableScaleRatio(pContext, to)) return false;
    r = from / to;
    return true;
}

WzDbObjectContextInterfacePtr queryObjectContextInterface(const WzDbObject* pObject)
{
    // Without a class descriptor for the interface there is nothing to cast to, so the answer is
    // null as for a null object.
    if (!pObject || !WzDbObjectContextInterface::desc()) return nullptr;
    return tryCast<WzDbObjectContextInterface>(pObject);
}

// --- the entity's side -----------------------------------------------------------------

WzDbObjectContextDataPtr WzDbEntityImpl::currentScaleContextData(const WzDbObject* pEntity) const
{
    WzDbDatabase* pDb = pEntity ? pEntity->database() : nullptr;
    if (!pDb) return nullptr;
    // Runs for every accessor of an annotative entity while drawing: no
    // allocation, one pass over the entity's scales.
    static const WzString kScales(kWzAnnotationScalesCollection);
    const WzDbContextDataSet* pSet = wzContextDataSet(pEntity);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(kScales) : nullptr;
    if (!pList || pList->isEmpty()) return nullptr;
    WzDbObjectContextPtr pScale;
    // While the file is being read pScale stays null, and the default data is the answer.
    if (!pDb->impl()->isReadingFile())
    {
        // With TILEMODE on, the scale collection is asked for the current context of this entity;
        // otherwise the database's current annotation scale counts.
        if (pDb->getTILEMODE())
        {
            if (WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb))
                pScale = pScales->currentContext(pEntity);
        }
        else
            pScale = WzDbObjectContextPtr(pDb->currentAnnotationScale().get());
    }
    // An entity without data for the current scale falls through to its default data.
    if (pScale)
        if (WzDbObjectContextDataPtr p = pList->dataFor(pScale.get())) return p;
    return pList->defaultData();
}

void WzDbEntityImpl::dropDuplicateScaleContexts(WzDbObject*, int)
{
    WzDbContextDataList* pList =
        m_pContextDataSet ? m_pContextDataSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    if (!pList) return;
    std::vector<WzDbContextDataEntry> kept;
    // The first entry of each scale, by scale: one look-up per entry however
    // many scales the object has.
    std::map<WzDbObjectId, std::size_t> firstOfScale;
    for (std::size_t i = 0; i < pList->size(); ++i)
    {
        const WzDbContextDataEntry& e = pList->entry(i);
        const WzDbObjectContextPtr pContext = e.m_pData ? e.m_pData->context() : nullptr;
        // An entry without data or context has no scale to compare, so it is kept as it is.
        if (!pContext)
        {
            kept.push_back(e);
            continue;
        }
        // kept.size() is the index this entry will get if it is pushed next. For scales A, B, A
        // the map holds A at 0 and B at 1, and the third entry finds index 0.
        const auto [at, first] = firstOfScale.emplace(pContext->contextId(), kept.size());
        if (first)
        {
            kept.push_back(e);
            continue;
        }
        WzDbContextDataEntry& earlier = kept[at->second];
        // A dropped duplicate passes its default mark to the entry that stays, so the list does
        // not lose its default.
        if (e.m_pData->isDefault() && !earlier.m_pData->isDefault()) earlier.m_pData->setIsDefault(true);
    }
    // No duplicates: the list is left untouched rather than rebuilt.
    if (kept.size() == pList->size()) return;
    pList->clear();
    for (WzDbContextDataEntry& e : kept)
    {
        // Entries keep their stored ids.
        pList->add(e.m_pData.get());
        // add receives only the data, so the id is put back on the entry just appended, the last
        // one.
        pList->entry(pList->size() - 1).m_dataId = e.m_dataId;
    }
}

const WzRxClass* WzDbObjectContextPE::contextDataClass(const WzString&) const
{
    return nullptr;
}
