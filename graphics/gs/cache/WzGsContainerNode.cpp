/*
 * Keeps the lists of child nodes that one drawable draws and brings those children up to date for
 * a view. A list, its extents, lights, spatial index and counts sit in a record; one record serves
 * all viewports until the drawable's worldDraw returns false, after which viewports get records of
 * their own. An update unlinks erased children, restores the draw order, then updates the children
 * on worker threads or in a single walk, and merges their extents and awareness bits back. The
 * record's valid flag tells whether the list can be used; a viewport's awareness word tells which
 * view changes call for another pass. The nodes belong to the model, and the lists hold plain
 * pointers to them.
 */
#include "graphics/gs/cache/WzGsContainerNode.h"

#include <algorithm>
#include <chrono>

#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewport.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsListingDraw.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/mt/WzGsMtContextImpl.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Calls fn(node) for each node of a draw list, at most `budget` of them: a
// list that a fault made cyclic is walked no further than it can be long.
template <class Fn>
void gsWalkList(WzGsEntityNode* pFirst, std::uint32_t viewport, std::uint32_t budget, Fn fn)
{
    for (WzGsEntityNode* p = pFirst; p && budget > 0; --budget)
    {
        // The successor is read before fn runs, so fn may cut or change the node's link without
        // ending the walk early.
        WzGsEntityNode* pNext = p->nextEntity(viewport);
        fn(p);
        p = pNext;
    }
}

// Travels as the untyped data pointer through the listing draws. It lives on the stack of the
// method that starts the draw, so the callbacks must not keep it.
struct GsListing
{
    WzGsContainerNode* pContainer;
    WzGsViewImpl* pView;
};

// Children arrive in the order the drawable draws them, so each is appended at the tail and needs
// no later placing by draw order.
void gsListChild(void* pData, WzGiDrawable* pDrawable)
{
    auto* p = static_cast<GsListing*>(pData);
    p->pContainer->addChildNode(pDrawable, p->pView, false);
}

// Counterpart of gsListChild for rebuildDrawOrder: it links nodes that exist already and creates
// none.
void gsRelinkChild(void* pData, WzGiDrawable* pDrawable)
{
    static_cast<GsListing*>(pData)->pContainer->relinkInDrawOrder(pDrawable);
}

// Asks set-attributes for the drawable's flags, with traits that take nothing.
class GsFlagsProbe : public WzGiDrawableTraits
{
};

std::uint32_t gsDrawableAttributes(WzGiDrawable* pDrawable)
{
    WzStaticRxObject<GsFlagsProbe> probe;
    return pDrawable->setAttributes(&probe);
}

// vpExtents returns a reference, so the answer for a missing record has to be an object that
// outlives the call.
const WzGeExtents3d kGsEmptyExtents;
}  // namespace

// --- records ------------------------------------------------------------------------------------

WzGsContainerNode::VpData::VpData() : spatialIndex(createSpatialIndex(6, 0, 30, 20, 1e-10)) {}

// Every container starts with one shared record; records per viewport come later, when the
// drawable turns out to draw differently by viewport. With attach false the drawable's slot is
// left alone.
WzGsContainerNode::WzGsContainerNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsNode(pModel, pDrawable)
{
    m_sharedVpData = makeVpData(true);
    m_flags |= kContainer;
    if (attach) attachToDrawable(pDrawable);
    // Made while a long transaction runs in the model: is this its block?
    if (pModel && (pModel->modelFlags() & 0x1) && isEditedInLongTransaction(pDrawable))
        m_flags |= kInLongTransaction;
}

WzGsContainerNode::~WzGsContainerNode()
{
    // The draw lists are not walked: the entity nodes belong to the model.
    detachIfAttached();
}

WzGsBaseModel* WzGsContainerNode::baseModel() const noexcept { return static_cast<WzGsBaseModel*>(model()); }

// The own-viewport flag tells a record made for one viewport from the one that all share;
// ensureVpData sets the same flag when it hands the shared record over.
WzGsContainerNode::VpDataPtr WzGsContainerNode::makeVpData(bool shared) const
{
    VpDataPtr p = std::make_shared<VpData>();
    if (!shared) p->flags |= VpData::kOwnViewport;
    return p;
}

// Shared mode counts as one record, so loops over 0 to count - 1 work in both modes. In
// per-viewport mode the count includes empty slots, which is why such loops still test getVpData
// for null.
std::uint32_t WzGsContainerNode::vpDataCount() const noexcept
{
    return (m_flags & kPerViewport) ? static_cast<std::uint32_t>(m_vpData.size()) : 1u;
}

// In shared mode the viewport is ignored and the one record comes back. In per-viewport mode a
// null result is possible only with create false, when that viewport has no record yet.
WzGsContainerNode::VpData* WzGsContainerNode::getVpData(std::uint32_t viewport, bool create)
{
    if (!(m_flags & kPerViewport)) return m_sharedVpData.get();
    if (viewport < m_vpData.size() && m_vpData[viewport]) return m_vpData[viewport].get();
    return create ? ensureVpData(viewport) : nullptr;
}

// Makes the record of a viewport on demand. If viewport 2 is asked for first, m_vpData grows to
// three slots, slot 2 takes over the shared record with its list, and slots 0 and 1 stay empty
// until they are asked for.
WzGsContainerNode::VpData* WzGsContainerNode::ensureVpData(std::uint32_t viewport)
{
    if (!(m_flags & kPerViewport)) return m_sharedVpData.get();
    if (viewport < m_vpData.size() && m_vpData[viewport]) return m_vpData[viewport].get();
    if (viewport >= m_vpData.size()) m_vpData.resize(std::size_t(viewport) + 1);
    if (m_sharedVpData)
    {
        // The record all viewports shared becomes the first one asked for;
        // its children's single links become their links for that viewport.
        m_sharedVpData->flags |= VpData::kOwnViewport;
        // The nodes are gathered first because moving a node's single link changes the very link
        // the walk would follow next.
        std::vector<WzGsEntityNode*> listed;
        gsWalkList(m_sharedVpData->firstEntity, 0, m_sharedVpData->entityCount,
                   [&](WzGsEntityNode* p) { listed.push_back(p); });
        for (WzGsEntityNode* p : listed) p->moveSingleLinkTo(viewport);
        m_vpData[viewport] = std::move(m_sharedVpData);
        m_sharedVpData.reset();
    }
    else
    {
        m_vpData[viewport] = makeVpData(false);
    }
    return m_vpData[viewport].get();
}

// Creates the record if needed, so asking for extents can hand the shared record over to this
// viewport.
const WzGeExtents3d& WzGsContainerNode::vpExtents(std::uint32_t viewport)
{
    const VpData* p = getVpData(viewport, true);
    return p ? p->extents : kGsEmptyExtents;
}

// Index 0 stands for the shared record. With force set, the view's real index is returned even in
// shared mode.
std::uint32_t WzGsContainerNode::viewportIndexFor(const WzGsViewImpl* pView, bool force) const
{
    if (!pView || (!(m_flags & kPerViewport) && !force)) return 0;
    return pView->viewportIndexFor(baseModel());
}

// New slots start with all bits set, the invalid bit among them, so a viewport met for the first
// time counts as needing a full pass.
void WzGsContainerNode::growAwareness(std::uint32_t viewport)
{
    if (viewport >= m_vpAwareness.size()) m_vpAwareness.resize(std::size_t(viewport) + 1, 0xFFFFFFFFu);
}

// A negative viewport marks every existing slot invalid, whatever valid says. Slots that do not
// exist need no mark, since childrenRegenDraw already answers true for them.
void WzGsContainerNode::setChildrenValid(bool valid, std::int32_t viewport)
{
    if (viewport < 0)
    {
        for (std::uint32_t& a : m_vpAwareness) a |= kChildrenInvalid;
        return;
    }
    const auto v = static_cast<std::uint32_t>(viewport);
    growAwareness(v);
    if (valid)
        m_vpAwareness[v] &= ~kChildrenInvalid;
    else
        m_vpAwareness[v] |= kChildrenInvalid;
}

// Replaces the awareness bits but leaves the invalid bit as it was: that bit is changed through
// setChildrenValid, and a mask that happens to contain it must not mark the children invalid.
void WzGsContainerNode::setChildrenAwareness(std::uint32_t viewport, std::uint32_t mask)
{
    growAwareness(viewport);
    m_vpAwareness[viewport] = (m_vpAwareness[viewport] & kChildrenInvalid) | (mask & ~kChildrenInvalid);
}

// Decides whether the children need another pass in a viewport. Without a slot, or with the
// invalid bit set, they do. Otherwise the children's awareness is matched against the view's
// change word: awareness 0x6 with changes 0x4 gives true, with changes 0x8 false.
bool WzGsContainerNode::childrenRegenDraw(std::uint32_t viewport) const
{
    if (viewport >= m_vpAwareness.size()) return true;
    const std::uint32_t a = m_vpAwareness[viewport];
    if (a & kChildrenInvalid) return true;
    const WzGsBaseModel* pModel = baseModel();
    if (!pModel || viewport >= pModel->numViewProps()) return false;
    return (a & pModel->viewPropsFlags(viewport) & ~kChildrenInvalid) != 0;
}

// Keeps kAllValid in step with the records. Clearing one record clears it at once; setting one
// raises it only if no other existing record is still invalid. Empty slots do not count against
// it.
void WzGsContainerNode::setVpValid(std::uint32_t viewport, bool valid)
{
    VpData* p = getVpData(viewport, true);
    if (!valid)
    {
        if (p) p->flags &= ~VpData::kValid;
        m_flags &= ~kAllValid;
        return;
    }
    if (p) p->flags |= VpData::kValid;
    bool all = true;
    if (m_flags & kPerViewport)
        for (const VpDataPtr& r : m_vpData)
            if (r && !(r->flags & VpData::kValid)) all = false;
    setFlagBits(kAllValid, all);
}

// Marks the lists as out of date without emptying them, so the nodes stay linked until the lists
// are collected again or reset.
void WzGsContainerNode::clearVpValid()
{
    if (m_sharedVpData) m_sharedVpData->flags &= ~VpData::kValid;
    for (const VpDataPtr& r : m_vpData)
        if (r) r->flags &= ~VpData::kValid;
    m_flags &= ~kAllValid;
}

// A node counts as listed if it has a successor or is the tail, since the tail's link is null like
// that of an unlisted node. Only the per-viewport records are looked at, so the result is 0 while
// m_vpData is empty.
std::uint32_t WzGsContainerNode::countListsHolding(const WzGsEntityNode* pNode) const
{
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < m_vpData.size(); ++i)
    {
        const VpData* r = m_vpData[i].get();
        if (!r || i >= pNode->linkCount()) continue;
        if (pNode->nextEntity(i) || r->lastEntity == pNode) ++n;
    }
    return n;
}

// Counts highlighted children and passes the change on to the container when its own state has to
// flip. Going from 3 to 2 highlighted children leaves the container highlighted; reaching 0 turns
// it off. The result is true only when the container's state flipped. Records per viewport take no
// part.
bool WzGsContainerNode::highlightChildren(std::uint32_t count, bool on, bool wholeBranch)
{
    if (m_flags & kPerViewport) return false;
    VpData& r = *m_sharedVpData;
    if (on)
        r.highlightedCount += count;
    else
        r.highlightedCount = r.highlightedCount > count ? r.highlightedCount - count : 0;
    const bool current = isHighlighted();
    if (on == current)
    {
        // Already highlighted, but so far not for the whole branch, so the state is widened. This
        // is not a flip, hence false.
        if (on && wholeBranch && !(m_flags & kHighlightedAll)) highlight(true, true);
        return false;
    }
    if (on || r.highlightedCount == 0)
    {
        highlight(on, wholeBranch);
        return true;
    }
    // Other children are still highlighted, so the container stays on but no longer claims that
    // its whole branch is.
    if (wholeBranch && (m_flags & kHighlightedAll)) highlight(true, false);
    return false;
}

// Returns a copy of the list, so callers can relink or drop nodes while they go through it. A
// viewport without a record gives an empty vector.
std::vector<WzGsEntityNode*> WzGsContainerNode::drawList(std::uint32_t viewport)
{
    std::vector<WzGsEntityNode*> out;
    VpData* r = getVpData(viewport, false);
    if (r) gsWalkList(r->firstEntity, viewport, r->entityCount, [&](WzGsEntityNode* p) { out.push_back(p); });
    return out;
}

// Drops the changed mark of the children listed for one viewport. The record is looked up without
// creating it, and in shared mode link 0 is followed whatever viewport was passed.
void WzGsContainerNode::clearChildrenInvalid(std::uint32_t viewport)
{
    const bool perViewport = (m_flags & kPerViewport) != 0;
    VpData* r = perViewport ? (viewport < m_vpData.size() ? m_vpData[viewport].get() : nullptr) : m_sharedVpData.get();
    if (r)
        gsWalkList(r->firstEntity, perViewport ? viewport : 0u, r->entityCount,
                   [](WzGsEntityNode* p) { p->setFlagBits(kChanged, false); });
}

void WzGsContainerNode::clearChildrenInvalid()
{
    auto clearIn = [&](VpData* r, std::uint32_t v)
    {
        if (r) gsWalkList(r->firstEntity, v, r->entityCount, [](WzGsEntityNode* p) { p->setFlagBits(kChanged, false); });
    };
    if (!(m_flags & kPerViewport))
        clearIn(m_sharedVpData.get(), 0);
    else
        for (std::uint32_t i = 0; i < m_vpData.size(); ++i) clearIn(m_vpData[i].get(), i);
}

// Unites the boxes of the records. When none is valid the result is false and box keeps the value
// the caller gave it.
bool WzGsContainerNode::extents(WzGeExtents3d& box) const
{
    WzGeExtents3d all;
    if (m_sharedVpData) all.addExtents(m_sharedVpData->extents);
    for (const VpDataPtr& r : m_vpData)
        if (r && r->extents.isValidExtents()) all.addExtents(r->extents);
    if (!all.isValidExtents()) return false;
    box = all;
    return true;
}

// --- children ----------------------------------------------------------------------------------

void WzGsContainerNode::fitLinks(WzGsEntityNode* pNode, std::uint32_t viewport) const
{
    // The highest link index the child must have. With last viewport in use 1 and a request for
    // viewport 3, g is 3, so a child with two links is widened. In shared mode g stays 0, and a
    // child still carrying links per viewport goes back to a single one.
    std::uint32_t g = 0;
    if (m_flags & kPerViewport)
    {
        // One link per viewport for every child, so a child can follow
        // different successors in different viewports' lists.
        const std::int32_t last = m_viewportsInUse.lastIndex();
        g = std::max<std::uint32_t>(last < 0 ? 0u : static_cast<std::uint32_t>(last), viewport);
    }
    if (g >= pNode->linkCount() || (g == 0 && pNode->hasPerViewportLinks())) pNode->setViewportCount(g);
}

// Creates and attaches the node for a child that has none. Null means the child is not listed: its
// slot is held by another cache, or its attributes lack bit 0x1.
WzGsEntityNode* WzGsContainerNode::createEntityNode(WzGiDrawable* pDrawable)
{
    // Another kind of cache in the slot keeps it: no node goes over it.
    if (WzGsNode::slotHeldByOtherCache(pDrawable)) return nullptr;
    const std::uint32_t attrs = gsDrawableAttributes(pDrawable);
    if (!(attrs & 0x1)) return nullptr;
    WzGsBaseModel* pModel = baseModel();
    WzGsNode* pNode = nullptr;
    const WzGsBaseVectorizeDevice* pDevice = pModel ? pModel->firstViewDevice() : nullptr;
    bool multiple = false;
    // Block references get a node kind of their own only when the first view's device has flag
    // 0x20; in the other cases, or when that creation yields null, the plain entity node below is
    // used.
    if ((attrs & 0x4) && pDevice && (pDevice->flags() & 0x20) && isBlockReference(pDrawable, &multiple))
        pNode = pModel->createNode(multiple ? WzGsBaseModel::kMInsertBlockNode : WzGsBaseModel::kBlockReferenceNode,
                                   pDrawable, false);
    if (!pNode) pNode = pModel->createNode(WzGsBaseModel::kEntityNode, pDrawable, false);
    pNode->attachToDrawable(pDrawable);
    return static_cast<WzGsEntityNode*>(pNode);
}

// Lists a drawable as a child, reusing its entity node if it has one. placeByDrawOrder is for a
// child whose place in the order is not known yet: it goes to the front, and the next update puts
// it where the drawable draws it.
void WzGsContainerNode::addChildNode(WzGiDrawable* pDrawable, WzGsViewImpl* pView, bool placeByDrawOrder)
{
    // A drawable that draws itself is not its own child (its slot would
    // change hands to an entity node).
    if (!pDrawable || pDrawable->gsNode() == this) return;
    m_flags |= kChanged;
    std::uint32_t c = 0;
    if (pView)
    {
        c = viewportIndexFor(pView, false);
    }
    else
    {
        const std::int32_t last = m_viewportsInUse.lastIndex();
        if ((m_flags & kPerViewport) && last > 0)
        {
            // Without a view there is no telling which of several viewport lists the child belongs
            // to. The records are marked invalid instead, so the lists are collected again.
            clearVpValid();
            return;
        }
        c = last < 0 ? 0u : static_cast<std::uint32_t>(last);
    }
    VpData* pRecord = getVpData(c, true);
    WzGsNode* pExisting = WzGsNode::ofDrawable(pDrawable, model());
    WzGsEntityNode* pNode = nullptr;
    if (pExisting && pExisting->nodeType() == kEntityNode)
    {
        pNode = static_cast<WzGsEntityNode*>(pExisting);
        if (m_flags & kPerViewport) fitLinks(pNode, c);
        // A drawable reported twice for the same viewport is listed once. Linking it again would
        // cut off or loop the list, since a node has one link per viewport.
        if (c < pNode->linkCount() && pNode->vpFlag(c, WzGsEntityNode::kInList)) return;
        pNode->setFlagBits(WzGsEntityNode::kPlaceByDrawOrder, false);
        pNode->setVisibilityMask(0x7FFFFFFFu);
        fitLinks(pNode, c);
        // A link left over from an earlier listing would pull old successors into this list.
        pNode->setNextEntity(c, nullptr);
        // The child was highlighted before it came into this list, so the count has to include it;
        // otherwise a later removal would take away a child that was never counted.
        if (pNode->isHighlighted() && !(m_flags & kPerViewport))
        {
            ++m_sharedVpData->highlightedCount;
            if (!isHighlighted()) highlight(true, false);
        }
        if (pNode->isLight()) pRecord->lights.push_back(static_cast<WzGsLightNode*>(pNode));
    }
    else if (wzGsIsLightType(pDrawable->drawableType()))
    {
        WzGsBaseModel* pModel = baseModel();
        if (!pModel) return;
        pNode = static_cast<WzGsEntityNode*>(pModel->createNode(WzGsBaseModel::kLightNode, pDrawable, true));
        pRecord->lights.push_back(static_cast<WzGsLightNode*>(pNode));
    }
    else
    {
        pNode = createEntityNode(pDrawable);
        if (!pNode) return;
    }
    if (placeByDrawOrder)
    {
        pNode->setFlagBits(WzGsEntityNode::kPlaceByDrawOrder, true);
        if ((m_flags & kInLongTransaction) && pNode->isPersistent() &&
            isInLongTransaction(pNode->persistentId()))
            pNode->setFlagBits(WzGsEntityNode::kInWorkSet, true);
    }
    // Must be set before appendChild, which reads this flag for nonEntityCount and
    // kPlaceByDrawOrder to choose the end of the list.
    pNode->setFlagBits(WzGsEntityNode::kNotEntity, !(pDrawable->drawableFlags() & 0x1));
    appendChild(c, pNode);
    // A new child has not been updated yet. In shared mode it shows up in every viewport, so all
    // awareness slots are marked.
    if (m_flags & kPerViewport)
        setChildrenValid(false, static_cast<std::int32_t>(c));
    else
        setChildrenValid(false, -1);
}

// Links a node into a record and keeps the counts. The node must not be in that list already;
// addChildNode checks this.
void WzGsContainerNode::appendChild(std::uint32_t viewport, WzGsEntityNode* pNode)
{
    VpData* r = getVpData(viewport, true);
    fitLinks(pNode, viewport);
    pNode->setVpFlag(viewport, WzGsEntityNode::kInList, true);
    // Nodes waiting for their place go to the head, because update() looks at the flag of the
    // first node alone to see whether the order must be rebuilt.
    if (pNode->flags() & WzGsEntityNode::kPlaceByDrawOrder)
    {
        pNode->setNextEntity(viewport, r->firstEntity);
        r->firstEntity = pNode;
        if (!r->lastEntity) r->lastEntity = pNode;
    }
    else
    {
        pNode->setNextEntity(viewport, nullptr);
        if (r->lastEntity)
            r->lastEntity->setNextEntity(viewport, pNode);
        else
            r->firstEntity = pNode;
        r->lastEntity = pNode;
    }
    if (pNode->flags() & WzGsEntityNode::kNotEntity) ++r->nonEntityCount;
    ++r->entityCount;
}

// Takes a child out of each list that holds it. The head can be unlinked at once; for a node
// further on the predecessor is unknown, so it is only marked and purgeErased unlinks it later.
// From A, B, C, removing A leaves a count of 2; removing B then leaves the count at 2 with one
// erased.
void WzGsContainerNode::removeChildNode(WzGsNode* pBase)
{
    m_flags |= kChanged;
    if (!pBase || pBase->nodeType() != kEntityNode) return;
    auto* pNode = static_cast<WzGsEntityNode*>(pBase);
    const std::uint32_t links = pNode->linkCount();
    for (std::uint32_t i = 0; i < links; ++i)
    {
        VpData* r = getVpData(i, false);
        if (!r) continue;
        // No successor and not the tail means the node is not in this list.
        if (!pNode->nextEntity(i) && r->lastEntity != pNode) continue;
        if (r->firstEntity == pNode)
        {
            r->firstEntity = pNode->nextEntity(i);
            if (!r->firstEntity) r->lastEntity = nullptr;
            pNode->setNextEntity(i, nullptr);
            if (pNode->flags() & WzGsEntityNode::kNotEntity) --r->nonEntityCount;
            --r->entityCount;
        }
        else if (r->firstEntity)
        {
            pNode->setFlagBits(WzGsEntityNode::kMarkedErased, true);
            ++r->erasedCount;
        }
        pNode->setVpFlag(i, WzGsEntityNode::kInList, false);
        // Unlike the list, the spatial index is cleaned right away, so a node that is merely
        // marked is no longer found there.
        if (pNode->vpFlag(i, WzGsEntityNode::kInSpatialIndex))
        {
            r->spatialIndex->remove(pNode);
            pNode->setVpFlag(i, WzGsEntityNode::kInSpatialIndex, false);
        }
        if (pNode->isHighlighted() && !(m_flags & kPerViewport))
        {
            // A removed child must not keep the container highlighted: when the last highlighted
            // one leaves, the container's own highlight goes too.
            if (r->highlightedCount > 0) --r->highlightedCount;
            if (r->highlightedCount == 0 && isHighlighted()) highlight(false, false);
        }
    }
    if (pNode->isLight()) unlistLight(static_cast<WzGsLightNode*>(pNode));
    if (pNode->secondFlags() & WzGsEntityNode::kOwnsLights)
    {
        removeLights(pNode, -1);
        pNode->setSecondFlags(WzGsEntityNode::kOwnsLights, true);
    }
}

// Uses the same test as removeChildNode, so a node that is marked erased but still linked counts
// as listed.
bool WzGsContainerNode::listsChild(const WzGsEntityNode* pNode)
{
    if (!pNode) return false;
    for (std::uint32_t i = 0; i < pNode->linkCount(); ++i)
    {
        const VpData* r = getVpData(i, false);
        if (r && (pNode->nextEntity(i) || r->lastEntity == pNode)) return true;
    }
    return false;
}

// Lights are kept in a vector beside the draw list, so a light that is a child has to be removed
// from both.
void WzGsContainerNode::unlistLight(const WzGsLightNode* pLight)
{
    const std::uint32_t n = vpDataCount();
    for (std::uint32_t c = 0; c < n; ++c)
        if (VpData* r = getVpData(c, false))
            r->lights.erase(std::remove(r->lights.begin(), r->lights.end(), pLight), r->lights.end());
}

// Unlinks the marked nodes in one walk per record, which knows the predecessor. It ends early once
// erasedCount reaches zero, and entityCount is lowered here because removeChildNode left it
// covering the marked nodes.
void WzGsContainerNode::purgeErased()
{
    WzGsBaseModel* pModel = baseModel();
    const std::uint32_t n = vpDataCount();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        VpData* r = getVpData(i, false);
        if (!r || r->erasedCount == 0) continue;
        WzGsEntityNode* pPrev = nullptr;
        WzGsEntityNode* p = r->firstEntity;
        std::uint32_t budget = r->entityCount;
        std::vector<WzGsEntityNode*> gone;
        while (p && budget > 0 && r->erasedCount > 0)
        {
            --budget;
            WzGsEntityNode* pNext = p->nextEntity(i);
            if (!(p->flags() & WzGsEntityNode::kMarkedErased))
            {
                pPrev = p;
                p = pNext;
                continue;
            }
            p->setNextEntity(i, nullptr);
            if (r->lastEntity == p) r->lastEntity = nullptr;
            if (p->flags() & WzGsEntityNode::kNotEntity) --r->nonEntityCount;
            --r->erasedCount;
            --r->entityCount;
            if (pPrev)
                pPrev->setNextEntity(i, pNext);
            else
                r->firstEntity = pNext;
            // When the tail itself was erased, the node before it becomes the tail, or null if the
            // list is now empty.
            if (!pNext) r->lastEntity = pPrev;
            gone.push_back(p);
            p = pNext;
        }
        r->erasedCount = 0;
        // Nodes are handed to the model after the walk, and only when no other viewport's list
        // still holds them; detaching earlier would leave that list with a pointer to a detached
        // node.
        for (WzGsEntityNode* g : gone)
            if (countListsHolding(g) == 0 && pModel) pModel->detachNode(g);
    }
}

// Fills the list by letting the drawable draw into a listing that calls addChildNode for each
// child. False means the collecting was aborted and the records were emptied again.
bool WzGsContainerNode::collectChildren(WzGsUpdateContext& context)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    WzGiBaseVectorizer& gi = vect.giVectorizer();
    WzGsViewImpl* pView = context.view();
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    if (pDrawable)
    {
        GsListing listing{this, pView};
        WzStaticRxObject<WzGsWorldListingDraw> world(gi, &gsListChild, &listing);
        if (!pDrawable->worldDraw(&world))
        {
            // A false result from worldDraw means the picture depends on the viewport. The flag
            // has to be set before ensureVpData, which otherwise just returns the shared record.
            // Children already listed by worldDraw move over with it and are not listed twice.
            m_flags |= kPerViewport;
            ensureVpData(pView ? pView->viewportIndexFor(baseModel()) : 0);
            WzStaticRxObject<WzGsViewportListingDraw> vp(gi, &gsListChild, &listing);
            pDrawable->viewportDraw(&vp);
        }
    }
    // The index is computed again here because the container may have switched to records per
    // viewport a few lines above.
    const std::uint32_t v = (m_flags & kPerViewport) && pView ? pView->viewportIndexFor(baseModel()) : 0;
    setVpValid(v, true);
    if (gi.regenAbort())
    {
        // An aborted draw leaves a partial list that has just been marked valid. Invalidating
        // resets the records, so the next update collects from the start.
        invalidate(nullptr, nullptr, 0);
        return false;
    }
    return true;
}

// Appends an existing node to the list under reconstruction. It does nothing unless
// rebuildDrawOrder is running, since m_pRelinkRecord is null at other times, and drawables without
// an entity node are passed over.
void WzGsContainerNode::relinkInDrawOrder(WzGiDrawable* pDrawable)
{
    WzGsNode* pBase = WzGsNode::ofDrawable(pDrawable, model());
    if (!pBase || pBase->nodeType() != kEntityNode || !m_pRelinkRecord) return;
    auto* pNode = static_cast<WzGsEntityNode*>(pBase);
    // A child drawn twice is relinked once: a second link would close a cycle.
    if (std::find(m_pRelinked->begin(), m_pRelinked->end(), pNode) != m_pRelinked->end()) return;
    if (pNode->hasPerViewportLinks()) throw WzError_InvalidIndex();
    // The node now stands at its drawn place; a flag left set could make a later update rebuild
    // the order again.
    pNode->setFlagBits(WzGsEntityNode::kPlaceByDrawOrder, false);
    VpData& r = *m_pRelinkRecord;
    if (!r.firstEntity)
        r.firstEntity = pNode;
    else
        r.lastEntity->setNextEntity(m_relinkViewport, pNode);
    r.lastEntity = pNode;
    m_pRelinked->push_back(pNode);
}

// Draws the drawable again to learn the order and links the existing nodes accordingly. With C put
// in front of A and B, and the drawable reporting A, C, B, the list becomes A, C, B. If B is no
// longer reported it leaves the list and the count is 2.
void WzGsContainerNode::rebuildDrawOrder(WzGsUpdateContext& context, VpData& r, std::uint32_t v)
{
    // Taken before the head is cleared, as the old list cannot be reached afterwards.
    const std::vector<WzGsEntityNode*> before = drawList(v);
    std::vector<WzGsEntityNode*> relinked;
    r.firstEntity = r.lastEntity = nullptr;
    m_pRelinkRecord = &r;
    m_relinkViewport = v;
    m_pRelinked = &relinked;
    // Clears the relink pointers on every way out. relinkInDrawOrder can throw, and m_pRelinked
    // would then point to a vector that no longer exists.
    struct Reset
    {
        WzGsContainerNode& c;
        ~Reset()
        {
            c.m_pRelinkRecord = nullptr;
            c.m_pRelinked = nullptr;
        }
    } reset{*this};
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    if (pDrawable)
    {
        WzGiBaseVectorizer& gi = context.vectorizer().giVectorizer();
        GsListing listing{this, context.view()};
        WzStaticRxObject<WzGsWorldListingDraw> world(gi, &gsRelinkChild, &listing);
        if (!pDrawable->worldDraw(&world))
        {
            WzStaticRxObject<WzGsViewportListingDraw> vp(gi, &gsRelinkChild, &listing);
            pDrawable->viewportDraw(&vp);
        }
    }
    // The new tail still has its successor from the old order, which could lead back into the list
    // and form a cycle.
    if (r.lastEntity) r.lastEntity->setNextEntity(v, nullptr);
    // Nodes no longer drawn drop out of this list; the counts follow the list.
    for (WzGsEntityNode* p : before)
    {
        if (std::find(relinked.begin(), relinked.end(), p) != relinked.end()) continue;
        if (v < p->linkCount())
        {
            p->setVpFlag(v, WzGsEntityNode::kInList, false);
            if (p->vpFlag(v, WzGsEntityNode::kInSpatialIndex))
            {
                r.spatialIndex->remove(p);
                p->setVpFlag(v, WzGsEntityNode::kInSpatialIndex, false);
            }
            p->setNextEntity(v, nullptr);
        }
    }
    r.entityCount = static_cast<std::uint32_t>(relinked.size());
    r.nonEntityCount = 0;
    r.erasedCount = 0;
    for (WzGsEntityNode* p : relinked)
        if (p->flags() & WzGsEntityNode::kNotEntity) ++r.nonEntityCount;
}

// Brings the children up to date for the context's view. Erased nodes are unlinked and the order
// is rebuilt before the walk, as both change the links the walk follows.
void WzGsContainerNode::update(WzGsUpdateContext& context, WzGsContainerNode*, WzSiSpatialIndex*)
{
    WzGsBaseModel* pModel = baseModel();
    WzGsViewImpl* pView = context.view();
    if (!pModel || !pView) return;
    for (std::uint32_t i = 0; i < m_viewportsInUse.entries.size(); ++i)
        if (m_viewportsInUse.entries[i] && i >= m_vpAwareness.size())
        {
            m_vpAwareness.resize(std::size_t(i) + 1, 0);
            m_vpAwareness[i] = 0xFFFFFFFFu;
        }
    pModel->propagateLayerChanges(pView->device(), pView);
    purgeErased();
    const std::uint32_t v = pModel->localViewId(pView);
    VpData* r = ensureVpData(v);
    if (r->firstEntity && (r->firstEntity->flags() & WzGsEntityNode::kPlaceByDrawOrder))
        rebuildDrawOrder(context, *r, v);
    context.checkLastViewport(context.root());
    const bool regen = childrenRegenDraw(v);
    // Read before the update, because collecting the children sets the valid flag that this tests.
    const bool inLongTransaction = (m_flags & kInLongTransaction) && !(r->flags & VpData::kValid);
    const bool skipValid = (r->flags & VpData::kValid) && !regen;
    // Awareness bit 0x80000 keeps the children being updated even when the list is valid and
    // nothing relevant changed, unless the view has flag 0x1000. That pass then runs with
    // kSkipStatic set.
    const bool awareOfChildren = !(pView->flags() & 0x1000) && v < m_vpAwareness.size() &&
                                 (m_vpAwareness[v] & 0x80000u);
    if (skipValid && !awareOfChildren) return;
    context.setFlags(WzGsUpdateContext::kSkipStatic, !regen);
    WzGsBaseVectorizeDevice* pDevice = pView->device();
    // With regen flag 0x10 the same work is done, but its duration in milliseconds is reported to
    // the device.
    if (pDevice && (pDevice->regenFlags() & 0x10))
    {
        const auto start = std::chrono::steady_clock::now();
        if (!updateMultithreaded(context)) updateSingleThreaded(context);
        pDevice->addRegenTime(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    else if (!updateMultithreaded(context))
    {
        updateSingleThreaded(context);
    }
    context.setFlags(WzGsUpdateContext::kSkipStatic, false);
    if (inLongTransaction && (m_flags & kPersistent) && !persistentId().isNull()) markLongTransactionSet();
}

// False means the work was not taken on and the caller must walk the children itself. True means
// the children were handled here, even if the run did not complete.
bool WzGsContainerNode::updateMultithreaded(WzGsUpdateContext& context)
{
    // Lists kept per viewport are walked by viewport: the workers follow
    // the one shared link only.
    if (m_flags & kPerViewport) return false;
    WzGsViewImpl* pView = context.view();
    WzGsBaseVectorizeDevice* pDevice = pView ? pView->device() : nullptr;
    if (!pDevice || !(pDevice->regenFlags() & kGsRegenMultithreaded) || !pDevice->mtServices()) return false;
    // Workers are started from the root state alone, so a nested container met during such a run
    // does not start a second one.
    if (context.root().mtContext() || context.currentState() != &context.root().rootState()) return false;
    WzGsRefPtr<WzGsMtContextImpl> pMt = WzGsMtContextImpl::create(context, *this);
    if (!pMt) return false;
    const bool complete = pMt->run();
    pMt.reset();
    const std::uint32_t v = baseModel()->localViewId(pView);
    if (WzGsUpdateState* pState = context.currentState()) context.flushInto(*pState);
    // Runs before the validity is settled below, because it overwrites the awareness bits with
    // those gathered from the children.
    mergeChildExtents(context);
    if (complete)
        setChildrenValid(true, static_cast<std::int32_t>(v));
    else
        setChildrenAwareness(v, 0x1FFFFFFFu);
    return true;
}

void WzGsContainerNode::updateSingleThreaded(WzGsUpdateContext& context)
{
    WzGsViewImpl* pView = context.view();
    const std::uint32_t v = viewportIndexFor(pView, false);
    VpData* r = getVpData(v, true);
    if (!(r->flags & VpData::kValid))
    {
        if (!collectChildren(context)) return;
        // kSkipStatic was decided before the list was collected. Newly listed children mark the
        // viewport invalid, and skipping their static parts would leave them without any.
        if ((context.flags() & WzGsUpdateContext::kSkipStatic) && childrenRegenDraw(baseModel()->localViewId(pView)))
            context.setFlags(WzGsUpdateContext::kSkipStatic, false);
    }
    updateChildren(context);
}

// Walks the list until a child reports that the update should stop. Children from that one on are
// invalidated, so the next pass takes them up again.
void WzGsContainerNode::updateChildren(WzGsUpdateContext& context)
{
    WzGsBaseModel* pModel = baseModel();
    WzGsViewImpl* pView = context.view();
    const std::uint32_t v = pModel->localViewId(pView);
    VpData* r = ensureVpData(v);
    WzGsEntityNode* pStopped = nullptr;
    // Nodes still to be visited. If the third of five children stops, the break skips the
    // decrement and 3 remain, which covers the third, fourth and fifth in the loop below.
    std::uint32_t budget = r->entityCount;
    for (WzGsEntityNode* p = r->firstEntity; p && budget > 0; --budget)
    {
        if (!context.updateChild(*p, this, r->spatialIndex.get()))
        {
            pStopped = p;
            break;
        }
        p->setVisibilityMask(0x7FFFFFFFu);
        p = p->nextEntity(v);
    }
    // The gathered extents and awareness must reach the state first, since mergeChildExtents reads
    // them from there.
    if (WzGsUpdateState* pState = context.currentState()) context.flushInto(*pState);
    mergeChildExtents(context);
    if (pStopped)
    {
        // The view's change word; a view the model keeps no record of counts
        // as changed in everything.
        const std::uint32_t mask = v < pModel->numViewProps() ? pModel->viewPropsFlags(v) : 0x1FFFFFFFu;
        std::uint32_t rest = budget;
        for (WzGsEntityNode* p = pStopped; p && rest > 0; --rest)
        {
            WzGsEntityNode* pNext = p->nextEntity(v);
            p->invalidate(nullptr, pView, mask);
            p = pNext;
        }
        setChildrenAwareness(v, 0x1FFFFFFFu);
        return;
    }
    setChildrenValid(true, static_cast<std::int32_t>(v));
}

// Extents and line weight only grow here; they shrink back when resetRecord empties the record.
// The awareness bits are replaced by those of the latest pass.
void WzGsContainerNode::mergeChildExtents(WzGsUpdateContext& context)
{
    const std::uint32_t v = baseModel()->localViewId(context.view());
    VpData* r = ensureVpData(v);
    WzGsUpdateState* pState = context.currentState();
    if (!pState) return;
    if (pState->extents().isValidExtents())
    {
        r->extents.addExtents(pState->extents());
        r->maxChildLineweight = std::max<std::int32_t>(r->maxChildLineweight,
                                                       static_cast<std::int32_t>(pState->maxLineweightIndex()));
    }
    setChildrenAwareness(v, pState->awareFlags());
}

// --- invalidation ----------------------------------------------------------------------------------

void WzGsContainerNode::resetRecord(VpData& r, std::uint32_t c, bool destroyChildren)
{
    r.flags &= ~VpData::kValid;
    m_flags &= ~kAllValid;
    // The lights go first: destroyed children may be among them, and the
    // lights of owners are asked for their owner.
    removeLights(nullptr, static_cast<std::int32_t>(c));
    WzGsBaseModel* pModel = baseModel();
    // A snapshot is needed because destroying or unlinking a node loses the way to the next one.
    std::vector<WzGsEntityNode*> listed;
    gsWalkList(r.firstEntity, c, r.entityCount, [&](WzGsEntityNode* p) { listed.push_back(p); });
    for (WzGsEntityNode* p : listed)
    {
        if (destroyChildren)
        {
            p->destroy();
            if (pModel) pModel->detachNode(p);
            continue;
        }
        if (c < p->linkCount())
        {
            p->setVpFlag(c, WzGsEntityNode::kInList, false);
            // The flag is just dropped, without removing the node from the index, because the
            // whole index is cleared further down.
            p->setVpFlag(c, WzGsEntityNode::kInSpatialIndex, false);
            p->setNextEntity(c, nullptr);
        }
        // The node lives on and may be listed again; an old mark would make purgeErased unlink it
        // then.
        p->setFlagBits(WzGsEntityNode::kMarkedErased, false);
    }
    r.firstEntity = r.lastEntity = r.resumeEntity = nullptr;
    r.entityCount = 0;
    r.erasedCount = 0;
    r.nonEntityCount = 0;
    if (!(m_flags & kPerViewport) && isHighlighted() && r.highlightedCount != 0)
    {
        // Zeroed before the highlight is switched off, since the children that were counted are no
        // longer listed.
        r.highlightedCount = 0;
        highlight(false, false);
    }
    r.spatialIndex->clear();
    r.extents = WzGeExtents3d();
    r.maxChildLineweight = 0;
}

// With a view, only that viewport's children are marked, and the lists stay. Without one, all
// records are emptied and the next update collects the children anew.
void WzGsContainerNode::invalidate(WzGsContainerNode*, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (pView)
    {
        const std::uint32_t v = baseModel()->localViewId(pView);
        const std::uint32_t aware = v < m_vpAwareness.size() ? (m_vpAwareness[v] & ~kChildrenInvalid) : 0x7FFFFFFFu;
        // Changes the children do not depend on are ignored: awareness 0x6 is touched by mask 0x4
        // but not by 0x8. Mask 0x20000 goes through regardless of awareness. A viewport without a
        // slot is taken to depend on nearly everything.
        if ((mask & aware) || mask == 0x20000u)
        {
            setChildrenAwareness(v, 0x1FFFFFFFu);
            setChildrenValid(false, static_cast<std::int32_t>(v));
        }
        return;
    }
    m_vpAwareness.clear();
    // Has to come before the records are reset: it goes through the draw list to release the kept
    // recordings, and that list is empty afterwards.
    restoreViewState();
    const std::uint32_t n = vpDataCount();
    for (std::uint32_t c = 0; c < n; ++c)
        if (VpData* r = getVpData(c, false)) resetRecord(*r, c, false);
}

// Takes a snapshot of the viewports in use and the view change words, and lets the children keep
// their recordings for reuse. Nothing is saved without view records, without a view that has a
// device, or when all records are empty.
void WzGsContainerNode::saveViewState()
{
    // An earlier snapshot is dropped first, so that its kept recordings are released before new
    // ones are kept.
    if (m_flags & kViewStateSaved) restoreViewState();
    WzGsBaseModel* pModel = baseModel();
    if (!pModel || pModel->numViewProps() == 0) return;
    std::vector<WzGsViewImpl*> views;
    pModel->viewsOfModel(views);
    const void* pOwner = nullptr;
    for (WzGsViewImpl* pView : views)
        if (pView->device())
        {
            pOwner = pView->device()->dynamicClass();
            break;
        }
    if (!pOwner) return;
    // Nothing to keep when every record is empty.
    bool anyFilled = false;
    for (std::uint32_t i = 0; i < pModel->numViewProps(); ++i)
        anyFilled = anyFilled || !(pModel->viewPropsFlags(i) & 0x80000000u);
    for (std::uint32_t i = 0; i < pModel->viewPropsRecordCount(); ++i)
        if (const WzGsViewPropsRecord* p = pModel->viewPropsRecord(i)) anyFilled = anyFilled || !(p->changeFlags & 0x80000000u);
    if (!anyFilled) return;
    // The snapshot relies on one list and one link per child, so containers with records per
    // viewport are refused.
    if (m_flags & kPerViewport) throw WzError(eNotApplicable);
    m_savedView.inUse = m_viewportsInUse;
    m_savedView.records.clear();
    for (std::uint32_t i = 0; i < pModel->numViewProps(); ++i) m_savedView.records.push_back(pModel->viewPropsFlags(i));
    m_savedView.props.clear();
    for (std::uint32_t i = 0; i < pModel->viewPropsRecordCount(); ++i)
    {
        const WzGsViewPropsRecord* p = pModel->viewPropsRecord(i);
        m_savedView.props.push_back(p ? *p : WzGsViewPropsRecord());
    }
    m_savedView.owner = pOwner;
    if (m_flags & kAllValid)
        m_vpAwareness.clear();
    else
        invalidate(nullptr, nullptr, 0);
    // The children keep their recordings as candidates for the views that
    // come back unchanged.
    for (WzGsEntityNode* p : drawList(0))
    {
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        p->keepMetafilesForReuse();
    }
    // Raised last on purpose: the invalidate call above runs restoreViewState, which would wipe
    // the snapshot just taken if this flag were already set.
    m_flags |= kViewStateSaved;
}

// Puts nothing back into the model: it clears the snapshot and makes the children release the
// recordings they kept for reuse. Without a snapshot it does nothing.
void WzGsContainerNode::restoreViewState()
{
    if (!(m_flags & kViewStateSaved)) return;
    if (m_flags & kPerViewport) throw WzError(eNotApplicable);
    m_savedView.inUse.clear();
    m_savedView.records.clear();
    m_savedView.props.clear();
    m_savedView.owner = nullptr;
    for (WzGsEntityNode* p : drawList(0))
    {
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        p->releaseReuseMetafiles();
    }
    m_flags &= ~kViewStateSaved;
}

// Unlike invalidate, this destroys the listed children and detaches them from the model, so the
// records must not be expected to keep any node.
void WzGsContainerNode::destroy()
{
    m_vpAwareness.clear();
    const std::uint32_t n = vpDataCount();
    for (std::uint32_t c = 0; c < n; ++c)
        if (VpData* r = getVpData(c, false)) resetRecord(*r, c, true);
}

// Keeps the awareness bits and the lists; the invalid bit alone makes childrenRegenDraw answer
// true for each viewport that has a slot.
void WzGsContainerNode::propagateLayerChanges(WzGsViewImpl*)
{
    for (std::uint32_t& a : m_vpAwareness) a |= kChildrenInvalid;
}

bool wzGsIsLightType(std::int32_t drawableType) noexcept
{
    return drawableType == 1 || drawableType == 2 || drawableType == 3 || drawableType == 10;
}

// Registers a light met while another drawable is being drawn. A light that has its own light node
// is skipped, since addChildNode lists it.
void WzGsContainerNode::addLight(WzGsUpdateContext& context, WzGiDrawable* pLight)
{
    if (!pLight) return;
    WzGsNode* pOwn = WzGsNode::ofDrawable(pLight, model());
    if (pOwn && pOwn->nodeType() == kEntityNode && static_cast<WzGsEntityNode*>(pOwn)->isLight()) return;
    WzGsBaseModel* pModel = baseModel();
    VpData* pRecord = getVpData(viewportIndexFor(context.view(), false), false);
    if (!pRecord || !pModel) return;
    // Held over both the search and the append; otherwise two threads meeting the same light could
    // each find it missing and list it twice.
    WzMutexGuard guard(m_lightsMutex);
    const bool persistent = pLight->isPersistent();
    const WzDbObjectId id = persistent ? pLight->id() : WzDbObjectId();
    for (WzGsLightNode* p : pRecord->lights)
    {
        // Persistent lights are matched by id, others by the drawable's address. The same light
        // can still be listed more than once when it is met through different attachments.
        const bool same = persistent ? (p->isPersistent() && p->persistentId() == id)
                                     : (!p->isPersistent() && p->underlyingDrawable().get() == pLight);
        if (same && p->sameAttachment(context, this)) return;
    }
    auto* pNode = static_cast<WzGsLightNode*>(pModel->createNode(WzGsBaseModel::kLightNode, pLight, false));
    // Not attached to the light (its own node, if any, stays), but the model
    // keeps it with its other nodes and deletes it with them.
    pModel->addNode(pNode);
    try
    {
        pNode->attachToContainer(context, this);
    }
    catch (...)
    {
        // Left out; the drawing reports the failure as the light's.
        pModel->detachNode(pNode);
        throw;
    }
    pRecord->lights.push_back(pNode);
}

// Two uses. With an owner, that owner's lights are detached and the rest stay listed. Without one,
// the list is emptied, but only lights that have an owner are detached. Given L1 owned by A and L2
// without owner, passing null detaches L1 and merely unlists L2. A negative viewport means all
// records.
void WzGsContainerNode::removeLights(WzGsNode* pOwner, std::int32_t viewport)
{
    WzGsBaseModel* pModel = baseModel();
    const std::uint32_t n = vpDataCount();
    for (std::uint32_t c = 0; c < n; ++c)
    {
        if (viewport >= 0 && c != static_cast<std::uint32_t>(viewport)) continue;
        VpData* r = getVpData(c, false);
        if (!r) continue;
        std::vector<WzGsLightNode*> kept;
        for (WzGsLightNode* p : r->lights)
        {
            const bool goes = pOwner ? p->owner() == pOwner : p->owner() != nullptr;
            if (goes)
            {
                if (pModel) pModel->detachNode(p);
            }
            else if (pOwner)
                kept.push_back(p);
        }
        r->lights.swap(kept);
    }
    if (pOwner && pOwner->nodeType() == kEntityNode)
        static_cast<WzGsEntityNode*>(pOwner)->setSecondFlags(WzGsEntityNode::kOwnsLights, false);
}

// Passes the record's lights that are switched on to the vectorizer, moved into place by the
// transform of their node. Views with a mode below 3 get none.
void WzGsContainerNode::setupLights(WzGsCacheVectorizer& vectorizer)
{
    WzGsViewImpl* pView = vectorizer.cacheView();
    if (!pView || pView->mode() < 3) return;
    VpData* pRecord = getVpData(viewportIndexFor(pView, false), true);
    if (!pRecord) return;
    const std::uint32_t viewportId = pView->localIndex();
    // Lights to drop are noted and removed after the loop, because erasing from the vector while
    // iterating over it would invalidate the iteration.
    std::vector<WzGsLightNode*> gone;
    for (WzGsLightNode* pLight : pRecord->lights)
    {
        // A light met inside another drawable gets no update of its own: a
        // view that shows it first makes its record here.
        if (pLight->viewDependent())
        {
            try
            {
                pLight->refreshViewTraits(pView);
            }
            catch (const WzError&)
            {
                // No viewport recorder: the light shows as it is everywhere.
            }
        }
        const WzGsLightRecord* pTraits = pLight->traitsFor(viewportId);
        if (pTraits && !wzGsLightCommon(*pTraits).m_isOn) continue;
        const WzGiDrawablePtr pDrawable = pLight->underlyingDrawable();
        // A type of -1 covers both a drawable that is gone and one that is no longer a light;
        // either way the node has nothing left to show.
        const std::int32_t type = pDrawable && wzGsIsLightType(pDrawable->drawableType()) ? pDrawable->drawableType() : -1;
        const WzGeMatrix3d& m = pLight->transform();
        // A light whose traits could not be taken again is dropped once it
        // is no light; until then it waits for its next update.
        if (!pTraits && type != -1) continue;
        if (type == 1)
        {
            if (const auto* p = std::get_if<WzGiDistantLightTraitsData>(pTraits))
            {
                // The transform is applied to a copy. Changing the stored record would move the
                // light further with each call.
                WzGiDistantLightTraitsData light = *p;
                light.m_lightDirection.transformBy(m);
                vectorizer.addDistantLight(light);
            }
        }
        else if (type == 2 || type == 10)
        {
            // The point light takes a web light's record too.
            const auto* pPoint = std::get_if<WzGiPointLightTraitsData>(pTraits);
            const auto* pWeb = std::get_if<WzGiWebLightTraitsData>(pTraits);
            if (type == 10 && pWeb)
            {
                WzGiWebLightTraitsData light = *pWeb;
                light.m_position.transformBy(m);
                if (light.m_hasTarget) light.m_targetLocation.transformBy(m);
                vectorizer.addWebLight(light);
            }
            else if (type == 2 && (pPoint || pWeb))
            {
                // A web record given for a point light is cut down to its point light part, which
                // is all that addPointLight takes.
                WzGiPointLightTraitsData light = pPoint ? *pPoint : static_cast<const WzGiPointLightTraitsData&>(*pWeb);
                light.m_position.transformBy(m);
                if (light.m_hasTarget) light.m_targetLocation.transformBy(m);
                vectorizer.addPointLight(light);
            }
        }
        else if (type == 3)
        {
            if (const auto* p = std::get_if<WzGiSpotLightTraitsData>(pTraits))
            {
                WzGiSpotLightTraitsData light = *p;
                light.m_position.transformBy(m);
                light.m_targetLocation.transformBy(m);
                vectorizer.addSpotLight(light);
            }
        }
        else
            gone.push_back(pLight);
    }
    if (gone.empty()) return;
    WzGsBaseModel* pModel = baseModel();
    for (WzGsLightNode* pLight : gone)
    {
        std::vector<WzGsLightNode*>& list = pRecord->lights;
        list.erase(std::remove(list.begin(), list.end(), pLight), list.end());
        WzGsNode* pOwner = pLight->owner();
        // The owner's flag is cleared only once none of its lights remains in this list. With two
        // lights of one owner and one dropped, the flag stays, so removing the owner later still
        // removes the other light.
        if (pOwner && pOwner != this && pOwner->nodeType() == kEntityNode &&
            std::none_of(list.begin(), list.end(), [&](const WzGsLightNode* p) { return p->owner() == pOwner; }))
            static_cast<WzGsEntityNode*>(pOwner)->setSecondFlags(WzGsEntityNode::kOwnsLights, false);
        // A light listed as a child of this container is deleted with the
        // child lists, not here: only the lights met inside others go.
        if (pModel && pOwner) pModel->detachNode(pLight);
    }
}
