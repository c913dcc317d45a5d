/*
 * Answers questions about an object id and opens the object behind it, through the one stub
 * pointer the id holds; a null pointer is the null id. Some methods read the id's own stub, others
 * first follow a redirection with resolved(), so the two kinds can give different handles and
 * databases. The open methods share openObject and differ in how they report failure.
 */
#include "runtime/values/WzDbObjectId.h"

#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Handles are returned by reference, so the null answer must outlive the call.
const WzDbHandle g_nullHandle;
} // namespace

WzDbDatabase* WzDbObjectId::database() const noexcept
{
    return m_pStub ? m_pStub->database() : nullptr;
}

WzDbDatabase* WzDbObjectId::resolvedDatabase() const noexcept
{
    if (!m_pStub) return nullptr;
    WzDbStub* pTarget = m_pStub->resolved();
    return pTarget ? pTarget->database() : nullptr;
}

const WzDbHandle& WzDbObjectId::ownHandle() const noexcept
{
    return m_pStub ? m_pStub->handle() : g_nullHandle;
}

const WzDbHandle& WzDbObjectId::handleRef() const noexcept
{
    if (!m_pStub) return g_nullHandle;
    WzDbStub* pTarget = m_pStub->resolved();
    return pTarget ? pTarget->handle() : g_nullHandle;
}

WzString WzDbObjectId::handleText(const WzDbObjectId& id)
{
    return WzString(u"(") + id.handleRef().toHexString() + u")";
}

bool WzDbObjectId::isValid() const noexcept
{
    if (!m_pStub) return false;
    if (m_pStub->object()) return true;
    const WzDbDatabase* pDb = m_pStub->database();
    // With no object resident, the id is still valid while its stub is marked kLoading in a
    // load-on-demand database.
    return pDb && pDb->isLoadOnDemand() && m_pStub->isSet(WzDbStub::kLoading);
}

bool WzDbObjectId::isErased() const noexcept
{
    if (!isValid()) return true;
    return m_pStub->isSet(WzDbStub::kErasedMask);
}

bool WzDbObjectId::isLoadPending() const noexcept
{
    return m_pStub && m_pStub->isSet(WzDbStub::kResolverLoad);
}

void WzDbObjectId::resolveRedirection() noexcept
{
    // Changes the id itself, whereas openObject follows the redirection in a local; a null from
    // resolved() makes this id null.
    if (m_pStub && m_pStub->isSet(WzDbStub::kRedirected)) m_pStub = m_pStub->resolved();
}

WzResult WzDbObjectId::openObject(WzDbObjectPtr& result, int mode, bool openErased) const
{
    // Emptied first, so the early error returns leave no previous object in the caller's pointer.
    result.release();
    WzDbStub* pStub = m_pStub;
    if (pStub && pStub->isSet(WzDbStub::kRedirected)) pStub = pStub->resolved();
    if (!pStub) return eNullObjectId;
    // An id that is not valid answers erased.
    if (!openErased && pStub->readsErased()) return eObjectWasErased;

    const WzDbDatabase* pDb = pStub->database();
    const int mtMode = pDb ? pDb->multiThreadedMode() : WzDbDatabase::kSingleThreaded;
    if (mtMode == WzDbDatabase::kMTRendering) return pStub->openObjectMultiThreaded(result, mode, openErased);
    // pDb is not null here, since without a database mtMode is kSingleThreaded. This branch does
    // not use mode.
    if (mtMode == WzDbDatabase::kMTLoading && pDb->isLoadOnDemand())
    {
        if (!pStub->isSet(WzDbStub::kSharedRead)) throw WzError(eWrongObjectType);
        result = pStub->realObject();
        return result ? eOk : eObjectWasPermanentlyErased;
    }
    return pStub->openObject(result, mode, openErased);
}

WzDbObjectPtr WzDbObjectId::open(int mode, bool openErased) const
{
    WzDbObjectPtr p;
    // The result code is dropped: a null id, for one, shows only as a null pointer.
    openObject(p, mode, openErased);
    return p;
}

WzDbObjectPtr WzDbObjectId::openOrThrow(int mode, bool openErased) const
{
    WzDbObjectPtr p;
    const WzResult code = openObject(p, mode, openErased);
    if (code != eOk) throw WzError_WithId(code, *this, WzString());
    return p;
}

void WzDbObjectId::bindObject(WzDbObject* pObject) const
{
    if (m_pStub) m_pStub->bindObject(pObject);
}
