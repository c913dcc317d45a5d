#pragma once
// One multithreaded regeneration of a container node for one view: each
// worker draws with a vectorizer of its own taken from the view (worker 0
// with the caller's) and an update context of its own; the container's
// list is dealt out before the workers start, or handed out by worker 0 in
// batches while it builds the list. The context lives for one container
// update: made and prepared by create, run once, then released.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gi/WzGiDrawableDesc.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "graphics/gs/mt/WzGsMtListOrderIndex.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"
#include "graphics/gs/mt/WzGsMtThreadRun.h"

class WzDbDatabase;
class WzGsBaseVectorizeView;
class WzGsBaseVectorizer;
class WzGsCacheVectorizer;
class WzGsSharedRefDefinition;
class WzGsUpdateContext;

class WzGsMtContextImpl : public WzGsMtContext
{
public:
    // Null when the container is to be regenerated on the calling thread:
    // no thread-pool services on the device, one thread asked for or
    // allowed, no second vectorizer from the view, or a valid empty list.
    static WzGsRefPtr<WzGsMtContextImpl> create(WzGsUpdateContext& context, WzGsContainerNode& container);
    ~WzGsMtContextImpl() override;

    std::uint32_t threadCount() const noexcept { return std::uint32_t(m_workers.size()); }
    // Top-level nodes updated so far.
    std::uint32_t processed() const noexcept { return m_processed.load(std::memory_order_acquire); }
    // Starts the workers and waits for them; the nodes that were listed
    // but not updated are reported to worker 0's vectorizer. True when
    // every listed node was updated and the pass was not aborted.
    bool run();

    WzGsCacheVectorizer& workerVectorizer(std::uint32_t index) const;

    // What node code asks of the run while it regenerates. The calling
    // worker is the one whose vectorizer the given update context draws
    // with (queueStates: the calling thread's context in the thread map);
    // WzError_InvalidIndex for none of the workers'.
    // States waiting for a shared definition another worker has built.
    void queueStates(std::vector<WzGsUpdateStatePtr> states);
    // The states parked for a build that ended: through queueStates from a
    // worker of the run, else into the shared stack's bottom queue, where
    // every worker looks before it waits.
    void handOverStates(std::vector<WzGsUpdateStatePtr> states) noexcept;
    // A node item to the front of the caller's queue, offered to idle workers.
    void queueItem(WzGsUpdateContext& context, WzGsMtQueueItem* pItem);
    // A run of nodes of the context's current state, spread over idle
    // workers or queued for the caller; a negative count: to the list's end.
    void queueNodes(WzGsUpdateContext& context, WzGsEntityNode* pFirst, std::int64_t count);
    // The caller updates the nodes of its current state from the head of its
    // queue until none is left or the pass is aborted.
    void drainStateNodes(WzGsUpdateContext& context);
    // The queue's pending items to the front of the caller's queue.
    bool shareQueue(WzGsUpdateContext& context, WzGsMtQueue& queue);
    void pushSharedQueue(WzGsMtQueue* pQueue);
    void removeSharedQueue(WzGsMtQueue* pQueue);
    bool queueSingleThreadNodes(WzGsUpdateState* pState, WzGsEntityNode* pFirst);
    // A worker failed and the run ends: work still queued is never taken.
    bool runEnding() const noexcept { return m_pScheduler && m_pScheduler->finished(); }

private:
    struct Worker
    {
        WzGsCacheVectorizer* pVectorizer = nullptr;
        // A vectorizer the view lent for the run (null for worker 0).
        WzGsBaseVectorizer* pBorrowed = nullptr;
        WzGsUpdateContext* pContext = nullptr;
        // While the worker stands in a nested level: its own copy of the
        // levels' drawable descriptors (the states' own belong to the thread
        // that drew them and take flags from whoever draws under them), and
        // the head it had at the top level, which the copy leads into.
        std::vector<WzGiDrawableDesc> path;
        WzGiDrawableDesc* pTopHead = nullptr;
    };

    WzGsMtContextImpl(WzGsUpdateContext& context, WzGsContainerNode& container);
    bool prepare();
    // Vectorizers for up to n workers; the number obtained.
    std::uint32_t setWorkerCount(std::uint32_t n);
    static void workerBody(void* pData, std::uint32_t index);
    void runWorker(std::uint32_t index);
    void buildList();
    static void processUnit(void* pData, std::uint32_t worker, WzGsMtScheduler::Unit& unit);
    // Out of work, the worker lets go of the nested level it stands in: a
    // level held until the run's end would end the builds recording above
    // it only then, too late for the nodes waiting on them.
    static void leaveUnitState(void* pData, std::uint32_t worker);
    // Makes the state the worker's current one as the thread that drew it
    // stood in it: leaving the levels it is in down to the deepest one both
    // share (unwinding their transforms and clips), then replaying every
    // level's transforms, clips and traits on the way down, with the path
    // of drawables through the levels' descriptors. Between two top-level
    // states only the current state changes.
    void enterUnitState(Worker& k, WzGsUpdateContext& context, WzGsUpdateState* pState);
    void finishRun() noexcept;
    std::uint32_t workerOf(const WzGsUpdateContext& context) const;
    WzGsMtScheduler& scheduler() const;
    // Updates a node of the state as processUnit does. A node that may be
    // parked (one the worker took as a unit: of the container's list, or
    // of a batch of a nested list) is given up where a reference in it
    // meets contents another worker records (nested in another block's
    // recording, or on its first pass) and parked on that definition
    // instead of waiting; the parked state holds the node's state, so that
    // its results and release wait for the node.
    void updateNodeOfState(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node,
                           bool mayPark);
    void updateNodeInState(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node,
                           bool mayPark);
    // A top-level block reference drawing a shared definition that another
    // worker builds: the node waits in a state of its own, parked with the
    // definition, and is updated when the build has ended; true when parked.
    bool parkWhileBuilt(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node);
    // Parks the node of the state on the definition while its build runs,
    // and takes up the work the build handed to its waiters; false when
    // the build has ended.
    bool parkOn(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node,
                WzGsSharedRefDefinition& definition);
    // The hook of a parked state, run by the worker that takes it.
    static void retryParked(void* pNode, WzGsUpdateState& parked);
    // Taken once by prepare: worker 0 changes the container's flags while
    // it lists, the record and its index stay.
    WzGsContainerNode::VpData* record() const noexcept { return m_pRecord; }

    WzGsUpdateContext& m_context;
    WzGsContainerNode& m_container;
    WzGsBaseVectorizeView* m_pView = nullptr;
    std::uint32_t m_viewport = 0;
    WzGsContainerNode::VpData* m_pRecord = nullptr;
    // The index the workers insert into: the container's, through the
    // holder that puts their nodes in in list order when the run ends.
    WzSiSpatialIndex* m_pSpatialIndex = nullptr;
    WzSmartPtr<WzGsMtListOrderIndex> m_pListOrderIndex;
    std::vector<Worker> m_workers;
    std::unique_ptr<WzGsMtScheduler> m_pScheduler;
    std::unique_ptr<WzGsMtThreadRun> m_pRun;
    std::atomic<std::uint32_t> m_processed{0};
    // Workers from this index on were dealt nothing and start idle.
    std::uint32_t m_firstIdle = 1;
    bool m_inherited = false;
    bool m_registered = false;
    // The first worker's listing of the container was cut short by an
    // abort (read once the workers have left).
    bool m_listingAborted = false;
    // The database this run put into multithreaded mode (ended by finishRun).
    WzDbDatabase* m_pMultithreadedDb = nullptr;
};
