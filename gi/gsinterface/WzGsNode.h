#pragma once
// The graphics cache node of a drawable: what a drawable tells its node, and
// the operations the update and display passes of the graphics system call on
// every node. The node classes of the graphics system's cache derive from it.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "gi/gsinterface/WzGsNodeFlagWord.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGsModel;
class WzGsNode;
class WzGsBaseModel;
class WzGsContainerNode;
class WzGsCacheVectorizer;
class WzGsDisplayContext;
class WzGsUpdateContext;
class WzGsViewImpl;
class WzGeExtents3d;
class WzSiSpatialIndex;

// What a drawable can hold in its node slot: data the graphics system caches
// for it. Caches are owned by their model, never by references: counting
// does nothing and the count is always 1.
class WzGsCache : public WzRxObject
{
    // Bound to the runtime's start-up row of that name.
    WZ_RX_DECLARE_MEMBERS(WzGsCache)

    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // The model the cache belongs to (null while it belongs to none).
    virtual WzGsModel* model() const { return nullptr; }
    // Forgets the drawable without detaching from it.
    virtual void clearDrawable() {}
    virtual bool extents(WzGeExtents3d& /*extents*/) const { return false; }
    // The drawable holding the cache is being destroyed.
    virtual void drawableDestroyed() { clearDrawable(); }
    // The cache as a node; null for caches of other kinds (the layout
    // helper's), which share the drawable's slot with nodes.
    virtual WzGsNode* asNode() const noexcept { return nullptr; }
};

// The node base. Everything a drawable calls is inline here, so code below
// the graphics system (the database) can hold nodes; linking into a model and
// reaching the drawable are defined with the model.
class WzGsNode : public WzGsCache
{
    // Registered by the graphics system module; its members live with the
    // graphics interface so that code below the graphics system links them.
    WZ_RX_DECLARE_MEMBERS(WzGsNode)

    // What nodeType answers; also the index of the model's list of the node.
    enum NodeType : std::uint32_t
    {
        kBlockNode = 0,
        kContainerNode = 1,
        kLayerNode = 2,
        kEntityNode = 3,
        kMaterialNode = 4,
    };
    // Bits of the flag word every node class shares.
    enum Flags : std::uint32_t
    {
        kPersistent = 0x1,
        kContainer = 0x2,
        kHighlighted = 0x4,
        kHighlightedAll = 0x8,
        kAttached = 0x10,
        kChanged = 0x80000000u,
    };

    // Bits of the flag word of node classes that the container reads.
    enum ClassFlags : std::uint32_t
    {
        kValid = 0x80,          // container: every list valid; entity: extents valid
        kDatabaseUnloaded = 0x80,  // block: its database went away; never touch the drawable
        kLongTransaction = 0x100,
        kSerial = 0x400,        // container: per-viewport records; entity: not an entity
    };

    ~WzGsNode() override = default;
    WzGsNode* asNode() const noexcept final { return const_cast<WzGsNode*>(this); }

    // The only ways to take a node out of a drawable's slot, which may hold
    // a cache that is not a node or a node of another model.
    static WzGsNode* cast(const WzGsCache* pCache) noexcept { return pCache ? pCache->asNode() : nullptr; }
    // The drawable's node, of whatever model.
    static WzGsNode* ofDrawable(const WzGiDrawable* pDrawable)
    {
        return pDrawable ? cast(pDrawable->gsNode()) : nullptr;
    }
    // The drawable's node when the model made it.
    static WzGsNode* ofDrawable(const WzGiDrawable* pDrawable, const WzGsModel* pModel)
    {
        WzGsNode* pNode = ofDrawable(pDrawable);
        return pNode && pNode->model() == pModel ? pNode : nullptr;
    }
    // True when the slot holds a cache that is not a node: it belongs to
    // whoever put it there, and no node may be stored over it.
    static bool slotHeldByOtherCache(const WzGiDrawable* pDrawable)
    {
        const WzGsCache* pCache = pDrawable ? pDrawable->gsNode() : nullptr;
        return pCache && !pCache->asNode();
    }

    WzGsModel* model() const override { return m_pModel; }
    void clearDrawable() override
    {
        m_underlyingId = WzDbObjectId();
        m_pUnderlying = nullptr;
    }
    // The node forgets its drawable and will not detach from it.
    void drawableDestroyed() override
    {
        clearDrawable();
        m_flags &= ~kAttached;
    }
    // Drops every cached object, before the node is deleted or re-purposed.
    virtual void destroy() {}

    virtual NodeType nodeType() const { return kEntityNode; }
    // Drops cached content that depends on the reasons, for the view (all
    // views for null), inside the parent container when given.
    virtual void invalidate(WzGsContainerNode* /*pParent*/, WzGsViewImpl* /*pView*/, std::uint32_t /*mask*/) {}
    // Regenerates what the node caches for the context's view.
    virtual void update(WzGsUpdateContext& /*context*/, WzGsContainerNode* /*pParent*/,
                        WzSiSpatialIndex* /*pSpatialIndex*/)
    {
    }
    virtual void display(WzGsDisplayContext& /*context*/) {}
    // Display of a node nested in another's display list (block references
    // answer their own; others display as usual).
    virtual void displayNested(WzGsDisplayContext& context) { display(context); }
    // Sets kHighlighted to on and kHighlightedAll to on and wholeBranch;
    // answers wholeBranch.
    virtual bool highlight(bool on, bool wholeBranch)
    {
        m_flags.setBits(kHighlighted, on);
        m_flags.setBits(kHighlightedAll, on && wholeBranch);
        return wholeBranch;
    }
    // With a view: the extents of the node in that view (false: none known);
    // without: the node's own extents.
    virtual bool extentsInView(const WzGsViewImpl* pView, WzGeExtents3d& ext) const
    {
        return pView ? false : extents(ext);
    }
    // The largest lineweight of the node's geometry.
    virtual std::uint32_t maxLineweight() const { return 0; }
    // The drawable's id when the node stands for a persistent drawable.
    virtual WzDbObjectId persistentId() const { return m_underlyingId; }
    // View dependencies of what the node drew for a view index.
    virtual std::uint32_t awareFlags(std::uint32_t /*viewIndex*/) const { return 0; }
    // True for block reference nodes (their contents are nested nodes).
    virtual bool isReference() const { return false; }
    // The mask of vectorizers that still have to show the node (entity nodes).
    virtual void setVisibilityMask(std::uint32_t /*mask*/) {}

    // Cache persistence: the node's state written to a graphics filer and
    // read back in the same order, every class after the node base (the
    // context is the vectorizer of the pass, or none). A damaged stream
    // throws 5 "Invalid input" as the filer does and leaves the node as it was.
    virtual bool saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* /*pContext*/) const
    {
        saveBaseState(filerOf(pFiler));
        return true;
    }
    virtual bool loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* /*pContext*/)
    {
        applyBaseState(readBaseState(filerOf(pFiler)), 0);
        return true;
    }
    // The loader's fix-ups once every node of a load is there.
    virtual bool postLoadStep1(WzGsFiler* /*pFiler*/, WzGsCacheVectorizer* /*pContext*/) { return true; }
    virtual bool postLoadStep2(WzGsFiler* /*pFiler*/, WzGsCacheVectorizer* /*pContext*/) { return true; }
    virtual bool postLoadStep3() { return true; }

    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    void setFlagBits(std::uint32_t bits, bool on) noexcept { m_flags.setBits(bits, on); }
    bool isContainer() const noexcept { return (m_flags & kContainer) != 0; }
    bool isPersistent() const noexcept { return (m_flags & kPersistent) != 0; }
    bool isHighlighted() const noexcept { return (m_flags & kHighlighted) != 0; }

    // Links of the model's list of the node's type.
    WzGsNode* prevNode() const noexcept { return m_pPrev; }
    WzGsNode* nextNode() const noexcept { return m_pNext; }
    void setPrevNode(WzGsNode* p) noexcept { m_pPrev = p; }
    void setNextNode(WzGsNode* p) noexcept { m_pNext = p; }
    // The drawable held by pointer (null for one held by id).
    WzGiDrawable* underlyingPointer() const noexcept { return m_pUnderlying; }
    bool hasUnderlying() const noexcept { return m_pUnderlying || !m_underlyingId.isNull(); }

    // Stores the node in the drawable and links it into its model's list; a
    // drawable without id marks the node changed as a whole.
    void attachToDrawable(WzGiDrawable* pDrawable);
    // The drawable, opened by id through the model when it is held by id.
    WzGiDrawablePtr underlyingDrawable() const;
    // Clears the drawable's node slot when it holds this node; forgets it.
    void detachFromDrawable();

protected:
    WzGsNode() = default;
    // The drawable is held by id when it has one, else by pointer (not counted).
    WzGsNode(WzGsModel* pModel, WzGiDrawable* pDrawable) : m_pModel(pModel)
    {
        if (pDrawable && pDrawable->isPersistent())
        {
            m_underlyingId = pDrawable->id();
            m_flags |= kPersistent;
        }
        else
        {
            m_pUnderlying = pDrawable;
        }
    }
    // For the destructors of node classes (the base destructor stays inline).
    void detachIfAttached()
    {
        if (m_flags & kAttached) detachFromDrawable();
    }

    static WzGsFiler& filerOf(WzGsFiler* pFiler)
    {
        if (!pFiler) throw WzError(eNullObjectPointer);
        return *pFiler;
    }
    // The base record: the flag word and the drawable's id (null for one
    // held by pointer).
    void saveBaseState(WzGsFiler& filer) const
    {
        filer.writeInt32(static_cast<std::int32_t>(m_flags));
        filer.writeHandle(m_underlyingId);
    }
    // Reads the base record, changing nothing, and answers its flag word. It
    // must be the record of this node's drawable.
    std::uint32_t readBaseState(WzGsFiler& filer) const
    {
        const auto filed = static_cast<std::uint32_t>(filer.readInt32());
        const WzDbObjectId id = filer.readHandle();
        if (((filed & kPersistent) != 0) == id.isNull() || !(id == m_underlyingId)) throw WzError(eInvalidInput);
        return filed;
    }
    // Takes the highlight bits and the class's own bits of a filed flag
    // word; a node changed as a whole stays so. The bits that tie the node to
    // its drawable, its model's lists and its container stay as they are.
    void applyBaseState(std::uint32_t filed, std::uint32_t classBits) noexcept
    {
        const std::uint32_t taken = classBits | kHighlighted | kHighlightedAll;
        m_flags.assignBits(taken | (filed & kChanged), filed);
    }

    WzGsNodeFlagWord m_flags;

private:
    WzGsNode* m_pPrev = nullptr;
    WzGsNode* m_pNext = nullptr;
    WzGsModel* m_pModel = nullptr;
    WzDbObjectId m_underlyingId;
    WzGiDrawable* m_pUnderlying = nullptr;
};
