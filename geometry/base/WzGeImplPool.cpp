/*
 * Keeps fixed-size blocks on two doubly linked lists per pool, one for nodes in use and one for
 * free nodes. A Node header sits directly before the storage handed out, so allocate and release
 * convert between them by stepping one Node. Each pool's mutex guards its lists and counts, while
 * s_registryLock guards the head of the chain that releaseFreeNodes walks.
 */
#include "geometry/base/WzGeImplPool.h"

#include <cstdlib>
#include <new>

#include "runtime/errors/WzError.h"

namespace
{
// Guards pool creation and the registry.
std::mutex s_registryLock;
WzGeImplPool* s_pFirstPool = nullptr;

void freeAllPoolsAtExit()
{
    WzGeImplPool::releaseFreeNodes();
}
}

WzGeImplPool* WzGeImplPool::create(std::size_t implSize)
{
    std::lock_guard<std::mutex> guard(s_registryLock);
    WzGeImplPool* pPool = new WzGeImplPool(implSize);
    // One handler serves every pool because it walks the whole chain, so only the first pool
    // registers it.
    if (!s_pFirstPool)
        std::atexit(&freeAllPoolsAtExit);
    pPool->m_pNextPool = s_pFirstPool;
    s_pFirstPool = pPool;
    return pPool;
}

void* WzGeImplPool::allocate(std::size_t size)
{
    // A derived class that did not name its own pool would not fit here.
    if (size > m_implSize)
        throw std::bad_alloc();
    std::lock_guard<std::mutex> guard(m_lock);
    Node* pNode = m_freeHead;
    if (pNode)
    {
        m_freeHead = pNode->next;
        if (m_freeHead)
            m_freeHead->prev = nullptr;
        --m_freeCount;
    }
    else
    {
        // The block gets the pool's full size, not the requested one, so a recycled node fits
        // whatever request this pool accepts later.
        pNode = static_cast<Node*>(std::malloc(sizeof(Node) + m_implSize));
        if (!pNode)
            throw WzError(eOutOfMemory);
    }
    pNode->prev = nullptr;
    pNode->next = m_inUseHead;
    if (m_inUseHead)
        m_inUseHead->prev = pNode;
    m_inUseHead = pNode;
    ++m_inUseCount;
    return pNode + 1;
}

void WzGeImplPool::release(void* pImpl) noexcept
{
    if (!pImpl)
        return;
    Node* pNode = static_cast<Node*>(pImpl) - 1;
    std::lock_guard<std::mutex> guard(m_lock);
    // A node without a predecessor is the list head, so the head itself must move on.
    if (pNode->prev)
        pNode->prev->next = pNode->next;
    else
        m_inUseHead = pNode->next;
    if (pNode->next)
        pNode->next->prev = pNode->prev;
    pNode->prev = nullptr;
    pNode->next = m_freeHead;
    if (m_freeHead)
        m_freeHead->prev = pNode;
    m_freeHead = pNode;
    --m_inUseCount;
    ++m_freeCount;
}

std::int32_t WzGeImplPool::inUseCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_inUseCount;
}

std::int32_t WzGeImplPool::freeCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_freeCount;
}

void WzGeImplPool::freeFreeNodes() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    Node* pNode = m_freeHead;
    while (pNode)
    {
        // The link lives inside the block, so it has to be read before the block is freed.
        Node* pNext = pNode->next;
        std::free(pNode);
        pNode = pNext;
    }
    m_freeHead = nullptr;
    m_freeCount = 0;
}

void WzGeImplPool::releaseFreeNodes() noexcept
{
    WzGeImplPool* pPool;
    {
        std::lock_guard<std::mutex> guard(s_registryLock);
        pPool = s_pFirstPool;
    }
    // Pools are only ever prepended, so the list from this head stays valid.
    for (; pPool; pPool = pPool->m_pNextPool)
        pPool->freeFreeNodes();
}
