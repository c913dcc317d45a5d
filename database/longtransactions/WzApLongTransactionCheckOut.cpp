// Check-out and abort of a long transaction, and the reactor that takes
// objects added to the edited block into the work set.

#include "database/longtransactions/WzApLongTransactionManager.h"

#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/entities/WzDbEntity.h"
#include "database/longtransactions/WzApLongTransactionReactor.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/xrefs/WzDbXrefBinder.h"
#include "runtime/errors/WzError.h"

namespace
{
// Keys in the edited block's extension dictionary: the draw-order table sits under the first and
// waits under the second while an edit is open.
const char16_t* const kSortentsKey = u"ACAD_SORTENTS";
const char16_t* const kRefEditKey = u"ACAD_REFEDIT";

WzDbLongTransactionImpl& transactionImpl(WzDbLongTransaction* pTransaction)
{
    return *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(pTransaction));
}

// An overlay inserted by a checked-out reference is noted as not to be
// resolved again while it is edited (the resolver's own refusal bit; the
// record's undo takes the note back).
void suppressOverlayResolve(const WzDbObjectId& blockId)
{
    WzDbObjectPtr pObject;
    // A null id or a block that does not open is passed over, but a failed upgrade to write throws
    // and so takes back the whole check-out.
    if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead, false) != eOk) return;
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock || !pBlock->isFromOverlayReference()) return;
    if (const WzResult code = pBlock->upgradeOpen(); code != eOk) throw WzError(code);
    pBlock->requireWriteOpen();
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))
        ->setState(WzDbBlockTableRecordImpl::kResolveSuppressed, true);
}
} // namespace

void WzApLongTransactionManagerImpl::moveDrawOrderEntry(const WzDbObjectId& block, bool park)
{
    // Check-out parks before it clones and abort brings the table back. A block without an
    // extension dictionary has no draw order to move, so both directions leave it alone.
    WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForRead);
    const WzDbObjectId dictionaryId = pBlock->extensionDictionary();
    if (dictionaryId.isNull()) return;
    WzDbObjectPtr pObject = dictionaryId.openOrThrow(WzDb::kForWrite);
    auto* pDictionary = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDictionary) return;
    if (park)
    {
        pDictionary->rename(WzString(kSortentsKey), WzString(kRefEditKey));
        return;
    }
    // The own key has to be free before the parked table can take it again, so the table made
    // during the edit is taken out and erased before the rename.
    const WzDbObjectId made = pDictionary->removeByKey(WzString(kSortentsKey));
    if (!made.isNull() && !made.isErased()) made.openOrThrow(WzDb::kForWrite)->erase();
    pDictionary->rename(WzString(kRefEditKey), WzString(kSortentsKey));
    // The table that stood aside kept the order of before the edit: it is
    // read again, so that clones kept by a check-in or an abort are drawn.
    pObject = WzDbObjectPtr();
    if (auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pBlock.get())) pRecord->refreshSortents();
}

namespace
{
// An owner that does not open throws, while a dictionary that does not open counts as holding no
// network.
bool ownerHoldsAssocNetwork(const WzDbObjectId& owner)
{
    WzDbObjectPtr pOwner = owner.openOrThrow(WzDb::kForRead);
    const WzDbObjectId dictionaryId = pOwner->extensionDictionary();
    if (dictionaryId.isNull()) return false;
    WzDbObjectPtr p;
    if (dictionaryId.openObject(p, WzDb::kForRead) != eOk) return false;
    const auto* pDictionary = dynamic_cast<const WzDbDictionary*>(p.get());
    return pDictionary && pDictionary->has(WzString(u"ACAD_ASSOCNETWORK"));
}

// A dimension driven by the associative network: a persistent reactor of
// the dependency class (a proxy counts by the class it stands for).
bool hasAssocDependency(const WzDbEntity* pEntity)
{
    if (!dynamic_cast<const WzDbDimension*>(pEntity)) return false;
    const WzString dependency(u"AcDbAssocDependency");
    for (const WzDbObjectId& id : pEntity->persistentReactors())
    {
        WzDbObjectPtr p;
        if (id.openObject(p, WzDb::kForRead) != eOk) continue;
        // Compared by class name, so that an object of the class itself and a proxy standing in
        // for it are both recognised. Reactors that do not open were skipped above.
        if (p->dynamicClass()->className() == dependency) return true;
        if (const auto* pProxy = dynamic_cast<const WzDbProxyObject*>(p.get());
            pProxy && pProxy->proxiedClassName() == dependency)
            return true;
    }
    return false;
}
} // namespace

// Called for each object added to the database, so most of the work is telling which ones matter:
// there must be a current long transaction, and the object's direct owner must be the edited
// block. Something owned by an entity of that block, such as a vertex of a polyline, is not taken
// in here.
void WzApLongTransactionDatabaseReactor::objectAdded(const WzDbDatabase* pDb, const WzDbObject* pObject)
{
    const WzDbObjectId transactionId = pDb->longTransactionId();
    if (!transactionId.isValid() || !pObject) return;
    WzDbObjectPtr p;
    if (transactionId.openObject(p, WzDb::kForWrite) != eOk) return;
    auto* pTransaction = dynamic_cast<WzDbLongTransaction*>(p.get());
    if (!pTransaction || !pObject->objectId().isValid()) return;
    if (pObject->ownerId() == pTransaction->editBlockId())
        // A refusal leaves the object out of the edit, which is all it means.
        pTransaction->addToWorkSet(pObject->objectId());
}

// Looks up through the base classes, where isFiltered compares the class itself. With a filter on
// a base class, an entity of a derived class is refused by a check-out although isFiltered answers
// false for it.
bool WzApLongTransactionManagerImpl::isFilteredOrDerived(const WzRxClass* pClass) const
{
    for (const WzRxClass* pFilter : m_classFilters)
        if (pClass && pClass->isDerivedFrom(pFilter)) return true;
    return false;
}

// Reached by a vetoed check-out, a failed one and a regular abort alike, so a reactor cannot tell
// from checkOutAborted alone which of them happened.
void WzApLongTransactionManagerImpl::notifyAborted(WzDbLongTransaction* pTransaction)
{
    // A reactor may remove itself while told.
    const std::vector<WzApLongTransactionReactor*> reactors = m_reactors;
    for (WzApLongTransactionReactor* pReactor : reactors) pReactor->checkOutAborted(pTransaction);
}

void WzApLongTransactionManagerImpl::setDatabaseReactor(WzDbDatabase* pDb, bool open)
{
    pDb->removeReactor(&m_databaseReactor);
    if (open) pDb->addReactor(&m_databaseReactor);
}

// The order matters: the reactors are told while the transaction object is still there to be read,
// and it is erased last. The database is fetched first because the later steps need it.
WzResult WzApLongTransactionManagerImpl::finish(WzResult code, WzDbLongTransaction* pTransaction)
{
    WzDbDatabase* pDb = pTransaction->database();
    pDb->removeReactor(&m_databaseReactor);
    notifyAborted(pTransaction);
    pDb->setLongTransactionId(WzDbObjectId());
    pTransaction->erase();
    return code;
}

WzResult WzApLongTransactionManagerImpl::checkOutEntities(WzDbObjectId& transactionId, const WzDbObjectIdArray& ids,
                                                          const WzDbObjectId& destinationBlock,
                                                          WzDbIdMapping& errorMap,
                                                          const WzDbObjectId& lockBlockReference)
{
    if (ids.isEmpty() || !destinationBlock.isValid()) return eInvalidInput;
    WzDbDatabase* pDestination = destinationBlock.database();
    if (!pDestination->xrefBlockId().isNull()) return eWrongDatabase;

    // The input is tested before anything changes.
    WzDbObjectIdArray cloneList, inPlaceList;
    WzDbObjectId origin;
    bool assocNetwork = false, filtered = false, afterNull = false;
    for (const WzDbObjectId& id : ids)
    {
        if (id.isNull())
        {
            // A null id is a separator, not an error. From {A, B, null, C}, A and B are cloned and
            // C is edited in place; a second null changes nothing.
            afterNull = true;
            continue;
        }
        WzDbObjectPtr p;
        if (id.openObject(p, WzDb::kForRead) != eOk) return eNotAnEntityInEntitiesToMove;
        const auto* pEntity = dynamic_cast<const WzDbEntity*>(p.get());
        if (!pEntity)
            rxThrowNotThatKindOfClass(p.get(), WzDbEntity::desc());
        if (origin.isNull())
        {
            // The first entity sets the origin block for the whole list, on both sides of the
            // null. The network lookup is done here once rather than for each entity.
            origin = pEntity->ownerId();
            if (origin.isNull()) return eInvalidOwnerObject;
            assocNetwork = ownerHoldsAssocNetwork(origin);
        }
        else if (pEntity->ownerId() != origin)
            return eInvalidOwnerObject;
        if (isFilteredOrDerived(pEntity->dynamicClass()))
        {
            // The loop goes on after a filtered entity, so that one call can report all of them in
            // the error map; the refusal itself waits until the loop is over.
            WzDbIdPair pair;
            pair.m_key = id;
            errorMap.assign(pair);
            filtered = true;
            continue;
        }
        // A dimension driven by the network is left out without an error: it is neither cloned nor
        // taken in place.
        if (assocNetwork && hasAssocDependency(pEntity)) continue;
        (afterNull ? inPlaceList : cloneList).append(id);
    }
    if (filtered) return eEntityExcludedFromLongTransaction;
    // Still null only when the list held nothing but null ids.
    if (origin.isNull()) return eInvalidInput;

    WzDbDatabase* pOrigin = origin.database();
    // Type 0 is an edit within one database, 1 an origin that is an external reference attached to
    // the destination, 2 any other database. Type 0 deep-clones and the others use wblock cloning;
    // only type 1 releases the reference's binding and saves the current layer.
    std::int32_t type = 2;
    if (pOrigin == pDestination)
        type = 0;
    else if (!pOrigin->xrefBlockId().isNull() && pOrigin->xrefBlockId().database() == pDestination)
        type = 1;

    const WzSmartPtr<WzDbLongTransaction> pTransaction = WzDbLongTransaction::createObject();
    WzDbLongTransactionImpl& r = transactionImpl(pTransaction.get());
    r.m_type = type;
    r.m_originBlock = origin;
    r.m_destinationBlock = destinationBlock;

    pDestination->startTransaction();
    bool originTransaction = false, unbound = false;
    // Undoes in reverse: the reactors hear of it first, then the origin's transaction is aborted
    // if it is still open, then the destination's. The id is cleared last, since the object it
    // named is taken back.
    auto fail = [&]() {
        notifyAborted(pTransaction.get());
        if (originTransaction) pOrigin->abortTransaction();
        pDestination->abortTransaction();
        // A failed check-out leaves the reference bound as it found it.
        if (unbound && !pOrigin->xrefBlockId().isNull()) wzBindXrefRecords(pOrigin->xrefBlockId());
        transactionId.setNull();
    };
    try
    {
        transactionId = pDestination->addObject(pTransaction.get());
        bool vetoed = false;
        // Each reactor is asked even after one has vetoed, and its flag is cleared at once so that
        // it does not refuse the next check-out too.
        const std::vector<WzApLongTransactionReactor*> reactors = m_reactors;
        for (WzApLongTransactionReactor* pReactor : reactors)
        {
            pReactor->checkOutStarting(pTransaction.get(), ids);
            if (pReactor->isVetoed())
            {
                pReactor->clearVeto();
                vetoed = true;
            }
        }
        if (vetoed)
        {
            pDestination->endTransaction();
            return finish(eVetoed, pTransaction.get());
        }

        // Recorded before the id map is filled: this opcode stores no map, because undoing a
        // check-out just clears it.
        WzDbLongTransactionImpl::recordUndo(pTransaction.get(), WzDbLongTransactionImpl::kUndoCheckOutOpcode);
        pDestination->setLongTransactionId(transactionId);
        // Parking comes before the clones are ordered, so that the table requested further down is
        // a new one and the parked table keeps the order from before the edit.
        moveDrawOrderEntry(destinationBlock, true);

        // The clone binds the mapping to its databases itself (and starts
        // and ends its own transaction when it does).
        WzDbIdMappingImpl mapping;
        if (!cloneList.isEmpty())
        {
            if (type == 0)
                pDestination->deepCloneObjects(cloneList, destinationBlock, mapping);
            else
            {
                // Gives the origin an undo step of its own. For an attached reference, undoing the
                // check-out in the host takes this step back as well.
                pOrigin->startUndoRecord();
                pOrigin->startTransaction();
                originTransaction = true;
                // Bound, the reference's own records read as the host's
                // dependent ones; the clone needs them as themselves.
                if (type == 1) unbound = wzReleaseXrefBinding(pOrigin);
                const int mode = pDestination->impl()->m_BINDTYPE != 0 ? WzDbIdMapping::kDrcIgnore
                                                                   : WzDbIdMapping::kDrcMangleName;
                pOrigin->wblockCloneObjects(cloneList, destinationBlock, mapping, mode);
                // Cleared before the transaction ends, so that a throw from endTransaction does
                // not make fail abort it a second time.
                originTransaction = false;
                pOrigin->endTransaction();
            }
        }
        auto cloneOf = [&](const WzDbObjectId& source) {
            WzDbIdPair pair;
            pair.m_key = source;
            return mapping.lookup(pair) ? pair.m_value : WzDbObjectId();
        };

        // The clones keep the sources' relative draw order.
        {
            WzDbObjectPtr pOriginBlock = origin.openOrThrow(WzDb::kForWrite);
            auto* pOriginRecord = dynamic_cast<WzDbBlockTableRecord*>(pOriginBlock.get());
            const WzSmartPtr<WzDbSortentsTable> pOriginOrder =
                pOriginRecord ? pOriginRecord->sortentsTable(false) : WzSmartPtr<WzDbSortentsTable>();
            if (pOriginOrder && !cloneList.isEmpty())
            {
                // If cloneList is A, B, C and the origin draws C, A, B, the clones are handed over
                // as C', A', B'. Without a draw-order table in the origin there is nothing to
                // carry over.
                WzDbObjectIdArray ordered = cloneList;
                pOriginOrder->sortIdsByDrawOrder(ordered);
                WzDbObjectIdArray clones;
                for (const WzDbObjectId& source : ordered)
                    if (const WzDbObjectId clone = cloneOf(source); !clone.isNull()) clones.append(clone);
                WzDbObjectPtr pDestinationBlock = destinationBlock.openOrThrow(WzDb::kForWrite);
                if (auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pDestinationBlock.get()))
                    pRecord->sortentsTable(true)->reorderWithinSlots(clones);
            }
        }

        for (const WzDbObjectId& id : inPlaceList)
            r.m_workSet[id] = WzDbLongTransactionImpl::kPrimary | WzDbLongTransactionImpl::kInPlace;
        // Members are entered before the mapping is walked, because that walk skips ids already
        // present and would otherwise give them no flags. A source that was already hidden is
        // marked, so that restoring visibility does not show it.
        for (const WzDbObjectId& source : cloneList)
        {
            const WzDbObjectId clone = cloneOf(source);
            if (clone.isNull()) continue;
            WzDbObjectPtr p = source.openOrThrow(WzDb::kForRead);
            const auto* pEntity = dynamic_cast<const WzDbEntity*>(p.get());
            r.m_workSet[clone] = std::uint8_t(WzDbLongTransactionImpl::kPrimary |
                                              (pEntity && pEntity->visibility() != 0
                                                   ? WzDbLongTransactionImpl::kSourceInvisible
                                                   : 0));
            if (const auto* pReference = dynamic_cast<const WzDbBlockReference*>(pEntity))
                suppressOverlayResolve(pReference->blockTableRecord());
        }
        for (auto it = mapping.newIterator(); !it->done(); it->next())
        {
            WzDbIdPair pair;
            if (!it->entry(pair) || pair.m_value.isNull()) continue;
            // Objects mapped to themselves stay out of the id map, which pairs sources with real
            // copies.
            if (pair.m_key != pair.m_value) r.m_idMap[pair.m_key] = pair.m_value;
            if (!pair.m_bCloned || r.m_workSet.count(pair.m_value)) continue;
            // Opened only as a test: a clone that cannot be opened throws and fails the check-out.
            // The entry then gets no flags, as it came along with a member and is not one itself.
            pair.m_value.openOrThrow(WzDb::kForRead);
            r.m_workSet[pair.m_value] = 0;
        }

        for (WzApLongTransactionReactor* pReactor : std::vector<WzApLongTransactionReactor*>(m_reactors))
            pReactor->checkOutDone(pTransaction.get());
        if (type == 1) r.m_savedCurrentLayer = pDestination->getCLAYER();
        // Has to follow the filling of the work set and the id map, since it walks both to hide
        // the sources of the members. With no valid lock reference it returns early and the
        // sources stay visible.
        r.setLockBlockReference(lockBlockReference);
        pDestination->endTransaction();
        // Added only now, so that the clones made above do not come in through objectAdded as
        // later additions.
        pDestination->addReactor(&m_databaseReactor);
        return eOk;
    }
    catch (const WzError& e)
    {
        fail();
        return e.code();
    }
    catch (...)
    {
        fail();
        return eInvalidInput;
    }
}

WzResult WzApLongTransactionManagerImpl::abortCheckOut(const WzDbObjectId& transactionId, bool keepObjects)
{
    WzDbObjectPtr p = transactionId.openOrThrow(WzDb::kForWrite);
    auto* pTransaction = dynamic_cast<WzDbLongTransaction*>(p.get());
    if (!pTransaction) throw WzError(eWrongObjectType);
    WzDbLongTransactionImpl& r = transactionImpl(pTransaction);
    WzDbDatabase* pOrigin = r.m_originBlock.database();
    if (r.m_type == 1 && pOrigin) pOrigin->startUndoRecord();
    // Needs the id map and the work set to find the sources, so it runs before the transaction is
    // finished. Sources marked as hidden before the check-out are passed over.
    r.restoreOriginalsVisibility();
    WzDbLongTransactionImpl::recordUndo(pTransaction, WzDbLongTransactionImpl::kUndoStartOpcode);
    // Clones and objects created during the edit go. Entries kept in place stay, and so do objects
    // that existed before they joined the set.
    if (!keepObjects) r.eraseWorkSet(false);
    moveDrawOrderEntry(r.m_destinationBlock, false);
    r.restoreLockBlockReference();
    // Copied out because finish erases the transaction object. The reference is bound again at the
    // very end, once the edit is closed.
    const std::int32_t type = r.m_type;
    finish(eOk, pTransaction);
    if (type == 1 && pOrigin && !pOrigin->xrefBlockId().isNull()) wzBindXrefRecords(pOrigin->xrefBlockId());
    return eOk;
}
