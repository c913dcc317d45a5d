#pragma once
// Hands the nodes of a container's draw list to the workers while worker 0
// is still building the list: nodes that are not serial are gathered in
// runs of as many nodes as there are workers; the first run becomes a
// growing item offered to idle workers, later runs are appended to it, and
// the final flush queues the serial nodes for worker 0, splits what is left
// of the growing item among the workers and closes it.

#include <cstdint>

#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"

class WzGsMtListFeeder
{
public:
    // `record` is the container's list for the view being built; its tail
    // when the feeder is made counts as seen.
    WzGsMtListFeeder(WzGsMtScheduler& scheduler, WzGsUpdateState* pRootState, const WzGsContainerNode::VpData& record);
    // Runs the final flush when finish did not.
    ~WzGsMtListFeeder();
    WzGsMtListFeeder(const WzGsMtListFeeder&) = delete;
    WzGsMtListFeeder& operator=(const WzGsMtListFeeder&) = delete;

    // A drawable was listed: a new tail of the record is a listed node.
    void afterListing();
    void flush(bool final);
    void finish() { flush(true); }

    const WzGsMtQueueNodesDyn* job() const noexcept { return m_job.get(); }

private:
    void clearRun() noexcept;
    bool queueSerialNodes();

    WzGsMtScheduler& m_scheduler;
    WzGsUpdateStatePtr m_rootState;
    const WzGsContainerNode::VpData& m_record;
    std::uint32_t m_batchSize;
    WzGsEntityNode* m_pRunStart = nullptr;
    std::int32_t m_listed = 0;
    std::int32_t m_pending = 0;
    std::int32_t m_runStartIndex = 0;
    WzGsEntityNode* m_pLastTail;
    WzGsRefPtr<WzGsMtQueueNodesDyn> m_job;
    bool m_finished = false;
};
