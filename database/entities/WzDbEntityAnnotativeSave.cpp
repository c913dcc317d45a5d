// Annotative entities saved for versions that know no annotation scales: an
// entity shown at several scales becomes an anonymous block with one copy per
// scale, each copy on a layer made for its scale; an entity of one scale
// moves onto that scale's layer.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbScale.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/registry/WzDbClassTable.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzNumberFormat.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// These strings are stored in drawings, so a changed one would no longer match layers and blocks
// saved earlier. The first is the xrecord key that makeScaleLayer writes and recordedScaleInfoOf
// reads; the second marks both scale layers and block references.
const char16_t* const kScaleInfoKey = u"ASDK_XREC_ANNO_SCALE_INFO";
const char16_t* const kDecompositionApp = u"AcadAnnotativeDecomposition";
const char16_t* const kMTextDecompositionApp = u"AcadAnnotativeMTextDecomposition";

template <class T>
WzSmartPtr<T> openAs(const WzDbObjectId& id, int mode = WzDb::kForRead)
{
    // A null id, a failed open and an object of another class all end as a null pointer, so
    // callers need only one test.
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, mode) != eOk) return WzSmartPtr<T>();
    return WzSmartPtr<T>(dynamic_cast<T*>(pObject.get()));
}

// The scale a per-scale layer records and the layer it was copied from (the
// second and third groups of its scale xrecord); nulls for other layers.
std::pair<WzDbObjectId, WzDbObjectId> recordedScaleInfoOf(const WzDbObjectId& layerId)
{
    const WzDbObjectPtr pLayer = openAs<WzDbObject>(layerId);
    const WzSmartPtr<WzDbDictionary> pDict = pLayer ? openAs<WzDbDictionary>(pLayer->extensionDictionary()) : nullptr;
    WzDbObjectId xrecordId;
    if (!pDict || !pDict->getAt(WzString(kScaleInfoKey), xrecordId)) return {};
    const WzSmartPtr<WzDbXrecord> pXrecord = openAs<WzDbXrecord>(xrecordId);
    WzResult status = eOk;
    const WzResBufPtr pData = pXrecord ? pXrecord->dataChain(&status) : nullptr;
    const WzResBufPtr pSecond = pData ? pData->next() : nullptr;
    // The groups are found by position: the head is stepped over and the second must be a 340. If
    // only the third is unsuitable, the scale is still answered, with a null source layer.
    if (!pSecond || pSecond->typeCode() != 340) return {};
    const WzResBufPtr pThird = pSecond->next();
    const WzDbObjectId from = pThird && pThird->typeCode() == 340 ? pThird->objectId(layerId.database()) : WzDbObjectId();
    return {pSecond->objectId(layerId.database()), from};
}

WzDbObjectId recordedScaleOf(const WzDbObjectId& layerId)
{
    return recordedScaleInfoOf(layerId).first;
}

// The annotation scale context bound to a scale object; null when none is.
WzDbObjectContextPtr scaleContextOf(WzDbDatabase* pDb, const WzDbObjectId& scaleId)
{
    WzDbAnnotationScaleCollection* pScales = scaleId.isNull() ? nullptr : annotationScaleCollection(pDb);
    if (!pScales) return nullptr;
    // Matches by the id of the scale object, not by name or ratio, so two scales of equal ratio
    // stay distinct.
    for (WzDbObjectContextCollectionIteratorPtr it = pScales->newIterator(); !it->done(); it->next())
    {
        WzDbObjectContextPtr pContext = it->context();
        if (pContext && pContext->contextId() == scaleId) return pContext;
    }
    return nullptr;
}

// "LAYER @ s" and, for n above 0, "LAYER @ s (n)".
WzString scaleLayerName(const WzString& layer, const WzString& scaleText, int n)
{
    WzString name;
    if (n == 0)
        name.format(u"%ls @ %ls", layer.chars(), scaleText.chars());
    else
        name.format(u"%ls @ %ls (%d)", layer.chars(), scaleText.chars(), n);
    return name;
}

// The reciprocal of the scale's factor (paper over drawing units) with four
// significant digits: "2" for 1:2.
WzString scaleText(const WzDbScale* pScale)
{
    // A drawing value near zero would make the division meaningless, so the factor becomes 0 and
    // so does the text. One paper unit to 48 drawing units gives a factor of 0.0208 and the text
    // "48". Ratios that agree in four digits share one text, which is why putOnScaleLayer compares
    // recorded scale ids and not only names.
    const double drawing = pScale->drawingUnits();
    const double factor = std::abs(drawing) < 1e-10 ? 0.0 : pScale->paperUnits() / drawing;
    return formatDoubleString(factor != 0.0 ? 1.0 / factor : 0.0, 'g', 4, 0);
}

// A copy of the layer under the name, recording the scale and where it came
// from, marked as a layer of a decomposition.
WzDbObjectId makeScaleLayer(WzDbSymbolTable* pLayers, const WzDbObjectId& fromId, const WzString& name,
                            const WzDbObjectId& scaleId)
{
    // The contents are copied before the name is set, since the copy would otherwise bring back
    // the source layer's name. The layer joins the table before its extension dictionary is made,
    // because the dictionary is a database object that needs a resident owner.
    const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    pLayer->copyContentsFrom(fromId.openOrThrow().get());
    pLayer->setName(name);
    const WzDbObjectId id = pLayers->add(pLayer.get());
    pLayer->ensureExtensionDictionary();
    const WzSmartPtr<WzDbDictionary> pDict = openAs<WzDbDictionary>(pLayer->extensionDictionary(), WzDb::kForWrite);
    if (!pDict) throw WzError(eNotThatKindOfClass);
    WzResBufPtr pScale = WzResBuf::newBuffer(340);
    pScale->setObjectId(scaleId);
    WzResBufPtr pFrom = WzResBuf::newBuffer(340);
    pFrom->setObjectId(fromId);
    // The finished chain is 70 (1), 340 (scale), 340 (source layer), 70 (-1). recordedScaleInfoOf
    // depends on this order, so the two must change together.
    const WzResBufPtr pHead = WzResBuf::newInt16Buffer(70, 1);
    pHead->setNextBuffer(pScale.get());
    pScale->setNextBuffer(pFrom.get());
    pFrom->setNextBuffer(WzResBuf::newInt16Buffer(70, -1).get());
    const WzSmartPtr<WzDbXrecord> pXrecord = WzDbXrecord::createObject();
    pDict->setAt(WzString(kScaleInfoKey), pXrecord.get());
    const WzResult stored = pXrecord->setDataChain(pHead.get());
    if (stored != eOk) throw WzError(stored);
    // decomposeAnnotative looks for this mark to leave entities on such a layer alone, and
    // composeAnnotativeDecomposition to know that the layer's scale is to be restored.
    writeAnnotativeXData(pLayer.get(), true, WzString(kDecompositionApp));
    return id;
}

WzDbContextDataList* scaleList(WzDbEntityImpl* pImpl)
{
    // Null stands both for an entity without context data and for one whose data has no annotation
    // scales.
    WzDbContextDataSet* pSet = pImpl->contextDataSet();
    return pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
}

bool isAnnotativeObject(WzDbObject* pObject)
{
    // The class must have the extension, and the extension must also call this particular object
    // annotative.
    const WzSmartPtr<WzDbAnnotativeObjectPE> pAnnotative = tryCast<WzDbAnnotativeObjectPE>(pObject);
    return pAnnotative && pAnnotative->annotative(pObject);
}

void removeAnnotativeXData(WzDbObject* pObject)
{
    // An object without this data is left unwritten. For the others, a chain holding nothing but
    // the application name (1001) removes that application's data.
    if (!pObject->xData(WzString(u"AcadAnnotative"))) return;
    pObject->setXData(WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnotative")).get());
}

// Dimensions and feature control frames drawn for one scale: DIMSCALE
// becomes that scale's reciprocal through the override group ("DSTYLE") of
// their "ACAD" extended data.
void overrideDimScale(WzDbObject* pObject, const WzDbScale* pScale)
{
    // Objects of other classes return unchanged, so callers may pass whatever entity they have.
    // For a dimension at 1 paper unit to 50 drawing units the factor is 0.02 and DIMSCALE becomes
    // 50; a factor of 0 leaves the present value.
    const WzRxClass* pClass = pObject->dynamicClass();
    const WzRxClass* pDimension = wzDbClassDesc(WzDbClass::AcDbDimension);
    const WzRxClass* pFcf = wzDbClassDesc(WzDbClass::AcDbFcf);
    if (!pClass || !((pDimension && pClass->isDerivedFrom(pDimension)) || (pFcf && pClass->isDerivedFrom(pFcf))))
        return;
    const double drawing = pScale->drawingUnits();
    const double factor = std::abs(drawing) < 1e-10 ? 0.0 : pScale->paperUnits() / drawing;
    if (factor == 0.0) return;
    // Written as stored, unchecked: the scale itself was checked when it was made.
    setDimscaleOverride(pObject, 1.0 / factor, false);
}

WzDbObjectId contextIdOf(const WzDbObjectContextData* pData)
{
    // Accepts null data, and data whose context is gone; both give the null id that callers test
    // for.
    const WzDbObjectContextPtr pContext = pData ? pData->context() : nullptr;
    return pContext ? pContext->contextId() : WzDbObjectId();
}
} // namespace

void WzDbEntity::putOnScaleLayer(const WzDbObjectId& scaleId)
{
    requireWriteOpen();
    auto* pImpl = static_cast<WzDbEntityImpl*>(m_pImpl);
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    const WzSmartPtr<WzDbSymbolTable> pLayers =
        checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get());
    const WzSmartPtr<WzDbScale> pScale = checkedCast<WzDbScale>(scaleId.openOrThrow().get());
    const WzString text = scaleText(pScale.get());
    const WzDbObjectId layerId = pImpl->layerId();
    // An entity already on the layer of this scale must stop here: its layer name is by now "WALLS
    // @ 2", and going on would build "WALLS @ 2 @ 2".
    if (recordedScaleOf(layerId) == scaleId) return;
    const WzString layerName = checkedCast<WzDbSymbolTableRecord>(layerId.openOrThrow().get())->getName();
    const auto recordsScale = [&](const WzDbObjectId& id) { return recordedScaleOf(id) == scaleId; };

    WzDbObjectId target;
    WzString newName;
    // The name with (1) is looked up first because it exists once two scales have collided on one
    // text. Say two scales both read "2" on layer WALLS. The first gets "WALLS @ 2". The second
    // finds that name taken, renames it to "WALLS @ 2 (1)" and takes "WALLS @ 2 (2)". A third
    // finds (1) at once and goes on to (3).
    const WzDbObjectId first = pLayers->getAt(scaleLayerName(layerName, text, 1));
    if (!first.isNull())
    {
        if (recordsScale(first))
            target = first;
        else
        {
            // A free number is found before the table's entries run out.
            const int limit = int(std::min<std::uint32_t>(pLayers->entryCount(), 0x7FFFFFF0u)) + 3;
            // Stops at the first layer that records this scale or at the first free name,
            // whichever comes first. A table of k entries gets k + 2 names tried, more than it can
            // hold. The cap on the entry count keeps the addition of 3 within int.
            for (int n = 2; n <= limit && target.isNull() && newName.isEmpty(); ++n)
            {
                const WzDbObjectId id = pLayers->getAt(scaleLayerName(layerName, text, n));
                if (id.isNull())
                    newName = scaleLayerName(layerName, text, n);
                else if (recordsScale(id))
                    target = id;
            }
            if (target.isNull() && newName.isEmpty()) throw WzError(eInvalidInput);
        }
    }
    else
    {
        const WzDbObjectId plain = pLayers->getAt(scaleLayerName(layerName, text, 0));
        if (plain.isNull())
            newName = scaleLayerName(layerName, text, 0);
        else if (recordsScale(plain))
            target = plain;
        else
        {
            // The layer keeps its id through the renaming, so entities already on it stay with it.
            checkedCast<WzDbSymbolTableRecord>(plain.openOrThrow(WzDb::kForWrite).get())
                ->setName(scaleLayerName(layerName, text, 1));
            newName = scaleLayerName(layerName, text, 2);
        }
    }
    // Each path above leaves either a target or a new name, so the name is filled in whenever a
    // layer has to be made.
    if (target.isNull()) target = makeScaleLayer(pLayers.get(), layerId, newName, scaleId);
    pImpl->setLayerId(target);
}

// True only when a block reference has taken the entity's place. False covers an entity left alone
// as well as one that was changed but stays where it is, so it must not be read as "nothing
// happened".
bool WzDbEntityImpl::decomposeAnnotative(WzDbObject* pObject, int format, int version)
{
    if (m_id.isNull() || !m_pDatabase || (since(version, WzDwgVersion::AC1024) && format == 0)) return false;
    auto* pEntity = dynamic_cast<WzDbEntity*>(pObject);
    if (!pEntity) return false;
    if (before(version, WzDwgVersion::R13))
    {
        // Removing the extended data can set the graphics-changed bit although nothing visible
        // changes, so a bit that was clear before is cleared again.
        const bool graphicsChanged = isSet(kGraphicsChanged);
        removeAnnotativeXData(pObject);
        if (!graphicsChanged) clearFlags(kGraphicsChanged);
        return false;
    }
    if (format != 0 && before(version, WzDwgVersion::R2000)) return false;

    // A per-scale layer holds decomposed copies already.
    const WzDbObjectPtr pLayer = openAs<WzDbObject>(layerId());
    if (pLayer && pLayer->xData(WzString(kDecompositionApp))) return false;
    // Work is needed only for an entity that has scale data and is also annotative at present;
    // leftover scale data alone does not count.
    WzDbContextDataList* pList = scaleList(this);
    if (!pList || pList->isEmpty() || !isAnnotativeObject(pObject)) return false;
    // An attribute follows its annotative block reference.
    if (pObject->dynamicClass()->isDerivedFrom(WzDbAttribute::desc()))
        if (const WzDbObjectPtr pOwner = openAs<WzDbObject>(pObject->ownerId()))
            if (isAnnotativeObject(pOwner.get())) return false;

    WzDbDatabase* pDb = m_pDatabase;
    // Stays null when the database has no scale collection or no current scale; the later steps
    // then fall back on the default data.
    WzDbObjectContextPtr pCurrent;
    if (WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(pDb))
        pCurrent = pScales->currentContext(pObject);
    const WzDbObjectContextDataPtr pDefault = pList->defaultData();
    const WzDbHostAppServices* pServices = pDb->appServices();
    // Without host services to ask, visual fidelity is taken as wanted.
    const bool fidelity = !pServices || pServices->getSAVEFIDELITY() != 0;

    if (fidelity && pList->size() > 1)
    {
        // One copy per scale in a new anonymous block, which takes the
        // entity's place.
        pDb->startTransaction();
        try
        {
            WzDbObject::requireWriteOpen(pObject, true, true);
            const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
            // "*U" is the anonymous block prefix; the block table completes it to a unique name
            // when the record is added, so the record must not be looked up by this text.
            pBlock->setName(WzString(u"*U"));
            checkedCast<WzDbBlockTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
            const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
            pReference->copyPropertiesFrom(pEntity);
            const WzResult referred = pReference->setBlockTableRecord(pBlock->objectId());
            if (referred != eOk) throw WzError(referred);

            for (std::size_t i = 0; i < pList->size(); ++i)
            {
                const WzDbObjectContextDataPtr pData = pList->entry(i).m_pData;
                const WzDbObjectId scaleId = contextIdOf(pData.get());
                // An entry whose scale can no longer be found has no layer to go to and gets no
                // copy.
                if (scaleId.isNull()) continue;
                // The same entity is cloned on every pass, so each pass needs a mapping of its
                // own. A shared one would already pair the source with the copy made for the
                // previous scale.
                WzDbIdMappingImpl mapping;
                mapping.setSourceDatabase(pDb);
                mapping.setCloneContext(WzDbIdMapping::kDcBlock);
                const WzDbObjectPtr pClone = pObject->deepClone(mapping, pBlock.get(), true);
                if (!pClone) continue;
                pBlock->appendEntity(checkedCast<WzDbEntity>(pClone.get()).get());
                // Ids inside the clone still name the source objects until this step turns them
                // into the ids of their clones, so it comes after cloning and before the copy is
                // worked on.
                WzStaticRxObject<WzDbXlateFilerImpl> xlate;
                xlate.translateAll(mapping);
                auto* pCopy = static_cast<WzDbEntity*>(pClone.get());
                auto* pCopyImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pCopy));
                // Gives the copy the look the entity has at this scale, with the default data
                // passed along as the base.
                pCopyImpl->applyContextData(pCopy, pData.get(), pDefault.get());
                // The copy keeps the scale it stands for.
                if (WzDbContextDataList* pCopyList = scaleList(pCopyImpl))
                    for (std::size_t k = pCopyList->size(); k-- > 0;)
                    {
                        // The list is walked from its end so that a removal does not shift entries
                        // still to be visited.
                        const WzDbObjectContextDataPtr pOther = pCopyList->entry(k).m_pData;
                        const WzDbObjectContextPtr pContext = pOther ? pOther->context() : nullptr;
                        if (pContext && pContext->contextId() != scaleId) pCopyList->remove(pContext.get());
                    }
                // The copy stands for one fixed scale, so it no longer carries the annotative
                // mark.
                removeAnnotativeXData(pCopy);
                // With scales whose texts are "2" and "4", an entity on layer TEXT yields one copy
                // on "TEXT @ 2" and one on "TEXT @ 4".
                pCopy->putOnScaleLayer(scaleId);
                overrideDimScale(pCopy, checkedCast<WzDbScale>(scaleId.openOrThrow().get()).get());
            }

            // The reference takes over the entity's identity, so ids held elsewhere in the drawing
            // now lead to the reference. The steps below therefore address the reference, while
            // the old object is only asked for its class.
            pObject->transferIdentityTo(pReference.get(), false, false);
            auto* pReferenceImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pReference.get()));
            pReferenceImpl->writeRoundTripData(pReference.get(), format, version);
            const WzRxClass* pMText = wzDbClassDesc(WzDbClass::AcDbMText);
            const bool mtext = pMText && pObject->dynamicClass()->isDerivedFrom(pMText);
            // Multiline text gets a mark of its own on the block reference; the layers of its
            // copies carry the general mark all the same.
            writeAnnotativeXData(pReference.get(), true,
                                 WzString(mtext ? kMTextDecompositionApp : kDecompositionApp));
            // The id noted here is the one the reference took over, so either outcome of this
            // method records the entity's own id.
            pDb->impl()->m_convertedForSave.append(pReference->objectId());
            pDb->endTransaction();
            return true;
        }
        catch (const WzError&)
        {
            // A database error rolls everything back and answers false, leaving the entity to be
            // saved as it was. Any other exception rolls back too but is passed on.
            pDb->abortTransaction();
            return false;
        }
        catch (...)
        {
            pDb->abortTransaction();
            throw;
        }
    }

    // One scale, or no block wanted: the entity stays where it is.
    WzDbObjectContextDataPtr pCurrentData = pCurrent ? pList->dataFor(pCurrent.get()) : nullptr;
    // Null when there is no current scale or the entity has no data for it.
    if (pCurrentData)
    {
        // Data of a kind that takes nothing from the entity keeps what it has.
        try
        {
            // The entity's present state is taken into the current scale's data first, so that
            // what is written below matches it.
            pCurrentData->copyContentsFrom(pObject);
        }
        catch (const WzError&)
        {
        }
        if (!fidelity && !pCurrentData->isDefault())
        {
            // The old default is switched off before the new one is switched on, so two entries
            // are not marked at the same time.
            if (pDefault) pDefault->setIsDefault(false);
            pCurrentData->setIsDefault(true);
        }
    }
    // Has to follow the two updates above, or the extension dictionary would receive the data as
    // it was before them.
    if (m_pContextDataSet) m_pContextDataSet->writeToExtensionDictionary(pObject);
    if (fidelity)
    {
        // The current scale decides the layer when the entity supports it, else the default scale
        // does. An entity with only 1:4 in a drawing set to 1:2 thus goes to the layer for 1:4.
        const WzDbObjectId scaleId = contextIdOf(pCurrentData ? pCurrentData.get() : pDefault.get());
        if (!scaleId.isNull()) pEntity->putOnScaleLayer(scaleId);
        // The current scale sets the dimension scale.
        const WzDbObjectId currentId = pCurrent ? pCurrent->contextId() : WzDbObjectId();
        // This goes by the drawing's current scale even if the entity has no data for it, so
        // dimension scale and layer may stand for different scales.
        if (!currentId.isNull())
            if (const WzSmartPtr<WzDbScale> pScale = openAs<WzDbScale>(currentId)) overrideDimScale(pObject, pScale.get());
        pDb->impl()->m_convertedForSave.append(m_id);
    }
    // The entity may have a new layer and new data by now, but it was not replaced.
    return false;
}

// Reverses putOnScaleLayer for one entity. The scale and the source layer come from the xrecord of
// the layer it lies on; the entity itself needs no record of them.
void WzDbEntityImpl::composeAnnotativeDecomposition(WzDbObject* pObject)
{
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pObject);
    // Kept apart because m_layerId may be replaced below while the tests still concern the layer
    // the entity came with.
    const WzDbObjectId layerId = m_layerId;
    WzDbObjectContextPtr pContext;
    WzDbObjectId fromLayer;
    // A layer that no longer opens is left to the erased-layer step below.
    WzDbObjectPtr pLayerObject;
    if (!layerId.isNull() && layerId.openObject(pLayerObject, WzDb::kForRead, true) == eOk && pLayerObject)
    {
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = checkedCast<WzDbLayerTableRecord>(pLayerObject.get());
        // A layer made for one scale when the entity was saved for an older
        // version: the entity goes back to that scale and its first layer.
        if (pLayer->xData(WzString(kDecompositionApp)))
        {
            const auto [scaleId, from] = recordedScaleInfoOf(layerId);
            // Null when the drawing no longer has the recorded scale. The entity then keeps its
            // scale layer, unless that layer is erased.
            pContext = scaleContextOf(m_pDatabase, scaleId);
            fromLayer = from;
        }
    }
    if (pContext)
    {
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pObject);
        // The scale data may have survived the save, in which case only the annotative mark is
        // written again. Otherwise the scale is added first and the entity is then made
        // annotative.
        if (pInterface && pInterface->hasContext(pObject, pContext.get()))
            writeAnnotativeXData(pObject, true);
        else
        {
            if (pInterface)
            {
                const WzResult added = pInterface->addContext(pObject, pContext.get());
                if (added != eOk) throw WzError(added);
            }
            const auto pAnnotative =
                checkedCast<WzDbAnnotativeObjectPE>(tryCast<WzDbAnnotativeObjectPE>(pObject).get());
            const WzResult set = pAnnotative->setAnnotative(pObject, true);
            if (set != eOk) throw WzError(set);
        }
        // Set last: if adding the scale or the mark throws, the entity still lies on its scale
        // layer, whose record is needed to try again.
        m_layerId = fromLayer;
    }
    else if (!layerId.isNull() && layerId.isErased())
    {
        WzDbObjectPtr pLayer;
        // A layer still in use is brought back rather than replaced, which keeps its properties.
        // Layer zero serves only when the id no longer opens as a layer.
        if (layerId.openObject(pLayer, WzDb::kForWrite, true) == eOk && dynamic_cast<WzDbLayerTableRecord*>(pLayer.get()))
            pLayer->erase(false);
        else
            m_layerId = m_pDatabase ? m_pDatabase->layerZeroId() : WzDbObjectId();
    }
    // Runs whichever branch was taken, and after them, so that a scale added above is already in
    // the list when the entity takes on its default data.
    if (WzDbContextDataList* pList = m_pContextDataSet ? m_pContextDataSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr)
        applyContextData(pObject, pList->defaultData().get(), nullptr);
}
