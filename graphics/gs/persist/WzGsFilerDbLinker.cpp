/*
 * Translates between object ids and handles by forwarding to the protocol extension of one
 * database, looked up once at creation. Without a database or a usable extension, the translating
 * queries answer 0 or null instead of failing.
 */
#include "graphics/gs/persist/WzGsFilerDbLinker.h"

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"

WzGsFilerDbLinkerPtr WzGsFilerDbLinkerImpl::create(WzDbDatabase* pDb)
{
    const WzSmartPtr<WzGsFilerDbLinkerImpl> p = WzRxObjectImpl<WzGsFilerDbLinkerImpl>::createObject();
    p->m_pDb = pDb;
    WzRxObject* pPE = pDb ? databasePE(static_cast<const WzRxObject*>(pDb)) : nullptr;
    // The holder keeps the extension referenced while m_pPE, a plain pointer to the same object,
    // is in use.
    p->m_peHolder = WzRxObjectPtr(pPE);
    p->m_pPE = dynamic_cast<WzDbBaseDatabasePE*>(pPE);
    return WzGsFilerDbLinkerPtr(p.get());
}

std::uint64_t WzGsFilerDbLinkerImpl::handleOf(WzDbObjectId id) const
{
    if (id.isNull() || !m_pPE) return 0;
    return m_pPE->handleOfId(id);
}

WzDbObjectId WzGsFilerDbLinkerImpl::idOf(std::uint64_t handle) const
{
    if (handle == 0 || !m_pPE || !m_pDb) return WzDbObjectId();
    return m_pPE->idForHandle(static_cast<WzRxObject*>(m_pDb), handle);
}

WzDbDatabase* WzGsFilerDbLinkerImpl::idDatabase(WzDbObjectId id) const
{
    if (id.isNull() || !m_pPE) return nullptr;
    return m_pPE->databaseOfId(id);
}
