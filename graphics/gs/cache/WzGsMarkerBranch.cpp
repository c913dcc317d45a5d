/*
 * Maintains a counted tree of highlighted drawables, each branch with a sorted list of markers and
 * a sorted list of children. All lookups are binary searches, so each insertion goes through the
 * position that lowerChild or lower_bound gives. Changes are reported to the branch's own reactor
 * if it has one, and calls that change nothing stay silent. Nothing here locks; only the reference
 * count is atomic.
 */
#include "graphics/gs/cache/WzGsMarkerBranch.h"

#include <algorithm>

#include "gi/WzGiPathNode.h"

namespace
{
// The stub's address serves as the key, so the sort order means nothing beyond making binary
// search possible.
std::uintptr_t mbIdKey(WzDbObjectId id) noexcept { return reinterpret_cast<std::uintptr_t>(id.stub()); }
std::uintptr_t mbDrawableKey(const WzGiDrawable* p) noexcept { return reinterpret_cast<std::uintptr_t>(p); }
}  // namespace

WzGsMarkerBranch::Ptr WzGsMarkerBranch::createForId(WzDbObjectId id, std::int64_t marker)
{
    if (id.isNull()) return Ptr();
    // A new branch starts with a count of 1, and kWzAttach lets the pointer take over that
    // reference instead of adding a second one that nobody would release.
    Ptr p(new WzGsMarkerBranch(mbIdKey(id), true), kWzAttach);
    if (marker != 0) p->addMarker(marker);
    return p;
}

WzGsMarkerBranch::Ptr WzGsMarkerBranch::createForDrawable(const WzGiDrawable* pDrawable, std::int64_t marker)
{
    if (!pDrawable) return Ptr();
    Ptr p(new WzGsMarkerBranch(mbDrawableKey(pDrawable), false), kWzAttach);
    if (marker != 0) p->addMarker(marker);
    return p;
}

// fetch_sub returns the count before the decrement, so only the caller that sees 1 destroys the
// branch.
void WzGsMarkerBranch::releaseReference() noexcept
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // A long chain of single children is released one level at a time, so a
    // deep path does not recurse once per level.
    std::vector<Ptr> pending;
    // The children must leave the branch before the delete, or its destructor would release them
    // recursively.
    pending.swap(m_children);
    delete this;
    while (!pending.empty())
    {
        Ptr p = std::move(pending.back());
        pending.pop_back();
        // A child that someone else still holds keeps its subtree; dropping p merely lowers its
        // count. For a sole reference the grandchildren move to the pending list first, so p dies
        // childless. In a chain A, B, C, releasing A queues B, then B queues C, and the nesting
        // stays one call deep.
        if (!p || p->referenceCount() != 1) continue;
        for (Ptr& child : p->m_children) pending.push_back(std::move(child));
        p->m_children.clear();
    }
}

WzDbObjectId WzGsMarkerBranch::id() const noexcept
{
    return m_persistent ? WzDbObjectId(reinterpret_cast<WzDbStub*>(m_key)) : WzDbObjectId();
}

const WzGiDrawable* WzGsMarkerBranch::drawable() const noexcept
{
    return m_persistent ? nullptr : reinterpret_cast<const WzGiDrawable*>(m_key);
}

// With transient keys 0x10, 0x30 and persistent key 0x20, looking for persistent 0x20 gives 2 and
// transient 0x20 gives 1. Transient 0x40 also gives 2, which is already the persistent run, so
// callers must check what they find there.
std::size_t WzGsMarkerBranch::lowerChild(std::uintptr_t key, bool persistent) const noexcept
{
    // Transient children first, then persistent ones.
    const auto firstPersistent =
        std::partition_point(m_children.begin(), m_children.end(), [](const Ptr& c) { return !c->m_persistent; });
    const auto from = persistent ? firstPersistent : m_children.begin();
    const auto to = persistent ? m_children.end() : firstPersistent;
    const auto it = std::lower_bound(from, to, key, [](const Ptr& c, std::uintptr_t k) { return c->m_key < k; });
    return static_cast<std::size_t>(it - m_children.begin());
}

WzGsMarkerBranch* WzGsMarkerBranch::childAt(std::uintptr_t key, bool persistent) const noexcept
{
    const std::size_t i = lowerChild(key, persistent);
    // The index may be the end of the list or the first child of the other run, hence the test of
    // the kind as well as the key.
    if (i < m_children.size() && m_children[i]->m_persistent == persistent && m_children[i]->m_key == key)
        return m_children[i].get();
    return nullptr;
}

WzGsMarkerBranch* WzGsMarkerBranch::findChild(WzDbObjectId id) const noexcept
{
    return id.isNull() ? nullptr : childAt(mbIdKey(id), true);
}

WzGsMarkerBranch* WzGsMarkerBranch::findChild(const WzGiDrawable* pDrawable) const noexcept
{
    return pDrawable ? childAt(mbDrawableKey(pDrawable), false) : nullptr;
}

WzGsMarkerBranch* WzGsMarkerBranch::insertChild(std::uintptr_t key, bool persistent)
{
    if (WzGsMarkerBranch* p = childAt(key, persistent)) return p;
    Ptr child(new WzGsMarkerBranch(key, persistent), kWzAttach);
    const std::size_t i = lowerChild(key, persistent);
    // Fetched before the move below empties child; the list then holds the only reference.
    WzGsMarkerBranch* pChild = child.get();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(i), std::move(child));
    if (m_reactor) m_reactor->onChildAdded(this, pChild);
    return pChild;
}

WzGsMarkerBranch* WzGsMarkerBranch::addChild(WzDbObjectId id)
{
    return id.isNull() ? nullptr : insertChild(mbIdKey(id), true);
}

WzGsMarkerBranch* WzGsMarkerBranch::addChild(const WzGiDrawable* pDrawable)
{
    return pDrawable ? insertChild(mbDrawableKey(pDrawable), false) : nullptr;
}

// Compares the pointer, not just the key, so a different branch for the same drawable is not
// removed by mistake.
bool WzGsMarkerBranch::removeChild(WzGsMarkerBranch* pChild)
{
    if (!pChild) return false;
    const std::size_t i = lowerChild(pChild->m_key, pChild->m_persistent);
    if (i >= m_children.size() || m_children[i].get() != pChild) return false;
    // Told before the erase, which may drop the last reference; afterwards pChild is usable only
    // by a caller that holds its own.
    if (m_reactor) m_reactor->onChildRemoved(this, pChild);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

bool WzGsMarkerBranch::addMarker(std::int64_t marker)
{
    // The search gives both the duplicate test and the insertion place: in {3, 7}, marker 5 lands
    // before 7, while 7 is found and refused.
    const auto it = std::lower_bound(m_markers.begin(), m_markers.end(), marker);
    if (it != m_markers.end() && *it == marker) return false;
    m_markers.insert(it, marker);
    if (m_reactor) m_reactor->onMarkerAdded(this, marker);
    return true;
}

bool WzGsMarkerBranch::removeMarker(std::int64_t marker)
{
    const auto it = std::lower_bound(m_markers.begin(), m_markers.end(), marker);
    if (it == m_markers.end() || *it != marker) return false;
    // Removing the last marker leaves an empty list, which stands for the whole drawable being
    // highlighted, not for nothing.
    m_markers.erase(it);
    if (m_reactor) m_reactor->onMarkerRemoved(this, marker);
    return true;
}

bool WzGsMarkerBranch::hasMarker(std::int64_t marker) const noexcept
{
    return std::binary_search(m_markers.begin(), m_markers.end(), marker);
}

bool WzGsMarkerBranch::matchesDescriptor(const WzGiPathNode* pDesc) const noexcept
{
    if (!pDesc) return true;
    // The branch's kind decides what is compared: object ids for a persistent branch, drawable
    // addresses for a transient one.
    auto keyOf = [this](const WzGiPathNode& d) -> std::uintptr_t
    { return m_persistent ? mbIdKey(d.persistentDrawableId()) : mbDrawableKey(d.transientDrawable()); };
    if (keyOf(*pDesc) == m_key) return true;
    // Only the direct parent is tried; an element two levels below this branch's drawable does not
    // match.
    if (const WzGiPathNode* pParent = pDesc->parent()) return keyOf(*pParent) == m_key;
    return false;
}
