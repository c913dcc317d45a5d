#include "database/registry/WzDbDatabase.h"

#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "runtime/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbDatabase, WzDbObject)
WZ_RX_DEFINE_MEMBERS(WzDbDatabaseReactor, WzRxObject)

void WzDbDatabaseReactor::objectAdded(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectErasedByUndo(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectUnerasedByUndo(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectChanged(const WzDbDatabase*, const WzDbObject*) {}
void WzDbDatabaseReactor::objectEraseChanged(const WzDbDatabase*, const WzDbObject*, bool) {}
void WzDbDatabaseReactor::databaseGoingAway(const WzDbDatabase*) {}

// ------------------------------------------------------------ implementation

WzDbDatabaseImpl::WzDbDatabaseImpl()
{
    // Undo stays suppressed until the default objects are made.
    m_nUndoSuppression.store(1);
}

WzDbDatabaseImpl::~WzDbDatabaseImpl()
{
    freeStubs();
}

WzDbDatabaseImpl* WzDbDatabaseImpl::getImpl(const WzDbDatabase* pDb) noexcept
{
    return pDb ? pDb->impl() : nullptr;
}

void WzDbDatabaseImpl::freeStubs() noexcept
{
    if (!m_pStubFactory) return;
    // Objects that are still in memory learn that their database goes; they
    // keep their own references.
    for (auto& entry : m_handleMap)
        if (entry.second != m_pOwnStub) m_pStubFactory->freeStub(entry.second);
    m_handleMap.clear();
    if (m_pOwnStub)
    {
        // The own stub's reference is the database's self-reference, which the
        // final release has already accounted for.
        m_pOwnStub->setObject(nullptr);
        m_pStubFactory->freeStub(m_pOwnStub);
        m_pOwnStub = nullptr;
    }
    delete m_pStubFactory;
    m_pStubFactory = nullptr;
}

// ------------------------------------------------------------------ database

WzDbDatabase::WzDbDatabase() : WzDbObject(new WzDbDatabaseImpl()), m_pDbImpl(static_cast<WzDbDatabaseImpl*>(m_pImpl))
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    pImpl->m_pStubFactory = WzDbStubExtFactory::create();
    pImpl->m_pOwnStub = pImpl->m_pStubFactory->newStub(this, WzDbHandle(0));
    pImpl->m_id = WzDbObjectId(pImpl->m_pOwnStub);
    pImpl->m_nUndoLevel = -1;
    pImpl->m_nTransactionLevel = -1;
    pImpl->m_pDatabase = this;
    pImpl->m_pOwnStub->setObject(this);
    pImpl->m_pOwnStub->setFlags(WzDbStub::kDatabaseSelf);
}

WzDbDatabase::~WzDbDatabase()
{
    // The base destructor deletes the record through m_pImpl.
}

WzSmartPtr<WzDbDatabase> WzDbDatabase::createObject()
{
    return WzSmartPtr<WzDbDatabase>(new WzDbDatabase(), kWzAttach);
}

void WzDbDatabase::releaseReference()
{
    std::atomic<std::int32_t>& count = m_pImpl->m_nRefCount;
    // One reference is the own stub's: the database goes with the last outside one.
    if (count.fetch_sub(1) != 2) return;
    count.fetch_add(1);
    const WzArray<WzDbDatabaseReactor*> snapshot = m_pDbImpl->m_reactors;
    for (WzDbDatabaseReactor* pReactor : snapshot)
    {
        if (!m_pDbImpl->m_reactors.contains(pReactor)) continue;
        try
        {
            pReactor->databaseGoingAway(this);
        }
        catch (...)
        {
            // The database goes all the same.
        }
    }
    count.fetch_sub(1);
    // Free the stubs while the database is still whole: objects that are
    // still referenced elsewhere become non-resident.
    m_pDbImpl->freeStubs();
    delete this;
}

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
        pImpl->m_lockPool.clear();
        for (auto& entry : pImpl->m_handleMap)
        {
            WzDbStub* pStub = entry.second;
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
    return WzDbHandle(std::max(m_pDbImpl->m_nHandseed, m_pDbImpl->m_nNextHandle));
}

WzDbObjectId WzDbDatabase::getObjectId(bool create, const WzDbHandle& handle)
{
    WzDbDatabaseImpl* pImpl = m_pDbImpl;
    if (handle.isNull()) return objectId();
    const auto it = pImpl->m_handleMap.find(handle.value());
    if (it != pImpl->m_handleMap.end()) return WzDbObjectId(it->second);
    if (!create) return WzDbObjectId();
    WzDbStub* pStub = pImpl->m_pStubFactory->newStub(this, handle);
    try
    {
        pImpl->m_handleMap.emplace(handle.value(), pStub);
    }
    catch (...)
    {
        pImpl->m_pStubFactory->freeStub(pStub);
        throw;
    }
    if (handle.value() >= pImpl->m_nNextHandle)
    {
        // The last handle has no successor.
        if (handle.value() == ~std::uint64_t(0)) throw WzError(eOutOfMemory);
        pImpl->m_nNextHandle = handle.value() + 1;
    }
    return WzDbObjectId(pStub);
}

WzDbObjectId WzDbDatabase::addObject(WzDbObject* pObject, const WzDbObjectId& ownerId, WzDbHandle* pHandle)
{
    if (!pObject) return WzDbObjectId();
    WzDbDatabase* pOther = pObject->database();
    if (pOther && pOther != this) throw WzError(eWrongDatabase);
    WzDbObjectImpl* pObjImpl = WzDbObjectImpl::getImpl(pObject);
    if (!pObjImpl->m_id.isNull()) return WzDbObjectId();
    pObjImpl->m_pDatabase = this;

    WzDbHandle handle = pHandle ? *pHandle : WzDbHandle();
    if (handle.isNull())
    {
        handle = nextHandle();
        if (pHandle) *pHandle = handle;
    }
    if (m_pDbImpl->m_handleMap.count(handle.value())) throw WzError(eHandleAlreadyExists);
    const WzDbObjectId id = getObjectId(true, handle);
    WzDbStub* pStub = id.stub();
    pStub->setObject(pObject);
    pObjImpl->m_id = id;
    pObjImpl->setOwnerIdRaw(ownerId);
    if (!m_pDbImpl->m_bReadingFile || m_pDbImpl->m_nFileVersion > 16) pStub->setFlags(WzDbStub::kConverted);

    m_pDbImpl->m_stateFlags |= WzDbDatabaseImpl::kRecordAgain;
    requireWriteOpen(pObject, false, true);
    pObjImpl->m_nUndoLevel = m_pDbImpl->m_nTransactionDepth;
    pObject->setOwnerId(ownerId);
    return id;
}

void WzDbDatabase::addReactor(WzDbDatabaseReactor* pReactor) const
{
    if (pReactor) m_pDbImpl->m_reactors.append(pReactor);
}

void WzDbDatabase::removeReactor(WzDbDatabaseReactor* pReactor) const
{
    m_pDbImpl->m_reactors.remove(pReactor);
}

WzDbHostAppServices* WzDbDatabase::appServices() const noexcept
{
    return m_pDbImpl->m_pAppServices;
}

void WzDbDatabase::setAppServices(WzDbHostAppServices* pServices) noexcept
{
    m_pDbImpl->m_pAppServices = pServices;
}

WzDbDwgFiler* WzDbDatabase::undoFiler(bool) const
{
    // No undo filer exists yet: undo is off.
    return nullptr;
}

std::int32_t WzDbDatabase::numActiveTransactions() const noexcept
{
    return m_pDbImpl->m_nTransactionDepth;
}

const WzDbObjectId& WzDbDatabase::lastEntityId() const noexcept
{
    return m_pDbImpl->m_lastEntityId;
}

void WzDbDatabase::setLastEntityId(const WzDbObjectId& id) noexcept
{
    m_pDbImpl->m_lastEntityId = id;
}

namespace
{
// Walks a snapshot of the reactor list, calling each reactor still listed.
template <class F>
void forEachReactor(const WzDbDatabaseImpl* pImpl, F&& call)
{
    const WzArray<WzDbDatabaseReactor*> snapshot = pImpl->m_reactors;
    for (WzDbDatabaseReactor* pReactor : snapshot)
        if (pImpl->m_reactors.contains(pReactor)) call(pReactor);
}
} // namespace

void WzDbDatabase::notifyObjectOpenedForModify(const WzDbObject* pObject) const
{
    forEachReactor(m_pDbImpl, [&](WzDbDatabaseReactor* p) { p->objectOpenedForWrite(this, pObject); });
}

void WzDbDatabase::notifyObjectAppended(const WzDbObject* pObject) const
{
    forEachReactor(m_pDbImpl, [&](WzDbDatabaseReactor* p) { p->objectAdded(this, pObject); });
}

void WzDbDatabase::notifyObjectAppendUndone(const WzDbObject* pObject) const
{
    forEachReactor(m_pDbImpl, [&](WzDbDatabaseReactor* p) { p->objectErasedByUndo(this, pObject); });
}

void WzDbDatabase::notifyObjectAppendRedone(const WzDbObject* pObject) const
{
    forEachReactor(m_pDbImpl, [&](WzDbDatabaseReactor* p) { p->objectUnerasedByUndo(this, pObject); });
}

void WzDbDatabase::notifyObjectModified(const WzDbObject* pObject) const
{
    forEachReactor(m_pDbImpl, [&](WzDbDatabaseReactor* p) { p->objectChanged(this, pObject); });
}

void WzDbDatabase::notifyObjectErased(const WzDbObject* pObject, bool erased) const
{
    forEachReactor(m_pDbImpl, [&](WzDbDatabaseReactor* p) { p->objectEraseChanged(this, pObject, erased); });
}
