#pragma once
// What node code sees of a multithreaded regeneration: the map from a
// worker's thread id to the update context that thread draws with. The map
// is refilled with the workers' ids (each with no context) before they
// start; a worker's update context enters itself under its own id. Only
// ids entered before the start are kept, so workers writing their own
// entries never change the map's shape while others read it.

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/gs/cache/WzGsUpdateState.h"

class WzGsBaseVectorizeDevice;
class WzGsCacheVectorizer;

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

protected:
    WzGsMtContext() = default;

private:
    std::map<std::uint32_t, std::atomic<WzGsUpdateContext*>> m_threadMap;
};

// The completion check of a run: when the top-level entities listed and
// those processed differ, worker 0's vectorizer is told "Incomplete MT
// update" (as a drawable error with no drawable). True when it was told.
bool mtReportIncompleteUpdate(WzGsCacheVectorizer& vectorizer, std::uint32_t listed, std::uint32_t processed);

// The threads a regeneration of the device may use for n requested: 1
// without a registered pool, else n within the pool's limit (its alternate
// limit when the device's regeneration flags choose it).
void mtClampThreadCount(const WzGsBaseVectorizeDevice& device, std::uint32_t& n);
