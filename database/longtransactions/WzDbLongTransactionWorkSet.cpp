// The work set of a long transaction: what joins it, the lock reference's
// layer, and what check-in and abort leave visible or erase.

#include <set>
#include <utility>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbWriteOnlyFiler.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "database/xrefs/WzDbXrefBinder.h"
#include "runtime/errors/WzError.h"

namespace
{
using LongTransWorkSet = std::map<WzDbObjectId, std::uint8_t>;
constexpr int kWorkSetVisible = 0;
constexpr int kWorkSetInvisible = 1;

// Takes in the destination-block objects an added entity hard-references:
// they are known to the edit without being members.
class DependentObjectsFiler : public WzDbWriteOnlyDwgFiler
{
public:
    DependentObjectsFiler(LongTransWorkSet& workSet, const WzDbObjectId& destinationBlock, WzDbDatabase* pDb, bool mark)
        : m_workSet(workSet), m_destinationBlock(destinationBlock), m_pDb(pDb), m_bMark(mark)
    {
    }
    Kind kind() const override { return IdFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    void writeHardOwnershipId(const WzDbObjectId& id) override { take(id); }
    void writeHardPointerId(const WzDbObjectId& id) override { take(id); }

private:
    void take(const WzDbObjectId& id)
    {
        if (id.isNull()) return;
        WzDbObjectPtr p;
        // What cannot be opened is nothing the edit can take along.
        if (id.openObject(p, WzDb::kForRead, true) != eOk || p->ownerId() != m_destinationBlock) return;
        const auto it = m_workSet.find(id);
        if (it == m_workSet.end())
            m_workSet[id] = m_bMark ? WzDbLongTransactionImpl::kDependentMark : 0;
        else if (m_bMark)
            it->second |= WzDbLongTransactionImpl::kDependentMark;
    }

    LongTransWorkSet& m_workSet;
    WzDbObjectId m_destinationBlock;
    WzDbDatabase* m_pDb;
    bool m_bMark;
};

// Brings back what an entity taken in again owns, to any depth: each owned
// work-set entry is no longer removed. Each object is walked once, so an
// ownership cycle ends.
class OwnedObjectsAddFiler : public WzDbWriteOnlyDwgFiler
{
public:
    OwnedObjectsAddFiler(LongTransWorkSet& workSet, WzDbDatabase* pDb, const WzDbObjectId& start)
        : m_workSet(workSet), m_pDb(pDb)
    {
        m_visited.insert(start);
    }
    Kind kind() const override { return IdFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    void writeSoftOwnershipId(const WzDbObjectId& id) override { take(id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { take(id); }

private:
    void take(const WzDbObjectId& id)
    {
        const auto it = m_workSet.find(id);
        if (it == m_workSet.end()) return;
        it->second &= std::uint8_t(~WzDbLongTransactionImpl::kRemoved);
        if (!m_visited.insert(id).second) return;
        WzDbObjectPtr p;
        if (id.openObject(p, WzDb::kForRead, true) == eOk) p->writeDwgFields(this);
    }

    LongTransWorkSet& m_workSet;
    WzDbDatabase* m_pDb;
    std::set<WzDbObjectId> m_visited;
};

WzSmartPtr<WzDbEntity> openWorkSetEntityForWrite(const WzDbObjectId& id)
{
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite, true);
    auto* pEntity = dynamic_cast<WzDbEntity*>(p.get());
    if (!pEntity) throw WzError_WithId(eNotAnEntityInEntitiesToMove, id, WzString());
    return WzSmartPtr<WzDbEntity>(pEntity);
}
} // namespace

WzResult WzDbLongTransaction::addToWorkSet(const WzDbObjectId& id)
{
    requireWriteOpen();
    auto* pImpl = static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(this));
    if (id.isNull()) return eNullObjectId;
    if (pImpl->m_workSet.empty()) return eNoActiveTransactions;
    if (id.database() != database()) return eWrongDatabase;
    // An id that is not valid also counts as erased: it is told apart first.
    if (!id.isValid()) return eObjectWasPermanentlyErased;
    if (id.isErased()) return eObjectWasErased;
    if (id == pImpl->m_lockBlockReference) return eEntityReferencesItself;
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead) != eOk) return eNotAnEntityInEntitiesToMove;
    const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get());
    if (!pEntity) return eNotAnEntityInEntitiesToMove;
    const WzDbObjectId owner = pEntity->ownerId();
    const bool inOrigin = owner == pImpl->m_originBlock;
    if (!inOrigin && owner != pImpl->m_destinationBlock) return eInvalidOwnerObject;
    if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pEntity);
        pRef && pRef->blockTableRecord() == pImpl->m_originBlock)
        return eEntityReferencesItself;

    const auto it = pImpl->m_workSet.find(id);
    if (it == pImpl->m_workSet.end())
    {
        std::uint8_t flags = WzDbLongTransactionImpl::kPrimary | WzDbLongTransactionImpl::kAddedLater;
        if (pEntity->isNewlyCreated()) flags |= WzDbLongTransactionImpl::kWasNew;
        if (inOrigin) flags |= WzDbLongTransactionImpl::kInPlace;
        pImpl->m_workSet[id] = flags;
        if (!inOrigin)
        {
            WzStaticRxObject<DependentObjectsFiler> filer(pImpl->m_workSet, pImpl->m_destinationBlock, database(), false);
            pEntity->writeDwg(&filer);
        }
        return eOk;
    }
    it->second &= std::uint8_t(~WzDbLongTransactionImpl::kRemoved);
    WzStaticRxObject<OwnedObjectsAddFiler> filer(pImpl->m_workSet, database(), id);
    pEntity->writeDwg(&filer);
    return eOk;
}

void WzDbLongTransactionImpl::setLockBlockReference(const WzDbObjectId& id)
{
    m_lockBlockReference = id;
    if (!id.isValid())
    {
        m_previousLayer.setNull();
        return;
    }
    const WzSmartPtr<WzDbEntity> pRef = openWorkSetEntityForWrite(id);
    m_previousLayer = pRef->layerId();
    WzDbDatabase* pDb = id.database();
    WzDbObjectPtr pTableObject = pDb->layerTableId().openOrThrow(WzDb::kForWrite);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) throw WzError_WithId(eWrongObjectType, pDb->layerTableId(), WzString());
    WzString previousName;
    {
        WzDbObjectPtr pLayer = m_previousLayer.openOrThrow(WzDb::kForRead);
        if (const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pLayer.get()))
            previousName = pRecord->getName();
    }
    // A table holds finitely many names, so a free one comes.
    WzString name;
    for (int n = 0;; ++n)
    {
        name.format(u"%s-RefEdit%d", previousName.chars(), n);
        if (!pTable->has(name)) break;
    }
    const WzSmartPtr<WzDbLayerTableRecord> pEditLayer = WzDbLayerTableRecord::createObject();
    pEditLayer->setName(name);
    pEditLayer->setIsLocked(true);
    const WzDbObjectId editLayer = pTable->add(pEditLayer.get());
    pTableObject.release();
    pRef->setLayer(editLayer, true);
    for (const auto& [source, clone] : m_idMap)
    {
        const auto entry = m_workSet.find(clone);
        if (entry == m_workSet.end() || !(entry->second & kPrimary)) continue;
        openWorkSetEntityForWrite(source)->setVisibility(kWorkSetInvisible, true);
    }
}

void WzDbLongTransactionImpl::restoreLockBlockReference()
{
    if (!m_lockBlockReference.isValid()) return;
    const WzSmartPtr<WzDbEntity> pRef = openWorkSetEntityForWrite(m_lockBlockReference);
    const WzDbObjectId editLayer = pRef->layerId();
    // Back on its layer first, so that nothing stands on the edit layer
    // when it goes.
    pRef->setLayer(m_previousLayer, true);
    if (!editLayer.isErased() && editLayer != m_previousLayer) editLayer.openOrThrow(WzDb::kForWrite)->erase();
}

void WzDbLongTransactionImpl::eraseWorkSet(bool forCheckIn)
{
    // Erasing notifies; the entries are taken first.
    const std::vector<std::pair<WzDbObjectId, std::uint8_t>> entries(m_workSet.begin(), m_workSet.end());
    for (const auto& [id, flags] : entries)
    {
        // An entry kept in place is the user's own object, not a copy: it
        // stays in every case.
        if (flags & kInPlace) continue;
        bool erase;
        if (forCheckIn)
            erase = !(flags & kRemoved);
        else
            erase = !((flags & kRemoved) && (flags & kAddedLater)) && (!(flags & kAddedLater) || (flags & kWasNew));
        // An erased entry is left alone: one erased while undo was off is
        // gone for good and cannot even be opened.
        if (!erase || id.isErased()) continue;
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite, true);
        if (!p->isErased()) p->erase();
    }
}

void WzDbLongTransactionImpl::restoreOriginalsVisibility()
{
    for (const auto& [source, clone] : m_idMap)
    {
        const auto entry = m_workSet.find(clone);
        if (entry == m_workSet.end() || !(entry->second & kPrimary) || (entry->second & kSourceInvisible)) continue;
        openWorkSetEntityForWrite(source)->setVisibility(kWorkSetVisible, true);
    }
}

bool WzDbLongTransactionImpl::hasNoLiveMember() const
{
    for (const auto& [id, flags] : m_workSet)
        if ((flags & kPrimary) && !(flags & kRemoved) && !id.isErased()) return false;
    return true;
}

namespace
{
// The name of the block through which the origin's database is attached to
// the transaction's; empty when it is the same database or not attached.
WzString xrefBlockNameOf(const WzDbLongTransactionImpl& r, const WzDbDatabase* pDb)
{
    WzDbDatabase* pOrigin = r.m_originBlock.database();
    if (!pOrigin || pOrigin == pDb) return WzString();
    WzDbObjectPtr p;
    if (pOrigin->xrefBlockId().openObject(p, WzDb::kForRead) != eOk) return WzString();
    const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(p.get());
    return pRecord ? pRecord->getName() : WzString();
}

void writeIdMapUndo(WzDbDwgFiler* pFiler, const std::map<WzDbObjectId, WzDbObjectId>& idMap)
{
    pFiler->writeInt32(std::int32_t(idMap.size()));
    for (const auto& [key, value] : idMap)
    {
        pFiler->writeSoftPointerId(key);
        pFiler->writeSoftPointerId(value);
    }
}

// The map grows as pairs are read: a count beyond the record ends in the
// filer's read error, nothing is reserved from it.
void readIdMapUndo(WzDbDwgFiler* pFiler, std::map<WzDbObjectId, WzDbObjectId>& idMap)
{
    const std::int32_t count = pFiler->readInt32();
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    idMap.clear();
    for (std::int32_t i = 0; i < count; ++i)
    {
        const WzDbObjectId key = pFiler->readSoftPointerId();
        idMap[key] = pFiler->readSoftPointerId();
    }
}

// The external drawing attached through the named block of the host.
WzDbDatabase* xrefDatabaseOfBlock(WzDbDatabase* pHost, const WzString& name)
{
    if (!pHost || name.isEmpty()) return nullptr;
    WzDbObjectPtr pTable;
    if (pHost->blockTableId().openObject(pTable, WzDb::kForRead) != eOk) return nullptr;
    const auto* pSymbols = dynamic_cast<const WzDbSymbolTable*>(pTable.get());
    const WzDbObjectId blockId = pSymbols ? pSymbols->getAt(name) : WzDbObjectId();
    WzDbObjectPtr pBlock;
    if (blockId.isNull() || blockId.openObject(pBlock, WzDb::kForRead) != eOk) return nullptr;
    const auto* pRecord = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get());
    return pRecord ? pRecord->xrefDatabase() : nullptr;
}

// The external drawing's own step of the check-out or check-in goes back
// with the host's; a drawing that recorded none has nothing to take back.
void undoXrefStep(WzDbDatabase* pXref)
{
    if (!pXref) return;
    const WzDbUndoFiler* pUndo = pXref->impl()->undoFiler(false);
    if (pUndo && pUndo->canUndo()) pXref->undo();
}

void redoXrefStep(WzDbDatabase* pXref)
{
    if (pXref) pXref->redo();
}
} // namespace

void WzDbLongTransactionImpl::recordUndo(WzDbLongTransaction* pTransaction, std::int16_t opcode)
{
    auto& r = *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(pTransaction));
    WzDbDatabase* pDb = pTransaction->database();
    if (pDb) pDb->impl()->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    pTransaction->requireWriteOpen(false, true);
    WzDbDwgFiler* pRecorder = pTransaction->undoRecorder();
    if (!pRecorder) return;
    wzWriteUndoHead(pRecorder, WzDbLongTransaction::desc(), opcode);
    pRecorder->writeString(xrefBlockNameOf(r, pDb));
    if (opcode == kUndoStartOpcode || opcode == kRedoCheckOutOpcode) writeIdMapUndo(pRecorder, r.m_idMap);
}

void WzDbLongTransaction::applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass)
{
    if (pClass != WzDbLongTransaction::desc())
    {
        WzDbObject::applyPartialUndo(pFiler, pClass);
        return;
    }
    using Impl = WzDbLongTransactionImpl;
    auto& r = *static_cast<Impl*>(WzDbObjectImpl::getImpl(this));
    const std::int16_t opcode = pFiler->readInt16();
    // The name of an attached reference's block: its database's own undo
    // moves along.
    WzDbDatabase* pXref = xrefDatabaseOfBlock(database(), pFiler->readString());
    switch (opcode)
    {
    // Undone check-ins and aborts, and redone check-outs, open the edit
    // again: what is added to the edited block joins it once more, and the
    // reference's binding stays released while it is open.
    case Impl::kUndoStartOpcode:
        wzReleaseXrefBinding(pXref);
        undoXrefStep(pXref);
        readIdMapUndo(pFiler, r.m_idMap);
        Impl::recordUndo(this, Impl::kRedoStartOpcode);
        longTransactionReopened(database(), true);
        return;
    case Impl::kRedoStartOpcode:
        Impl::recordUndo(this, Impl::kUndoStartOpcode);
        r.m_idMap.clear();
        redoXrefStep(pXref);
        wzRebindXref(pXref);
        longTransactionReopened(database(), false);
        return;
    case Impl::kUndoCheckOutOpcode:
        Impl::recordUndo(this, Impl::kRedoCheckOutOpcode);
        r.m_idMap.clear();
        undoXrefStep(pXref);
        wzRebindXref(pXref);
        longTransactionReopened(database(), false);
        return;
    case Impl::kRedoCheckOutOpcode:
        redoXrefStep(pXref);
        wzReleaseXrefBinding(pXref);
        longTransactionReopened(database(), true);
        readIdMapUndo(pFiler, r.m_idMap);
        Impl::recordUndo(this, Impl::kUndoCheckOutOpcode);
        return;
    default:
        // Not this class's: passed over.
        return;
    }
}
