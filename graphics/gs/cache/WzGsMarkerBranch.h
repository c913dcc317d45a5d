#pragma once
// One drawable of a highlighted path and what is highlighted in it: the
// selection markers of its sub-entities (sorted, none: the whole drawable)
// and the branches of the drawables below it. The graphics model builds and
// prunes the tree; drawing asks the current branch about each marker.
//
// Branches are shared by counting: a parent's child list holds one reference
// and every caller that keeps a branch adds its own. Transient children
// (keyed by drawable address) come first, persistent ones (keyed by object id)
// after them, each run sorted by key.

#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/objects/WzRxObject.h"
#include "runtime/values/WzDbObjectId.h"

class WzGiDrawable;
class WzGiPathNode;
class WzGsMarkerBranch;

// Told about every change of a branch it is attached to.
class WzGsMarkerBranchReactor : public WzRxObject
{
public:
    virtual void onChildAdded(WzGsMarkerBranch* pBranch, WzGsMarkerBranch* pChild) = 0;
    virtual void onChildRemoved(WzGsMarkerBranch* pBranch, WzGsMarkerBranch* pChild) = 0;
    virtual void onMarkerAdded(WzGsMarkerBranch* pBranch, std::int64_t marker) = 0;
    virtual void onMarkerRemoved(WzGsMarkerBranch* pBranch, std::int64_t marker) = 0;
};

class WzGsMarkerBranch
{
public:
    using Ptr = WzSmartPtr<WzGsMarkerBranch>;

    // Null for a null id / drawable; otherwise a new branch (one reference,
    // owned by the returned pointer) with the marker unless it is 0.
    static Ptr createForId(WzDbObjectId id, std::int64_t marker = 0);
    static Ptr createForDrawable(const WzGiDrawable* pDrawable, std::int64_t marker = 0);

    WzGsMarkerBranch(const WzGsMarkerBranch&) = delete;
    WzGsMarkerBranch& operator=(const WzGsMarkerBranch&) = delete;

    void addReference() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    // At 0 the reactor, the markers and every child are released.
    void releaseReference() noexcept;
    std::uint32_t referenceCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

    bool isPersistent() const noexcept { return m_persistent; }
    WzDbObjectId id() const noexcept;
    const WzGiDrawable* drawable() const noexcept;

    WzGsMarkerBranchReactor* reactor() const noexcept { return m_reactor.get(); }
    void setReactor(WzGsMarkerBranchReactor* pReactor) noexcept { m_reactor = pReactor; }

    const std::vector<std::int64_t>& markers() const noexcept { return m_markers; }
    const std::vector<Ptr>& children() const noexcept { return m_children; }
    bool hasMarkers() const noexcept { return !m_markers.empty(); }
    bool hasChildren() const noexcept { return !m_children.empty(); }

    // The child with that key, or null.
    WzGsMarkerBranch* findChild(WzDbObjectId id) const noexcept;
    WzGsMarkerBranch* findChild(const WzGiDrawable* pDrawable) const noexcept;
    // The existing child with that key, or a new one at its sorted place
    // (the reactor hears of it); null for a null key. The list holds the
    // reference.
    WzGsMarkerBranch* addChild(WzDbObjectId id);
    WzGsMarkerBranch* addChild(const WzGiDrawable* pDrawable);
    // Removes the child only when it is the very branch stored for its key;
    // the reactor hears of it first. False when nothing was removed.
    bool removeChild(WzGsMarkerBranch* pChild);

    // False when present / absent; otherwise changed and the reactor told.
    bool addMarker(std::int64_t marker);
    bool removeMarker(std::int64_t marker);
    bool hasMarker(std::int64_t marker) const noexcept;

    // The drawable at a path element is this branch's, or (for an element
    // with a parent) its parent's is; true without an element.
    bool matchesDescriptor(const WzGiPathNode* pDesc) const noexcept;

private:
    WzGsMarkerBranch(std::uintptr_t key, bool persistent) noexcept : m_key(key), m_persistent(persistent) {}
    ~WzGsMarkerBranch() = default;

    // Index of the first child not below the key in its run.
    std::size_t lowerChild(std::uintptr_t key, bool persistent) const noexcept;
    WzGsMarkerBranch* childAt(std::uintptr_t key, bool persistent) const noexcept;
    WzGsMarkerBranch* insertChild(std::uintptr_t key, bool persistent);

    std::atomic<std::uint32_t> m_refs{1};
    std::uintptr_t m_key;
    bool m_persistent;
    WzSmartPtr<WzGsMarkerBranchReactor> m_reactor;
    std::vector<std::int64_t> m_markers;
    std::vector<Ptr> m_children;
};
