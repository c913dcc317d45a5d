// How a block reference turns into separate entities: its block's entities
// cloned into a block and placed by the block transform (in place, as a
// transformed copy, as pieces, or behind a reference to a shared "*E" block
// when nothing else takes the transform), the shortcut into the owner's
// space, the geometry explode that turns attributes into texts, and the
// extents found by exploding.

#include <cmath>
#include <unordered_map>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxEvent.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Tells the event service's reactors, when there is a service.
template <class F>
void tellClone(F&& fire)
{
    // The smart pointer holds the event service for the whole call, so it stays referenced while
    // its reactors run. Without a service the callable is not invoked at all.
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) fire(*pEvents);
}

// transformOrCopy: in place when the matrix keeps shapes and (keeps
// handedness or the entity is exactly a plain reference, which mirrors
// itself), else a transformed copy. Null when neither works.
WzSmartPtr<WzDbEntity> transformOrCopy(WzDbEntity* pEntity, const WzGeMatrix3d& xform)
{
    // A scale of (2, 2, 2) has determinant 8 and goes in place. A mirror of (-1, 1, 1) has
    // determinant -1, so a text goes on to the copy while a plain reference is still tried in
    // place. A scale of (2, 1, 1) is not uniform and skips this branch for everything. The class
    // comparison is exact: a class derived from the reference does not pass it.
    if (xform.isUniScaledOrtho() && (xform.det() > 0.0 || pEntity->dynamicClass() == WzDbBlockReference::desc()))
    {
        try
        {
            // Handing back the very entity that came in is a signal: wzCloneBlockContents compares
            // the pointers to learn whether the clone survived or was replaced by a copy.
            if (pEntity->transformBy(xform) == eOk) return WzSmartPtr<WzDbEntity>(pEntity);
        }
        catch (const WzError&)
        {
            // Falls back to a copy.
        }
    }
    WzSmartPtr<WzDbEntity> pCopy;
    try
    {
        // Success without an object counts as a refusal too, so a non-null result can be placed
        // without a further check.
        if (pEntity->getTransformedCopy(xform, pCopy) == eOk && pCopy) return pCopy;
    }
    catch (const WzError&)
    {
        // Neither: the caller tries the alternatives.
    }
    return nullptr;
}

// The alternatives for an entity that took neither: a plain reference
// parallel to the outer normal re-placed by the composed transform, else
// its explode pieces each transformed or copied. Empty when none works.
WzArray<WzSmartPtr<WzDbEntity>> alternatives(WzDbEntity* pEntity, const WzGeMatrix3d& xform,
                                             const WzDbIdMapping& mapping, const WzGeVector3d& outerNormal)
{
    WzArray<WzSmartPtr<WzDbEntity>> pieces;
    const auto pReference = tryCast<WzDbBlockReference>(pEntity);
    try
    {
        // This shortcut keeps a nested reference as a reference instead of breaking it into
        // pieces. If the new placement is refused below, control falls through to the explode.
        if (mapping.cloneContext() == WzDbIdMapping::kDcExplode && pReference &&
            pReference->normal().isParallelTo(outerNormal))
        {
            // Creating from the dynamic class keeps a derived reference what it was. The work is
            // done on a copy, so a refused transform leaves the original untouched for the explode
            // that follows.
            const WzSmartPtr<WzDbBlockReference> pCopy =
                checkedCast<WzDbBlockReference>(pReference->dynamicClass()->createObject().get());
            pCopy->copyContentsFrom(pReference.get());
            // The nested placement applies first and the outer one second, so the order of the
            // product matters. A nested insert at (5, 0, 0) under an outer scale of (2, 1, 1) must
            // land at (10, 0, 0), not at (5, 0, 0).
            if (pCopy->setBlockTransform(xform * pReference->blockTransform()) == eOk)
            {
                pieces.append(WzSmartPtr<WzDbEntity>(pCopy.get()));
                return pieces;
            }
        }
        WzArray<WzRxObjectPtr> exploded;
        if (pEntity->explode(exploded) != eOk) return pieces;
        for (std::uint32_t i = 0; i < exploded.length(); ++i)
        {
            const auto pPiece = tryCast<WzDbEntity>(exploded[i].get());
            const WzSmartPtr<WzDbEntity> pPlaced = pPiece ? transformOrCopy(pPiece.get(), xform) : nullptr;
            // All pieces or none: the caller appends whatever comes back and treats the entity as
            // dealt with, so a partial list would silently lose geometry. An empty list sends the
            // whole entity to the shared block instead.
            if (!pPlaced)
            {
                pieces.setLogicalLength(0);
                return pieces;
            }
            pieces.append(pPlaced);
        }
    }
    catch (const WzError&)
    {
        // An exception may come after some pieces were already gathered; they are dropped for the
        // same reason as above.
        pieces.setLogicalLength(0);
    }
    return pieces;
}

bool isIdentityPlacement(const WzGeMatrix3d& m)
{
    // The tolerance is absolute and applies to each of the 16 entries, translation included. A
    // shift of 1e-9 is therefore still a real placement and takes the transforming path.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (std::fabs(m(r, c) - (r == c ? 1.0 : 0.0)) > 1e-12) return false;
    return true;
}
} // namespace

// Tries three ways for each clone, in falling order of fidelity: the entity itself or a
// transformed copy, its alternatives, and last the shared block. Clones that cannot be opened or
// are not entities are skipped without affecting the result. The one cause of eInvalidInput is the
// shared reference refusing the transform, and by then the other entities have already been
// appended.
WzResult wzCloneBlockContents(const WzDbObjectIdArray& clones, WzDbBlockTableRecord* pTarget, const WzGeMatrix3d& xform,
                              WzDbObjectIdArray* pIds, WzDbIdMapping& mapping, const WzGeVector3d& outerNormal)
{
    if (!pTarget) throw WzError(eNullObjectPointer);
    WzDbDatabase* pDb = pTarget->database();
    // The database is needed even if all entities take the transform, since the shared block would
    // have to go into its block table.
    if (!pDb) throw WzError(eNoDatabase);
    // Clones replaced by other objects: the mapping is pointed at those.
    std::unordered_map<const WzDbStub*, WzDbObjectId> replaced;
    WzSmartPtr<WzDbBlockTableRecord> pShared;
    WzSmartPtr<WzDbBlockReference> pSharedRef;
    bool allPlaced = true;
    // Everything that lands directly in the target goes through here, so pIds lists exactly those
    // objects, in the order they were appended. Entities moved into the shared block are not
    // listed.
    auto place = [&](WzDbEntity* pEntity) {
        const WzDbObjectId id = pTarget->appendEntity(pEntity);
        if (pIds) pIds->append(id);
        return id;
    };
    for (std::uint32_t i = 0; i < clones.length(); ++i)
    {
        WzDbObjectPtr pObject;
        if (clones[i].openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) continue;
        const auto pEntity = tryCast<WzDbEntity>(pObject.get());
        if (!pEntity) continue;
        // The clones were made with the target as owner. That owner is cleared first because the
        // entity is yet to be appended, and possibly to the shared block rather than to the
        // target.
        pEntity->setOwnerId(WzDbObjectId());
        if (const WzSmartPtr<WzDbEntity> pPlaced = transformOrCopy(pEntity.get(), xform))
        {
            const WzDbObjectId id = place(pPlaced.get());
            // A different pointer means a copy took the clone's place. Its id is noted under the
            // clone's stub so that the mapping can be redirected at the end, once all copies are
            // known.
            if (pPlaced.get() != pEntity.get())
            {
                replaced[clones[i].stub()] = id;
                // The clone itself is left without a place.
                pEntity->erase(true);
            }
            continue;
        }
        WzArray<WzSmartPtr<WzDbEntity>> pieces = alternatives(pEntity.get(), xform, mapping, outerNormal);
        if (!pieces.isEmpty())
        {
            // The extended data is read before the clone gives up its identity. The loop starts at
            // 1 because piece 0 is the one that takes over that identity; the others are new
            // objects and need the data set on them.
            const WzResBufPtr pXData = pEntity->xData(WzString());
            for (std::uint32_t k = 1; k < pieces.length(); ++k)
                if (pXData) pieces[k]->setXData(pXData.get());
            // Since the first piece continues the clone's identity, the mapping needs no
            // redirection here and nothing is entered in the replaced table.
            pEntity->transferIdentityTo(pieces[0].get());
            for (std::uint32_t k = 0; k < pieces.length(); ++k) place(pieces[k].get());
            continue;
        }
        // Nothing takes the transform: into the shared "*E" block, shown by
        // one reference that carries the transform, placed where the first
        // such entity stood.
        if (!pShared)
        {
            // Made on first need and shared by all later entities of this call. Three entities
            // that refuse the transform give one block and one reference, so pIds gains one id,
            // not three.
            pShared = WzDbBlockTableRecord::createObject();
            pShared->setName(WzString(u"*E"));
            const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            // The record joins the table before entities are appended to it, and its object id,
            // used after the loop, comes from being in the database.
            checkedCast<WzDbBlockTable>(pTable.get())->add(pShared.get());
            pSharedRef = WzDbBlockReference::createObject();
            place(pSharedRef.get());
        }
        // The entity goes in untransformed. The shared reference carries the whole placement, so
        // transforming here as well would apply it twice.
        pShared->appendEntity(pEntity.get());
    }
    if (pSharedRef)
    {
        // The reference's block is set before its transform, so that the
        // new block's base point (the origin) is the one the matrix meets.
        pSharedRef->setBlockTableRecord(pShared->objectId());
        if (pSharedRef->setBlockTransform(xform) != eOk) allPlaced = false;
    }
    if (!replaced.empty())
    {
        // Only this implementation offers the iterator used below; a mapping of another kind keeps
        // its pairs as they are.
        if (auto* pImpl = dynamic_cast<WzDbIdMappingImpl*>(&mapping))
        {
            const auto pIterator = pImpl->newIterator();
            WzDbIdPair pair;
            // Changed pairs are gathered first and assigned after the walk, so the mapping is not
            // altered while it is being iterated. If source A was cloned to B and B was replaced
            // by copy C, the pair A to B becomes A to C.
            WzArray<WzDbIdPair> redirected;
            for (; !pIterator->done(); pIterator->next())
            {
                if (!pIterator->entry(pair)) continue;
                const auto found = replaced.find(pair.m_value.stub());
                if (found == replaced.end()) continue;
                pair.m_value = found->second;
                redirected.append(pair);
            }
            for (std::uint32_t i = 0; i < redirected.length(); ++i) mapping.assign(redirected[i]);
        }
    }
    return allPlaced ? eOk : eInvalidInput;
}

// Clones the block's entities, translates their ids, then places them. The three phases run in
// that order between a started event and an ended or aborted one. A null target, a missing block
// or a missing database throws, while a block that forbids exploding is reported by the returned
// status.
WzResult WzDbBlockReference::subExplodeToBlock(WzDbBlockTableRecord* pTarget, WzDbObjectIdArray* pIds) const
{
    if (!pTarget) throw WzError(eNullObjectPointer);
    const WzDbBlockReferenceImpl* p = static_cast<const WzDbBlockReferenceImpl*>(requireReadOpen());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
    if (!pBlock) throw WzError_WithId(eInvalidInput, p->m_blockRecordId, WzString());
    if (!pBlock->explodable()) return eCanNotExplodeEntity;
    // Entities of an external reference live in that drawing's own database when it is available,
    // so it, not the reference's database, is the source to clone from.
    WzDbDatabase* pSource = p->m_pDatabase;
    if (pBlock->isFromExternalReference())
        if (WzDbDatabase* pXref = pBlock->xrefDatabase()) pSource = pXref;
    WzDbDatabase* pDestination = pTarget->database();
    if (!pSource) throw WzError(eNoDatabase);
    if (!pDestination) throw WzError(eInvalidInput);
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(pSource);
    mapping.setDestinationDatabase(pDestination);
    mapping.setCloneContext(WzDbIdMapping::kDcExplode);
    // Decides the cloning call below: a deep clone within one database, a wblock clone between
    // two.
    const bool sameDatabase = pSource == pDestination;
    // All three conditions must hold. A call from explodeToOwnerSpace passes no id list, so this
    // is false there even though the target is the owner's space.
    const bool drawOrder = pIds && pDestination->getDRAWORDERCTL() > 1 && ownerId() == pTarget->objectId();

    const WzDbObjectIteratorPtr pIterator = pBlock->newSortedEntityIterator(true, true, drawOrder);
    // An empty block is a success. Returning before the started event keeps the events paired,
    // since no ended or aborted event would follow.
    if (!pIterator || pIterator->done()) return eOk;
    const WzGeMatrix3d xform = blockTransform();
    tellClone([&](WzRxEventImpl& e) { e.fireDeepCloneStarted(pDestination, mapping); });
    try
    {
        WzDbObjectIdArray clones;
        // A block listing an entity twice (a damaged file) clones it once.
        for (; !pIterator->done(); pIterator->step(true, true))
        {
            const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
            if (!pObject) continue;
            const WzDbObjectPtr pClone = sameDatabase ? pObject->deepClone(mapping, pTarget, true)
                                                      : pObject->wblockClone(mapping, pTarget, true);
            if (!pClone) continue;
            // Ids are kept rather than pointers, so each clone is released at the end of its turn
            // and can be opened again for translation and for writing.
            clones.append(pClone->objectId());
        }
        tellClone([&](WzRxEventImpl& e) { e.fireDeepCloneTranslationStarted(mapping); });
        WzStaticRxObject<WzDbXlateFilerImpl> xlate;
        // Translation comes before placing because copies and pieces are made from the clones:
        // they then take over ids that already point at the new objects.
        xlate.translateAll(mapping);
        WzResult placed = eOk;
        // With nothing to transform, the clones are appended as they are. None is replaced or
        // split, so the mapping needs no correction. An insert at the origin with unit scale, no
        // rotation and a block base point at the origin comes this way.
        if (isIdentityPlacement(xform))
        {
            for (std::uint32_t i = 0; i < clones.length(); ++i)
            {
                WzDbObjectPtr pClone;
                if (clones[i].openObject(pClone, WzDb::kForWrite, false) != eOk || !pClone) continue;
                const auto pEntity = tryCast<WzDbEntity>(pClone.get());
                if (!pEntity) continue;
                pEntity->setOwnerId(WzDbObjectId());
                const WzDbObjectId id = pTarget->appendEntity(pEntity.get());
                if (pIds) pIds->append(id);
            }
        }
        else
            placed = wzCloneBlockContents(clones, pTarget, xform, pIds, mapping, normal());
        // Reactors hear of an abort for a failed placement as well as for an exception, so each
        // started event is closed in both cases.
        if (placed == eOk)
            tellClone([&](WzRxEventImpl& e) { e.fireDeepCloneEnded(mapping); });
        else
            tellClone([&](WzRxEventImpl& e) { e.fireDeepCloneAborted(mapping); });
        return placed;
    }
    catch (const WzError&)
    {
        tellClone([&](WzRxEventImpl& e) { e.fireDeepCloneAborted(mapping); });
        throw;
    }
}

// Accepts only a reference that is in a database and scaled equally on all axes, then explodes
// into the block that owns it. The reference itself is not erased here.
WzResult WzDbBlockReference::explodeToOwnerSpace() const
{
    const WzDbBlockReferenceImpl* p = static_cast<const WzDbBlockReferenceImpl*>(requireReadOpen());
    if (!p->m_pDatabase || p->m_id.isNull()) return eObjectNotInDatabase;
    const WzGeScale3d s = scaleFactors();
    const double tol = WzGeSettings::defaultTolerance.vectorValue;
    // Signs are ignored, so a mirrored (2, -2, 2) passes while (1, 1, 2) gives eNotApplicable. The
    // differences are compared with an absolute tolerance, not one relative to the size of the
    // scale.
    if (std::fabs(std::fabs(s.sx) - std::fabs(s.sy)) > tol || std::fabs(std::fabs(s.sy) - std::fabs(s.sz)) > tol)
        return eNotApplicable;
    const WzDbObjectId owner = ownerId();
    WzDbObjectPtr pOwner;
    if (owner.isNull() || owner.openObject(pOwner, WzDb::kForWrite, false) != eOk)
        return eInvalidOwnerObject;
    // pOwner stays in scope until the explode returns, which keeps the owner open for writing
    // while entities are appended to it.
    const auto pBlock = tryCast<WzDbBlockTableRecord>(pOwner.get());
    if (!pBlock) return eInvalidOwnerObject;
    return explodeToBlock(pBlock.get(), nullptr);
}

// Appends to the given array without clearing it: first the pieces of the block's drawing, then
// one text for each attribute.
WzResult WzDbBlockReference::subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbBlockReferenceImpl* p = static_cast<const WzDbBlockReferenceImpl*>(requireReadOpen());
    // The block's drawing first (nothing while no collector is registered),
    // through the collector that hands the reference's properties down and
    // keeps what lies wholly inside its clip exact.
    if (auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kBlockRefGeometry, p->m_pDatabase))
        pCollector->explodeEntity(const_cast<WzDbBlockReference*>(this), entities);
    // A reference outside a database has no ATTMODE to ask and is treated as mode 1, where
    // attributes show according to their own invisible flag.
    const int mode = p->m_pDatabase ? p->m_pDatabase->getATTMODE() : 1;
    const WzDbObjectIteratorPtr pIterator = attributeIterator();
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        const auto pAttribute = tryCast<WzDbAttribute>(pObject.get());
        if (!pAttribute) continue;
        WzSmartPtr<WzDbEntity> pMade;
        const auto* pAttributeImpl = static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(pAttribute.get()));
        // Both the flag and the embedded object are required. If either is missing, or the object
        // is not an entity, pMade stays null and the single-line text below is made instead.
        if (pAttribute->isMTextAttribute() && pAttributeImpl->m_pMText)
        {
            // The embedded multiline text, at the current annotation scale.
            const auto pMText = tryCast<WzDbEntity>(pAttributeImpl->m_pMText.get());
            if (pMText)
            {
                // A fresh object is filled from the embedded text because applying the scale data
                // below changes it, and the attribute is open for reading only.
                pMade = checkedCast<WzDbEntity>(pMText->dynamicClass()->createObject().get());
                pMade->copyContentsFrom(pMText.get());
                auto* pMadeImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pMade.get()));
                if (WzDbContextDataList* pList = pMadeImpl->contextDataSet()
                                                     ? pMadeImpl->contextDataSet()->findCollection(
                                                           WzString(kWzAnnotationScalesCollection))
                                                     : nullptr)
                {
                    // The current scale is looked up through the attribute, since the copy was
                    // just created and belongs to no database. The data is applied only if it
                    // differs from the default, which the copied contents already show.
                    const WzDbObjectContextDataPtr pCurrent = pMadeImpl->currentScaleContextData(pAttribute.get());
                    if (pCurrent && pCurrent != pList->defaultData())
                        pMadeImpl->applyContextData(pMade.get(), pCurrent.get(), pList->defaultData().get());
                    pList->purge(false);
                }
            }
        }
        if (!pMade)
        {
            const WzDbTextPtr pText = WzDbText::createObject();
            static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(pText.get()))
                ->copyTextFrom(pText.get(), pAttribute.get());
            pMade = WzSmartPtr<WzDbEntity>(pText.get());
        }
        // The piece keeps the attribute's look.
        pMade->copyPropertiesFrom(pAttribute.get(), false);
        // Mode 0 hides all the texts, mode 1 only those of invisible attributes, and mode 2 adds
        // no hiding. A hidden piece is still appended, so callers receive it too. This comes after
        // the property copy so that the copy cannot undo it.
        if (mode == 0 || (mode == 1 && pAttribute->isInvisible())) pMade->setVisibility(1, true);
        entities.append(WzRxObjectPtr(pMade.get()));
    }
    return eOk;
}

// Grows the given extents rather than starting afresh, so callers can accumulate over several
// references. Success means at least one piece contributed; pieces without extents are passed
// over.
WzResult WzDbBlockReference::explodedGeomExtents(WzGeExtents3d& extents, const WzGeMatrix3d& xform) const
{
    const WzDbBlockReferenceImpl* p = static_cast<const WzDbBlockReferenceImpl*>(requireReadOpen());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
    if (!pBlock) return eInvalidExtents;
    if (pBlock->xrefStatus() > 3)
    {
        WzGeExtents3d own;
        // Measured into a local box first, so a failure leaves the caller's extents unchanged.
        if (getGeomExtents(own) != eOk) return eInvalidExtents;
        extents.addExtents(own);
        return eOk;
    }
    // A block met again while its own explode is measured ends the walk.
    auto* pBlockImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()));
    // The test must precede the guard, which marks the block until this call returns. If A holds a
    // reference to B and B one to A, the second visit to A fails here, the caller skips that
    // piece, and the rest of A and B still counts.
    if (WzDbBlockMeasureGuard::isMeasuring(pBlockImpl)) return eInvalidExtents;
    const WzDbBlockMeasureGuard busy(pBlockImpl);
    WzArray<WzRxObjectPtr> pieces;
    if (explode(pieces) != eOk) return eInvalidExtents;
    bool any = false;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        if (const auto pReference = tryCast<WzDbBlockReference>(pieces[i].get()))
        {
            // The same matrix is passed down without composing it with this reference's placement,
            // because the exploded pieces already lie in the space that contains the reference.
            if (pReference->explodedGeomExtents(extents, xform) == eOk) any = true;
            continue;
        }
        const auto pEntity = tryCast<WzDbEntity>(pieces[i].get());
        // Attribute definitions are templates, not visible content of an insert, so they must not
        // widen the box.
        if (!pEntity || hasProtocol<WzDbAttributeDefinition>(pEntity.get())) continue;
        WzGeExtents3d one;
        if (pEntity->getGeomExtents(one) != eOk) continue;
        // The box is transformed, not the entity, so under a rotation the result can be larger
        // than the true extents: a unit square turned by 45 degrees gives a box about 1.414 wide.
        one.transformBy(xform);
        extents.addExtents(one);
        any = true;
    }
    return any ? eOk : eInvalidExtents;
}

// --- sub-entity paths ------------------------------------------------------------------------

WzResult WzDbBlockReference::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                                      const WzDbObjectIdArray* pEntityPath) const
{
    // Passes the question to the first entity of the path, with the path unchanged. A missing
    // path, an empty one and a null first id each give a different status, so callers can tell
    // them apart.
    requireReadOpen();
    if (!pEntityPath) return eInvalidInput;
    if (pEntityPath->isEmpty()) return eInvalidIndex;
    const WzDbObjectId first = (*pEntityPath)[0];
    if (first.isNull()) return eNullObjectId;
    WzDbObjectPtr pObject;
    if (first.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return eInvalidInput;
    const auto pEntity = tryCast<WzDbEntity>(pObject.get());
    // A block reference as the first entry is refused, which also keeps this method from calling
    // itself through the path.
    if (!pEntity || tryCast<WzDbBlockReference>(pObject.get())) return eInvalidInput;
    return pEntity->getSubentPathsAtGsMarker(kind, gsMarker, pickPoint, viewXform, paths, pEntityPath);
}

WzResult WzDbBlockReference::getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                                      WzArray<std::int64_t>& markers) const
{
    const WzDbObjectImpl* p = requireReadOpen();
    const WzDbObjectIdArray& ids = path.objectIds();
    if (ids.isEmpty()) return eInvalidInput;
    // The entity asked here is the last one of the path, whereas getSubentPathsAtGsMarker asks the
    // first.
    const WzDbObjectId last = ids[ids.length() - 1];
    if (last.isNull()) return eNullObjectId;
    // When the path ends at this reference, its markers stand for the whole insert, so a typed
    // sub-entity is refused. Index 7 appends marker 7; index 0 appends nothing and still succeeds.
    if (last == p->m_id)
    {
        if (path.subentId().type() != WzDbSubentityId::kNull) return eIllegalEntityType;
        if (path.subentId().index() != 0) markers.append(path.subentId().index());
        return eOk;
    }
    WzDbObjectPtr pObject;
    if (last.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return eInvalidInput;
    // Another reference at the end of the path is not followed; other entities answer for
    // themselves with the same path.
    if (tryCast<WzDbBlockReference>(pObject.get())) return eIllegalEntityType;
    const auto pEntity = tryCast<WzDbEntity>(pObject.get());
    if (!pEntity) return eInvalidInput;
    return pEntity->getGsMarkersAtSubentPath(path, markers);
}
