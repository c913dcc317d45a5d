// Check-in of a long transaction: the edited members are cloned back next to
// their sources, then each returned copy and its source exchange identities,
// so that the sources keep their ids (and every reference from elsewhere
// stays valid) while holding the edited content.

#include "database/longtransactions/WzApLongTransactionManager.h"

#include <map>
#include <set>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzFlatFiler.h"
#include "database/longtransactions/WzApLongTransactionReactor.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"
#include "database/undo/WzDbUndoXlateFiler.h"
#include "database/xrefs/WzDbXrefBinder.h"
#include "runtime/errors/WzError.h"

bool WzApLongTransactionManagerImpl::CombinedIdMapping::lookup(WzDbIdPair& pair) const
{
    const auto it = m_pairs.find(pair.m_key);
    if (it == m_pairs.end()) return false;
    pair = it->second;
    return true;
}

void WzApLongTransactionManagerImpl::CombinedIdMapping::assign(const WzDbIdPair& pair)
{
    m_pairs[pair.m_key] = pair;
}

namespace
{
using CheckInIdMap = std::map<WzDbObjectId, WzDbObjectId>;
using CombinedIdMapping = WzApLongTransactionManagerImpl::CombinedIdMapping;

// Re-files an object with its references translated through one of the
// exchange's maps, remembering what it translated and which hard-owned ids
// it met mapped.
class SwappingFiler : public WzDbDwgFilerWithStreamBuf
{
public:
    explicit SwappingFiler(WzDbDatabase* pDb) : WzDbDwgFilerWithStreamBuf(nullptr, pDb) {}
    Kind kind() const override { return IdTranslationFiler; }

    void setMap(const CombinedIdMapping* pMap) noexcept { m_pMap = pMap; }
    // Translations and hard-owned ids pile up over the objects filed until this is called. The
    // swap method calls it before each object, so that what was met under one map is not recorded
    // for an object translated with the other.
    void forget() noexcept
    {
        m_translations.clear();
        m_hardOwned.clear();
    }
    const std::vector<WzDbObjectId>& hardOwned() const noexcept { return m_hardOwned; }

    // Writes the object and reads it back translated, then records the
    // translations so that undo puts the old references back.
    void translateObject(WzDbObject* pObject)
    {
        // Only the reading half translates: each of the four id reads overridden below passes its
        // id through translate.
        wzRefileWithoutUndo(*this, pObject);
        recordTranslations(pObject);
    }

    WzDbObjectId readSoftOwnershipId() override { return translate(WzDbDwgFilerWithStreamBuf::readSoftOwnershipId()); }
    WzDbObjectId readHardOwnershipId() override
    {
        return translate(WzDbDwgFilerWithStreamBuf::readHardOwnershipId(), true);
    }
    WzDbObjectId readHardPointerId() override { return translate(WzDbDwgFilerWithStreamBuf::readHardPointerId()); }
    WzDbObjectId readSoftPointerId() override { return translate(WzDbDwgFilerWithStreamBuf::readSoftPointerId()); }

private:
    // Gives the mapped id. An id that the map does not hold stays as it is when it belongs to this
    // filer's database and becomes null otherwise, so no unmapped reference into another database
    // is kept.
    WzDbObjectId translate(const WzDbObjectId& id, bool hardOwned = false)
    {
        if (id.isNull() || !m_pMap) return id;
        WzDbIdPair pair;
        pair.m_key = id;
        if (!m_pMap->lookup(pair)) return id.database() == database() ? id : WzDbObjectId();
        // An id mapped to itself is no change and needs no undo. Hard-owned ids are noted even
        // then, under the id before translation, which swap looks up among the check-out pairs.
        if (pair.m_value != id) m_translations[id] = pair.m_value;
        if (hardOwned) m_hardOwned.push_back(id);
        return pair.m_value;
    }
    void recordTranslations(WzDbObject* pObject)
    {
        if (m_translations.empty()) return;
        if (WzDbDatabase* pDb = pObject->database()) pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
        pObject->requireWriteOpen(false, true);
        WzDbDwgFiler* pRecorder = pObject->undoRecorder();
        if (!pRecorder) return;
        wzWriteUndoHead(pRecorder, WzDbObject::desc(), WzDbObject::kXlateUndoOpcode);
        // Each pair is written with the new id first, so that replaying it maps back: a reference
        // changed from 10 to 20 is filed as 20, 10. The null id after the loop ends the list.
        for (const auto& [from, to] : m_translations)
        {
            pRecorder->writeSoftPointerId(to);
            pRecorder->writeSoftPointerId(from);
        }
        pRecorder->writeSoftPointerId(WzDbObjectId());
    }

    const CombinedIdMapping* m_pMap = nullptr;
    std::map<WzDbObjectId, WzDbObjectId> m_translations;
    std::vector<WzDbObjectId> m_hardOwned;
};

WzDbLongTransactionImpl& checkInImpl(WzDbLongTransaction* pTransaction)
{
    return *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(pTransaction));
}

WzDbObjectId checkInValueOf(const WzDbIdMappingImpl& mapping, const WzDbObjectId& key)
{
    WzDbIdPair pair;
    pair.m_key = key;
    return mapping.lookup(pair) ? pair.m_value : WzDbObjectId();
}

// Works with three ids for one object: source A in the origin, working clone B and returned copy
// C. The check-out pairs lead from A to B and the check-in map from B to C; run joins them into
// m_forward, A to C, and m_backward, C to A. After the exchange A names the edited content and C
// the old one, and both need their references translated to match. The transaction, the pairs and
// the map are held by reference and must outlive the object.
class Exchange
{
public:
    Exchange(WzDbLongTransactionImpl& transaction, const CheckInIdMap& checkOutPairs,
             const WzDbIdMappingImpl& checkInMap, WzDbDatabase* pOrigin)
        : m_t(transaction), m_checkOutPairs(checkOutPairs), m_map(checkInMap), m_filer(pOrigin),
          m_forward(checkInMap.destinationDatabase(), checkInMap.cloneContext(), checkInMap.duplicateRecordMode()),
          m_backward(checkInMap.destinationDatabase(), checkInMap.cloneContext(), checkInMap.duplicateRecordMode())
    {
    }

    // The order matters: the draw order is taken while the copies still hold the edited content,
    // both maps are complete before the first swap follows an owned object, and copies are erased
    // only after the last swap. The draw order is put back at the end, under the ids that remain.
    void run()
    {
        using Impl = WzDbLongTransactionImpl;
        WzDbObjectIdArray drawOrder = drawOrderList();
        for (const auto& [source, clone] : m_checkOutPairs)
        {
            // A source that is already erased enters neither map, so its returned copy is neither
            // swapped nor erased in the loops below.
            if (source == m_t.m_originBlock || source.isErased()) continue;
            WzDbIdPair returned;
            returned.m_key = clone;
            if (m_map.lookup(returned) && !returned.m_value.isNull())
            {
                WzDbIdPair pair;
                pair.m_bCloned = returned.m_bCloned;
                pair.m_bOwnerXlated = true;
                pair.m_key = source;
                pair.m_value = returned.m_value;
                m_forward.assign(pair);
                pair.m_key = returned.m_value;
                pair.m_value = source;
                m_backward.assign(pair);
                continue;
            }
            const auto entry = m_t.m_workSet.find(clone);
            // No copy came back for this clone. Only a primary member decides about its source: a
            // removed or erased one erases it, and any other resets the source's visibility unless
            // kSourceInvisible is set.
            if (entry == m_t.m_workSet.end() || !(entry->second & Impl::kPrimary)) continue;
            if ((entry->second & Impl::kRemoved) || clone.isErased())
                source.openOrThrow(WzDb::kForWrite)->erase();
            else if (!(entry->second & Impl::kSourceInvisible))
                openCheckInEntity(source)->setVisibility(0, true);
        }
        // The loop walks a copy of the work set, so a change to m_workSet while objects are
        // exchanged cannot invalidate the iterator.
        for (const auto& [member, flags] : std::map<WzDbObjectId, std::uint8_t>(m_t.m_workSet))
        {
            if (!(flags & Impl::kPrimary)) continue;
            if (const WzDbObjectId returned = checkInValueOf(m_map, member); !returned.isNull()) swap(returned);
        }
        m_filer.forget();
        m_filer.setMap(&m_backward);
        for (const auto& [member, flags] : std::map<WzDbObjectId, std::uint8_t>(m_t.m_workSet))
        {
            if (flags & Impl::kInPlace) continue;
            const WzDbObjectId returned = checkInValueOf(m_map, member);
            if (returned.isNull()) continue;
            // A later addition keeps its returned copy as the object in the origin; only its
            // references move from other members' copies to their sources.
            if (flags & Impl::kAddedLater)
                translate(returned);
            else if (flags & Impl::kPrimary)
            {
                // The copy now holds the content before the edit.
                const WzDbObjectId source = backwardOf(returned);
                if (!source.isNull() && source != returned) returned.openOrThrow(WzDb::kForWrite)->erase();
            }
        }
        m_filer.forget();
        // The mapping can also hold objects that are not primary members. Their references may
        // still name copies erased just above, so they are translated backward to the sources as
        // well.
        for (auto it = m_map.newIterator(); !it->done(); it->next())
        {
            WzDbIdPair pair;
            if (!it->entry(pair) || pair.m_value.isNull() || pair.m_value.isErased() ||
                pair.m_value == m_t.m_originBlock)
                continue;
            const auto entry = m_t.m_workSet.find(pair.m_key);
            if (entry == m_t.m_workSet.end() || !(entry->second & Impl::kPrimary)) translate(pair.m_value);
        }
        restoreDrawOrder(drawOrder);
    }

private:
    static WzSmartPtr<WzDbEntity> openCheckInEntity(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite, true);
        auto* pEntity = dynamic_cast<WzDbEntity*>(p.get());
        if (!pEntity) throw WzError(eNotAnEntityInEntitiesToMove);
        return WzSmartPtr<WzDbEntity>(pEntity);
    }
    WzDbObjectId backwardOf(const WzDbObjectId& returned) const
    {
        WzDbIdPair pair;
        pair.m_key = returned;
        return m_backward.lookup(pair) ? pair.m_value : WzDbObjectId();
    }
    void translate(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        m_filer.translateObject(p.get());
    }

    // Members and later additions in the destination's draw order, as
    // their returned copies; empty when the destination keeps none.
    WzDbObjectIdArray drawOrderList()
    {
        using Impl = WzDbLongTransactionImpl;
        WzDbObjectIdArray ids;
        for (const auto& [member, flags] : m_t.m_workSet)
            if ((flags & (Impl::kPrimary | Impl::kAddedLater)) && !(flags & Impl::kInPlace)) ids.append(member);
        WzDbObjectPtr pBlock = m_t.m_destinationBlock.openOrThrow(WzDb::kForWrite);
        auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pBlock.get());
        const WzSmartPtr<WzDbSortentsTable> pTable =
            pRecord ? pRecord->sortentsTable(false) : WzSmartPtr<WzDbSortentsTable>();
        if (!pTable) return WzDbObjectIdArray();
        pTable->sortIdsByDrawOrder(ids);
        WzDbObjectIdArray out;
        for (const WzDbObjectId& id : ids)
        {
            const WzDbObjectId returned = checkInValueOf(m_map, id);
            // An object without a returned copy stands for itself here, and restoreDrawOrder drops
            // it unless the origin block owns it.
            const WzDbObjectId kept = returned.isNull() ? id : returned;
            if (!kept.isErased()) out.append(kept);
        }
        return out;
    }

    void restoreDrawOrder(const WzDbObjectIdArray& list)
    {
        if (list.isEmpty()) return;
        WzDbObjectIdArray ordered;
        for (const WzDbObjectId& id : list)
        {
            WzDbObjectPtr p;
            // A returned copy holds the old content by now and is erased:
            // it still stands for its source.
            if (id.openObject(p, WzDb::kForRead, true) != eOk || p->ownerId() != m_t.m_originBlock) continue;
            // Copies turn into their sources while later additions stay: the list C1, N, C2 gives
            // A1, N, A2.
            const WzDbObjectId source = backwardOf(id);
            ordered.append(source.isNull() ? id : source);
        }
        if (ordered.isEmpty()) return;
        WzDbObjectPtr pBlock = m_t.m_originBlock.openOrThrow(WzDb::kForWrite);
        if (auto* pRecord = dynamic_cast<WzDbBlockTableRecord*>(pBlock.get()))
            pRecord->sortentsTable(true)->reorderWithinSlots(ordered);
    }

    // The returned copy R and its source exchange identities; the object
    // now at R (the old content) is translated forward, the one at the
    // source (the edited content) backward. Hard-owned objects follow.
    void swap(const WzDbObjectId& returned)
    {
        // The id is marked before anything is exchanged, because a second exchange would put the
        // old content back at the source.
        if (!m_swapped.insert(returned).second) return;
        m_filer.forget();
        const WzDbObjectId source = backwardOf(returned);
        if (source.isNull() || source == returned) return;
        {
            // The pointer goes out of scope before translate opens the two ids again; by then each
            // id reaches the other object.
            WzDbObjectPtr pReturned = returned.openOrThrow(WzDb::kForWrite, true);
            pReturned->swapIdWith(source, false, false);
        }
        m_filer.setMap(&m_forward);
        // If A hard-owns D, whose returned copy is F, the old content now at C still refers to D.
        // Translated forward it refers to F, and D is noted as owned. The edited content now at A
        // then has its reference to F turned back into D.
        translate(returned);
        const std::vector<WzDbObjectId> owned = m_filer.hardOwned();
        m_filer.forget();
        m_filer.setMap(&m_backward);
        translate(source);
        m_filer.forget();
        for (const WzDbObjectId& x : owned)
        {
            const auto pair = m_checkOutPairs.find(x);
            if (pair == m_checkOutPairs.end()) continue;
            const WzDbObjectId clone = pair->second;
            const auto entry = m_t.m_workSet.find(clone);
            const WzDbObjectId returnedOwned = checkInValueOf(m_map, clone);
            if (entry == m_t.m_workSet.end() || returnedOwned.isNull()) continue;
            // Going down recursively exchanges D and F too, so that an owner and what it owns hold
            // the same state.
            if (!(entry->second & WzDbLongTransactionImpl::kAddedLater))
                swap(returnedOwned);
            else
            {
                // For a clone flagged kAddedLater the copy trades ids with the clone, not with x,
                // and what it owns is not followed further.
                WzDbObjectPtr p = returnedOwned.openOrThrow(WzDb::kForWrite, true);
                p->swapIdWith(clone, false, false);
            }
        }
    }

    WzDbLongTransactionImpl& m_t;
    const CheckInIdMap& m_checkOutPairs;
    const WzDbIdMappingImpl& m_map;
    WzStaticRxObject<SwappingFiler> m_filer;
    CombinedIdMapping m_forward, m_backward;
    // Each copy swaps once, so owned objects that own each other end.
    std::set<WzDbObjectId> m_swapped;
};

// A layer made current during the edit that the check-in took into the
// reference as a new record gives way to the one current before the edit.
void restoreCurrentLayer(const WzDbLongTransactionImpl& r, const WzDbIdMappingImpl& checkInMap,
                         WzDbDatabase* pDestination)
{
    if (r.m_type != 1 || !r.m_savedCurrentLayer.isValid() || r.m_savedCurrentLayer.isErased()) return;
    WzDbIdPair pair;
    pair.m_key = pDestination->getCLAYER();
    if (checkInMap.lookup(pair) && pair.m_bCloned) pDestination->setCLAYER(r.m_savedCurrentLayer);
}
} // namespace

// The changes run inside one transaction of the destination and one of the origin, with the
// exchange nested in a further one of the origin. An exception inside the try block goes through
// fail and becomes the result: the code of the WzError, or eInvalidInput for anything else.
WzResult WzApLongTransactionManagerImpl::checkInWorkSet(const WzDbObjectId& transactionId, WzDbIdMapping&,
                                                        bool keepObjects)
{
    using Impl = WzDbLongTransactionImpl;
    if (transactionId.isNull()) return eInvalidInput;
    WzDbDatabase* pDestination = transactionId.database();
    pDestination->startTransaction();
    WzDbDatabase* pOrigin = nullptr;
    bool originTransaction = false, originEnded = false, reactorRemoved = false;
    auto fail = [&]() {
        // The origin's transaction was started second and is aborted first. The flag also keeps
        // pOrigin from being used while it is still null.
        if (originTransaction) pOrigin->abortTransaction();
        pDestination->abortTransaction();
        // The part of a drawing attached to nothing has ended by now: its
        // own undo step takes it back (an attached reference's goes back
        // with the host's records), or checking in again would bring the
        // edit and its additions a second time.
        if (originEnded)
        {
            const WzDbUndoFiler* pUndo = pOrigin->impl()->undoFiler(false);
            try
            {
                if (pUndo && pUndo->canUndo()) pOrigin->undo();
            }
            catch (const WzError&)
            {
                // The check-in's own failure is the one answered.
            }
        }
        // The edit is still open: its additions are still to be taken in.
        if (reactorRemoved && pDestination->longTransactionId() == transactionId)
            pDestination->addReactor(&m_databaseReactor);
    };
    try
    {
        WzDbObjectPtr p = transactionId.openOrThrow(WzDb::kForWrite);
        auto* pTransaction = dynamic_cast<WzDbLongTransaction*>(p.get());
        if (!pTransaction) throw WzError(eWrongObjectType);
        Impl& r = checkInImpl(pTransaction);
        pDestination->removeReactor(&m_databaseReactor);
        reactorRemoved = true;
        for (WzApLongTransactionReactor* pReactor : std::vector<WzApLongTransactionReactor*>(m_reactors))
            pReactor->checkInStarting(pTransaction);

        WzDbObjectIdArray returnList;
        // Only live primary members go back. Removed, erased and in-place ones are left out here,
        // and Exchange settles their sources from the work set flags.
        for (const auto& [member, flags] : r.m_workSet)
            if ((flags & Impl::kPrimary) && !(flags & (Impl::kRemoved | Impl::kInPlace)) && !member.isErased())
                returnList.append(member);
        // These pairs, source to clone, must be a copy: m_idMap is cleared and refilled below with
        // clone to returned copy before Exchange reads them.
        const CheckInIdMap checkOutPairs = r.m_idMap;
        Impl::recordUndo(pTransaction, Impl::kUndoStartOpcode);
        pOrigin = r.m_originBlock.database();
        // For type 2 this begins the undo step that fail takes back once the origin's transaction
        // has ended.
        if (r.m_type != 0) pOrigin->startUndoRecord();
        pOrigin->startTransaction();
        originTransaction = true;
        // With no live member nothing is cloned back, and the check-in amounts to erasing the
        // sources of the primary members. One that is already erased is passed over.
        if (r.hasNoLiveMember())
        {
            for (const auto& [source, clone] : checkOutPairs)
            {
                const auto entry = r.m_workSet.find(clone);
                if (entry == r.m_workSet.end() || !(entry->second & Impl::kPrimary)) continue;
                WzDbObjectPtr pSource = source.openOrThrow(WzDb::kForWrite, true);
                if (!pSource->isErased()) pSource->erase();
            }
        }
        else
        {
            WzDbIdMappingImpl checkInMap;
            // Exchange runs with an empty mapping too, since members left out of the list may
            // still have sources to erase or to show again.
            if (!returnList.isEmpty())
            {
                if (r.m_type == 0)
                    pDestination->deepCloneObjects(returnList, r.m_originBlock, checkInMap);
                else
                    pDestination->wblockCloneObjects(returnList, r.m_originBlock, checkInMap,
                                                     WzDbIdMapping::kDrcUnmangleName);
            }
            // The check-in mapping replaces the check-out one.
            r.m_idMap.clear();
            for (auto it = checkInMap.newIterator(); !it->done(); it->next())
            {
                WzDbIdPair pair;
                if (it->entry(pair) && !pair.m_value.isNull() && pair.m_key != pair.m_value)
                    r.m_idMap[pair.m_key] = pair.m_value;
            }
            // The inner transaction confines a failed exchange; the rethrow then leads to fail,
            // which aborts the outer one.
            pOrigin->startTransaction();
            try
            {
                Exchange(r, checkOutPairs, checkInMap, pOrigin).run();
            }
            catch (...)
            {
                pOrigin->abortTransaction();
                throw;
            }
            pOrigin->endTransaction();
            restoreCurrentLayer(r, checkInMap, pDestination);
        }
        originTransaction = false;
        pOrigin->endTransaction();
        originEnded = r.m_type == 2;
        if (!keepObjects) r.eraseWorkSet(true);
        for (WzApLongTransactionReactor* pReactor : std::vector<WzApLongTransactionReactor*>(m_reactors))
            pReactor->checkInDone(pTransaction);
        // The edit is already in the reference; a bind that fails leaves
        // it unbound (its host unchanged), to be bound at its next load.
        if (r.m_type == 1 && !pOrigin->xrefBlockId().isNull()) wzBindXrefRecords(pOrigin->xrefBlockId());
        moveDrawOrderEntry(r.m_destinationBlock, false);
        r.restoreLockBlockReference();
        // Cleared while the destination's transaction is still open. After its abort fail compares
        // this id and reattaches the database reactor only if it names this transaction.
        pDestination->setLongTransactionId(WzDbObjectId());
        pTransaction->erase();
        pDestination->endTransaction();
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
