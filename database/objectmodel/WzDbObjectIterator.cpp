#include "database/objectmodel/WzDbObjectIteratorImpl.h"

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectIterator, WzRxObject, WzDbObjectIterator)

void WzDbObjectIterator::copyContentsFrom(const WzRxObject*)
{
    throw WzError(eNotApplicable);
}

// ------------------------------------------------------------ id list

WzDbObjectIteratorImpl::WzDbObjectIteratorImpl(const WzLinkedArray* pList) : m_pList(pList)
{
    if (!pList) throw WzError(eNullObjectPointer);
}

WzDbObjectIteratorPtr WzDbObjectIteratorImpl::createObject(const WzLinkedArray* pList)
{
    return WzRxObjectImpl<WzDbObjectIteratorImpl, WzDbObjectIterator>::createObject(pList);
}

bool WzDbObjectIteratorImpl::done() const
{
    return !m_pPage || m_nIndex >= m_pPage->m_nCount;
}

void WzDbObjectIteratorImpl::move(bool forward) noexcept
{
    if (forward)
    {
        ++m_nIndex;
        // On the last page the index may reach the count: the end.
        while (m_pPage->m_pNext && m_nIndex >= m_pPage->m_nCount)
        {
            m_nIndex -= m_pPage->m_nCount;
            m_pPage = m_pPage->m_pNext;
        }
        return;
    }
    while (m_nIndex < 1 && m_pPage->m_pPrev)
    {
        m_pPage = m_pPage->m_pPrev;
        m_nIndex += m_pPage->m_nCount;
    }
    // Below the first entry the index wraps to the largest value: the end.
    --m_nIndex;
}

void WzDbObjectIteratorImpl::start(bool forward, bool skip)
{
    if (m_pList->length() == 0) return;
    if (forward)
    {
        m_pPage = m_pList->firstPage();
        m_nIndex = 0;
    }
    else
    {
        m_pPage = m_pList->lastPage();
        m_nIndex = m_pPage ? m_pPage->m_nCount : 0;
        if (m_pPage) move(false);
    }
    if (skip) skipErased(forward);
}

WzDbObjectId WzDbObjectIteratorImpl::objectId() const
{
    if (done()) return WzDbObjectId();
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(current()));
}

WzDbObjectPtr WzDbObjectIteratorImpl::entity(int openMode, bool openErased)
{
    return objectId().open(openMode, openErased);
}

void WzDbObjectIteratorImpl::step(bool forward, bool skip)
{
    if (done()) return;
    move(forward);
    if (skip) skipErased(forward);
}

void WzDbObjectIteratorImpl::skipErased(bool forward)
{
    // A cleared slot names the null id, which answers erased.
    while (!done())
    {
        WzDbStub* pStub = reinterpret_cast<WzDbStub*>(current());
        if (pStub && !pStub->readsErased()) return;
        move(forward);
    }
}

bool WzDbObjectIteratorImpl::seekEntry(std::uintptr_t item)
{
    WzLinkedArray::Page* const pLast = m_pList->lastPage();
    for (WzLinkedArray::Page* pPage = m_pList->firstPage(); pPage; pPage = pPage->m_pNext)
    {
        // Only the last page may be empty.
        if (pPage->m_nCount == 0 && pPage != pLast) throw WzError_InvalidIndex();
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            if (pPage->m_slots[i] == item)
            {
                m_pPage = pPage;
                m_nIndex = i;
                return true;
            }
        }
    }
    m_pPage = pLast;
    m_nIndex = pLast ? pLast->m_nCount : 0;
    return false;
}

bool WzDbObjectIteratorImpl::seekId(const WzDbObjectId& id)
{
    // Entries compare as ids do: a redirected id matches its target.
    WzLinkedArray::Page* const pLast = m_pList->lastPage();
    for (WzLinkedArray::Page* pPage = m_pList->firstPage(); pPage; pPage = pPage->m_pNext)
    {
        if (pPage->m_nCount == 0 && pPage != pLast) throw WzError_InvalidIndex();
        for (std::uint32_t i = 0; i < pPage->m_nCount; ++i)
        {
            if (!(WzDbObjectId(reinterpret_cast<WzDbStub*>(pPage->m_slots[i])) != id))
            {
                m_pPage = pPage;
                m_nIndex = i;
                return true;
            }
        }
    }
    m_pPage = pLast;
    m_nIndex = pLast ? pLast->m_nCount : 0;
    return false;
}

bool WzDbObjectIteratorImpl::seekObject(const WzDbObject* pObject)
{
    return seekId(pObject ? pObject->objectId() : WzDbObjectId());
}

WzRxObjectPtr WzDbObjectIteratorImpl::cloneObject() const
{
    auto* pCopy = new WzRxObjectImpl<WzDbObjectIteratorImpl>(m_pList);
    pCopy->m_pPage = m_pPage;
    pCopy->m_nIndex = m_nIndex;
    return WzRxObjectPtr(pCopy, kWzAttach);
}

// ------------------------------------------------------------ object list

WzDbObjectIteratorPtr WzDbNonDBROObjectIteratorImpl::createObject(const WzLinkedArray* pList)
{
    return WzRxObjectImpl<WzDbNonDBROObjectIteratorImpl, WzDbObjectIterator>::createObject(pList);
}

WzDbObjectId WzDbNonDBROObjectIteratorImpl::objectId() const
{
    throw WzError(eNotApplicable);
}

WzDbObjectPtr WzDbNonDBROObjectIteratorImpl::entity(int, bool)
{
    if (done()) return WzDbObjectPtr();
    return WzDbObjectPtr(reinterpret_cast<WzDbObject*>(current()));
}

bool WzDbNonDBROObjectIteratorImpl::seekObject(const WzDbObject* pObject)
{
    return seekEntry(reinterpret_cast<std::uintptr_t>(pObject));
}

bool WzDbNonDBROObjectIteratorImpl::seekId(const WzDbObjectId& id)
{
    return seekEntry(reinterpret_cast<std::uintptr_t>(id.stub()));
}

void WzDbNonDBROObjectIteratorImpl::skipErased(bool) {}

WzRxObjectPtr WzDbNonDBROObjectIteratorImpl::cloneObject() const
{
    auto* pCopy = new WzRxObjectImpl<WzDbNonDBROObjectIteratorImpl>(m_pList);
    pCopy->m_pPage = m_pPage;
    pCopy->m_nIndex = m_nIndex;
    return WzRxObjectPtr(pCopy, kWzAttach);
}

// ------------------------------------------------------------ chained list

namespace
{
// The link of an entity opened for read (erased ones too) in a direction;
// the null id for an entity without links.
WzDbObjectId linkOf(const WzDbObjectPtr& pObject, bool forward)
{
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pObject.get());
    const auto* pImpl = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity.get()));
    const auto* pLinks = pImpl->entityLinks();
    if (!pLinks) return WzDbObjectId();
    return forward ? pLinks->second : pLinks->first;
}

// Links come from files: a walk visits at most as many entities as the
// database has ids, so a chain that loops back ends.
std::uint64_t chainCap(const WzDbObjectId& id) noexcept
{
    const WzDbDatabase* pDb = id.database();
    return pDb ? std::uint64_t(pDb->objectIdCount()) + 1 : 1;
}
} // namespace

WzDbObjectIteratorPtr WzDbAc15ListObjectIteratorImpl::createObject(const WzDbObjectId& firstId,
                                                                   const WzDbObjectId& lastId)
{
    return WzRxObjectImpl<WzDbAc15ListObjectIteratorImpl, WzDbObjectIterator>::createObject(firstId, lastId);
}

void WzDbAc15ListObjectIteratorImpl::start(bool forward, bool skip)
{
    m_currentId = forward ? m_firstId : m_lastId;
    if (skip) skipErasedLinks(forward);
}

bool WzDbAc15ListObjectIteratorImpl::done() const
{
    return m_currentId.isNull();
}

WzDbObjectId WzDbAc15ListObjectIteratorImpl::objectId() const
{
    return m_currentId;
}

WzDbObjectPtr WzDbAc15ListObjectIteratorImpl::entity(int openMode, bool openErased)
{
    return m_currentId.open(openMode, openErased);
}

void WzDbAc15ListObjectIteratorImpl::step(bool forward, bool skip)
{
    if (done()) return;
    {
        const WzDbObjectPtr pObject = m_currentId.openOrThrow(WzDb::kForRead, true);
        m_currentId = linkOf(pObject, forward);
    }
    if (skip) skipErasedLinks(forward);
}

void WzDbAc15ListObjectIteratorImpl::skipErasedLinks(bool forward)
{
    const std::uint64_t cap = chainCap(m_currentId);
    std::uint64_t steps = 0;
    while (!m_currentId.isNull() && m_currentId.isErased())
    {
        const WzDbObjectPtr pObject = m_currentId.open(WzDb::kForRead, true);
        if (!pObject || ++steps > cap)
        {
            m_currentId.setNull();
            return;
        }
        m_currentId = linkOf(pObject, forward);
    }
}

bool WzDbAc15ListObjectIteratorImpl::seekId(const WzDbObjectId& id)
{
    start(true, true);
    const std::uint64_t cap = chainCap(m_currentId);
    std::uint64_t steps = 0;
    while (!m_currentId.isNull() && m_currentId != id)
    {
        const WzDbObjectPtr pObject = m_currentId.open(WzDb::kForRead, true);
        if (!pObject || ++steps > cap)
        {
            m_currentId.setNull();
            break;
        }
        m_currentId = linkOf(pObject, true);
    }
    return !m_currentId.isNull();
}

bool WzDbAc15ListObjectIteratorImpl::seekObject(const WzDbObject* pObject)
{
    return seekId(pObject ? pObject->objectId() : WzDbObjectId());
}

WzRxObjectPtr WzDbAc15ListObjectIteratorImpl::cloneObject() const
{
    auto* pCopy = new WzRxObjectImpl<WzDbAc15ListObjectIteratorImpl>(m_firstId, m_lastId);
    pCopy->m_currentId = m_currentId;
    return WzRxObjectPtr(pCopy, kWzAttach);
}
