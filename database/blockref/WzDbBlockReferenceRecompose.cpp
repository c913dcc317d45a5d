// After a read: annotative objects that a save for an older version split
// into one copy per annotation scale (an anonymous block shown by a block
// reference marked with the decomposition) are put together again. Before
// such a save: the attributes of an annotative reference keep only the scale
// saved. Each copy
// lies on a layer made for its scale, whose scale record names the scale and
// the layer to go back to; a copy becomes that scale's data of the rebuilt
// object, which takes over the reference's identity.

#include <memory>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// A reference carrying xdata under one of these names is rebuilt as a whole object by
// wzRecomposeAnnotative; the first name found settles it.
const char16_t* const kRecomposeMarkers[] = {u"AcadAnnotativeDecomposition", u"AcadAnnotativeMTextDecomposition",
                                             u"AcadNonAnnoHatchDecomposition"};
// Looked up only when none of kRecomposeMarkers is present; it sends the reference to
// wzRecomposeAnnotativeAttributes, which keeps a block reference and merges just its attributes'
// scale data.
const char16_t* const kAttributeMarker = u"AcadAnnotativeAttributeDecomposition";

// The collection name under which the scale data lists are found and created here. The static is
// built on the first call and then shared, so lookups do not construct a new string.
const WzString& scalesKey()
{
    static const WzString kName(kWzAnnotationScalesCollection);
    return kName;
}

// Gives null alike for a null id, a failed open and an object of another class, so callers need a
// single pointer test. Erased objects open only when openErased is passed as true.
template <class T>
WzSmartPtr<T> openRecomposed(const WzDbObjectId& id, int mode = WzDb::kForRead, bool openErased = false)
{
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, mode, openErased) != eOk || !pObject) return nullptr;
    return tryCast<T>(pObject.get());
}

// The scale a per-scale layer records (first item of its scale record) and
// the layer to restore (second item); nulls for other layers. An erased
// layer still tells (its record goes with it).
std::pair<WzDbObjectId, WzDbObjectId> scaleRecordOf(const WzDbObjectId& layerId)
{
    const WzSmartPtr<WzDbObject> pLayer = openRecomposed<WzDbObject>(layerId, WzDb::kForRead, true);
    const WzSmartPtr<WzDbDictionary> pDict =
        pLayer ? openRecomposed<WzDbDictionary>(pLayer->extensionDictionary(), WzDb::kForRead, true) : nullptr;
    WzDbObjectId recordId;
    // A layer without the extension dictionary or without this record yields two null ids, which
    // callers read as "not a per-scale layer".
    if (!pDict || !pDict->getAt(WzString(u"ASDK_XREC_ANNO_SCALE_INFO"), recordId)) return {};
    const WzSmartPtr<WzDbXrecord> pRecord = openRecomposed<WzDbXrecord>(recordId, WzDb::kForRead, true);
    WzResult status = eOk;
    const WzResBufPtr pChain = pRecord ? pRecord->dataChain(&status) : nullptr;
    // Items that hold ids, in order: the scale, then the layer.
    WzDbObjectId ids[2];
    int n = 0;
    // Only codes 330 to 369 count as ids; other items are stepped over. A chain with codes 70,
    // 340, 330 puts the 340 item in ids[0] and the 330 item in ids[1]. With a single id the second
    // stays null, and the loop stops once two are found.
    for (const WzResBuf* p = pChain.get(); p && n < 2; p = p->next().get())
        if (p->typeCode() >= 330 && p->typeCode() < 370) ids[n++] = p->objectId(layerId.database());
    return {ids[0], ids[1]};
}

// Finds the context by walking the database's scale collection and comparing context ids. Null
// comes back for a null scale id, a missing collection or a scale that the collection does not
// hold, and the caller then passes over that copy.
WzDbObjectContextPtr contextOfScale(WzDbDatabase* pDb, const WzDbObjectId& scaleId)
{
    WzDbAnnotationScaleCollection* pScales = scaleId.isNull() ? nullptr : annotationScaleCollection(pDb);
    if (!pScales) return nullptr;
    for (WzDbObjectContextCollectionIteratorPtr it = pScales->newIterator(); !it->done(); it->next())
        if (WzDbObjectContextPtr pContext = it->context(); pContext && pContext->contextId() == scaleId)
            return pContext;
    return nullptr;
}

// The scale of the reference's default data: the default of the rebuilt object.
WzDbObjectId defaultScaleOf(const WzDbObject* pReference)
{
    // The reference may lack the set, the scales list or a default entry; each gap leads to a null
    // id, which makes wzRecomposeAnnotative settle on the first usable copy as default.
    const WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(scalesKey()) : nullptr;
    const WzDbObjectContextDataPtr pDefault = pList ? pList->defaultData() : nullptr;
    return pDefault ? pDefault->scaleId() : WzDbObjectId();
}

// Removed references leave null slots in a block's list.
bool listsLiveReference(const WzDbBlockTableRecord* pBlock)
{
    const WzDbObjectIdArray ids = pBlock->blockReferenceIds();
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (!ids[i].isNull() && !ids[i].isErased()) return true;
    return false;
}

// A copy of a multiline attribute that came without its embedded multiline
// text takes a copy of the source's.
void keepEmbeddedMText(const WzDbAttribute* pSource, WzDbAttribute* pCopy)
{
    const auto* pFrom = static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pSource));
    auto* pTo = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pCopy));
    // Fills a gap only: a copy that already has its embedded text keeps it, and a source without
    // one has nothing to give.
    if (!pFrom->m_pMText || pTo->m_pMText) return;
    // The text is cloned so that source and copy do not share one object; the type goes along with
    // it so that both members of the copy agree.
    pTo->m_pMText = pFrom->m_pMText->cloneObject();
    pTo->m_mtextType = pFrom->m_mtextType;
}

// The embedded multiline text of a multiline attribute keeps the multiline
// part of each of the attribute's scale data, in the attribute's order.
void giveScalesToEmbeddedMText(WzDbAttribute* pAttribute)
{
    auto* pImpl = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute));
    auto* pMText = dynamic_cast<WzDbObject*>(pImpl->m_pMText.get());
    const WzDbContextDataSet* pFromSet = wzContextDataSet(pAttribute);
    const WzDbContextDataList* pFrom = pFromSet ? pFromSet->findCollection(scalesKey()) : nullptr;
    WzDbContextDataSet* pSet = pMText ? wzContextDataSet(pMText) : nullptr;
    // Nothing is touched unless there is scale data to hand over and an embedded text with a set
    // to receive it, so existing data of the text is not purged for nothing.
    if (!pFrom || pFrom->isEmpty() || !pSet) return;
    // Old entries are purged from an existing list, or a new list is added; either way the lookup
    // that follows has a list to fill.
    if (WzDbContextDataList* pOld = pSet->findCollection(scalesKey()))
        pOld->purge(true);
    else
        pSet->addCollection(std::make_unique<WzDbContextDataList>(scalesKey()));
    WzDbContextDataList* pTo = pSet->findCollection(scalesKey());
    for (std::size_t e = 0; e < pFrom->size(); ++e)
    {
        // Entries of another data class, or without a multiline part, are passed over, so the text
        // may end up with fewer scales than the attribute.
        const auto* pData = dynamic_cast<const WzDbMTextAttributeObjectContextData*>(pFrom->entry(e).m_pData.get());
        if (const WzDbMTextObjectContextDataPtr pBox = pData ? pData->mtextContextData() : nullptr)
            pTo->add(pBox.get());
    }
}

// Tells whether the object has context data at all, whatever the collection;
// wzRecomposeAnnotativeObjects uses it to drop references before looking at their markers.
bool hasRecomposeScaleData(const WzDbObject* pObject)
{
    const WzDbContextDataSet* pSet = wzContextDataSet(pObject);
    return pSet && !pSet->isEmpty();
}
} // namespace

// For each attribute with scale data, picks one entry to keep, removes the entries of other
// scales, applies the kept data to the attribute and writes the reduced set out. Attributes
// without scale data are left as they are.
void wzReduceAttributesToScale(WzDbBlockReference* pReference, const WzDbObjectId& scaleId)
{
    WzDbDatabase* pDb = pReference->database();
    for (WzDbObjectIteratorPtr it = pReference->attributeIterator(); !it->done(); it->step(true, true))
    {
        const WzSmartPtr<WzDbAttribute> pAttribute = tryCast<WzDbAttribute>(it->entity(WzDb::kForWrite, false).get());
        WzDbContextDataSet* pSet = pAttribute ? wzContextDataSet(pAttribute.get()) : nullptr;
        WzDbContextDataList* pList = pSet ? pSet->findCollection(scalesKey()) : nullptr;
        if (!pList || pList->isEmpty()) continue;
        // The choice falls back in steps: the entry for scaleId, then the list's default, then the
        // first entry. With scales A and B, B being default, a request for C gives index -1 and
        // keeps B.
        const int at = pList->indexOf(scaleId);
        WzDbObjectContextDataPtr pKeep = at >= 0 ? pList->entry(std::size_t(at)).m_pData : pList->defaultData();
        if (!pKeep) pKeep = pList->entry(0).m_pData;
        const WzDbObjectContextPtr pKept = pKeep ? pKeep->context() : nullptr;
        // Without a context there is no scale to compare the others with, so the attribute keeps
        // its whole list.
        if (!pKept) continue;
        // Runs from the last entry to the first, because removing an entry shifts those after it.
        // With three entries k takes 2, 1, 0, and testing before the decrement ends the unsigned
        // count at zero.
        for (std::size_t k = pList->size(); k-- > 0;)
        {
            const WzDbObjectContextDataPtr pOther = pList->entry(k).m_pData;
            const WzDbObjectContextPtr pContext = pOther ? pOther->context() : nullptr;
            // Compared by context id, not by pointer. Entries that have no context are not
            // removed.
            if (pContext && pContext->contextId() != pKept->contextId()) pList->remove(pContext.get());
        }
        // The former default may be among the removed entries, so the survivor is made the default
        // before its data is applied to the attribute.
        pList->setDefault(pKept.get());
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))
            ->applyContextData(pAttribute.get(), pKeep.get(), nullptr);
        // Multiline attributes are also marked in xdata and entered in the database's recompose
        // list, so that a later read can find them. The list entry needs a database; the mark is
        // written even without one.
        if (pAttribute->isMTextAttribute())
        {
            writeAnnotativeXData(pAttribute.get(), true, WzString(u"AcadMAttdefInAnnoBlockDecomposition"));
            if (pDb) pDb->impl()->addToRecomposeList(pAttribute->objectId());
        }
        // Comes last, so that the extension dictionary receives the list after the removals and
        // with its new default.
        pSet->writeToExtensionDictionary(pAttribute.get());
    }
}

// Treats each block reference inside the referenced block as the copy for one scale, and reduces
// its attributes to that scale. The ids are gathered first and the block is released at the end of
// the inner scope, before the copies are opened for write.
void wzReduceCopiesAttributes(const WzDbObjectId& referenceId)
{
    std::vector<WzDbObjectId> copies;
    {
        const WzSmartPtr<WzDbBlockReference> pReference = openRecomposed<WzDbBlockReference>(referenceId);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            pReference ? openRecomposed<WzDbBlockTableRecord>(pReference->blockTableRecord()) : nullptr;
        if (!pBlock) return;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            copies.push_back(it->objectId());
    }
    for (const WzDbObjectId& id : copies)
    {
        const WzSmartPtr<WzDbBlockReference> pCopy = openRecomposed<WzDbBlockReference>(id, WzDb::kForWrite);
        const WzDbContextDataSet* pSet = pCopy ? wzContextDataSet(pCopy.get()) : nullptr;
        const WzDbContextDataList* pList = pSet ? pSet->findCollection(scalesKey()) : nullptr;
        // The first entry stands for the copy's scale. Entities that are not block references, and
        // copies without scale data, arrive here as null and are skipped.
        const WzDbObjectContextDataPtr pData = pList && !pList->isEmpty() ? pList->entry(0).m_pData : nullptr;
        const WzDbObjectContextPtr pContext = pData ? pData->context() : nullptr;
        if (pContext) wzReduceAttributesToScale(pCopy.get(), pContext->contextId());
    }
}

// Builds a new object from the per-scale copies in the reference's block, then gives it the
// reference's identity. Each return of false comes before the reference is upgraded or its
// identity moved, so on false the reference still stands in its place.
bool wzRecomposeAnnotative(WzDbBlockReference* pReference)
{
    WzDbBlockReferenceImpl* p = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pReference));
    WzDbDatabase* pDb = p->m_pDatabase;
    std::vector<WzSmartPtr<WzDbEntity>> copies;
    {
        // Not held open: the block's list of references changes below.
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
        if (!pDb || !pBlock) return false;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            if (const auto pCopy = tryCast<WzDbEntity>(it->entity(WzDb::kForRead, false).get())) copies.push_back(pCopy);
    }
    if (copies.empty()) return false;

    // The rebuilt object starts as the first copy, without scale data.
    const WzSmartPtr<WzDbEntity> pRebuilt =
        checkedCast<WzDbEntity>(copies.front()->dynamicClass()->createObject().get());
    // Contents come from the first copy, so properties that do not depend on scale are taken from
    // it alone; the other copies contribute only context data.
    pRebuilt->copyContentsFrom(copies.front().get());
    WzDbContextDataSet* pSet = wzContextDataSet(pRebuilt.get());
    const WzDbObjectContextPEPtr pPE = tryCast<WzDbObjectContextPE>(queryObjectContextInterface(pRebuilt.get()).get());
    // A class without a context data set or without the context extension cannot hold several
    // scales, so the rebuild is given up.
    if (!pSet || !pPE) return false;
    // Scale data brought over from the first copy is discarded, since the loop below makes an
    // entry for each copy, the first included.
    if (WzDbContextDataList* pOld = pSet->findCollection(scalesKey())) pOld->clear();
    else pSet->addCollection(std::make_unique<WzDbContextDataList>(scalesKey()));
    WzDbContextDataList* pList = pSet->findCollection(scalesKey());

    const WzDbObjectId defaultScale = defaultScaleOf(pReference);
    WzDbObjectId restoreLayer;
    WzDbObjectContextDataPtr pDefault;
    for (const WzSmartPtr<WzDbEntity>& pCopy : copies)
    {
        const auto [scaleId, fromLayer] = scaleRecordOf(pCopy->layerId());
        const WzDbObjectContextPtr pContext = contextOfScale(pDb, scaleId);
        // Copies on a layer that names no known scale are ignored, and for two copies of the same
        // scale the first one counts.
        if (!pContext || pList->hasContext(pContext.get())) continue;
        const WzDbObjectContextDataPtr pData = pPE->createContextData(pCopy.get(), pContext.get(), pContext.get());
        if (!pData) continue;
        // The layer to go back to comes from the first usable copy that names one; later copies do
        // not override it.
        if (restoreLayer.isNull()) restoreLayer = fromLayer;
        // The first data is default for the time being, and the copy matching the reference's
        // default scale takes over. With copies at 1:1, 1:2 and 1:4 and default 1:2, the flag goes
        // to 1:1 and then moves to 1:2. If no copy matches, the first one stays default.
        if (!pDefault || scaleId == defaultScale)
        {
            if (pDefault) pDefault->setIsDefault(false);
            pDefault = pData;
            pData->setIsDefault(true);
        }
        pList->add(pData.get());
    }
    // None of the copies gave usable data. Past this point pDefault is set, because it is assigned
    // before the first add.
    if (pList->isEmpty()) return false;
    auto* pRebuiltImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pRebuilt.get()));
    pRebuiltImpl->applyContextData(pRebuilt.get(), pDefault.get(), nullptr);
    // If the recorded layer is missing or erased, the rebuilt object stays on the layer it already
    // has.
    if (!restoreLayer.isNull() && !restoreLayer.isErased()) pRebuiltImpl->m_layerId = restoreLayer;
    writeAnnotativeXData(pRebuilt.get(), true);
    // Releases the copies, which are open for read, before their block is opened for write and
    // perhaps erased.
    copies.clear();
    if (!pReference->isWriteEnabled()) pReference->upgradeOpen();
    // Taken before the identity moves, because the block is still needed afterwards for the
    // cleanup.
    const WzDbObjectId blockId = p->m_blockRecordId;
    pReference->transferIdentityTo(pRebuilt.get(), false, false);
    // The anonymous block served the older version only.
    if (const WzSmartPtr<WzDbBlockTableRecord> pDone = openRecomposed<WzDbBlockTableRecord>(blockId, WzDb::kForWrite))
        if (pDone->isAnonymous() && !listsLiveReference(pDone.get())) pDone->erase(true);
    return true;
}

// Clones the first nested reference, merges the scale data of matching attributes from the nested
// references into it, and puts the clone in place of the outer reference. False is returned only
// before the outer reference is changed.
bool wzRecomposeAnnotativeAttributes(WzDbBlockReference* pReference)
{
    WzDbBlockReferenceImpl* p = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pReference));
    // One nested reference per scale.
    std::vector<WzSmartPtr<WzDbBlockReference>> nested;
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
        if (!p->m_pDatabase || !pBlock) return false;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            if (const auto pNested = tryCast<WzDbBlockReference>(it->entity(WzDb::kForRead, false).get()))
                nested.push_back(pNested);
    }
    if (nested.empty()) return false;
    const WzSmartPtr<WzDbBlockReference> pClone =
        checkedCast<WzDbBlockReference>(nested.front()->dynamicClass()->createObject().get());
    pClone->copyContentsFrom(nested.front().get());

    // The clone's attributes, by position, gather the scale data of the
    // attributes at that position in every nested reference.
    std::vector<WzSmartPtr<WzDbAttribute>> targets;
    for (WzDbObjectIteratorPtr it = pClone->attributeIterator(); !it->done(); it->step(true, true))
        if (const auto pAttribute = tryCast<WzDbAttribute>(it->entity(WzDb::kForWrite, false).get()))
            targets.push_back(pAttribute);
    for (const WzSmartPtr<WzDbBlockReference>& pNested : nested)
    {
        std::size_t k = 0;
        // Attributes are paired by position, not by tag, so the nested references must list them
        // in the same order. Those beyond the clone's count are ignored.
        for (WzDbObjectIteratorPtr it = pNested->attributeIterator(); !it->done() && k < targets.size();
             it->step(true, true), ++k)
        {
            const auto pSource = tryCast<WzDbAttribute>(it->entity(WzDb::kForRead, false).get());
            // Only the first nested reference is asked, since the clone was copied from it.
            if (pSource && pNested == nested.front()) keepEmbeddedMText(pSource.get(), targets[k].get());
            const WzDbContextDataSet* pFrom = pSource ? wzContextDataSet(pSource.get()) : nullptr;
            const WzDbContextDataList* pFromList = pFrom ? pFrom->findCollection(scalesKey()) : nullptr;
            WzDbContextDataSet* pTo = wzContextDataSet(targets[k].get());
            if (!pFromList || !pTo) continue;
            if (!pTo->findCollection(scalesKey())) pTo->addCollection(std::make_unique<WzDbContextDataList>(scalesKey()));
            WzDbContextDataList* pToList = pTo->findCollection(scalesKey());
            for (std::size_t e = 0; e < pFromList->size(); ++e)
            {
                const WzDbObjectContextDataPtr pData = pFromList->entry(e).m_pData;
                const WzDbObjectContextPtr pContext = pData ? pData->context() : nullptr;
                // The first data met for a scale stays. If the first nested reference gives 1:1
                // and the second gives 1:1 and 1:2, the target ends with 1:1 from the first and
                // 1:2 from the second.
                if (!pContext || pToList->hasContext(pContext.get())) continue;
                pToList->add(pData.get());
            }
        }
    }
    for (const WzSmartPtr<WzDbAttribute>& pAttribute : targets)
    {
        // Has to follow the merge above: the embedded text takes its scales from the attribute's
        // list, which is complete only now.
        if (pAttribute->isMTextAttribute()) giveScalesToEmbeddedMText(pAttribute.get());
        const WzDbObjectId layer = pAttribute->layerId();
        // An attribute moves only if its layer has been erased. scaleRecordOf can still read an
        // erased layer, which is how the layer to go back to is found.
        if (layer.isNull() || !layer.isErased()) continue;
        const WzDbObjectId back = scaleRecordOf(layer).second;
        if (!back.isNull() && !back.isErased())
            static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()))->m_layerId = back;
    }
    // Lets go of the attributes open for write and of the nested references before the clone takes
    // over the identity.
    targets.clear();
    nested.clear();
    if (!pReference->isWriteEnabled()) pReference->upgradeOpen();
    pReference->transferIdentityTo(pClone.get(), false, false);
    // The clone's attributes were copies outside the database: they join it
    // with the clone, which takes its place in its block's list.
    auto* pCloneImpl = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pClone.get()));
    // Attaching comes first so that the attributes are in the database when the sequence end is
    // added and the clone is registered with its block.
    if (!pCloneImpl->holdsIds()) pCloneImpl->attachToDatabase();
    if (pCloneImpl->needsSequenceEnd()) pCloneImpl->ensureSequenceEnd(pClone.get());
    pCloneImpl->registerWithBlock();
    return true;
}

// Works from the list stored under the named objects dictionary and returns quietly if that list
// is absent. The ids are copied out first, so the rebuilds do not run while the chain is being
// walked.
void wzRecomposeAnnotativeObjects(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const WzSmartPtr<WzDbDictionary> pNamed = openRecomposed<WzDbDictionary>(pDb->namedObjectsDictionaryId());
    WzDbObjectId dataId;
    if (!pNamed || !pNamed->getAt(WzString(u"ACDB_RECOMPOSE_DATA"), dataId)) return;
    const WzSmartPtr<WzDbXrecord> pData = openRecomposed<WzDbXrecord>(dataId);
    WzResult status = eOk;
    const WzResBufPtr pChain = pData ? pData->dataChain(&status) : nullptr;
    WzDbObjectIdArray ids;
    for (const WzResBuf* p = pChain.get(); p; p = p->next().get())
        if (p->typeCode() == 330) ids.append(p->objectId(pDb));
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        // The try block sits inside the loop, so an error ends the work on one reference only and
        // the remaining ids are still handled.
        try
        {
            const WzSmartPtr<WzDbBlockReference> pReference =
                openRecomposed<WzDbBlockReference>(ids[i], WzDb::kForWrite);
            if (!pReference || !hasRecomposeScaleData(pReference.get())) continue;
            bool marked = false;
            for (const char16_t* marker : kRecomposeMarkers)
                if (pReference->xData(WzString(marker)))
                {
                    marked = true;
                    break;
                }
            // A whole-object marker wins over the attribute marker. A reference with neither is
            // left alone.
            if (marked)
                wzRecomposeAnnotative(pReference.get());
            else if (pReference->xData(WzString(kAttributeMarker)))
                wzRecomposeAnnotativeAttributes(pReference.get());
        }
        catch (const WzError& error)
        {
            // One object that cannot be rebuilt stays as it was read.
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(error.code());
        }
    }
}
