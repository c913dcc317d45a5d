#include "runtime/WzDbObjectId.h"

#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/WzError.h"

const WzDbObjectId WzDbObjectId::kNull;

namespace
{
const WzDbHandle g_nullHandle;

// The stub an id compares as: across databases a redirected stub stands for
// its target (null without one).
const WzDbStub* comparable(WzDbStub* pStub, bool bAcrossDatabases)
{
    return bAcrossDatabases ? pStub->resolved() : pStub;
}

bool acrossDatabases(const WzDbObjectId& a, const WzDbObjectId& b)
{
    return !a.isNull() && !b.isNull() && a.stub()->database() != b.stub()->database();
}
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
    if (m_pStub && m_pStub->isSet(WzDbStub::kRedirected)) m_pStub = m_pStub->resolved();
}

bool operator==(const WzDbObjectId& a, const WzDbObjectId& b) noexcept
{
    if (acrossDatabases(a, b)) return comparable(a.m_pStub, true) == comparable(b.m_pStub, true);
    return a.m_pStub == b.m_pStub;
}

bool operator<(const WzDbObjectId& a, const WzDbObjectId& b) noexcept
{
    const bool bAcross = acrossDatabases(a, b);
    const auto pa = reinterpret_cast<std::uintptr_t>(bAcross ? comparable(a.m_pStub, true) : a.m_pStub);
    const auto pb = reinterpret_cast<std::uintptr_t>(bAcross ? comparable(b.m_pStub, true) : b.m_pStub);
    return pa < pb;
}

WzResult WzDbObjectId::openObject(WzDbObjectPtr& result, int mode, bool openErased) const
{
    result.release();
    WzDbStub* pStub = m_pStub;
    if (pStub && pStub->isSet(WzDbStub::kRedirected)) pStub = pStub->resolved();
    if (!pStub) return eNullObjectId;
    const WzDbObjectId id(pStub);
    if (!openErased && (!id.isValid() || id.isErased())) return eObjectWasErased;

    const WzDbDatabase* pDb = pStub->database();
    const int mtMode = pDb ? pDb->multiThreadedMode() : WzDbDatabase::kSingleThreaded;
    if (mtMode == WzDbDatabase::kMTRendering) return pStub->openObjectMultiThreaded(result, mode, openErased);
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

bool WzDbObjectIdArray::removeFirst(const WzDbObjectId& id, size_type start)
{
    if (isEmpty()) return false;
    if (start >= length()) throw WzError_InvalidIndex();
    const size_type i = find(id, start);
    if (i == size_type(-1)) return false;
    removeAt(i);
    return true;
}
