#include "database/objectmodel/WzDbStub.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzLockPool.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

WzDbObject* WzDbStub::realObject() const noexcept
{
    if (!m_pObject || isSet(kResolverMask)) return nullptr;
    return static_cast<WzDbObject*>(m_pObject);
}

WzDbObject* WzDbStub::ownObjectInMemory() const noexcept
{
    if (isSet(kRedirected)) return nullptr;
    WzDbObject* pObject = realObject();
    if (!pObject) return nullptr;
    const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    if (pImpl->m_id.stub() != this) return nullptr;
    // A closed object carrying changes no close has seen yet: a close would
    // still run its class's step.
    constexpr std::uint32_t kUnseen =
        WzDbObjectImpl::kNewlyCreated | WzDbObjectImpl::kModified | WzDbObjectImpl::kGraphicsChanged;
    if (pImpl->openMode() == WzDb::kNotOpen && pImpl->isSet(kUnseen)) return nullptr;
    return pObject;
}

void WzDbStub::setObject(WzRxObject* pObject)
{
    if (pObject == m_pObject) return;
    WzRxObject* pOld = m_pObject;
    if (pObject) pObject->addReference();
    m_pObject = pObject;
    if (pOld) pOld->releaseReference();
}

void WzDbStub::bindObject(WzDbObject* pObject)
{
    setObject(pObject);
    clearFlags(kErased | kPermanentlyErased);
    if (WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject))
    {
        pImpl->m_id = WzDbObjectId(this);
        pImpl->clearFlags(WzDbObjectImpl::kDiscardedByErase);
        pImpl->m_pDatabase = m_pDatabase;
    }
}

void WzDbStub::detachObject()
{
    WzDbObject* pObject = realObject();
    if (!pObject || pObject->referenceCount() <= 1) return;
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    if (pImpl->m_id.stub() == this)
    {
        pImpl->m_id.setNull();
        pImpl->m_pDatabase = nullptr;
        pImpl->m_extDictId.setNull();
    }
    m_pObject = nullptr;
    pObject->releaseReference();
}

void WzDbStub::markPermanentlyErased()
{
    WzDbObject* pObject = realObject();
    if (pObject && pObject->referenceCount() > 1)
    {
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
        if (pImpl->pagingTally() && m_pDatabase) m_pDatabase->impl()->m_nPagingTotal += pImpl->pagingTally();
    }
    setFlags(kPermanentlyErased);
    detachObject();
}

// Extension entries: one node per set kind bit, in ascending kind order; with
// kDirectExtension the field holds the single value itself.
void* WzDbStub::extension(std::uint32_t kind) const noexcept
{
    if (!isSet(kind)) return nullptr;
    if (isSet(kDirectExtension)) return m_pExtension;
    const ExtNode* pNode = static_cast<const ExtNode*>(m_pExtension);
    for (std::uint32_t k = kExtKindFirst; k < kind && pNode; k <<= 1)
        if (isSet(k)) pNode = pNode->m_pNext;
    return pNode ? pNode->m_pValue : nullptr;
}

void WzDbStub::setExtension(std::uint32_t kind, void* pValue)
{
    if (kind != kExtKindFirst && kind != kExtKindRedirection) throw WzError(eInvalidInput);
    // Gather the entries, change one, and store them again in the compact form.
    void* values[2] = {extension(kExtKindFirst), extension(kExtKindRedirection)};
    const bool present[2] = {isSet(kExtKindFirst), isSet(kExtKindRedirection)};
    bool want[2] = {present[0], present[1]};
    const int slot = kind == kExtKindFirst ? 0 : 1;
    values[slot] = pValue;
    want[slot] = pValue != nullptr;

    // Build the new form first so that a failed allocation changes nothing.
    void* pNewField = nullptr;
    std::uint32_t newFlags = 0;
    const int count = int(want[0]) + int(want[1]);
    if (count == 1)
    {
        pNewField = want[0] ? values[0] : values[1];
        newFlags = kDirectExtension | (want[0] ? kExtKindFirst : kExtKindRedirection);
    }
    else if (count == 2)
    {
        ExtNode* pSecond = new ExtNode{values[1], nullptr};
        pNewField = new ExtNode{values[0], pSecond};
        newFlags = kExtKindFirst | kExtKindRedirection;
    }
    freeExtensionList();
    clearFlags(kExtKindMask | kDirectExtension);
    m_pExtension = pNewField;
    setFlags(newFlags);
}

void WzDbStub::freeExtensionList() noexcept
{
    if (isSet(kDirectExtension)) return;
    ExtNode* pNode = static_cast<ExtNode*>(m_pExtension);
    while (pNode)
    {
        ExtNode* pNext = pNode->m_pNext;
        delete pNode;
        pNode = pNext;
    }
    m_pExtension = nullptr;
}

WzDbStub* WzDbStub::resolved() noexcept
{
    if (!isSet(kRedirected)) return this;
    return static_cast<WzDbStub*>(extension(kExtKindRedirection));
}

namespace
{
// Ids of one database are equal only when they share the stub; across
// databases a redirected stub stands for its target.
void resolveStubsAcrossDatabases(WzDbStub*& pA, WzDbStub*& pB) noexcept
{
    if (pA->database() == pB->database()) return;
    pA = pA->resolved();
    pB = pB->resolved();
}

[[maybe_unused]] const bool g_stubResolverInstalled = [] {
    WzDbObjectId::setStubResolver(&resolveStubsAcrossDatabases);
    return true;
}();
} // namespace

void WzDbStub::setRedirection(WzDbStub* pTarget)
{
    setExtension(kExtKindRedirection, pTarget);
    setFlags(kRedirected);
}

WzResult WzDbStub::openObject(WzDbObjectPtr& result, int mode, bool openErased, int* pPreviousMode)
{
    // 1. The object, read first by a resolver standing in for it.
    WzDbObject* pObject = nullptr;
    WzRxObjectPtr pKeep;
    if (isSet(kResolverMask))
    {
        if (m_pObject)
        {
            pKeep.attach(m_pObject->queryProtocol(WzDbObject::desc()));
            pObject = static_cast<WzDbObject*>(pKeep.get());
        }
    }
    else
        pObject = static_cast<WzDbObject*>(m_pObject);
    result = pObject;
    pKeep.release();
    if (!pObject)
    {
        setFlags(kPermanentlyErased);
        result.release();
        return eObjectWasPermanentlyErased;
    }

    // 2-3. The previous open state, and the refusals of a busy object.
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    const int previous = pImpl->openMode();
    if (pPreviousMode) *pPreviousMode = previous;
    if (previous == WzDb::kNotOpen)
    {
        // An id that is not valid answers erased. The flag is changed only
        // when it differs: most opens find it as it should be.
        const bool erased = readsErased();
        if (erased != pImpl->isSet(WzDbObjectImpl::kErasedWhenOpened))
        {
            if (erased)
                pImpl->setFlags(WzDbObjectImpl::kErasedWhenOpened);
            else
                pImpl->clearFlags(WzDbObjectImpl::kErasedWhenOpened);
        }
    }
    else if (mode == WzDb::kForWrite || mode == WzDb::kForNotify)
    {
        if (pImpl->isSet(WzDbObjectImpl::kNotifying))
        {
            result.release();
            return eWasNotifying;
        }
        if (pImpl->isSet(WzDbObjectImpl::kOpenForUndo) && !pImpl->isSet(WzDbObjectImpl::kTransactionResident))
        {
            result.release();
            return eWasOpenForUndo;
        }
    }

    // 4-6. Open, and let the overrule or the object's hook refuse.
    pImpl->setOpenMode(mode);
    WzResult answer;
    if (auto* pOverrule = static_cast<WzDbObjectOverrule*>(pObject->applicableOverrule(WzDbObject::kObjectOverrule)))
        answer = pOverrule->open(pObject, mode);
    else
        answer = pObject->subOpen(mode);
    if (answer != eOk)
    {
        const std::uint32_t own = mode == WzDb::kForRead    ? WzDbObjectImpl::kOpenForRead
                                  : mode == WzDb::kForWrite ? WzDbObjectImpl::kOpenForWrite
                                                            : WzDbObjectImpl::kOpenForNotify;
        pImpl->clearFlags(own);
        if (previous != WzDb::kNotOpen) pImpl->setFlags(WzDbObjectImpl::modeBits(previous));
        result.release();
        return answer;
    }

    // 7-8. Keep the object in the stub; an object that is erased after all is
    // not handed out.
    setObject(pObject);
    if (!openErased && readsErased())
    {
        result.release();
        return eObjectWasErased;
    }
    return eOk;
}

WzResult WzDbStub::openObjectMultiThreaded(WzDbObjectPtr& result, int mode, bool openErased)
{
    if (mode == WzDb::kForRead && isSet(kSharedRead))
    {
        result = realObject();
        return result ? eOk : eObjectWasPermanentlyErased;
    }
    WzLockPool::Guard guard;
    WzLockPool::lockObject(guard, this, m_pDatabase);
    int previous = WzDb::kNotOpen;
    WzResult code = eOk;
    try
    {
        code = openObject(result, mode, openErased, &previous);
    }
    catch (...)
    {
        WzLockPool::unlockObject(guard);
        throw;
    }
    if (code == eOk)
    {
        if (mode == WzDb::kForRead && previous == WzDb::kNotOpen && !isSet(kSharedRead))
        {
            m_pObject->addReference();
            setFlags(kSharedRead);
        }
        else if (mode != WzDb::kForRead && isSet(kSharedRead))
        {
            clearFlags(kSharedRead);
            m_pObject->releaseReference();
        }
    }
    WzLockPool::unlockObject(guard);
    return code;
}

WzDbStubFactory* WzDbStubExtFactory::create()
{
    return new WzDbStubExtFactory();
}

WzDbStub* WzDbStubExtFactory::newStub(WzDbDatabase* pDatabase, WzDbHandle handle)
{
    return new WzDbStub(pDatabase, handle);
}

void WzDbStubExtFactory::freeStub(WzDbStub* pStub) noexcept
{
    if (!pStub) return;
    try
    {
        pStub->detachObject();
    }
    catch (...)
    {
    }
    WzRxObject* pObject = pStub->m_pObject;
    pStub->m_pObject = nullptr;
    if (pObject) pObject->releaseReference();
    pStub->freeExtensionList();
    delete pStub;
}
