#pragma once
// The part block references with one sharing key have in common: the entity
// nodes recorded once in the definition's own space (a plain list), the
// extents of that content, and per view whether it is valid and what it
// depends on. Kept in the block node's map and held by every shared
// reference drawing it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/blockref/WzGsAwareFlagsArray.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "runtime/host/WzMutex.h"

class WzGiDrawable;
class WzGsBaseModel;
class WzGsCacheVectorizer;
class WzGsMtQueue;
class WzGsMtQueueItem;
class WzGsUpdateContext;
struct WzGsRecordingStamp;
struct WzGsSdWaiter;

class WzGsSharedRefDefinition : public WzGsBlockReferenceNodeImpl
{
public:
    enum MtFlags : std::uint32_t
    {
        kBuildRunning = 1,  // another thread builds the content
        kDiscarded = 2,     // removed from the block node's map
    };

    // What a reference reads of the content for one view, taken whole under
    // the lock.
    struct Snapshot
    {
        bool valid = false;
        // The view's word is unset: nothing was ever recorded for it.
        bool unset = true;
        std::uint32_t aware = 0;
        std::uint32_t maxLineweightIndex = 0;
        WzGeExtents3d extents;
    };
    // What the multithreaded check found.
    enum class MtCheck
    {
        kValid,     // valid for the view: the snapshot holds it
        kNotValid,  // not valid, and the caller may not build
        kBuild,     // the caller builds it now and then calls finishBuild
        kCycle,     // built by a worker waiting, through others, on the caller
        kParked,    // built by another worker: the caller's node is given up and parked
    };

    // Set by a worker of a multithreaded regeneration around the update of
    // one node it took as a unit (of the container's list, or of a batch
    // of a nested list): a reference met anywhere in it
    // (nested in the recording of another block, or on its first pass,
    // before it had contents to park by) whose contents another worker
    // records gives the whole node up instead of waiting. The vectorizer
    // then stops drawing as an aborted pass does, so every recording
    // enclosing the reference ends not shareable and nothing half drawn
    // is kept; the worker parks the node on the definition named here
    // (parkedOn) and updates it whole once that build ends. Scopes nest,
    // on the worker's thread only; the vectorizer goes on drawing when the
    // scope ends.
    class UnitParking
    {
    public:
        explicit UnitParking(WzGsCacheVectorizer& vectorizer);
        ~UnitParking();
        UnitParking(const UnitParking&) = delete;
        UnitParking& operator=(const UnitParking&) = delete;
        // The definition the node waits for (null: not given up).
        WzGsSharedRefDefinition* parkedOn() const noexcept { return m_on.get(); }

    private:
        friend class WzGsSharedRefDefinition;
        WzGsCacheVectorizer& m_vectorizer;
        UnitParking* m_pOuter;
        WzSmartPtr<WzGsSharedRefDefinition> m_on;
    };

    explicit WzGsSharedRefDefinition(WzSmartPtr<WzGsReferenceImpl> impl);

    // Drops the content's recordings for the view (all views without one)
    // and marks the view not valid.
    bool invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask) override;
    // Destroys the content and lets go of it; no longer usable.
    bool destroySubitems() override;
    bool destroyNodes() override { return false; }
    WzGsEntityNode* firstEntity() const override { return m_impl ? m_impl->firstEntity() : nullptr; }
    void display(WzGsDisplayContext& context, bool highlighted) override;
    bool select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                std::int32_t mode) override;
    // In the definition's own space.
    void spatialQuery(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor) override
    {
        if (m_impl) m_impl->spatialQuery(shape, tol, visitor);
    }
    bool isSharedDefinition() const override { return true; }
    // Once; the view words are cleared so every view regenerates or reuses.
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;
    void pruneReuseMetafiles() override;

    // Valid for the view index: its word says so and the recordings were
    // made under the view's present mapping to the device.
    bool isValidFor(const WzGsBaseModel& model, std::uint32_t viewIndex) const;
    // Records the block once for the context's view while the vectorizer
    // draws under the definition's own space (the reference's scale alone),
    // under an update state of its own below the shared reference's: what
    // the content covers (in that space), its largest lineweight index and
    // view dependencies gather in that state, and its release makes them
    // the definition's, valid for the view (definitionFinaliser). An
    // aborted pass, or a recording its chain gave up, leaves it not valid.
    void update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock);
    // The release callback of the state update() draws under (argument: the
    // block's node, null when it has none). Shareable: the state's results
    // become the definition's for the state's view. Not: the parent state
    // is not shareable either, and when the chain gave the recording up
    // (its root marked) the definition leaves the block node's map, and a
    // content that depends on where it stands (0x200000) stops the block's
    // sharing.
    static void definitionFinaliser(void* pBlockNode, WzGsUpdateState& state);
    void playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType) override;

    WzGsReferenceImpl* impl() const noexcept { return m_impl.get(); }
    // A content read back from the graphics cache stream takes the place of
    // what the definition holds (its view words are set by the reader).
    void adoptLoadedContent(WzSmartPtr<WzGsReferenceImpl> impl, const WzGeExtents3d& extents,
                            std::uint32_t maxLineweightIndex)
    {
        m_impl = std::move(impl);
        setExtents(extents, maxLineweightIndex);
    }
    WzGsAwareFlagsArray& viewWords() noexcept { return m_viewWords; }
    const WzGsAwareFlagsArray& viewWords() const noexcept { return m_viewWords; }
    // The content's extents in the definition's space (empty: none).
    const WzGeExtents3d& extents() const noexcept { return m_extents; }
    void setExtents(const WzGeExtents3d& extents, std::uint32_t maxLineweightIndex) noexcept
    {
        m_extents = extents;
        m_maxLineweight = maxLineweightIndex;
    }
    std::uint32_t maxLineweightIndex() const noexcept { return m_maxLineweight; }
    // How many levels of nested drawables below the block the content's
    // drawing went down; cut when it went past the vectorizer's nesting
    // limit, so that it holds less than the block draws elsewhere. Played
    // where those levels would pass the limit, it would show what drawing
    // there leaves out.
    struct Nesting
    {
        int levels = 0;
        bool cut = false;
    };
    Nesting nesting() noexcept;
    // 0: unowned; else who claimed it (the culling test claims with 1).
    std::uint32_t owner() const noexcept { return m_owner.load(std::memory_order_acquire); }
    void setOwner(std::uint32_t owner) noexcept { m_owner.store(owner, std::memory_order_release); }
    // The owner field itself, which a shared-reference chain claims.
    std::atomic<std::uint32_t>& ownerSlot() noexcept { return m_owner; }
    std::uint32_t mtFlags() const noexcept { return m_mtFlags.load(std::memory_order_acquire); }
    void addMtFlags(std::uint32_t bits) noexcept { m_mtFlags.fetch_or(bits, std::memory_order_acq_rel); }
    bool keptForReuse() const noexcept { return m_keptForReuse; }
    // Held while a reference checks the content or reads it for a view, and
    // while a build starts or ends; not while the content is recorded.
    // Entered only while several threads run.
    WzMutexAux& lock() noexcept { return m_lock; }

    // --- builds on the workers of a multithreaded regeneration -----------------------------
    // The check of a reference drawing the content for the view. Without
    // workers it only reads. With them, under the lock: while no build
    // runs, valid for the view (and no bit of rebuildMask in its
    // dependencies) answers kValid; not valid makes the caller the builder
    // when it may build (kBuild), else kNotValid. While another worker
    // builds it the caller waits for the build's end and checks again,
    // unless the wait might never end (waitMightNotEndLocked: the build
    // waits, through its builder, the threads on its handed-out nodes and
    // what each of them waits for, on the caller, as blocks inserting each
    // other do; or nodes of a build on the way are queued or parked with no
    // thread on them): the caller then draws the reference's contents
    // itself (kCycle). A waiter is woken to check again when nodes of the
    // build come to be queued, and when the run ends early. On a node of
    // the build, the caller meets it as its builder does (kCycle). Inside a
    // UnitParking scope the caller waits for nothing: its node is given up
    // (kParked), unless it is a node of a build this one waits for
    // (completionWaitsOnLocked: kCycle). A finished build is taken
    // as it is, whatever rebuildMask says. While a parked node of a
    // finished build's level is still to be updated (countPendingNode), a
    // caller that would build again draws the contents itself (kCycle): a
    // second build would record the list the first still updates. (A
    // reference of the container's own list that already draws the
    // definition does not get here: its worker parks it first,
    // parkWhileBuilding.)
    MtCheck mtCheck(WzGsUpdateContext& context, const WzGsBaseModel& model, std::uint32_t viewIndex,
                    std::uint32_t rebuildMask, bool mayBuild, Snapshot& out);
    // Ends the caller's build (also when it failed or was aborted): the
    // builder and the wait queue go, the flag is cleared and the waiting
    // workers check again; the states parked meanwhile go to the workers'
    // queues (queueStates of the run, from the building worker).
    void finishBuild() noexcept;
    // The build the calling thread runs ends when the state the content
    // records under is released (definitionFinaliser), not when the call
    // that started it returns: whatever holds that state (nodes of the
    // content handed to other workers, and every level below them) still
    // adds to the content, so no reference may take it as built, nor build
    // it again, before. False, nothing bound, when the calling thread runs
    // no build of the definition or one is bound already.
    bool endBuildWithState(const WzGsUpdateState& state) noexcept;
    // The builder's call has returned: a build no state was bound to (the
    // content's state never came to be: no content, or a failure before it)
    // ends now; a bound one ends with its state.
    void endBuildOfCall() noexcept;
    // The calling thread's build runs on under a state its call let go of.
    bool buildOutlivesCall() const noexcept;
    // While another worker builds the content, the state is parked until
    // the build ends (the caller goes on with other work); false, and
    // nothing kept, when no build runs or the caller's thread runs it.
    // pSignalled receives the build's wait queue when the build has handed
    // work to it.
    bool parkWhileBuilding(WzGsUpdateStatePtr state, WzGsRefPtr<WzGsMtQueue>* pSignalled = nullptr);
    // The states parked for the build that runs.
    std::uint32_t parkedCount() const;
    // While a build runs, the item goes to its wait queue too, for the
    // workers waiting on the build to share; false when none runs.
    bool queueForWaiters(WzGsMtQueueItem* pItem);
    WzGsUpdateState* builder() const noexcept { return m_builder.get(); }
    WzGsMtQueue* waitQueue() const noexcept;
    // The workers waiting for the build that runs.
    std::uint32_t waitingCount() const noexcept;
    // The pending state stands for a node of the level given that is still
    // to be updated (parked): every definition that level records for
    // counts it until the state is released. A build of such a definition
    // may have ended with the node still to come into its list; until then
    // no second build of it starts (mtCheck answers kCycle).
    static void countPendingNode(WzGsUpdateState& pending, const WzGsUpdateState& level);
    // The nodes of this definition's levels that are still to be updated.
    std::uint32_t pendingNodeCount() const noexcept { return m_pendingNodes.load(std::memory_order_acquire); }

    // One build of a definition (builds are numbered: a record outliving the
    // build it names is known as stale).
    struct BuildOf
    {
        WzSmartPtr<WzGsSharedRefDefinition> definition;
        std::uint64_t serial;
    };
    // A worker's update of one node handed out under a level of a running
    // build's content (and so of every build enclosing it, along the state's
    // shared-reference chain). While the scope lasts those builds wait on
    // this thread, which meets them as their builder would (kCycle, never
    // a wait); when it ends the node no longer counts as handed out, unless
    // it was parked (keepHandedOut): it is to come again. What the node's
    // drawing reached below (its nesting, a reference on the path left
    // out) goes to those builds' contents as the builder's own drawing
    // would have taken it.
    class HandedOutNode
    {
    public:
        HandedOutNode(WzGsUpdateContext& context, const WzGsUpdateState& level);
        ~HandedOutNode();
        HandedOutNode(const HandedOutNode&) = delete;
        HandedOutNode& operator=(const HandedOutNode&) = delete;
        void keepHandedOut() noexcept { m_kept = true; }

    private:
        friend class WzGsSharedRefDefinition;
        WzGsUpdateContext& m_context;
        std::vector<BuildOf> m_builds;
        HandedOutNode* m_pOuter = nullptr;
        void* m_pFrame = nullptr;
        int m_outerDeepest = 0;
        bool m_kept = false;
    };
    // Nodes of the level's list go to the workers: every running build on
    // its chain now waits for them too. Counted before they are queued.
    static void noteNodesHandedOut(const WzGsUpdateState& level, std::uint32_t count);
    // Handed-out nodes of the level an aborted pass dropped unupdated.
    static void noteNodesDropped(const WzGsUpdateState& level, std::uint32_t count);
    // Nodes of the running build handed out and not yet updated (queued,
    // parked, or being updated), and the threads updating some of them now.
    std::uint32_t handedOutCount() const noexcept;
    std::uint32_t handedOutWorkers() const noexcept;

    // A reference inserting a block on the drawing's path was left out while
    // the thread recorded definitions: each of them holds what it held only
    // because of where it was drawn, and depends on its place
    // (0x200000).
    static void noteReferenceLeftOut() noexcept;

private:
    // Which build an end applies to.
    enum class BuildEnd
    {
        kAny,             // whatever runs
        kBoundTo,         // only one bound to the given state
        kUnboundOfCaller, // only one the calling thread runs with no state bound
    };
    void endBuild(BuildEnd which, const WzGsUpdateState* pState) noexcept;
    ~WzGsSharedRefDefinition() override;
    Snapshot snapshotLocked(const WzGsBaseModel& model, std::uint32_t viewIndex) const;
    // With the wait graph's lock held: the calling thread runs the build,
    // as its builder or on a node of it.
    bool runByCallerLocked() const noexcept;
    // With the wait graph's lock held: waiting for the build might never
    // end. Its completion waits on its builder and on the threads updating
    // its handed-out nodes, and each of those on the build it waits for in
    // turn: the walk over those edges (bounded) reaches the calling thread,
    // or a build with handed-out nodes that no thread is on (queued, or
    // parked to come again), which no worker is sure to take while those
    // waiting for it hold theirs.
    bool waitMightNotEndLocked() const noexcept;
    // With the wait graph's lock held: walks what the build's completion
    // waits on (its builder while its call lasts, the threads on its nodes
    // and, for each, the build it waits for; the builds its parked nodes
    // wait for) until a build met stops it (true). callerCloses: meeting
    // the calling thread stops it too.
    template <class F> bool walkWaitsLocked(bool callerCloses, F stopsAt) const noexcept;
    // With the wait graph's lock held: the build's completion waits,
    // through what its builder and the threads on its nodes wait for and
    // the builds its parked nodes wait for, on one of the builds given.
    // A node of those builds parked on this one would then never be taken
    // up: each build would wait for the other's end.
    bool completionWaitsOnLocked(const std::vector<BuildOf>& builds) const noexcept;
    // With the wait graph's lock held: handed-out nodes no thread is on.
    bool nodesWaitingLocked() const noexcept { return m_handedOut > m_nodeWorkers.size(); }

    WzSmartPtr<WzGsReferenceImpl> m_impl;
    WzGsAwareFlagsArray m_viewWords;
    WzGeExtents3d m_extents;
    std::uint32_t m_maxLineweight = 0;
    Nesting m_nesting;
    bool m_keptForReuse = false;
    // Claimed under the lock, read by any worker choosing an implementation.
    std::atomic<std::uint32_t> m_owner{0};
    std::atomic<std::uint32_t> m_mtFlags{0};
    std::atomic<std::uint32_t> m_pendingNodes{0};
    // The build another worker runs: the update state it draws under, the
    // queue made for it, the thread's waiting record (guarded by the wait
    // graph's lock) and the workers waiting.
    WzGsUpdateStatePtr m_builder;
    WzGsRefPtr<WzGsMtQueue> m_waitQueue;
    const WzGsSdWaiter* m_pBuilderThread = nullptr;
    // The builder's call has returned (the build runs on under its state):
    // that thread no longer works on it.
    bool m_builderCallEnded = false;
    // The state whose release ends the build (compared, never followed).
    const WzGsUpdateState* m_pBuildState = nullptr;
    std::uint32_t m_waiting = 0;
    // Which build runs (a node's record names the one it was handed out by),
    // its nodes handed out and not yet updated, and the threads on them.
    std::uint64_t m_buildSerial = 0;
    std::uint32_t m_handedOut = 0;
    std::vector<const WzGsSdWaiter*> m_nodeWorkers;
    // The builds handed-out nodes of this one are parked on.
    std::vector<BuildOf> m_parkedOn;
    // The nesting the content's drawing starts at, for the nodes handed out.
    int m_nestingBase = 0;
    // States waiting for the build, handed to the workers when it ends.
    std::vector<WzGsUpdateStatePtr> m_parked;
    std::condition_variable m_buildEnded;
    WzMutexAux m_lock;
    // By view index: the model's recording stamp the content was made under.
    std::vector<std::shared_ptr<const WzGsRecordingStamp>> m_stamps;
};
