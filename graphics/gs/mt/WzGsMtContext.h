#pragma once
// What node code sees of a multithreaded regeneration: the map from a
// worker's thread id to the update context that thread draws with. The map
// is refilled with the workers' ids (each with no context) before they
// start; a worker's update context enters itself under its own id. Only
// ids entered before the start are kept, so workers writing their own
// entries never change the map's shape while others read it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "graphics/gs/cache/WzGsUpdateState.h"

class WzGsBaseVectorizeDevice;
class WzGsCacheVectorizer;
class WzGsEntityNode;

class WzGsMtContext : public RefCountImp
{
public:
    // Before the workers start.
    void resetThreadMap(const std::vector<std::uint32_t>& ids);
    // False for a thread that is not one of the run's workers.
    bool enterThread(std::uint32_t threadId, WzGsUpdateContext* pContext) noexcept;
    // The calling worker's update context, or null.
    WzGsUpdateContext* contextOfThread(std::uint32_t threadId) const noexcept;
    void clearThreadMap() noexcept { m_threadMap.clear(); }

    // A node a worker has taken out of a list (no longer reached from it):
    // it is destroyed and deleted on the calling thread once the workers
    // have left, as what its recordings leave behind when they go (the
    // device's records of them) is no worker's to touch. False when it
    // could not be kept (no memory): the worker keeps it listed.
    bool retireNode(WzGsEntityNode* pNode) noexcept;
    // The nodes kept so far.
    std::size_t retiredCount() const;
    // Work on nodes that may only be done on the calling thread once the
    // workers have left (their extents and their place in the container's
    // index): run then, in the order it came, before the workers' index
    // insertions go into the container's index. False when it could not be
    // kept (no memory).
    bool deferToCaller(std::function<void()> work) noexcept;

protected:
    WzGsMtContext() = default;
    // On the calling thread, after the workers have left; a failure is
    // reported to the vectorizer against the node's drawable.
    void destroyRetiredNodes(WzGsCacheVectorizer& vectorizer) noexcept;
    // The deferred work, on the calling thread after the workers have left.
    void runDeferred() noexcept;

private:
    std::map<std::uint32_t, std::atomic<WzGsUpdateContext*>> m_threadMap;
    mutable std::mutex m_retiredLock;
    std::vector<WzGsEntityNode*> m_retired;
    std::vector<std::function<void()>> m_deferred;
};

// The completion check of a run: when the top-level entities listed and
// those processed differ, worker 0's vectorizer is told "Incomplete MT
// update" (as a drawable error with no drawable). True when it was told.
bool mtReportIncompleteUpdate(WzGsCacheVectorizer& vectorizer, std::uint32_t listed, std::uint32_t processed);

// The threads a regeneration of the device may use for n requested: 1
// without a registered pool, else n within the pool's limit (its alternate
// limit when the device's regeneration flags choose it).
void mtClampThreadCount(const WzGsBaseVectorizeDevice& device, std::uint32_t& n);
