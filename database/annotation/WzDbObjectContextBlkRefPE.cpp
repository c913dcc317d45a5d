/*
 * Keeps a block reference's per-scale data and those of its attributes in step when an annotation
 * scale is added, removed or made the default. Each of the three operations runs the generic step
 * on the reference first and returns its failure before any attribute is touched. Adding a scale
 * then builds a transform from the reference's new data, finds each attribute's definition in the
 * block by tag, and puts the attribute's text data where that definition lands. While this runs,
 * the drawing's current annotation scale is switched to the new one and a scope object switches it
 * back.
 */
#include "database/annotation/WzDbObjectContextBlkRefPE.h"

#include <cmath>

#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextBlkRefPE, WzDbObjectContextPE, WzDbObjectContextBlkRefPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextBlkRefPE, &WzDbObjectContextBlkRefPE::pseudoConstructor)

namespace
{
// Puts the drawing's current annotation scale back when the operation ends.
class CurrentScaleScope
{
public:
    CurrentScaleScope(WzDbDatabase* pDb, WzDbAnnotationScale* pScale) : m_pDb(pDb)
    {
        // Without a database nothing is captured, and the destructor then has nothing to do
        // either.
        if (!m_pDb) return;
        // Has to be read before the switch below, or the scope would put back the new scale
        // instead of the old one.
        m_pPrevious = m_pDb->currentAnnotationScale();
        m_pDb->impl()->setCurrentAnnotationScale(pScale);
    }
    ~CurrentScaleScope()
    {
        if (!m_pDb || !m_pPrevious) return;
        // Destructors are noexcept by default, so an error leaving this one would end the program
        // instead of reaching the caller.
        try
        {
            m_pDb->impl()->setCurrentAnnotationScale(m_pPrevious.get());
        }
        catch (const WzError&)
        {
            // The previous scale was valid a moment ago; nothing to report.
        }
    }
    // A copy would put the scale back a second time, at whatever moment the copy dies.
    CurrentScaleScope(const CurrentScaleScope&) = delete;
    CurrentScaleScope& operator=(const CurrentScaleScope&) = delete;

private:
    // Not owned: the database has to outlive the scope.
    WzDbDatabase* m_pDb;
    WzSmartPtr<WzDbAnnotationScale> m_pPrevious;
};

// The first attribute definition of the tag in the block, in draw order.
WzSmartPtr<WzDbAttributeDefinition> findAttributeDefinition(const WzDbBlockTableRecord* pBlock, const WzString& tag)
{
    // Answers at once for a block without definitions, without building a sorted iterator.
    if (!pBlock || !pBlock->hasAttributeDefinitions()) return nullptr;
    const WzDbObjectIteratorPtr pIterator = pBlock->newSortedEntityIterator(true, true, true);
    for (; pIterator && !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        const auto pDefinition = tryCast<WzDbAttributeDefinition>(pObject.get());
        // The first match wins. If a block has two definitions with the tag "NO", every attribute
        // tagged "NO" is placed by the earlier one.
        if (pDefinition && pDefinition->tag().compare(tag) == 0) return pDefinition;
    }
    return nullptr;
}

// Every owned attribute of the reference, open for write; an owned entity
// that is no attribute throws WzError_NotThatKindOfClass.
template <class F>
void forEachAttribute(WzDbObject* pObject, F&& visit)
{
    // The cast throws for an object that is no block reference, so callers hand in the reference
    // itself.
    const WzSmartPtr<WzDbBlockReference> pReference = checkedCast<WzDbBlockReference>(pObject);
    const WzDbObjectIteratorPtr pIterator = pReference->attributeIterator();
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pEntry = pIterator->entity(WzDb::kForWrite, false);
        // The visitor gets a raw pointer that pEntry keeps open, so it must not hold on to it
        // after the call.
        visit(checkedCast<WzDbAttribute>(pEntry.get()).get());
    }
}

// The multiline box of an attribute at a new scale sits at the world point
// q: in the attribute's data and in its embedded text's own data.
void placeMultilineBox(const WzDbAttribute* pAttribute, WzDbTextObjectContextData* pData,
                       const WzDbObjectContext* pContext, const WzGePoint3d& q)
{
    // Single-line text data fail this cast and give null; they have no box, and the caller sets
    // their points itself.
    if (const auto pAttributeData = tryCast<WzDbMTextAttributeObjectContextData>(pData))
        if (const WzDbMTextObjectContextDataPtr pBox = pAttributeData->mtextContextData()) pBox->setLocation(q);
    const auto* pImpl = static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute));
    // Null when the attribute has no embedded multiline text; then there is no second copy of the
    // location to move.
    auto* pMText = dynamic_cast<WzDbObject*>(pImpl->m_pMText.get());
    if (!pMText) return;
    const WzDbObjectContextPEPtr pPE = checkedCast<WzDbObjectContextPE>(queryObjectContextInterface(pMText).get());
    // The embedded text may have no data for this scale, in which case only the attribute's own
    // box has been moved.
    if (const WzDbObjectContextDataPtr pOwn = pPE->getContextData(pMText, pContext))
        checkedCast<WzDbMTextObjectContextData>(pOwn.get())->setLocation(q);
}

// A layer that cannot be opened, or an object that is no layer record, counts as not locked, so
// the attribute is still processed.
bool onLockedLayer(const WzDbEntity* pEntity)
{
    WzDbObjectPtr pLayer;
    if (pEntity->layerId().openObject(pLayer, WzDb::kForRead, false) != eOk || !pLayer) return false;
    const auto pRecord = tryCast<WzDbLayerTableRecord>(pLayer.get());
    return pRecord && pRecord->isLocked();
}
} // namespace

WzRxObjectPtr WzDbObjectContextBlkRefPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextBlkRefPE>::createObject());
}

WzDbObjectContextDataPtr WzDbObjectContextBlkRefPE::createContextData(const WzDbObject* pObject,
                                                                      WzDbObjectContext* pContext,
                                                                      const WzDbObjectContext* pReference) const
{
    const WzDbBlkRefObjectContextDataPtr pData = wzMakeContextData<WzDbBlkRefObjectContextData>(pObject, pContext);
    double r = 1.0;
    // All three factors take the same ratio, so proportions and mirroring survive: with r = 0.5,
    // factors (2, 2, -2) become (1, 1, -1). When both contexts are the same object, or no ratio
    // can be formed, the factors stay as the reference has them.
    if (pReference != pContext && wzRescaleRatio(pReference, pContext, r))
    {
        auto* p = static_cast<WzDbBlkRefObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()));
        p->m_scale = WzGeScale3d(p->m_scale.sx * r, p->m_scale.sy * r, p->m_scale.sz * r);
    }
    return WzDbObjectContextDataPtr(pData.get());
}

WzResult WzDbObjectContextBlkRefPE::addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const
{
    // Goes first because the transform below is built from the data this step adds to the
    // reference.
    const WzResult result = WzDbObjectContextPE::addContext(pObject, pContext);
    if (result != eOk) return result;
    const WzSmartPtr<WzDbBlockReference> pReference = checkedCast<WzDbBlockReference>(pObject);
    const WzDbBlkRefObjectContextDataPtr pData =
        checkedCast<WzDbBlkRefObjectContextData>(getContextData(pObject, pContext).get());
    const auto* pRecord = static_cast<const WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pReference.get()));
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = pRecord->openBlock();
    // Without the block there are no definitions to place by: the reference has its scale and the
    // attributes are left alone.
    if (!pBlock) return eOk;
    // The new scale's transform, the block's base point included.
    const WzGeMatrix3d m = pRecord->transformForData(pData.get());
    const WzSmartPtr<WzDbAnnotationScale> pScale = checkedCast<WzDbAnnotationScale>(pContext);
    // Lives until the function is left, so the early return inside the loop and a thrown error
    // restore the scale too.
    CurrentScaleScope current(pObject->database(), pScale.get());
    const WzDbObjectIteratorPtr pIterator = pReference->attributeIterator();
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pEntry = pIterator->entity(WzDb::kForWrite, false);
        const auto pAttribute = tryCast<WzDbAttribute>(pEntry.get());
        // Unlike forEachAttribute, an owned entity that is no attribute is passed over here rather
        // than refused. Attributes on locked layers do not gain the scale at all.
        if (!pAttribute || onLockedLayer(pAttribute.get())) continue;
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pAttribute.get());
        const WzResult added = checkedCast<WzDbObjectContextInterface>(pInterface.get())
                                   ->addContext(pAttribute.get(), pContext);
        if (added != eOk) return added;
        const WzDbObjectContextPEPtr pPE = checkedCast<WzDbObjectContextPE>(pInterface.get());
        const WzDbTextObjectContextDataPtr pText =
            checkedCast<WzDbTextObjectContextData>(pPE->getContextData(pAttribute.get(), pContext).get());
        if (!pText) continue;
        // The same object means the added scale is the attribute's default one. Its data must
        // match the attribute as it stands, so they are copied from it and not computed from the
        // definition.
        if (pText == pPE->getDefaultContextData(pAttribute.get(), WzString(kWzAnnotationScalesCollection)))
        {
            pText->copyContentsFrom(pAttribute.get());
            continue;
        }
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = findAttributeDefinition(pBlock.get(), pAttribute->tag());
        // An attribute whose tag has no definition in the block keeps the data that adding the
        // scale gave it.
        if (!pDefinition) continue;
        // The transform takes the block's base point out itself: the
        // definition lands where the reference draws it at that scale.
        WzGePoint3d p = m.multiplyPoint(pDefinition->position());
        // For an unrotated reference with factor 2, inserted at (10, 10) with block base point (1,
        // 1), a definition aligned at (3, 1) gives (10 + 2 * 2, 10 + 2 * 0) = (14, 10).
        WzGePoint3d q = m.multiplyPoint(pDefinition->alignmentPoint());
        // Must come before the conversion below: the box takes q in world coordinates, while the
        // text data take plane coordinates.
        placeMultilineBox(pAttribute.get(), pText.get(), pContext, q);
        const WzGeVector3d normal = pAttribute->normal();
        // For a normal along Z the two coordinate systems coincide and the points can be used as
        // they are.
        if (normal != WzGeVector3d::kZAxis)
        {
            const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(normal);
            p = toPlane.multiplyPoint(p);
            q = toPlane.multiplyPoint(q);
        }
        // Text data hold two-dimensional points, so the height above the plane is dropped here.
        pText->setPosition(WzGePoint2d(p.x, p.y));
        pText->setAlignmentPoint(WzGePoint2d(q.x, q.y));
    }
    return eOk;
}

WzResult WzDbObjectContextBlkRefPE::removeContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const
{
    const WzResult result = WzDbObjectContextPE::removeContext(pObject, pContext);
    if (result != eOk) return result;
    forEachAttribute(pObject, [&](WzDbAttribute* pAttribute) {
        // The qualified name matters: a plain call would run this class's override, whose cast to
        // a block reference throws for an attribute. The result is not looked at, so an attribute
        // cannot change the outcome for the reference.
        WzDbObjectContextPE::removeContext(pAttribute, pContext);
    });
    return eOk;
}

WzResult WzDbObjectContextBlkRefPE::setDefaultContext(WzDbObject* pObject, const WzDbObjectContext* pContext) const
{
    const WzResult result = WzDbObjectContextPE::setDefaultContext(pObject, pContext);
    if (result != eOk) return result;
    forEachAttribute(pObject, [&](WzDbAttribute* pAttribute) {
        const WzDbContextDataSet* pSet = wzContextDataSet(pAttribute);
        // An attribute without a set, or without a list for this collection, is passed over; a
        // null context moves no attribute's flag.
        if (WzDbContextDataList* pList = pSet && pContext ? pSet->findCollection(pContext->collectionName()) : nullptr)
            pList->setDefault(pContext);
    });
    return eOk;
}

// The collection name plays no part: block references have one data class for every collection.
const WzRxClass* WzDbObjectContextBlkRefPE::contextDataClass(const WzString&) const
{
    return WzDbBlkRefObjectContextData::desc();
}
