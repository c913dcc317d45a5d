#pragma once
// One pass of a view's vectorizer over one container drawable. The root
// record names the pass (view, container, viewports in use, root state); the
// context holds the current update state, gathers the results of the nodes
// updated while that state is current, hands them to the state when it leaves
// it, moves between states (down into a block's contents and back, or between
// any two states, replaying and unwinding the logged transforms and clips),
// and wraps the update of each child with the error handling of the pass.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/WzGsUpdateState.h"

class WzGsBaseModel;
class WzGsCacheVectorizer;
class WzGsContainerNode;
class WzGsLayerNode;
class WzGsMtContext;
class WzGsNode;
class WzGsViewImpl;
class WzSiSpatialIndex;

// Which viewports of a model use a container: one entry per viewport index
// (non-zero: in use), the number of entries in use and a cached last index.
struct WzGsViewportsInUse
{
    std::vector<std::uint32_t> entries;
    std::uint32_t count = 0;
    mutable std::int32_t lastUsed = -1;

    // The last index with a non-zero entry (-1: none), computed once.
    std::int32_t lastIndex() const;
    void clear()
    {
        entries.clear();
        count = 0;
        lastUsed = -1;
    }
    void add(std::uint32_t index);
    // One use of the index less; the last use of the last index in use
    // clears every entry.
    void release(std::uint32_t index);
    std::uint32_t numberInUse() const;
};

class WzGsUpdateRoot
{
public:
    WzGsUpdateRoot(WzGsViewImpl* pView, WzGsNode* pContainer);
    ~WzGsUpdateRoot();
    WzGsUpdateRoot(const WzGsUpdateRoot&) = delete;
    WzGsUpdateRoot& operator=(const WzGsUpdateRoot&) = delete;

    WzGsViewImpl* view() const noexcept { return m_pView; }
    WzGsNode* container() const noexcept { return m_pContainer; }
    const WzGsViewportsInUse& viewportsInUse() const noexcept { return *m_pViewportsInUse; }
    WzDbObjectId drawableId() const noexcept { return m_drawableId; }
    std::int32_t lastIndex() const noexcept { return m_lastIndex; }
    bool isLastViewport() const noexcept { return m_isLastViewport; }
    void setLastViewport(bool on) noexcept { m_isLastViewport = on; }
    WzGsRootState& rootState() const noexcept { return *m_pRootState; }
    WzGsUpdateContext* context() const noexcept { return m_pContext; }
    void setContext(WzGsUpdateContext* pContext) noexcept { m_pContext = pContext; }
    // The update context the calling thread draws with: while a
    // multithreaded regeneration runs, the calling worker's own (null on
    // any other thread), else context(). The workers must never touch the
    // waiting caller's context.
    WzGsUpdateContext* callerContext() const noexcept;
    // The multithreaded regeneration running for the pass, or null.
    WzGsMtContext* mtContext() const noexcept { return m_pMtContext; }
    void setMtContext(WzGsMtContext* pContext) noexcept { m_pMtContext = pContext; }

private:
    const WzGsViewportsInUse* m_pViewportsInUse;
    WzGsViewportsInUse m_ownViewportsInUse;
    WzDbObjectId m_drawableId;
    std::int32_t m_lastIndex = -1;
    bool m_isLastViewport = false;
    WzGsViewImpl* m_pView;
    WzGsNode* m_pContainer;
    WzGsRefPtr<WzGsRootState> m_pRootState;
    WzGsUpdateContext* m_pContext = nullptr;
    WzGsMtContext* m_pMtContext = nullptr;
};

class WzGsUpdateContext
{
public:
    enum Flags : std::uint32_t
    {
        kSkipStatic = 0x1,
        kDeviceHighlightMarkers = 0x2,
        kSharedModel = 0x4,
    };

    WzGsUpdateContext(WzGsCacheVectorizer& vectorizer, WzGsUpdateRoot& root);
    // A worker's context of a multithreaded regeneration: it enters itself
    // in the run's thread map under the calling thread and leaves the root
    // record and the root state's traits to the caller's context.
    WzGsUpdateContext(WzGsCacheVectorizer& vectorizer, WzGsUpdateRoot& root, WzGsMtContext& mt);
    ~WzGsUpdateContext();
    WzGsUpdateContext(const WzGsUpdateContext&) = delete;
    WzGsUpdateContext& operator=(const WzGsUpdateContext&) = delete;

    WzGsCacheVectorizer& vectorizer() const noexcept { return m_vectorizer; }
    WzGsUpdateRoot& root() const noexcept { return m_root; }
    WzGsViewImpl* view() const noexcept { return m_root.view(); }
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    WzGsUpdateState* currentState() const noexcept { return m_pCurrent.get(); }

    // Results gathered since the current state became current.
    const WzGeExtents3d& extents() const noexcept { return m_extents; }
    std::uint32_t maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }
    std::uint32_t awareFlags() const noexcept { return m_awareFlags; }
    void addAwareFlags(std::uint32_t flags) noexcept { m_awareFlags |= flags; }

    void takeStateTraits(WzGsUpdateState& state);
    // Merges the results into the state's block and clears them.
    void flushInto(WzGsUpdateState& state);
    void addResults(const WzGeExtents3d& extents, std::uint32_t lineweightIndex);
    // Forgets the results gathered since the current state became current
    // (a node whose update was given up).
    void dropResults() noexcept { clearResults(); }

    void setCurrentState(WzGsUpdateState* pState, bool transfer);
    void leaveToParent();
    void enterPath(WzGsUpdateState* pFrom, WzGsUpdateState* pTo);
    void switchTo(WzGsUpdateState* pState);

    // Updates one child node; false when the pass was aborted.
    bool updateChild(WzGsNode& node, WzGsContainerNode* pContainer, WzSiSpatialIndex* pSpatialIndex);
    void addNodeExtents(WzGsNode& node, std::uint32_t viewIndex, bool inContainer);
    void checkLastViewport(WzGsUpdateRoot& root);
    // The view's local viewport index of the model (through the view's cache).
    std::uint32_t viewIndexOfModel(const WzGsBaseModel* pModel) const;

    std::vector<void*>& regenList() noexcept { return m_regenList; }

    // The layers of the parts the drawable being recorded announced, in the
    // order met; false when already held. The recording takes them.
    bool addLayerNode(WzGsLayerNode* pNode);
    const std::vector<WzGsLayerNode*>& layerNodes() const noexcept { return m_layerNodes; }
    void clearLayerNodes() noexcept { m_layerNodes.clear(); }

private:
    void init(bool worker);
    void clearResults() noexcept;

    WzGeExtents3d m_extents;
    std::uint32_t m_maxLineweightIndex = 0;
    std::uint32_t m_awareFlags = 0;
    WzGsCacheVectorizer& m_vectorizer;
    WzGsUpdateRoot& m_root;
    std::uint32_t m_flags = 0;
    WzGsUpdateStatePtr m_pCurrent;
    std::vector<void*> m_regenList;
    // The section the vectorizer cuts with during the pass (held for it).
    WzRxObjectPtr m_section;
    std::vector<WzGsLayerNode*> m_layerNodes;
};

// A child of the context's current state (opening a node of the shared-
// reference chain for pSharedReference, if any), with one release callback,
// current for the scope's life and let go on every way out with the previous
// state current again. A scope left by an exception leaves the state not
// shareable: its release must not keep half a result. namesNoDrawable: the
// level only carries results up and takes its parent's descriptor
// (WzGsUpdateState::takeParentDescriptor) before it becomes current.
class WzGsChildStateScope
{
public:
    WzGsChildStateScope(WzGsUpdateContext& context, WzGsSharedReferenceImpl* pSharedReference, void* pArgument,
                        WzGsUpdateState::ReleaseFn release, bool namesNoDrawable = false);
    ~WzGsChildStateScope();
    WzGsChildStateScope(const WzGsChildStateScope&) = delete;
    WzGsChildStateScope& operator=(const WzGsChildStateScope&) = delete;
    WzGsUpdateState& state() noexcept { return *m_state; }

private:
    WzGsUpdateContext& m_context;
    WzGsUpdateStatePtr m_pPrevious;
    WzGsUpdateStatePtr m_state;
    int m_exceptions;
};
