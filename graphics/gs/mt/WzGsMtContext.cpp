/*
 * Keeps what the workers of one regeneration share: a thread-to-context map, and two lists of work
 * left for the calling thread. Workers append to both lists under one mutex. After they leave, the
 * calling thread swaps each list out and works through it without the lock. The map itself has no
 * lock, so its set of keys must be settled before workers look themselves up. Two free functions
 * check a run's node count and limit its thread count.
 */
#include "graphics/gs/mt/WzGsMtContext.h"

#include <new>

#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "runtime/errors/WzError.h"

void WzGsMtContext::resetThreadMap(const std::vector<std::uint32_t>& ids)
{
    m_threadMap.clear();
    for (std::uint32_t id : ids) m_threadMap[id].store(nullptr, std::memory_order_relaxed);
}

bool WzGsMtContext::enterThread(std::uint32_t threadId, WzGsUpdateContext* pContext) noexcept
{
    const auto it = m_threadMap.find(threadId);
    if (it == m_threadMap.end()) return false;
    // Only the value of an existing entry changes, so lookups by other threads stay valid. The
    // release store pairs with the acquire load in contextOfThread: whoever sees the pointer also
    // sees the context built behind it.
    it->second.store(pContext, std::memory_order_release);
    return true;
}

WzGsUpdateContext* WzGsMtContext::contextOfThread(std::uint32_t threadId) const noexcept
{
    const auto it = m_threadMap.find(threadId);
    return it == m_threadMap.end() ? nullptr : it->second.load(std::memory_order_acquire);
}

bool WzGsMtContext::retireNode(WzGsEntityNode* pNode) noexcept
{
    if (!pNode) return true;
    try
    {
        const std::lock_guard<std::mutex> g(m_retiredLock);
        m_retired.push_back(pNode);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

std::size_t WzGsMtContext::retiredCount() const
{
    const std::lock_guard<std::mutex> g(m_retiredLock);
    return m_retired.size();
}

void WzGsMtContext::destroyRetiredNodes(WzGsCacheVectorizer& vectorizer) noexcept
{
    std::vector<WzGsEntityNode*> retired;
    {
        const std::lock_guard<std::mutex> g(m_retiredLock);
        // The swap leaves the member empty, so a second call deletes nothing twice, and a node
        // retired during destroy() can take the mutex without deadlock.
        retired.swap(m_retired);
    }
    for (WzGsEntityNode* p : retired)
    {
        // Read before destroy(), since a failure is reported after the node may be partly torn
        // down.
        const WzDbObjectId id = p->isPersistent() ? p->persistentId() : WzDbObjectId();
        try
        {
            p->destroy();
        }
        catch (...)
        {
            // A damaged chain below the node; the node itself still goes.
            vectorizer.reportHandledFailure(id);
        }
        delete p;
    }
}

bool WzGsMtContext::deferToCaller(std::function<void()> work) noexcept
{
    try
    {
        const std::lock_guard<std::mutex> g(m_retiredLock);
        m_deferred.push_back(std::move(work));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

void WzGsMtContext::runDeferred() noexcept
{
    std::vector<std::function<void()>> deferred;
    {
        const std::lock_guard<std::mutex> g(m_retiredLock);
        // Work deferred by a running item lands in the emptied member and waits for the next call.
        deferred.swap(m_deferred);
    }
    for (const auto& work : deferred)
    {
        try
        {
            work();
        }
        catch (...)
        {
            // Out of memory in the index: the node is drawn again for the
            // view anyway (its late work marked it so).
        }
    }
}

bool mtReportIncompleteUpdate(WzGsCacheVectorizer& vectorizer, std::uint32_t listed, std::uint32_t processed)
{
    if (listed == processed) return false;
    WzString text;
    // With 10 listed and 7 processed the text gives 3, 10 and 7; more processed than listed gives
    // a negative first number.
    text.format(u"priority={0} Incomplete MT update: %d entities are not processed. Top level nodes: %d, processed: %d. \n",
                int(std::int64_t(listed) - std::int64_t(processed)), int(listed), int(processed));
    vectorizer.reportDrawableError(WzDbObjectId(), WzError(text));
    return true;
}

void mtClampThreadCount(const WzGsBaseVectorizeDevice& device, std::uint32_t& n)
{
    WzRxThreadPoolService* pPool = gsThreadPool();
    if (!pPool)
    {
        n = 1;
        return;
    }
    const std::uint32_t limit =
        (device.regenFlags() & kGsRegenAlternateThreadLimit) ? pPool->alternateThreadLimit() : pPool->threadLimit();
    // With a limit of 4, a request for 8 becomes 4 and one for 2 stays 2.
    if (n > limit) n = limit;
}
