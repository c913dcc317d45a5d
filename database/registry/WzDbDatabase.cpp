#include "database/annotation/WzDbAnnotationScaleState.h"
#include "database/registry/WzDbDatabase.h"

#include "database/objectmodel/WzDbErrors.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/filedependencies/WzFileDependencyManager.h"
#include "database/filedependencies/WzFileDependencyManagerImpl.h"
#include "database/filing/WzDbFilerController.h"
#include "database/headerfiling/WzDbLayerStateManager.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDwgModule.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "database/objectmodel/WzDbRegenerationThreads.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "database/registry/WzDbTransactionReactor.h"
#include "database/registry/WzRxEvent.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"

WZ_DB_DEFINE_MEMBERS(WzDbDatabase, WzDbObject, WzDbDatabase)
WZ_DB_DEFINE_MEMBERS(WzDbDatabaseReactor, WzRxObject, WzDbDatabaseReactor)
WZ_DB_DEFINE_MEMBERS(WzDbTransactionReactor, WzRxObject, WzDbTransactionReactor)
WZ_DB_DEFINE_CREATOR(WzDbDatabase, &WzDbDatabase::pseudoConstructor)

// ------------------------------------------------------------------ reactors

void WzDbDatabaseReactor::objectAdded(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectErasedByUndo(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectUnerasedByUndo(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectChanged(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectEraseChanged(const WzDbDatabase*, const WzDbObject*, bool) {}
void WzDbDatabaseReactor::objectIdsSwapped(const WzDbDatabase*, const WzDbObject*, const WzDbObject*) {}
void WzDbDatabaseReactor::headerVarWillChange(const WzDbDatabase*, const WzString&) {}
void WzDbDatabaseReactor::headerVarChanged(const WzDbDatabase*, const WzString&) {}
void WzDbDatabaseReactor::reservedNotification() {}
void WzDbDatabaseReactor::databaseGoingAway(const WzDbDatabase*) {}

#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_WILL_##ACCESS(NAME) \
    void WzDbDatabaseReactor::changed_##NAME(const WzDbDatabase*) {}
#define WZ_HV_WILL_Std(NAME) void WzDbDatabaseReactor::willChange_##NAME(const WzDbDatabase*) {}
#define WZ_HV_WILL_Own(NAME) WZ_HV_WILL_Std(NAME)
#define WZ_HV_WILL_Get(NAME)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_WILL_Std
#undef WZ_HV_WILL_Own
#undef WZ_HV_WILL_Get
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                \
    void WzDbDatabaseReactor::willChange_##lower(const WzDbDatabase*) {} \
    void WzDbDatabaseReactor::changed_##lower(const WzDbDatabase*) {}
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

void WzDbTransactionReactor::transactionAboutToStart(WzDbDatabase*) {}
void WzDbTransactionReactor::transactionStarted(WzDbDatabase*) {}
void WzDbTransactionReactor::transactionAboutToEnd(WzDbDatabase*) {}
void WzDbTransactionReactor::transactionEnded(WzDbDatabase*) {}
void WzDbTransactionReactor::transactionAboutToAbort(WzDbDatabase*) {}
void WzDbTransactionReactor::transactionAborted(WzDbDatabase*) {}
void WzDbTransactionReactor::outermostTransactionEnding(WzDbDatabase*) {}

namespace
{
// Walks a snapshot of a reactor list, calling each reactor that is still
// listed at its turn: reactors added meanwhile wait for the next walk, removed
// ones are skipped.
template <class R, class F>
void walkReactors(const WzArray<R*>& live, F&& call)
{
    if (live.isEmpty()) return;
    const WzArray<R*> snapshot = live;
    for (std::uint32_t i = 0; i < snapshot.length(); ++i)
    {
        R* pReactor = snapshot[i];
        if (live.contains(pReactor)) call(pReactor);
    }
}

// A new GUID in braces from the system services; empty without them.
WzString newGuidText()
{
    WzRxSystemServices* pServices = rxSystemServices();
    return pServices ? pServices->createGuidText() : WzString();
}
} // namespace

// ------------------------------------------------------------ implementation

WzDbDatabaseImpl::WzDbDatabaseImpl()
{
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) m_##NAME = BUILTIN;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
    m_FINGERPRINTGUID = newGuidText();
    m_reservedText1 = u"m";
    m_pUnitsFormatter = std::make_unique<WzStaticRxObject<WzDbUnitsFormatterImpl>>();
    // Undo stays suppressed until the default objects are made.
    m_nUndoSuppression.store(1);
}

WzDbDatabaseImpl::~WzDbDatabaseImpl()
{
    releaseAnnotativeCount();
    clearTransactionList();
    m_pUndoFiler = nullptr;
    if (m_pXrefIdMapping) m_pXrefIdMapping->clearKeyRedirections();
    freeStubs();
    if (m_pFileDependencies) m_pFileDependencies->releaseReference();
}

WzDbDatabaseFiledData* WzDbDatabase::filedData() const noexcept
{
    return m_pDbImpl;
}

WzDbDatabaseImpl* WzDbDatabaseImpl::getImpl(const WzDbDatabase* pDb) noexcept
{
    return pDb ? pDb->impl() : nullptr;
}

void WzDbDatabaseImpl::setDefaults(std::int32_t measurement)
{
    WzDimensionInfo::setDefaults(measurement);
    if (measurement != 0)
    {
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) m_##NAME = BUILTIN;
#define WZ_HVM(NAME, TYPE, BUILTIN, METRIC, ACCESS, OPCODE, RULE) m_##NAME = METRIC;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HVM
    }
    else
    {
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) m_##NAME = BUILTIN;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
    }
    m_FINGERPRINTGUID = newGuidText();
    m_DWGCODEPAGE = 30;
}

std::uint64_t WzDbDatabaseImpl::handleSeed() const noexcept
{
    return std::max(m_HANDSEED, m_pHandleTree ? m_pHandleTree->handseed() : std::uint64_t(1));
}

namespace
{
// The last 64-bit handle has no successor, so no stub is made for it.
constexpr std::uint64_t kNoHandleLeft = ~std::uint64_t(0);

WzString handleHex(std::uint64_t value)
{
    return WzDbHandle(value).toHexString();
}
} // namespace

std::uint64_t WzDbDatabaseImpl::nextFreeHandle()
{
    const std::uint64_t mapNext = m_pHandleTree ? m_pHandleTree->handseed() : std::uint64_t(1);
    if (mapNext >= kNoHandleLeft) throw WzError(eOutOfRange);
    if (m_HANDSEED >= kNoHandleLeft)
    {
        // A seed at the end of the handle space would refuse every new object.
        const std::uint64_t bad = m_HANDSEED;
        m_HANDSEED = mapNext;
        WzDbHostAppServices* pServices = m_pAppServices;
        if (pServices)
            pServices->warning(
                formatMessageArgs(eHandseedLessThanNextHandle, handleHex(bad).chars(), handleHex(mapNext).chars()));
    }
    return std::max(m_HANDSEED, mapNext);
}

bool WzDbDatabaseImpl::auditHandseed(WzAuditInfo* pAuditInfo)
{
    const std::uint64_t mapNext = m_pHandleTree ? m_pHandleTree->handseed() : std::uint64_t(1);
    if (mapNext >= kNoHandleLeft) return false;
    if (m_HANDSEED >= mapNext && m_HANDSEED < kNoHandleLeft) return false;
    if (!pAuditInfo) return true;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(
        formatMessage(eDatabaseHeader),
        formatMessageArgs(eHandseedLessThanNextHandle, handleHex(m_HANDSEED).chars(), handleHex(mapNext).chars()),
        formatMessage(eInvalid), handleHex(mapNext));
    if (pAuditInfo->fixErrors())
    {
        m_HANDSEED = mapNext;
        pAuditInfo->errorsFixed(1);
    }
    return true;
}

void WzDbDatabaseImpl::audit(WzDbObject*, WzAuditInfo* pAuditInfo)
{
    auditWholeDatabase(m_pDatabase, pAuditInfo);
}

void WzDbDatabase::auditHeader(WzAuditInfo* pAuditInfo)
{
    if (!pAuditInfo) throw WzError(eNullObjectPointer);
    impl()->auditHandseed(pAuditInfo);
    auditDatabaseHeader(this, pAuditInfo);
}

void WzDbDatabaseImpl::freeStubs() noexcept
{
    if (!m_pStubFactory) return;
    // Objects that are still in memory learn that their database goes; they
    // keep their own references.
    m_pHandleTree.reset();
    if (m_pOwnStub)
    {
        // The own stub's reference is the database's self-reference, which the
        // final release has already accounted for.
        m_pOwnStub->setObject(nullptr);
        m_pStubFactory->freeStub(m_pOwnStub);
        m_pOwnStub = nullptr;
    }
    m_pStubFactory.reset();
}

WzDbUndoFiler* WzDbDatabaseImpl::undoFiler(bool create)
{
    if (isUndoSuspended()) return nullptr;
    if (!m_pUndoFiler && create)
    {
        WzDbDatabase* pDb = m_pDatabase;
        m_pUndoFiler = WzDbUndoFiler::createObject(pDb);
    }
    // Suppression may have begun meanwhile.
    if (isUndoSuspended()) return nullptr;
    return m_pUndoFiler.get();
}

void WzDbDatabaseImpl::enrol(WzDbObject* pObject, std::int32_t depth)
{
    auto* pEntry = new TransactionEntry{pObject, m_pTransactionHead, nullptr, depth};
    pObject->addReference();
    if (m_pTransactionHead) m_pTransactionHead->m_pNewer = pEntry;
    m_pTransactionHead = pEntry;
    if (!m_pTransactionTail) m_pTransactionTail = pEntry;
}

void WzDbDatabaseImpl::clearTransactionList() noexcept
{
    while (TransactionEntry* pEntry = m_pTransactionTail)
    {
        m_pTransactionTail = pEntry->m_pNewer;
        if (m_pTransactionTail) m_pTransactionTail->m_pOlder = nullptr;
        else m_pTransactionHead = nullptr;
        WzDbObject* pObject = pEntry->m_pObject;
        delete pEntry;
        pObject->releaseReference();
    }
}

void WzDbDatabaseImpl::notifyHeaderVarWillChange(const WzDbDatabase* pDb, const WzString& name) const
{
    walkReactors(m_reactors, [&](WzDbDatabaseReactor* p) { p->headerVarWillChange(pDb, name); });
}

void WzDbDatabaseImpl::notifyHeaderVarChanged(const WzDbDatabase* pDb, const WzString& name) const
{
    walkReactors(m_reactors, [&](WzDbDatabaseReactor* p) { p->headerVarChanged(pDb, name); });
}

void WzDbDatabaseImpl::notifyDatabaseGoingAway(const WzDbDatabase* pDb) const
{
    // Every reactor hears of it; a failing one is counted and reported
    // instead of keeping the others from hearing.
    walkReactors(m_reactors,
                 [&](WzDbDatabaseReactor* p)
                 {
                     try
                     {
                         p->databaseGoingAway(pDb);
                     }
                     catch (...)
                     {
                         wzDbReportNotificationFailure(pDb);
                     }
                 });
}

#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_NOTIFIERS_##ACCESS(NAME)
#define WZ_HV_NOTIFIERS_Std(NAME)                                                                  \
    void WzDbDatabaseImpl::notifyWillChange_##NAME(const WzDbDatabase* pDb) const                  \
    {                                                                                              \
        walkReactors(m_reactors, [&](WzDbDatabaseReactor* p) { p->willChange_##NAME(pDb); });      \
    }                                                                                              \
    void WzDbDatabaseImpl::notifyChanged_##NAME(const WzDbDatabase* pDb) const                     \
    {                                                                                              \
        walkReactors(m_reactors, [&](WzDbDatabaseReactor* p) { p->changed_##NAME(pDb); });         \
    }
#define WZ_HV_NOTIFIERS_Own(NAME) WZ_HV_NOTIFIERS_Std(NAME)
#define WZ_HV_NOTIFIERS_Get(NAME)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_NOTIFIERS_Std
#undef WZ_HV_NOTIFIERS_Own
#undef WZ_HV_NOTIFIERS_Get
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                    \
    void WzDbDatabaseImpl::notifyWillChange_##lower(const WzDbDatabase* pDb) const                 \
    {                                                                                              \
        walkReactors(m_reactors, [&](WzDbDatabaseReactor* p) { p->willChange_##lower(pDb); });     \
    }                                                                                              \
    void WzDbDatabaseImpl::notifyChanged_##lower(const WzDbDatabase* pDb) const                    \
    {                                                                                              \
        walkReactors(m_reactors, [&](WzDbDatabaseReactor* p) { p->changed_##lower(pDb); });        \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

// ------------------------------------------------------------------ database

WzDbDatabase::WzDbDatabase() : WzDbObject(new WzDbDatabaseImpl()), m_pDbImpl(static_cast<WzDbDatabaseImpl*>(m_pImpl))
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    pImpl->m_pStubFactory.reset(WzDbStubExtFactory::create());
    pImpl->m_pHandleTree = std::make_unique<WzStubBTree>(pImpl->m_pStubFactory);
    pImpl->m_pOwnStub = pImpl->m_pStubFactory->newStub(this, WzDbHandle(0));
    pImpl->m_id = WzDbObjectId(pImpl->m_pOwnStub);
    pImpl->m_nUndoLevel = -1;
    pImpl->m_nTransactionLevel = -1;
    pImpl->m_pDatabase = this;
    pImpl->m_pOwnStub->setObject(this);
    pImpl->m_pOwnStub->setFlags(WzDbStub::kDatabaseSelf);
    pImpl->m_pUnitsFormatter->bind(this);
    wzMakeObjectContextManager(this);
    // Without the database module (bare databases of tests) the layer state
    // manager comes on first use and there is no dependency list.
    if (WzDbLayerStateManager::desc()) layerStateManager();
    if (WzFileDependencyInfo::desc()) setFileDependencyManager(makeFileDependencyManager(this).get());
}

WzDbDatabase::~WzDbDatabase()
{
    // The base destructor deletes the record through m_pImpl.
}

WzSmartPtr<WzDbDatabase> WzDbDatabase::createObject()
{
    return WzSmartPtr<WzDbDatabase>(new WzDbDatabase(), kWzAttach);
}

WzRxObjectPtr WzDbDatabase::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

bool WzDbDatabase::addReferenceUnlessGoing() noexcept
{
    std::atomic<std::int32_t>& count = m_pImpl->m_nRefCount;
    std::int32_t c = count.load();
    do
    {
        // Only the own stub's reference is left: the database goes.
        if (c <= 1) return false;
    } while (!count.compare_exchange_weak(c, c + 1));
    if (!m_pDbImpl->m_going.load()) return true;
    // Its last reference went while this one was taken: the caller holds a
    // lock the database's going waits for, so the database is still whole.
    count.fetch_sub(1);
    return false;
}

void WzDbDatabase::releaseReference()
{
    std::atomic<std::int32_t>& count = m_pImpl->m_nRefCount;
    // One reference is the own stub's: the database goes with the last outside one.
    if (count.fetch_sub(1) != 2) return;
    // Before the count rises again for the notifications: a holder finding
    // the database through a list then sees that it goes.
    m_pDbImpl->m_going.store(true);
    count.fetch_add(1);
    // A release runs from destructors: a failing receiver cannot keep the
    // database alive, so it goes all the same.
    try
    {
        if (WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireDatabaseDestroying(this);
    }
    catch (...)
    {
        wzDbReportNotificationFailure(this);
    }
    try
    {
        m_pDbImpl->notifyDatabaseGoingAway(this);
    }
    catch (...)
    {
        wzDbReportNotificationFailure(this);
    }
    count.fetch_sub(1);
    // A partial read that was never closed: its loader, and the file it
    // holds, go with the database.
    if (WzDbFilerController* pLoader = std::exchange(m_pDbImpl->m_pFilerController, nullptr))
        pLoader->releaseReference();
    // The transaction list and the undo records go while the stubs still exist.
    m_pDbImpl->clearTransactionList();
    m_pDbImpl->m_pUndoFiler = nullptr;
    // A bound drawing goes while its host's records may be gone already: its
    // ids stop standing for them first.
    if (m_pDbImpl->m_pXrefIdMapping) m_pDbImpl->m_pXrefIdMapping->clearKeyRedirections();
    // Free the stubs while the database is still whole: objects that are
    // still referenced elsewhere become non-resident.
    m_pDbImpl->freeStubs();
    delete this;
}

// --- header variables ------------------------------------------------------------

#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) \
    WzHv::TYPE WzDbDatabase::get##NAME() const { return m_pDbImpl->m_##NAME; }
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    WzHv::TYPE WzDbDatabase::lower() const { return m_pDbImpl->m_##NAME; }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

// The setters and the undo replay of header variables live with the header
// variables (database/header).

// --- transactions ----------------------------------------------------------------

void WzDbDatabase::startTransaction()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    walkReactors(pImpl->m_transactionReactors, [&](WzDbTransactionReactor* p) { p->transactionAboutToStart(this); });
    ++pImpl->m_nTransactionDepth;
    if (WzDbUndoFiler* pFiler = pImpl->undoFiler(true)) pFiler->writeUndoMark(pImpl->m_nTransactionDepth);
    walkReactors(pImpl->m_transactionReactors, [&](WzDbTransactionReactor* p) { p->transactionStarted(this); });
}

void WzDbDatabase::endTransaction()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (pImpl->m_nTransactionDepth == 0) throw WzError(eNoActiveTransactions);
    walkReactors(pImpl->m_transactionReactors, [&](WzDbTransactionReactor* p) { p->transactionAboutToEnd(this); });
    const std::int32_t d = pImpl->m_nTransactionDepth - 1;
    using Entry = WzDbDatabaseImpl::TransactionEntry;
    if (d == 0)
    {
        walkReactors(pImpl->m_transactionReactors,
                     [&](WzDbTransactionReactor* p) { p->outermostTransactionEnding(this); });
        // Oldest first; entries added while objects close are closed too.
        while (Entry* pEntry = pImpl->m_pTransactionTail)
        {
            pImpl->m_pTransactionTail = pEntry->m_pNewer;
            if (pImpl->m_pTransactionTail) pImpl->m_pTransactionTail->m_pOlder = nullptr;
            else pImpl->m_pTransactionHead = nullptr;
            WzDbObject* pObject = pEntry->m_pObject;
            delete pEntry;
            WzDbObjectImpl* pObjImpl = WzDbObjectImpl::getImpl(pObject);
            pObjImpl->m_nTransactionLevel = std::min(pObjImpl->m_nTransactionLevel, d);
            pObjImpl->m_nUndoLevel = std::min(pObjImpl->m_nUndoLevel, d);
            try
            {
                if (pObjImpl->isSet(WzDbObjectImpl::kTransactionResident))
                {
                    pObjImpl->clearFlags(WzDbObjectImpl::kTransactionResident);
                    pObject->downgradeOpen();
                    pObjImpl->setFlags(WzDbObjectImpl::kOpenForWrite);
                }
            }
            catch (...)
            {
                pObject->releaseReference();
                throw;
            }
            pObject->releaseReference();
        }
    }
    else
    {
        // Newest first, down to the first entry of a lower depth. The entry's
        // own depth decides, not the object's level: an object enrolled at
        // two depths has its level lowered by its newer entry already, and
        // the objects enrolled before its older one still wait for theirs.
        for (Entry* pEntry = pImpl->m_pTransactionHead; pEntry && pEntry->m_depth > d; pEntry = pEntry->m_pOlder)
        {
            pEntry->m_depth = d;
            WzDbObjectImpl* pObjImpl = WzDbObjectImpl::getImpl(pEntry->m_pObject);
            if (d < pObjImpl->m_nTransactionLevel) pObjImpl->m_nTransactionLevel = d;
            if (d < pObjImpl->m_nUndoLevel) pObjImpl->m_nUndoLevel = d;
        }
    }
    --pImpl->m_nTransactionDepth;
    // What no undo can reach goes: the outermost transaction ended with no
    // undo step for its records to belong to.
    if (d == 0)
        if (WzDbUndoFiler* pFiler = pImpl->m_pUndoFiler.get(); pFiler && !pFiler->hasUndoStep()) pFiler->discardAll();
    walkReactors(pImpl->m_transactionReactors, [&](WzDbTransactionReactor* p) { p->transactionEnded(this); });
}

void WzDbDatabase::abortTransaction()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (pImpl->m_nTransactionDepth == 0) throw WzError(eNoActiveTransactions);
    walkReactors(pImpl->m_transactionReactors,
                 [&](WzDbTransactionReactor* p) { p->transactionAboutToAbort(this); });
    // Objects whose state could not be brought back are reported once the
    // abort is complete: the rest of the transaction is undone all the same.
    std::exception_ptr pUnrestored;
    if (pImpl->m_pTransactionHead)
    {
        if (WzDbUndoFiler* pFiler = pImpl->undoFiler(false))
        {
            const WzSmartPtr<WzDbUndoFiler> hold(pFiler);
            suspendUndoRecording(true);
            try
            {
                pFiler->undoTo(pImpl->m_nTransactionDepth);
            }
            catch (...)
            {
                // A record that failed was taken back with the rest of the
                // transaction (the filer rolls back to this depth): the abort
                // still closes the objects and leaves the depth, then reports.
                pUnrestored = std::current_exception();
            }
            suspendUndoRecording(false);
        }
        if (pImpl->m_nTransactionDepth == 1)
        {
            using Entry = WzDbDatabaseImpl::TransactionEntry;
            while (Entry* pEntry = pImpl->m_pTransactionTail)
            {
                pImpl->m_pTransactionTail = pEntry->m_pNewer;
                if (pImpl->m_pTransactionTail) pImpl->m_pTransactionTail->m_pOlder = nullptr;
                else pImpl->m_pTransactionHead = nullptr;
                WzDbObject* pObject = pEntry->m_pObject;
                delete pEntry;
                WzDbObjectImpl* pObjImpl = WzDbObjectImpl::getImpl(pObject);
                try
                {
                    if (pObjImpl->isSet(WzDbObjectImpl::kTransactionResident))
                    {
                        pObjImpl->clearFlags(WzDbObjectImpl::kTransactionResident);
                        // Where the walk reached the object's enrolment (its
                        // levels are back below this depth) it gave the object
                        // its state from before the transaction; its close ends
                        // that undo, so close steps that rebuild from an edit (a
                        // table's block, a text's alignment) leave it as
                        // restored. An object changed while recording was
                        // suspended keeps its change and closes as edited.
                        if (pObjImpl->m_nTransactionLevel < pImpl->m_nTransactionDepth)
                            pObjImpl->setFlags(WzDbObjectImpl::kOpenForUndo);
                        pObject->downgradeOpen();
                    }
                }
                catch (...)
                {
                    pObject->releaseReference();
                    throw;
                }
                pObject->releaseReference();
            }
        }
    }
    --pImpl->m_nTransactionDepth;
    walkReactors(pImpl->m_transactionReactors, [&](WzDbTransactionReactor* p) { p->transactionAborted(this); });
    if (pUnrestored) std::rethrow_exception(pUnrestored);
}

std::int32_t WzDbDatabase::numActiveTransactions() const
{
    return m_pDbImpl->m_nTransactionDepth;
}

void WzDbDatabase::addTransactionReactor(WzDbTransactionReactor* pReactor)
{
    if (pReactor) m_pDbImpl->m_transactionReactors.append(pReactor);
}

void WzDbDatabase::removeTransactionReactor(WzDbTransactionReactor* pReactor)
{
    m_pDbImpl->m_transactionReactors.remove(pReactor);
}

// --- undo --------------------------------------------------------------------------

WzDbDwgFiler* WzDbDatabase::undoFiler(bool create) const
{
    return m_pDbImpl->undoFiler(create);
}

void WzDbDatabase::startUndoRecord()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (pImpl->m_nTransactionDepth != 0) return;
    if (WzDbUndoFiler* pFiler = pImpl->undoFiler(true)) pFiler->writeUndoMark(0);
}

std::int32_t WzDbDatabase::undoMarkCount() const
{
    WzDbUndoFiler* pFiler = m_pDbImpl->undoFiler(false);
    return pFiler ? pFiler->undoMarkCount() : 0;
}

void WzDbDatabase::undo()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (pImpl->m_nTransactionDepth != 0) return;
    const WzSmartPtr<WzDbUndoFiler> pUndo = pImpl->undoFiler(false);
    if (!pUndo || !pUndo->canUndo()) throw WzError(eUndoOperationIsNotAvailable);

    // What undo changes is recorded as redo data.
    WzSmartPtr<WzDbUndoFiler> pRedo = pUndo->takeRedoFiler();
    if (!pRedo) pRedo = WzDbUndoFiler::createObject(this);
    pImpl->m_pUndoFiler = pRedo;
    pImpl->m_stateFlags |= WzDbDatabaseImpl::kUndoReplaying;
    auto restore = [&]() {
        pImpl->m_stateFlags &= ~std::uint32_t(WzDbDatabaseImpl::kUndoReplaying);
        pUndo->setRedoFiler(pRedo);
        pImpl->m_pUndoFiler = pUndo;
    };
    try
    {
        startUndoRecord();
        pUndo->undoTo(0);
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
}

void WzDbDatabase::redo()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (pImpl->m_nTransactionDepth != 0) return;
    WzDbUndoFiler* pUndo = pImpl->undoFiler(false);
    if (!pUndo) return;
    WzSmartPtr<WzDbUndoFiler> pRedo = pUndo->takeRedoFiler();
    if (!pRedo) return;
    if (!pRedo->canUndo())
    {
        pUndo->setRedoFiler(pRedo);
        return;
    }
    pImpl->m_stateFlags |= WzDbDatabaseImpl::kUndoReplaying;
    try
    {
        startUndoRecord();
        startTransaction();
        try
        {
            pRedo->undoTo(0);
        }
        catch (const WzError_StateNotRestored&)
        {
            // Everything else was redone: keep it.
            endTransaction();
            throw;
        }
        catch (...)
        {
            abortTransaction();
            throw;
        }
        endTransaction();
    }
    catch (...)
    {
        pImpl->m_stateFlags &= ~std::uint32_t(WzDbDatabaseImpl::kUndoReplaying);
        if (WzDbUndoFiler* pNow = pImpl->undoFiler(false)) pNow->setRedoFiler(pRedo);
        throw;
    }
    pImpl->m_stateFlags &= ~std::uint32_t(WzDbDatabaseImpl::kUndoReplaying);
    if (WzDbUndoFiler* pNow = pImpl->undoFiler(false)) pNow->setRedoFiler(pRedo);
}

void WzDbDatabase::writeUndoGroupMarker(bool begin)
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (pImpl->m_nTransactionDepth != 0 && !(pImpl->m_stateFlags & WzDbDatabaseImpl::kUndoReplaying)) return;
    if (begin && (pImpl->m_stateFlags & WzDbDatabaseImpl::kUndoGroupOpen)) writeUndoGroupMarker(false);
    startUndoRecord();
    requireWriteOpen(this, false, true);
    if (pImpl->m_nUndoSuppression.load() == 0 && (pImpl->m_stateFlags & WzDbDatabaseImpl::kPartialUndoRecord))
    {
        if (WzDbUndoFiler* pFiler = pImpl->undoFiler(false))
        {
            wzWriteUndoHead(pFiler, WzDbDatabase::desc(), begin ? -2 : -1);
            pFiler->setMarkerState(begin ? 1 : 2);
        }
    }
    if (begin) pImpl->m_stateFlags |= WzDbDatabaseImpl::kUndoGroupOpen;
    else pImpl->m_stateFlags &= ~std::uint32_t(WzDbDatabaseImpl::kUndoGroupOpen);
}

void WzDbDatabase::writeUndoMarkRecord()
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    startUndoRecord();
    requireWriteOpen(this, false, true);
    if (pImpl->m_nUndoSuppression.load() == 0 && (pImpl->m_stateFlags & WzDbDatabaseImpl::kPartialUndoRecord))
    {
        if (WzDbUndoFiler* pFiler = pImpl->undoFiler(false))
        {
            wzWriteUndoHead(pFiler, WzDbDatabase::desc(), -3);
            pFiler->setMarkerState(3);
        }
    }
}

// --- database operations ----------------------------------------------------------

int WzDbDatabase::multiThreadedMode() const noexcept
{
    return m_pDbImpl->m_multiThreadedMode;
}

void WzDbDatabase::setMultiThreadedMode(int mode)
{
    if (mode < kSingleThreaded || mode > kMTLoading) throw WzError(eInvalidInput);
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    const int old = pImpl->m_multiThreadedMode;
    if (old == mode) return;
    if (mode == kMTRendering) pImpl->m_lockPool.resize(WzLockPool::kBucketCount);
    pImpl->m_multiThreadedMode = mode;
    if (old == kMTRendering)
    {
        wzDbDropWorkerMappings(this);
        pImpl->m_lockPool.clear();
        WzStubBTree::Iterator it;
        for (it.start(*pImpl->m_pHandleTree); !it.done(); it.step())
        {
            WzDbStub* pStub = it.current();
            if (!pStub->isSet(WzDbStub::kSharedRead)) continue;
            pStub->clearFlags(WzDbStub::kSharedRead | WzDbStub::kLockExempt);
            if (WzRxObject* pObject = pStub->object()) pObject->releaseReference();
        }
    }
    pImpl->m_bLoadOnDemand = false;
}

bool WzDbDatabase::isLoadOnDemand() const noexcept
{
    return m_pDbImpl->m_bLoadOnDemand;
}

void WzDbDatabase::setLoadOnDemand(bool on) noexcept
{
    m_pDbImpl->m_bLoadOnDemand = on;
}

WzLockPool& WzDbDatabase::lockPool() const noexcept
{
    return m_pDbImpl->m_lockPool;
}

WzDbHandle WzDbDatabase::nextHandle() const
{
    return WzDbHandle(m_pDbImpl->handleSeed());
}

std::uint32_t WzDbDatabase::objectIdCount() const
{
    return m_pDbImpl->m_pHandleTree->count();
}

bool WzDbDatabase::isReadingFile() const noexcept
{
    return m_pDbImpl->m_bReadingFile;
}

WzDbObject* WzDbDatabase::holderObject() const noexcept
{
    return m_pDbImpl->m_pHolderObject;
}

int WzDbDatabase::version(int* pMaintenance) const
{
    if (pMaintenance) *pMaintenance = m_pDbImpl->m_loadedMaintenance;
    return m_pDbImpl->m_loadedFileVersion;
}

int WzDbDatabase::sourceFileType() const noexcept
{
    return m_pDbImpl->m_sourceFileType;
}

std::int32_t WzDbDatabase::fileCounter() const noexcept
{
    return m_pDbImpl->m_fileCounter;
}

WzString WzDbDatabase::getFilename() const
{
    return m_pDbImpl->m_fileName;
}

WzDbHostAppServices* WzDbDatabase::appServices() const noexcept
{
    return m_pDbImpl->m_pAppServices;
}

void WzDbDatabase::setAppServices(WzDbHostAppServices* pServices) noexcept
{
    m_pDbImpl->m_pAppServices = pServices;
}

WzFileDependencyManager* WzDbDatabase::fileDependencyManager() const noexcept
{
    return m_pDbImpl->m_pFileDependencies;
}

void WzDbDatabase::setFileDependencyManager(WzFileDependencyManager* pManager)
{
    if (pManager) pManager->addReference();
    if (m_pDbImpl->m_pFileDependencies) m_pDbImpl->m_pFileDependencies->releaseReference();
    m_pDbImpl->m_pFileDependencies = pManager;
}

void WzDbDatabase::setDefaults(std::int32_t measurement)
{
    m_pDbImpl->setDefaults(measurement);
}

void WzDbDatabase::setDIMFIT(std::int32_t value)
{
    m_pDbImpl->setDimfit(value);
}

void WzDbDatabase::setDIMUNIT(std::int32_t value)
{
    m_pDbImpl->setDimunit(value);
}

std::int16_t WzDbDatabase::getDIMUNIT() const
{
    return m_pDbImpl->dimunit();
}

WzDbObjectId WzDbDatabase::getObjectId(bool create, const WzDbHandle& handle)
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (handle.isNull()) return objectId();
    if (WzDbStub* pStub = pImpl->m_pHandleTree->find(handle.value())) return WzDbObjectId(pStub);
    if (!create) return WzDbObjectId();
    // The last handle has no successor.
    if (handle.value() == kNoHandleLeft) throw WzError(eOutOfRange);
    return WzDbObjectId(pImpl->m_pHandleTree->addStub(this, handle));
}

WzDbObjectId WzDbDatabase::addObject(WzDbObject* pObject, const WzDbObjectId& ownerId, WzDbHandle* pHandle)
{
    if (!pObject) return WzDbObjectId();
    WzDbDatabase* pOther = pObject->database();
    if (pOther && pOther != this) throw WzError(eWrongDatabase);
    WzDbObjectImpl* pObjImpl = WzDbObjectImpl::getImpl(pObject);
    if (!pObjImpl->m_id.isNull()) return WzDbObjectId();

    // The handle is settled before the object changes: an addition refused
    // here leaves the object free to join another database.
    WzDbHandle handle = pHandle ? *pHandle : WzDbHandle();
    const bool fromSeed = handle.isNull();
    if (fromSeed) handle = WzDbHandle(m_pDbImpl->nextFreeHandle());
    if (m_pDbImpl->m_pHandleTree->find(handle.value())) throw WzError(eHandleAlreadyExists);
    if (handle.value() == kNoHandleLeft) throw WzError(eOutOfRange);
    const WzDbObjectId id = getObjectId(true, handle);
    if (pHandle) *pHandle = handle;
    WzDbStub* pStub = id.stub();
    pObjImpl->m_pDatabase = this;
    pStub->setObject(pObject);
    pObjImpl->m_id = id;
    pObjImpl->clearFlags(WzDbObjectImpl::kDiscardedByErase);
    try
    {
        pObjImpl->setOwnerIdRaw(ownerId);
        recordObjectClass(pObject);
    }
    catch (...)
    {
        // The object goes back to what it was; the stub stays behind empty
        // (stubs are never taken out of the map), as a permanently erased id.
        pObjImpl->m_id.setNull();
        pObjImpl->m_pDatabase = nullptr;
        pStub->setOwnerId(WzDbObjectId());
        pStub->setObject(nullptr);
        pStub->setFlags(WzDbStub::kPermanentlyErased);
        throw;
    }
    // A stored seed at or below the handle just given moves past it, so that
    // it names the next free handle again (an audit would report it low). A
    // file whose handles run past its seed gives new objects handles above
    // the seed, and the seed follows them.
    if (fromSeed && m_pDbImpl->m_HANDSEED <= handle.value() && handle.value() + 1 < kNoHandleLeft)
        m_pDbImpl->m_HANDSEED = handle.value() + 1;
    if (!m_pDbImpl->m_bReadingFile || since(m_pDbImpl->m_nFileVersion, WzDwgVersion::R13)) pStub->setFlags(WzDbStub::kConverted);

    m_pDbImpl->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    requireWriteOpen(pObject, false, true);
    pObject->writeAppendUndo(pObject->undoRecorder(), true);
    pObjImpl->m_nUndoLevel = m_pDbImpl->m_nTransactionDepth;
    pObject->setOwnerId(ownerId);
    // Fields set while the object had no id join it now.
    WzDbObjectImpl::getImpl(pObject)->moveFieldsToDatabase(pObject);
    return id;
}

void WzDbDatabase::recordObjectClass(const WzDbObject* pObject)
{
    WzRxClass* pClass = pObject ? pObject->dynamicClass() : nullptr;
    if (!pClass) return;
    // The built-in classes are those of the running database module's map.
    if (const WzDbDwgClassMap* pMap = wzDbDwgClassMap(); pMap && pMap->isBuiltInClass(pClass)) return;
    // Outside the database module no class record can be made, and no file
    // is written that would list it.
    if (!wzDbClassDesc(WzDbClass::WzProxyClass)) return;
    addDrawingClass(pClass, false);
}

void WzDbDatabase::addReactor(WzDbDatabaseReactor* pReactor) const
{
    if (!pReactor) return;
    if (m_pDbImpl->m_multiThreadedMode != kSingleThreaded)
    {
        std::lock_guard<WzMutex> guard(m_pDbImpl->m_databaseLock);
        m_pDbImpl->m_reactors.append(pReactor);
        return;
    }
    m_pDbImpl->m_reactors.append(pReactor);
}

void WzDbDatabase::removeReactor(WzDbDatabaseReactor* pReactor) const
{
    if (m_pDbImpl->m_multiThreadedMode != kSingleThreaded)
    {
        std::lock_guard<WzMutex> guard(m_pDbImpl->m_databaseLock);
        m_pDbImpl->m_reactors.remove(pReactor);
        return;
    }
    m_pDbImpl->m_reactors.remove(pReactor);
}

const WzDbObjectId& WzDbDatabase::lastEntityId() const noexcept
{
    return m_pDbImpl->m_lastEntityId;
}

void WzDbDatabase::setLastEntityId(const WzDbObjectId& id) noexcept
{
    m_pDbImpl->m_lastEntityId = id;
}

void WzDbDatabase::notifyObjectOpenedForModify(const WzDbObject* pObject) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectOpenedForWrite(this, pObject); });
}

void WzDbDatabase::notifyObjectAppended(const WzDbObject* pObject) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectAdded(this, pObject); });
}

void WzDbDatabase::notifyObjectAppendUndone(const WzDbObject* pObject) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectErasedByUndo(this, pObject); });
}

void WzDbDatabase::notifyObjectAppendRedone(const WzDbObject* pObject) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectUnerasedByUndo(this, pObject); });
}

void WzDbDatabase::notifyObjectModified(const WzDbObject* pObject) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectChanged(this, pObject); });
}

void WzDbDatabase::notifyObjectErased(const WzDbObject* pObject, bool erased) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectEraseChanged(this, pObject, erased); });
}

void WzDbDatabase::notifyObjectIdsSwapped(const WzDbObject* pObject1, const WzDbObject* pObject2) const
{
    walkReactors(m_pDbImpl->m_reactors, [&](WzDbDatabaseReactor* p) { p->objectIdsSwapped(this, pObject1, pObject2); });
}

// --- creation for the host services -----------------------------------------------

WzRxObjectPtr wzCreateDatabase(WzDbHostAppServices* pServices, bool bDefaults, int measurement)
{
    WzRxClass* pClass = pServices ? pServices->databaseClass() : nullptr;
    if (!pClass) pClass = WzDbDatabase::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pObject = pClass->createObject();
    if (!pObject) throw WzError(eNotInitializedYet);
    WzRxObject* pView = pObject->queryProtocol(WzDbDatabase::desc());
    if (!pView) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbDatabase::desc());
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(pView), kWzAttach);
    pDb->setAppServices(pServices);
    if (bDefaults)
    {
        pDb->setDefaults(measurement);
        // Undo recording starts once the default objects exist; the tables
        // and dictionaries of a new drawing come with their own classes.
        pDb->suspendUndoRecording(false);
        pDb->initializeDates();
    }
    else if (WzRxSystemServices* pSys = rxSystemServices())
    {
        pDb->impl()->m_DWGCODEPAGE = static_cast<std::int32_t>(pSys->systemCodePage());
    }
    if (WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireDatabaseCreated(pDb.get());
    return WzRxObjectPtr(pDb);
}
