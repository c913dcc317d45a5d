#pragma once
// The node of a block reference: an entity node that draws its block's
// contents through an implementation of its own (a plain list of entity
// nodes, or a placement over a definition shared through the block's node).
// This holds the link to the block node and the implementation; the node
// registers with its block node and leaves it again when it is destroyed.

#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsMarkerBranch.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsAwareFlagsArray.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNodeImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefRequest.h"

class WzGeMatrix3d;
class WzGsBlockNode;
class WzGsCacheVectorizer;
class WzGsReferenceImpl;
class WzGsSelectContext;
class WzGsUpdateState;
class WzSiSelectVisitor;
class WzSiSpatialIndex;

class WzGsBlockReferenceNode : public WzGsEntityNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsBlockReferenceNode)

    // Node flag bits of a reference beside the entity node's.
    enum ReferenceFlags : std::uint32_t
    {
        kDrawnAsReference = 0x200000,    // drawn through its own draw context
        kNestedDescFlag = 0x400000,      // the last nested drawing's traits had 0x200000
        kContentsTransformed = 0x800000, // the contents were drawn under a pushed transform
    };

    WzGsBlockReferenceNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsBlockReferenceNode() override;

    bool isReference() const override { return true; }
    // Records the reference's own geometry with a marker where its block
    // goes; the block is drawn through the contents (drawContents) instead
    // of into the recording. An array insert, or a reference whose block
    // is not known, records as a plain entity.
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override;
    // The block, drawn by the reference under its transform and traits,
    // brought up to date through the implementation chosen for this pass (a
    // shared definition under the reference's placement, or a plain list of
    // its own, which also serves when sharing is given up): the contents'
    // world extents, largest lineweight index and view dependencies, as
    // they reached the reference while the call stood, are answered.
    void drawContents(WzGsUpdateContext& context, WzGiDrawable* pBlock, WzGeExtents3d& extents,
                      std::int32_t& lineweight, std::uint32_t& aware);
    // The block drawn for a cell of an array insert (the cell number, from
    // 0; perCell: every cell keeps its own contents). A plain reference has
    // one cell.
    virtual void drawCellContents(WzGsUpdateContext& context, WzGiDrawable* pBlock, std::int64_t cell, bool perCell,
                                  WzGeExtents3d& extents, std::int32_t& lineweight, std::uint32_t& aware);
    // The cell's contents are kept apart (false: that drawing of the block
    // is recorded with the reference itself).
    virtual bool takesCell(std::int64_t /*cell*/, bool /*perCell*/) const { return true; }
    // The attributes drawn next go to the cell's chain; false when the cell
    // keeps none (perCell as for drawCellContents).
    virtual bool attributesOfCell(WzGsUpdateContext& /*context*/, std::int64_t /*cell*/, bool /*perCell*/)
    {
        return true;
    }
    // World offsets at which what the reference covers repeats (none for a
    // plain reference).
    virtual void repeatedCellOffsets(std::vector<WzGeVector3d>& /*offsets*/) const {}
    // The contents the view draws now are repeated at those offsets (an
    // array drawn repeating its first cell).
    virtual bool repeatsContents(const WzGsViewImpl* /*pView*/) const { return false; }
    // One attribute drawn by the reference: the chain's node for it (the
    // one expected next when it holds the attribute, else a new one linked
    // before it) is updated with the attribute's place in the drawing (from
    // 1) as the selection marker, highlighted as a whole when the
    // reference's branch holds that marker. Its world extents, lineweight
    // index and view dependencies are answered.
    void updateAttributeNode(WzGsUpdateContext& context, WzGiDrawable* pAttribute, WzGeExtents3d& extents,
                             std::int32_t& lineweight, std::uint32_t& aware);
    // With a view and a mask that is not "everything", a reference drawn as
    // one is left alone unless its word for the view depends on the mask.
    // Otherwise the node's own recording, the attributes (the chain goes when
    // the reference's attributes are no longer the ones it holds) and the
    // contents; an implementation that is no longer usable is dropped.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    // Leaves the block node, then drops the attributes, the aware words and
    // the contents.
    void destroy() override;
    // Its own recording under the highlighted path's branch of the
    // reference (its own branch wins over the one found by the path).
    void display(WzGsDisplayContext& context) override;
    // What belongs at the marker of the contents: the contents under their
    // placement, then the attributes (Display below).
    void displayNested(WzGsDisplayContext& context) override;
    // The contents the view shows, played straight into the vectorizer as
    // the display type says (playAll), then each attribute's displayAs in
    // chain order; the reference's own recording holds only their marker.
    // A reference with neither contents nor attributes was recorded as a
    // plain entity (a proxy, a block not known): its recording plays.
    void displayAs(WzGsCacheVectorizer& vectorizer, std::int32_t displayType) override;
    // False while the reference, its contents and its attributes all lack
    // anything to show.
    bool isEmpty() const override;
    // A layer changed somewhere in the reference: everything it recorded
    // goes and the screen area it covered is drawn again. The reuse
    // holders are pruned in any case.
    void propagateLayerChanges(WzGsViewImpl* pView) override;
    // Across a layout switch the attributes and the contents keep (and
    // give up) their recordings with the reference's own; the words go.
    // A proxy keeps only its own recording.
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;
    std::uint32_t pruneReuseMetafiles() override;
    // The drawable stands in for an application's class: it is recorded
    // and shown as a plain entity (no database or extension: not a proxy).
    bool isProxy() const;

    // --- per-view words ---------------------------------------------------------------------
    const WzGsAwareFlagsArray& awareWords() const noexcept { return m_aware; }
    // The low 31 bits of the view's word; all bits when the view has none.
    std::uint32_t referenceAwareFlags(std::uint32_t viewIndex) const noexcept
    {
        return m_aware.isUnset(viewIndex) ? WzGsAwareFlagsArray::kUnset : m_aware.awareFlags(viewIndex);
    }
    bool awareFlagsUnset(std::uint32_t viewIndex) const noexcept { return m_aware.isUnset(viewIndex); }
    void setValid(bool valid, std::uint32_t viewIndex) { m_aware.setValid(valid, viewIndex); }
    bool isValid(std::uint32_t viewIndex) const noexcept { return m_aware.isValid(viewIndex); }
    void setReferenceAwareFlags(std::uint32_t viewIndex, std::uint32_t flags) { m_aware.setAwareFlags(viewIndex, flags); }
    // Something inside must be recorded on every update of the view.
    bool regeneratesEveryUpdate(std::uint32_t viewIndex) const noexcept;
    // The word is not valid, or the view's properties changed in something
    // the reference depends on (the word is then marked not valid). A view
    // beyond the model's records throws the invalid-index error.
    bool needsRegeneration(std::uint32_t viewIndex);

    // --- attributes -------------------------------------------------------------------------
    WzGsEntityNode* firstAttributeNode() const noexcept { return m_pFirstAttribute; }
    // The chain runs through the nodes' next-entity links; the node owns it.
    void setFirstAttributeNode(WzGsEntityNode* pFirst) noexcept { m_pFirstAttribute = pFirst; }
    // Destroys and deletes every attribute node; a node in the per-viewport
    // link form throws 28 "Invalid index" before it is touched.
    void destroyAttributes();
    // The same for any chain of attribute nodes; the head ends null.
    static void destroyChain(WzGsEntityNode*& pFirst);
    // The reference's attributes (as its block-reference extension iterates
    // them) are exactly the chain's drawables, in order. False without the
    // extension. A chain node in the per-viewport link form throws 28.
    static bool attributesMatch(const WzGiDrawable* pDrawable, const WzGsEntityNode* pFirst);

    // --- contents ---------------------------------------------------------------------------
    WzGsEntityNode* firstContentNode() const;
    virtual bool isMInsert() const { return false; }
    // The recorded geometry of a layer changed for the view somewhere in the
    // reference, or it was never drawn as a reference.
    virtual bool layersChanged(WzGsViewImpl* pView);
    // Selection of the reference in the vectorizer's view, with the
    // visitor that reached it: the reference stands on the descriptor
    // stack as a drawn drawable does while its recording hands the
    // selection to what lies below its marker. False when it cannot be
    // selected so (a proxy, a view it is not valid for, a recording without
    // the marker): the caller draws it whole.
    bool select(WzGsCacheVectorizer& vectorizer, WzSiSelectVisitor& visitor, std::int32_t mode);
    // Selection below the marker: the contents (the block standing on the
    // descriptor stack) under the block transform, then each attribute with
    // its position in the chain (from 1) as the selection marker. Whether
    // something was hit.
    virtual bool selectNested(WzGsCacheVectorizer& vectorizer, WzGiDrawable* pDrawable, WzSiSelectVisitor& visitor,
                              std::int32_t mode);
    // A spatial query below the marker: every list a view keeps of the
    // contents (each once; shared ones in their definition's space, which
    // the shape is taken into), then each attribute the shape may touch (wholly inside when the shape holds
    // its extents; one without extents is always given).
    void spatialQueryNested(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor);
    // A spatial query of the reference as the view shows it: below each
    // marker of nested contents in its recording for the view (in order,
    // until the view's drawing context aborts; not on a layer that does not
    // plot while plotting), the nested query above. Whether a marker was
    // reached.
    bool spatialQuery(WzGsViewImpl* pView, const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor);

    WzGsBlockNode* blockNode() const noexcept { return m_pBlockNode; }
    // Leaves the block node it was registered with (when another) and joins
    // the given one (null: none).
    void attachToBlockNode(WzGsBlockNode* pBlockNode);
    // The block node went away: forget it without leaving it.
    void forgetBlockNode() noexcept { m_pBlockNode = nullptr; }

    WzGsBlockReferenceNodeImpl* impl() const noexcept { return m_impl.get(); }
    // What the contents' last drawing delivers is still to reach the node
    // (held on by work handed to the workers of a multithreaded run, or
    // delivered once they have left): its extents are not known yet.
    bool contentsStillComing() const;
    void setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl> impl) noexcept { m_impl = std::move(impl); }
    // Deletes the entity nodes of the contents; a shared implementation is
    // let go.
    void destroyNodes();
    // The implementation to draw the contents through: a usable one is kept
    // (a shared one only while its block shares, and its definition is
    // neither gone, discarded nor claimed); else, when sharing is permitted
    // and the request allows it, a shared reference is tried; else a new
    // plain list.
    WzGsBlockReferenceNodeImpl* ensureImpl(bool sharingPermitted, const WzGsSharedRefRequest& request);
    // Whether this pass may play a shared recording of the block: the pass
    // permits it (no clip, section or workers), the vectorizer takes shared
    // references, the update state does not forbid them, and no highlight
    // branch asks for the contents' own nodes.
    bool passMayShare(bool sharingPermitted, const WzGsSharedRefRequest& request) const;
    // What a view shows below the marker: the plain list a view that may not
    // share drew into while the reference keeps its shared implementation
    // for the others, else the implementation.
    WzGsBlockReferenceNodeImpl* contentsFor(const WzGsViewImpl* pView) const;

    // The highlighted sub-entities of this reference (null: none).
    WzGsMarkerBranch* highlightBranch() const noexcept { return m_highlightBranch.get(); }
    void setHighlightBranch(WzGsMarkerBranch* pBranch) noexcept { m_highlightBranch = pBranch; }

protected:
    WzGsEntityNode*& firstAttributeRef() noexcept { return m_pFirstAttribute; }
    // Registers with the node of the block drawn (when it has one).
    void attachToBlock(WzGiDrawable* pBlock);
    // The contents drawn through the implementation inside two nested
    // update states: the inner one gathers what the implementation drew
    // and passes it to the outer one when it goes; the outer one delivers
    // it to this node when it goes (into the answers while this call still
    // stands, else into the node's word for the view and the parent
    // state). A shared implementation that gave its recording up has the
    // contents drawn again, at once, through a plain list of the node's own
    // under an inner state that permits no sharing below it. sharing false:
    // that state from the start. pBefore: the implementation before this
    // drawing chose one, which the views drawn before keep when a retry
    // replaces it (null: the current one).
    void drawContentsWithFallback(WzGsUpdateContext& context, WzGiDrawable* pBlock,
                                  WzGsBlockReferenceNodeImpl& impl, bool sharing, WzGeExtents3d& extents,
                                  std::int32_t& lineweight, std::uint32_t& aware,
                                  const WzSmartPtr<WzGsBlockReferenceNodeImpl>* pBefore = nullptr);
    // The attributes drawn next are matched with the chain of that head.
    void pointAttributeCursorAt(WzGsEntityNode** ppHead) noexcept;
    // A chain below the marker: shown (highlighted by the vectorizer's
    // branch markers, by place from 1), or selected with its place as marker.
    void displayAttributeChain(WzGsDisplayContext& context, WzGsEntityNode* pFirst);
    // Each node of a chain played as displayAs plays it, until the pass aborts.
    static void displayChainAs(WzGsCacheVectorizer& vectorizer, WzGsEntityNode* pFirst, std::int32_t displayType);
    bool selectAttributeChain(WzGsCacheVectorizer& vectorizer, WzGsEntityNode* pFirst);
    // The contents selected with the block on the descriptor stack, under
    // the reference's block transform when underBlockTransform (a shared
    // reference places itself), or under pPlacement instead when given (an
    // array's cell). Whether something was hit.
    bool selectContents(WzGsSelectContext& context, WzGsBlockReferenceNodeImpl* pContents, bool underBlockTransform,
                        const WzGeMatrix3d* pPlacement = nullptr);

private:
    struct ContentsCall;
    // What a pass asks of the implementation it chooses (sharing permitted
    // by the pass itself: no clip or section in effect).
    void fillContentsRequest(WzGsUpdateContext& context, WzGsSharedRefRequest& request, bool& sharingPermitted) const;
    // One attempt: the inner state around the implementation's update.
    void drawContentsInState(ContentsCall& call, WzGsBlockReferenceNodeImpl& impl, bool sharing);
    // The shared implementation gave its recording up: a plain list of
    // the node's own draws the contents in the same drawing.
    void retryContents(ContentsCall& call);
    // Release callbacks of the outer and the inner state, and the outer
    // state's retry hook (the contents drawn again under it when a worker
    // takes it alone).
    static void mergeContents(void* pCall, WzGsUpdateState& state);
    static void contentsDone(void* pCall, WzGsUpdateState& state);
    static void retryContentsHook(void* pCall, WzGsUpdateState& state);
    // What reached the outer state after its call ended goes to the node
    // (nothing once the node has gone): its word for the view, and, when
    // widen, its extents; withIndex: the index the node was drawn into may
    // be touched.
    static void deliverLate(ContentsCall& call, bool withIndex, bool widen);
    // The drawings whose outer state outlived them drop what they still
    // deliver: the node goes.
    void forgetOutlivingCalls() noexcept;

    WzGsAwareFlagsArray m_aware;
    WzGsEntityNode* m_pFirstAttribute = nullptr;
    WzGsEntityNode** m_ppAttributeHead = &m_pFirstAttribute;
    // The attribute chain as one drawing of the reference walks it: the old
    // node expected next, the last node placed and the next marker.
    WzGsEntityNode* m_pAttributeNext = nullptr;
    WzGsEntityNode* m_pAttributeTail = nullptr;
    std::int64_t m_attributeMarker = 1;
    WzGsBlockNode* m_pBlockNode = nullptr;
    WzSmartPtr<WzGsBlockReferenceNodeImpl> m_impl;
    // Contents drawn plain for the views whose pass refused sharing while
    // the shared implementation stays for the views that share.
    WzSmartPtr<WzGsBlockReferenceNodeImpl> m_plainImpl;
    // What a view (by index) shows when it is not the implementation: the
    // plain list above, or the contents it drew before the implementation
    // was replaced by another view's pass. Every view is regenerated before
    // any is shown, so a view drawn earlier must keep what it recorded until
    // it draws the reference again.
    std::vector<WzSmartPtr<WzGsBlockReferenceNodeImpl>> m_viewContents;
    void setViewContents(std::uint32_t viewIndex, WzGsBlockReferenceNodeImpl* pContents);
    // The implementation before was replaced while drawing for the view:
    // every other view that drew the reference keeps showing it.
    void keepForOtherViews(const WzSmartPtr<WzGsBlockReferenceNodeImpl>& before, std::uint32_t viewIndex);
    // The implementation, the plain list and every view's own contents,
    // each once.
    template <class F> void forEachContents(F f) const;
    WzGsMarkerBranch::Ptr m_highlightBranch;
    // Drawings of the contents whose outer state outlived the call (work
    // handed to workers holds it): told when the node goes.
    std::vector<WzGsRefPtr<ContentsCall>> m_outlivingCalls;
    // The index the node's update keeps in step (null outside an update).
    WzSiSpatialIndex* m_pUpdateIndex = nullptr;
};
