#pragma once
// What a block reference node draws its block's contents through: its own
// list of entity nodes (plain), a placement over a definition shared with
// other references (shared reference), or the shared definition itself.
// Counted; the node holds one reference, shared references and the block
// node's map hold their definitions.

#include <atomic>
#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzGsCacheVectorizer;
class WzGsContainerNode;
class WzGsDisplayContext;
class WzGsSelectContext;
class WzGeTolerance;
class WzGsEntityNode;
class WzGsViewImpl;
class WzSiShape;
class WzSiVisitor;

class WzGsBlockReferenceNodeImpl : public WzRxObject
{
public:
    void addReference() override { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference() override
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    std::uint32_t referenceCount() const override { return m_refs.load(std::memory_order_acquire); }

    // For one view, or all views without one. False: the implementation is
    // no longer usable and its holder drops it.
    virtual bool invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask) = 0;
    // Destroys the contents; answers whether the implementation stays usable.
    virtual bool destroySubitems() = 0;
    // Deletes the entity nodes of the list; answers whether it stays usable.
    virtual bool destroyNodes() = 0;
    virtual WzGsEntityNode* firstEntity() const = 0;
    // Shows the contents in drawing order. highlighted (kept only while the
    // vectorizer highlights): each node not highlighted already is shown
    // highlighted; its failure is reported and the next node is shown.
    virtual void display(WzGsDisplayContext& context, bool highlighted) = 0;
    // Selection over the contents: each selectable node the context's
    // shape may reach (all of them without testExtents) goes to the
    // context. In a window mode (0 or 3) with testExtents, a node the shape
    // misses ends the selection of the drawable the contents belong to
    // when nothing more of it can be reported; the answer is then whether
    // some node was hit, and true otherwise.
    virtual bool select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                        std::int32_t mode) = 0;
    // Each node the shape (in the space the holder's contents are placed in)
    // may touch goes to the visitor, wholly inside when the shape holds its
    // extents; a node without extents is always given.
    virtual void spatialQuery(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor) = 0;
    // Plays every node of the contents straight into the vectorizer, in
    // list order and until the pass aborts, each as its displayAs does with
    // the display type (a nested reference plays its own contents); shared
    // contents under their reference's placement.
    virtual void playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType) = 0;
    virtual bool isSharedReference() const { return false; }
    virtual bool isSharedDefinition() const { return false; }
    // The recordings of the list go into (and out of) the nodes' reuse
    // holders across a layout switch.
    virtual void keepMetafilesForReuse() = 0;
    virtual void releaseReuseMetafiles() = 0;
    virtual void pruneReuseMetafiles() {}
    // Some node of the list recorded for the view on a layer whose traits
    // are to be taken again.
    bool layersChanged(WzGsViewImpl* pView) const;

protected:
    WzGsBlockReferenceNodeImpl() = default;
    ~WzGsBlockReferenceNodeImpl() override = default;

private:
    std::atomic<std::uint32_t> m_refs{1};
};

// Made with one reference owned by the pointer.
template <class T> WzSmartPtr<T> wzGsNewImpl()
{
    return WzSmartPtr<T>(new T(), kWzAttach);
}
