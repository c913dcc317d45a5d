// The database's clone and purge entry points.

#include "database/cloning/WzDbCloneSupport.h"
#include "database/cloning/WzDbPurgeFiler.h"
#include "database/objectmodel/WzDbGraph.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectIdGraphNode.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxEvent.h"
#include "runtime/errors/WzError.h"

namespace
{
// Without an event service the call does nothing, so a clone runs the same whether or not there is
// anyone to tell.
template <class F>
void tellCloneReactors(F&& fire)
{
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) fire(*pEvents);
}

// The entry points fill in source, destination and context, which need the implementation class; a
// mapping of another class is refused before it is touched.
WzDbIdMappingImpl& mappingImplOf(WzDbIdMapping& mapping)
{
    auto* pImpl = dynamic_cast<WzDbIdMappingImpl*>(&mapping);
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    return *pImpl;
}

WzDbDatabase* ownerDatabase(const WzDbObjectId& ownerId)
{
    // Resolving changes the id it is called on, so a copy is resolved and the caller's id stays as
    // given. A redirected owner thus counts as part of the drawing it leads to.
    WzDbObjectId resolved = ownerId;
    resolved.resolveRedirection();
    return resolved.database();
}

// Clones each id that opens into the owner; a clone made earlier and not
// placed yet takes the owner too.
void cloneIdsInto(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId, WzDbIdMapping& mapping, bool wblock)
{
    WzDbObjectPtr pOwner;
    ownerId.openObject(pOwner, WzDb::kForRead);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectPtr pObject;
        // An id that does not open is passed over without an error; the rest of the list is still
        // cloned.
        if (ids[i].openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        if (wblock)
        {
            // The source's owner stands for the given owner.
            WzDbIdPair ownerPair;
            ownerPair.m_key = pObject->ownerId();
            // A pair that already has a value is kept. For two objects of one source block, the
            // first enters the pair from block to ownerId and the second finds it.
            if (!ownerPair.m_key.isNull() && (!mapping.lookup(ownerPair) || ownerPair.m_value.isNull()))
            {
                ownerPair.m_value = ownerId;
                // The given owner is an existing object and not a clone, so the owner pass must
                // not try to place it.
                ownerPair.m_bCloned = false;
                ownerPair.m_bOwnerXlated = true;
                ownerPair.m_bPrimary = true;
                mapping.assign(ownerPair);
            }
        }
        const WzDbObjectPtr pClone = wblock ? pObject->wblockClone(mapping, pOwner.get(), true)
                                            : pObject->deepClone(mapping, pOwner.get(), true);
        if (pClone)
        {
            pClone->setOwnerId(ownerId);
            continue;
        }
        WzDbIdPair pair;
        pair.m_key = ids[i];
        // No new clone came back, so the mapping is asked for an earlier one. Pairs that are not
        // clones are left alone, otherwise an existing object would be moved to this owner.
        if (mapping.lookup(pair) && pair.m_bCloned && !pair.m_bOwnerXlated && !pair.m_value.isNull())
            if (WzDbStub* pStub = pair.m_value.stub()) pStub->setOwnerId(ownerId);
    }
}

// Runs the clone steps, then (unless deferred) the translation; a failure
// tells the reactors and rolls the destination back.
template <class Steps>
void runClone(WzDbDatabase* pDest, WzDbIdMappingImpl& mapping, bool deferTranslation, Steps&& steps)
{
    try
    {
        steps();
        // The transaction stays open and the mapping keeps its pairs. With calls deferring true,
        // true, false on one mapping, the first opens the transaction and the third translates the
        // clones of all three and ends it.
        if (deferTranslation) return;
        tellCloneReactors([&](WzRxEventImpl& e) { e.fireDeepCloneTranslationStarted(mapping); });
        wzTranslateIdMapping(mapping);
        pDest->endTransaction();
        tellCloneReactors([&](WzRxEventImpl& e) { e.fireDeepCloneEnded(mapping); });
    }
    catch (...)
    {
        // The reactors are told before the rollback, while the clones named in the mapping are
        // still there.
        tellCloneReactors([&](WzRxEventImpl& e) { e.fireDeepCloneAborted(mapping); });
        // The clone's own failure is the one to report, also when rolling
        // back meets another.
        try
        {
            if (pDest->numActiveTransactions() > 0) pDest->abortTransaction();
        }
        catch (const WzError&)
        {
        }
        // The inner handler has finished by now, so this passes on the failure caught first and
        // not one met while rolling back.
        throw;
    }
}
} // namespace

void WzDbDatabase::deepCloneObjects(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId,
                                    WzDbIdMapping& mapping, bool deferTranslation)
{
    // The checks stand before runClone, so a refused call raises no abort event and rolls nothing
    // back.
    if (ownerId.isNull()) throw WzError(eOwnerNotSet);
    if (ownerDatabase(ownerId) != this) throw WzError(eWrongDatabase);
    if (mapping.sourceDatabase() && mapping.sourceDatabase() != this) throw WzError(eWrongDatabase);
    WzDbIdMappingImpl& impl = mappingImplOf(mapping);
    // A mapping with a source counts as a clone in progress: its earlier call opened the
    // transaction, and a second start here would be left without its end.
    if (!impl.sourceDatabase())
    {
        impl.setSourceDatabase(this);
        impl.setDestinationDatabase(this);
        tellCloneReactors([&](WzRxEventImpl& e) { e.fireDeepCloneStarted(this, mapping); });
        startTransaction();
    }
    runClone(this, impl, deferTranslation, [&] { cloneIdsInto(ids, ownerId, mapping, false); });
}

void WzDbDatabase::wblockCloneObjects(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId,
                                      WzDbIdMapping& mapping, int duplicateRecordMode, bool deferTranslation)
{
    WzDbDatabase* pSource = mapping.sourceDatabase();
    if (!pSource)
    {
        // Only a fresh mapping with no ids returns here, even before the owner is checked. With a
        // mapping in progress an empty list goes on and can serve to run the deferred translation.
        if (ids.isEmpty()) return;
        pSource = ids[0].database();
    }
    if (ownerId.isNull()) throw WzError(eOwnerNotSet);
    WzDbDatabase* pOwnerDb = ownerDatabase(ownerId);
    WzDbIdMappingImpl& impl = mappingImplOf(mapping);
    WzDbDatabase* pDest = impl.hasDestinationDatabase() ? impl.destinationDatabase() : nullptr;
    if (pDest && pDest != pOwnerDb) throw WzError(eWrongDatabase);
    if (!pDest) pDest = pOwnerDb;
    if (!pDest || !pSource) throw WzError(eNoDatabase);
    if (duplicateRecordMode != 1 && duplicateRecordMode != 2 && duplicateRecordMode != 4 && duplicateRecordMode != 5)
        throw WzError(eInvalidInput);
    // Kept from before the mapping is filled in, because the steps below compare it with pSource
    // to tell the first call from a later one.
    WzDbDatabase* pOriginBefore = impl.sourceDatabase();
    if (!pOriginBefore)
    {
        impl.setDestinationDatabase(pDest);
        // Only the plain context is changed; one the caller has chosen stays.
        if (impl.cloneContext() == WzDbIdMapping::kDcObjects) impl.setCloneContext(WzDbIdMapping::kDcWblkObjects);
        impl.setDuplicateRecordMode(duplicateRecordMode);
        impl.setSourceDatabase(pSource);
        tellCloneReactors([&](WzRxEventImpl& e) { e.fireDeepCloneStarted(pDest, mapping); });
        pDest->startTransaction();
    }
    runClone(pDest, impl, deferTranslation, [&] {
        // The pairs must exist before the first object is cloned, so that its references to
        // standard objects find the destination's own.
        wzMapStandardObjects(impl);
        if (pSource != pOriginBefore)
            tellCloneReactors([&](WzRxEventImpl& e) { e.fireWblockObjectsStarted(pSource, mapping); });
        cloneIdsInto(ids, ownerId, mapping, true);
    });
}

void WzDbDatabase::purge(WzDbObjectIdArray& ids)
{
    if (ids.isEmpty()) return;
    // The marks that isReferenced reads are cleared by the filer's destructor, so the filer has to
    // live until the loop below is done.
    WzStaticRxObject<WzDbPurgeFiler> filer(this);
    filer.walk();
    WzDbObjectIdArray kept;
    // What stays in the list is what can go: of A, B and C with a hard reference to B alone, A and
    // C remain.
    for (std::uint32_t i = 0; i < ids.length(); ++i)
        if (!WzDbPurgeFiler::isReferenced(ids[i])) kept.append(ids[i]);
    ids = kept;
}

void WzDbDatabase::purge(WzDbGraph& graph)
{
    if (graph.numNodes() == 0) return;
    WzStaticRxObject<WzDbPurgeFiler> filer(this, &graph);
    filer.walk();
    // The nodes are gathered first, since erasing one changes the count and numbering that the
    // loop runs by.
    WzArray<WzDbGraphNode*> referenced;
    for (std::uint32_t i = 0; i < graph.numNodes(); ++i)
        if (auto* pNode = dynamic_cast<WzDbObjectIdGraphNode*>(graph.node(i)))
            if (WzDbPurgeFiler::isReferenced(pNode->nodeObjectId())) referenced.append(pNode);
    for (std::uint32_t i = 0; i < referenced.length(); ++i) graph.eraseNode(referenced[i]);
}

void WzDbDatabase::countHardReferences(const WzDbObjectIdArray& ids, std::uint32_t* pCounts)
{
    if (!pCounts) return;
    // The counts are added straight into the caller's array, which needs an entry for each id.
    WzStaticRxObject<WzDbCountFiler> filer(this, ids, pCounts);
    filer.walk();
}
