#pragma once
// The update state of one level of nesting of a view's update pass over a
// container: it gathers what the nodes updated at that level produce
// (extents, view dependencies, largest lineweight index), keeps the drawable
// descriptor of the level in the path of drawables, snapshots of the traits in
// force when the level was entered, the log of transform and clip pushes made
// under it, and the callbacks that deliver its results when it goes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/WzMaterialMapping.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/vectorizer/WzGsTransformClipLog.h"
#include "runtime/objects/WzRxObject.h"

class WzGsEntityNode;
class WzGsSharedRefDefinition;
class WzGsSharedReferenceImpl;
class WzGsUpdateContext;
class WzGsUpdateRoot;
class WzSiSpatialIndex;

// Base of counted states: the count starts at 1; the release that brings it
// to 0 calls onLastRelease, which deletes the object unless a class says
// otherwise.
class RefCountImp
{
public:
    virtual ~RefCountImp() = default;
    void addRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) onLastRelease();
    }
    std::uint32_t refCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

protected:
    RefCountImp() = default;
    RefCountImp(const RefCountImp&) = delete;
    RefCountImp& operator=(const RefCountImp&) = delete;
    virtual void onLastRelease() { delete this; }

private:
    std::atomic<std::uint32_t> m_refs{1};
};

// Counted pointer to a RefCountImp; adopts the creation reference when asked.
template <class T>
class WzGsRefPtr
{
public:
    WzGsRefPtr() noexcept = default;
    WzGsRefPtr(T* p) noexcept : m_p(p) { if (m_p) m_p->addRef(); }
    static WzGsRefPtr adopt(T* p) noexcept
    {
        WzGsRefPtr r;
        r.m_p = p;
        return r;
    }
    WzGsRefPtr(const WzGsRefPtr& o) noexcept : WzGsRefPtr(o.m_p) {}
    WzGsRefPtr(WzGsRefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    WzGsRefPtr& operator=(WzGsRefPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~WzGsRefPtr() { reset(); }
    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr)) p->release();
    }
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// A copy of a traits record that owns what the record points at (mapper,
// line style modifiers, fill), so later changes of the source do not reach it.
class WzGsTraitsCopy
{
public:
    explicit WzGsTraitsCopy(const WzGiSubEntityTraitsData& source);
    WzGsTraitsCopy(const WzGsTraitsCopy&) = delete;
    WzGsTraitsCopy& operator=(const WzGsTraitsCopy&) = delete;
    const WzGiSubEntityTraitsData& data() const noexcept { return m_data; }

private:
    WzGiSubEntityTraitsData m_data;
    WzGiMapper m_mapper;
    WzGiLineStyleModifiers m_modifiers;
    WzGiFillPtr m_pFill;
};

// A node of the chain of shared block references a state is drawn under.
// The node holds the reference it stands for and that reference's
// definition (so a claim never writes into a definition let go meanwhile);
// its owner slot is the definition's own owner field.
class WzGsSharedRefChain
{
public:
    WzGsSharedRefChain(WzGsSharedRefChain* pParent, WzGsSharedReferenceImpl* pSharedReference);
    ~WzGsSharedRefChain();
    WzGsSharedRefChain(const WzGsSharedRefChain&) = delete;
    WzGsSharedRefChain& operator=(const WzGsSharedRefChain&) = delete;

    WzGsSharedRefChain* parent() const noexcept { return m_pParent; }
    WzGsSharedRefChain* root() noexcept { return m_pRoot; }
    const WzGsSharedRefChain* root() const noexcept { return m_pRoot; }
    WzGsSharedReferenceImpl* sharedReference() const noexcept { return m_pSharedReference; }
    // The reference's definition when the node was made (null without one).
    WzGsSharedRefDefinition* definition() const noexcept { return m_pDefinition; }
    // The definition's owner field (null without a definition); also the
    // identity states drawn for one definition are grouped by.
    const std::atomic<std::uint32_t>* ownerSlot() const noexcept { return m_pOwnerSlot; }
    bool isMarked() const noexcept { return m_mark.load(std::memory_order_acquire); }
    void setMark(bool on) noexcept { m_mark.store(on, std::memory_order_release); }

    // Makes `owner` the owner of every definition on the chain up to the
    // root; false (nothing changed) when one of them has another owner.
    bool claim(std::uint32_t owner);

private:
    WzGsSharedRefChain* m_pParent;
    WzGsSharedRefChain* m_pRoot;
    WzGsSharedReferenceImpl* m_pSharedReference;
    WzGsSharedRefDefinition* m_pDefinition = nullptr;
    // Counted holds of the two above.
    WzRxObjectPtr m_holdReference;
    WzRxObjectPtr m_holdDefinition;
    std::atomic<std::uint32_t>* m_pOwnerSlot = nullptr;
    std::atomic<bool> m_mark{false};
    std::unique_ptr<std::mutex> m_pMutex;
};

class WzGsUpdateState : public RefCountImp
{
public:
    enum Flags : std::uint32_t
    {
        kInherited1 = 0x1,
        kOwnsTraits = 0x2,
        kOwnsBlockTraits = 0x4,
        kHasExtra = 0x8,
        kSkipStatic = 0x10,
        kViewDependent = 0x20,
        kVectorizerFlag80 = 0x40,
    };
    using ReleaseFn = void (*)(void* pArgument, WzGsUpdateState& state);

    // A child of the context's current state; with a shared reference the
    // state opens a new node of the shared-reference chain under the
    // parent's, else it is drawn under the parent's node.
    explicit WzGsUpdateState(WzGsUpdateContext& context, WzGsSharedReferenceImpl* pSharedReference = nullptr);
    ~WzGsUpdateState() override;

    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    std::uint32_t depth() const noexcept { return m_depth; }
    WzGsUpdateRoot* root() const noexcept { return m_pRoot; }
    WzGsUpdateState* parent() const noexcept { return m_pParent.get(); }
    WzSiSpatialIndex* spatialIndex() const noexcept { return m_pSpatialIndex; }
    // The nesting the vectorizer drew at where the nodes queued under this
    // state were met (negative: not kept); whoever takes one of them draws
    // it at that nesting, so that the nesting cap cuts it where it would
    // have cut it there.
    int drawNesting() const noexcept { return m_drawNesting; }
    void setDrawNesting(int nesting) noexcept { m_drawNesting = nesting; }

    // Results gathered under the state.
    const WzGeExtents3d& extents() const noexcept { return m_extents; }
    std::uint32_t maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }
    std::uint32_t awareFlags() const noexcept { return m_awareFlags; }
    // Merges results into the block (under its lock while several threads run).
    void mergeResults(const WzGeExtents3d& extents, std::uint32_t lineweightIndex, std::uint32_t awareFlags);
    // Forgets the box gathered (under the block's lock).
    void clearExtents();

    WzGsSharedRefChain* sharedChain() const noexcept { return m_pChain; }
    bool isShareable() const noexcept;
    void setShareable(bool on) noexcept;
    // The level's loss of shareability taken to its parent, on whichever
    // thread lets go of it; not when the level was opened by a try of a
    // node that was given up (see HeldLoss): that loss goes with the try.
    void passLossToParent() noexcept;

    // Held while a worker tries a node of the state that it may give up and
    // update whole later: a recording given up ends not shareable and takes
    // its parent level with it, which the retry must not find lost. What
    // the try does to the state's shareable flag on this thread is held
    // back, and applied when the scope ends unless the try was given up
    // (drop). Other threads' changes go through, but the levels the try
    // opened under the state pass it no loss once it was given up, even
    // where another thread lets go of them last. Scopes nest, on one thread.
    class HeldLoss
    {
    public:
        explicit HeldLoss(WzGsUpdateState& state) noexcept;
        ~HeldLoss();
        HeldLoss(const HeldLoss&) = delete;
        HeldLoss& operator=(const HeldLoss&) = delete;
        void drop() noexcept;

        // Whether the try that opened a level was given up (or one around it).
        struct Try
        {
            std::atomic<bool> givenUp{false};
            std::shared_ptr<Try> pOuter;
            bool isGivenUp() const noexcept;
        };

    private:
        friend class WzGsUpdateState;
        std::shared_ptr<Try> tryOfLevels();
        WzGsUpdateState& m_state;
        HeldLoss* m_pOuter;
        bool m_lost = false;
        std::shared_ptr<Try> m_pTry;
    };

    // A node of this level whose update failed outside its drawable's
    // drawing, on whichever worker updated it: true for the level's first,
    // the one reported (one thread's drawing of the level ends at it).
    bool noteFailedNode(const WzGsEntityNode* pNode);
    bool hasFailedNodes() const noexcept { return m_anyFailed.load(std::memory_order_acquire); }
    bool isFailedNode(const WzGsEntityNode* pNode);

    // The descriptor of the drawable of this level in the path of drawables.
    WzGiDrawableDesc& descriptor() noexcept { return m_descriptor; }
    const WzGiDrawableDesc& descriptor() const noexcept { return m_descriptor; }

    // A level that stands for no drawable of its own (one that only
    // carries results up): its descriptor becomes its parent's, linked as
    // the constructor links one made for the parent's drawable, so the path
    // of drawables, the selection marker and what tells a drawing inside
    // the level from one at the parent's stay as they are at the parent.
    void takeParentDescriptor() noexcept;

    // Traits in force when the level was entered (null when none were given).
    const WzGiSubEntityTraitsData* traits() const noexcept { return m_pTraits; }
    const WzGiSubEntityTraitsData* blockTraits() const noexcept { return m_pBlockTraits; }
    const std::uint64_t* extra() const noexcept { return (m_flags & kHasExtra) ? m_extra : nullptr; }
    void setTraits(const WzGiSubEntityTraitsData* pTraits, const WzGiSubEntityTraitsData* pBlockTraits,
                   bool inheritBlockTraits, const std::uint64_t* pExtra);

    WzGsTransformClipLogPtr& log() noexcept { return m_pLog; }

    // Called in reverse order of registration when the last reference goes,
    // on whichever thread lets it go and wherever that thread's context
    // stands: a callback hands its results to parent() itself and moves no
    // context.
    void addReleaseCallback(void* pArgument, ReleaseFn fn) { m_releaseCallbacks.emplace_back(pArgument, fn); }
    std::size_t releaseCallbackCount() const noexcept { return m_releaseCallbacks.size(); }
    void setRetryHook(void* pArgument, ReleaseFn fn) noexcept { m_retryHook = {pArgument, fn}; }
    // What a worker runs when it takes the state alone (a state that waited
    // for a shared definition another worker built); null function: none.
    const std::pair<void*, ReleaseFn>& retryHook() const noexcept { return m_retryHook; }
    // Objects handed to the multithreaded queue when the state goes.
    std::vector<WzRxObjectPtr>& handedOver() noexcept { return m_handedOver; }

protected:
    // A state without parent (the root state of a pass).
    explicit WzGsUpdateState(WzGsUpdateRoot& root);
    void onLastRelease() override;

    WzSiSpatialIndex* m_pSpatialIndex = nullptr;

private:
    std::uint32_t m_flags = 0;
    std::uint32_t m_depth = 0;
    int m_drawNesting = -1;
    WzGsUpdateRoot* m_pRoot;
    WzGsRefPtr<WzGsUpdateState> m_pParent;
    // The try of a node of the parent that opened this level, if any.
    std::shared_ptr<HeldLoss::Try> m_pOpeningTry;
    WzGeExtents3d m_extents;
    std::uint32_t m_maxLineweightIndex = 0;
    std::uint32_t m_awareFlags = 0;
    std::mutex m_resultLock;
    std::atomic<bool> m_anyFailed{false};
    std::vector<const WzGsEntityNode*> m_failedNodes;
    WzGsSharedRefChain* m_pChain = nullptr;
    std::unique_ptr<WzGsSharedRefChain> m_pOwnChain;
    bool m_shareable = true;
    WzGiDrawableDesc m_descriptor;
    const WzGiSubEntityTraitsData* m_pTraits = nullptr;
    const WzGiSubEntityTraitsData* m_pBlockTraits = nullptr;
    std::unique_ptr<WzGsTraitsCopy> m_pOwnTraits;
    std::unique_ptr<WzGsTraitsCopy> m_pOwnBlockTraits;
    WzGsTransformClipLogPtr m_pLog;
    std::uint64_t m_extra[3] = {0, 0, 0};
    std::vector<std::pair<void*, ReleaseFn>> m_releaseCallbacks;
    std::pair<void*, ReleaseFn> m_retryHook{nullptr, nullptr};
    std::vector<WzRxObjectPtr> m_handedOver;
};

using WzGsUpdateStatePtr = WzGsRefPtr<WzGsUpdateState>;

// The state that starts each pass of a view over a container: it knows the
// container's spatial index for the view and the model transform of the pass.
class WzGsRootState : public WzGsUpdateState
{
public:
    static WzGsRefPtr<WzGsRootState> createRootState(WzGsUpdateRoot& root);

    const WzGeMatrix3d& modelTransform() const noexcept { return m_modelTransform; }
    void setRootTraits(const WzGiSubEntityTraitsData* pTraits, const std::uint64_t* pExtra, const WzGeMatrix3d& xfm);
    // The container's spatial index for the view of the pass.
    void setSpatialIndex(WzSiSpatialIndex* pIndex) noexcept;

private:
    explicit WzGsRootState(WzGsUpdateRoot& root);

    WzGeMatrix3d m_modelTransform;
};

// True when the persistent drawable is on the path (from the given link
// through its parents); false for a drawable without id.
bool isOnPath(const WzGiPathNode* pPath, const WzGiDrawable* pDrawable);
