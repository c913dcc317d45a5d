/*
 * Counts the nodes worker 0 adds to the draw list and passes them on in batches. afterListing runs
 * after a drawable was listed and flushes once enough non-serial nodes wait; the first flush
 * creates the job, later ones extend it. One final flush ends the feeding, from finish or else
 * from the destructor, and flushes after it do nothing.
 */
#include "graphics/gs/mt/WzGsMtListFeeder.h"

#include "graphics/gs/cache/WzGsEntityNode.h"

WzGsMtListFeeder::WzGsMtListFeeder(WzGsMtScheduler& scheduler, WzGsUpdateState* pRootState,
                                   const WzGsContainerNode::VpData& record)
    : m_scheduler(scheduler),
      m_rootState(pRootState),
      m_record(record),
      m_batchSize(scheduler.workerCount()),
      m_pLastTail(record.lastEntity)
{
}

WzGsMtListFeeder::~WzGsMtListFeeder()
{
    if (m_finished) return;
    try
    {
        flush(true);
    }
    catch (...)
    {
        // Nodes not handed out are found by the run's completion check.
    }
}

void WzGsMtListFeeder::afterListing()
{
    WzGsEntityNode* pTail = m_record.lastEntity;
    // An unchanged tail means the drawable added no node.
    if (!pTail || pTail == m_pLastTail) return;
    m_pLastTail = pTail;
    const std::int32_t index = m_listed++;
    // Serial nodes still count in m_listed, since the job follows the same links and has to step
    // over them.
    if (mtIsSerialNode(pTail)) return;
    ++m_pending;
    if (!m_pRunStart)
    {
        m_pRunStart = pTail;
        m_runStartIndex = index;
    }
    if (std::uint32_t(m_pending) >= m_batchSize) flush(false);
}

void WzGsMtListFeeder::clearRun() noexcept
{
    m_pRunStart = nullptr;
    m_listed = m_pending = m_runStartIndex = 0;
}

bool WzGsMtListFeeder::queueSerialNodes()
{
    return m_record.nonEntityCount > 0 && m_scheduler.queueSingleThreadNodes(m_rootState.get(), m_record.firstEntity);
}

void WzGsMtListFeeder::flush(bool final)
{
    if (m_finished) return;
    if (final) m_finished = true;
    if (m_job)
    {
        if (m_pRunStart)
        {
            // With S E E S E listed since the last flush (S serial), the run start index is 1: a
            // drained job restarts at the first E with 4 nodes, one still holding nodes grows by
            // all 5.
            m_job->append(m_pRunStart, std::uint32_t(m_listed - m_runStartIndex), std::uint32_t(m_listed), false);
            clearRun();
        }
        if (final)
        {
            const bool serialQueued = queueSerialNodes();
            std::vector<WzGsMtQueuePtr> queues = m_scheduler.workerQueues();
            mtHandOverJob(queues, *m_job, m_record.entityCount, m_record.nonEntityCount, serialQueued);
            // Inserting into a queue wakes no one, so idle workers are woken here.
            m_scheduler.wakeIdleWithWork();
        }
        return;
    }
    if (m_pRunStart)
    {
        m_job = WzGsMtQueueNodesDyn::create(m_rootState.get(), m_pRunStart, std::uint32_t(m_listed - m_runStartIndex),
                                            !final);
        clearRun();
        if (final)
        {
            queueSerialNodes();
            m_scheduler.queueOf(0).insertItem(m_job.get(), false);
        }
        m_scheduler.offerToIdle(m_job.get());
        return;
    }
    if (m_listed != 0)
    {
        clearRun();
        queueSerialNodes();
    }
}
