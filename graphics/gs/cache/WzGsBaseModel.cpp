/*
 * Keeps the nodes that cache drawables for one model, and the settings, view uses and reactors
 * that decide when those caches are stale. A drawable gets its node through nodeForDrawable or
 * gsLayerNode. The nodes hang on doubly linked lists indexed by node type, which the model owns
 * and frees. Changed layers wait on a list until processChangedLayers or propagateLayerChanges
 * swaps it out and drops the recordings concerned. The setters store the new value first and then
 * tell the base-model reactors. Views are counted once per use, and each has a flag word, found by
 * its local id, that collects reasons for invalidation.
 */
#include "graphics/gs/cache/WzGsBaseModel.h"

#include <algorithm>
#include <cmath>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/WzGiSubEntityTraits.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/WzGsModelReactor.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

// The helper gets a reference to a model that is still being built: members declared after
// m_pHelper do not exist yet, so its constructor may keep the reference but not use them.
WzGsBaseModel::WzGsBaseModel()
    : m_pHelper(std::make_unique<WzGsModelHelper>(*this)),
      m_localIds(WzRxObjectImpl<WzGsBaseModelLocalIdsImpl, WzGsBaseModelLocalIds>::createObject())
{
}

// Inside a destructor the virtual call runs this class's deleteAllNodes, not an override. The call
// stands in the body because the helper, whose lock it takes, is destroyed only afterwards.
WzGsBaseModel::~WzGsBaseModel() { deleteAllNodes(); }

// --- nodes ------------------------------------------------------------------------------------

namespace
{
// Traits handed to set-attributes to learn a drawable's flags.
class GsModelFlagsProbe : public WzGiDrawableTraits
{
public:
    // Records whether the drawable asked for material traits; it gets no
    // traits object of any other kind.
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override
    {
        if (pClass && pClass == WzGiMaterialTraits::desc()) askedForMaterial = true;
        return WzGiDrawableTraits::queryProtocol(pClass);
    }
    // Mutable because queryProtocol is const, yet has to leave its finding here for
    // nodeForDrawable.
    mutable bool askedForMaterial = false;
};
}  // namespace

// Answers the node in the drawable's slot when it belongs to this model, otherwise chooses a kind
// from what the drawable reports. The list lock is held from the look at the slot to the
// attaching, so two threads cannot both find it empty and make two nodes.
WzGsNode* WzGsBaseModel::nodeForDrawable(WzGiDrawable* pDrawable)
{
    if (!pDrawable) return nullptr;
    WzMutexGuard guard(m_pHelper->nodeListLock());
    const WzGsCache* pHeld = pDrawable->gsNode();
    WzGsNode* pNode = WzGsNode::cast(pHeld);
    if (pNode && pNode->model() == this) return pNode;
    // A cache that is not a node (the layout helper's, even one made for
    // this model) keeps the slot: the drawable gets no node.
    if (pHeld && !pNode) return nullptr;
    WzStaticRxObject<GsModelFlagsProbe> probe;
    // This call does two jobs: its result carries the container bit, and while it runs the probe
    // notes a request for material traits. It must therefore come before both tests below.
    const std::uint32_t attrs = pDrawable->setAttributes(&probe);
    // The container bit is tested first, so a drawable that has it becomes a container node even
    // if its type is a light type.
    if (attrs & 0x2) return createNode(kContainerNode, pDrawable, true);
    if (wzGsIsLightType(pDrawable->drawableType())) return createNode(kLightNode, pDrawable, true);
    // A drawable that asks for material traits is a material.
    pNode = probe.askedForMaterial ? static_cast<WzGsNode*>(new WzGsMaterialNode(this, pDrawable, false))
                                   : createNode(kEntityNode, pDrawable, false);
    // Material and entity nodes were made with attach false, so they enter the drawable's slot
    // here; the container and light branches had it done by createNode.
    pNode->attachToDrawable(pDrawable);
    return pNode;
}

// Kinds 0 to 4 carry the same numbers as the node types, while 6 to 8 are further classes. No kind
// has the number 5, so it ends in the default branch and throws, as does 9.
WzGsNode* WzGsBaseModel::createNode(std::uint32_t kind, WzGiDrawable* pDrawable, bool attach)
{
    switch (kind)
    {
    case kContainerNode: return new WzGsContainerNode(this, pDrawable, attach);
    case kEntityNode: return new WzGsEntityNode(this, pDrawable, attach);
    case kLayerNode: return new WzGsLayerNode(this, pDrawable, attach);
    case kMaterialNode: return new WzGsMaterialNode(this, pDrawable, attach);
    case kLightNode: return new WzGsLightNode(this, pDrawable, attach);
    case kBlockNode: return new WzGsBlockNode(this, pDrawable, attach);
    case kBlockReferenceNode: return new WzGsBlockReferenceNode(this, pDrawable, attach);
    case kMInsertBlockNode: return new WzGsMInsertBlockNode(this, pDrawable, attach);
    default: throw WzError(WzString(u"unexpected gs node type"));
    }
}

WzGsMaterialCache* WzGsBaseModel::materialCache()
{
    // While the class has no descriptor nothing is stored, so a later call tries again.
    if (!m_pMaterialCache && WzGsMaterialCache::desc()) m_pMaterialCache = WzGsMaterialCache::create(this);
    return m_pMaterialCache.get();
}

void WzGsBaseModel::addNode(WzGsNode* pNode)
{
    WzMutexGuard guard(m_pHelper->nodeListLock());
    // The node type indexes the array unchecked, so a node class must answer a type from 0 to 4.
    WzGsNode*& head = m_nodes[pNode->nodeType()];
    // The old head is linked back to the new node before head is overwritten. With A at the head,
    // adding B gives B, A.
    if (head) head->setPrevNode(pNode);
    pNode->setNextNode(head);
    pNode->setPrevNode(nullptr);
    head = pNode;
    if (pNode->nodeType() == WzGsNode::kLayerNode) ++m_layerNodeCount;
}

// Frees the node, so the caller must not use the pointer afterwards. The drawable's slot is not
// touched here; discardNode clears it before calling.
void WzGsBaseModel::detachNode(WzGsNode* pNode)
{
    if (!pNode) return;
    // A material node leaves the material cache before it is deleted (before
    // the list lock: the cache holds its own lock while it makes nodes).
    if (pNode->nodeType() == WzGsNode::kMaterialNode && m_pMaterialCache)
        m_pMaterialCache->removeNode(static_cast<WzGsMaterialNode*>(pNode));
    WzMutexGuard guard(m_pHelper->nodeListLock());
    WzGsNode*& head = m_nodes[pNode->nodeType()];
    if (WzGsNode* pNext = pNode->nextNode()) pNext->setPrevNode(pNode->prevNode());
    // A node without a predecessor is either the head or on no list. The comparison with head
    // keeps an unlisted node from replacing the list's head by its own null successor.
    if (WzGsNode* pPrev = pNode->prevNode())
        pPrev->setNextNode(pNode->nextNode());
    else if (head == pNode)
        head = pNode->nextNode();
    if (pNode->nodeType() == WzGsNode::kLayerNode)
    {
        if (m_layerNodeCount > 0) --m_layerNodeCount;
        // The changed list holds plain pointers, so the node has to leave it before the delete;
        // otherwise the next propagation would follow a dangling pointer.
        m_changedLayers.erase(std::remove(m_changedLayers.begin(), m_changedLayers.end(), pNode),
                              m_changedLayers.end());
    }
    delete pNode;
}

bool WzGsBaseModel::listsNode(const WzGsNode* pNode) const
{
    // Compared by address only: the pointer may be one the model deleted.
    WzMutexGuard guard(m_pHelper->nodeListLock());
    // Walks every list to the end when the node is not found, so the cost grows with the number of
    // nodes in the model.
    for (const WzGsNode* head : m_nodes)
        for (const WzGsNode* p = head; p; p = p->nextNode())
            if (p == pNode) return true;
    return false;
}

void WzGsBaseModel::discardNode(WzGsNode* pNode)
{
    if (!pNode || pNode->model() != this || !listsNode(pNode)) return;
    // The order matters: the node is destroyed and taken out of its drawable while it still
    // exists, and detachNode comes last because it deletes it.
    pNode->destroy();
    pNode->detachFromDrawable();
    detachNode(pNode);
}

void WzGsBaseModel::deleteAllNodes()
{
    WzMutexGuard guard(m_pHelper->nodeListLock());
    // The material cache is told first, while the material nodes it refers to are still alive.
    if (m_pMaterialCache) m_pMaterialCache->forgetAll();
    for (WzGsNode*& head : m_nodes)
    {
        for (WzGsNode* p = head; p;)
        {
            // The successor is read before the delete, since it is stored in the node being freed.
            WzGsNode* pNext = p->nextNode();
            delete p;
            p = pNext;
        }
        head = nullptr;
    }
    // The nodes were deleted without detachNode, so the layer count and the changed list, which
    // detachNode would have kept in step, are reset by hand.
    m_layerNodeCount = 0;
    m_changedLayers.clear();
}

void WzGsBaseModel::markBlocksOfUnloadedDatabase(const WzDbDatabase* pDb)
{
    const auto* pPE = pDb ? dynamic_cast<const WzDbBaseDatabasePE*>(databasePE(pDb)) : nullptr;
    if (!pPE) return;
    WzMutexGuard guard(m_pHelper->nodeListLock());
    for (WzGsNode* p = m_nodes[WzGsNode::kBlockNode]; p; p = p->nextNode())
    {
        // Nodes already marked are passed over, so a second call for the same database does not
        // destroy them twice. Nodes that are not persistent have no id by which to find their
        // database.
        if ((p->flags() & WzGsNode::kDatabaseUnloaded) || !p->isPersistent()) continue;
        if (pPE->databaseOfId(p->persistentId()) != pDb) continue;
        p->setFlagBits(WzGsNode::kDatabaseUnloaded, true);
        // The node stays on the list after this call, and the loop goes on from its nextNode, so
        // destroy must neither delete nor unlink it.
        p->destroy();
    }
}

void WzGsBaseModel::processChangedLayers()
{
    std::vector<WzGsNode*> layers;
    // Swapping empties the member list before any node is called, so the loop walks a private copy
    // that a layer listed meanwhile cannot disturb.
    layers.swap(m_changedLayers);
    for (WzGsNode* p : layers)
    {
        p->invalidate(nullptr, nullptr, 0);
        p->setFlagBits(kLayerOnChangedList, false);
    }
}

WzGsLayerNode* WzGsBaseModel::gsLayerNode(WzDbObjectId layerId, const WzGsViewImpl* pView, bool make)
{
    if (layerId.isNull()) return nullptr;
    WzGiDrawablePtr pLayer;
    // The view's own context is tried first, and the model's open function only when there is no
    // view, no context or no result.
    if (WzGiContext* pContext = pView ? pView->userGiContext() : nullptr) pLayer = pContext->openDrawable(layerId);
    if (!pLayer && m_openDrawableFn) pLayer = m_openDrawableFn(layerId);
    if (!pLayer) return nullptr;
    // Workers of a multithreaded regeneration may meet a layer first at
    // once: the check and the making are one step. The slot is read under
    // the lock only (it is a plain pointer that another worker may be
    // writing); the lock is entered only while more than one thread runs.
    WzMutexGuard guard(m_pHelper->layerNodeLock());
    WzGsNode* pNode = WzGsNode::ofDrawable(pLayer.get(), this);
    // A node of another type in the slot is not replaced; the layer then counts as having no layer
    // node.
    if (pNode) return pNode->nodeType() == WzGsNode::kLayerNode ? static_cast<WzGsLayerNode*>(pNode) : nullptr;
    // With make false this is a pure lookup. A slot held by a cache that is not a node is left
    // alone, as in nodeForDrawable.
    if (!make || WzGsNode::slotHeldByOtherCache(pLayer.get())) return nullptr;
    pNode = createNode(kLayerNode, pLayer.get(), true);
    // A layer that does not keep its node would get one on every request.
    if (pLayer->gsNode() != pNode)
    {
        discardNode(pNode);
        return nullptr;
    }
    return static_cast<WzGsLayerNode*>(pNode);
}

// Works in two stages: first each listed layer's fresh traits are compared with its node's
// records, then either all nodes drop what used the changed layers or, if only flags differ, the
// devices are invalidated.
void WzGsBaseModel::propagateLayerChanges(WzGsBaseVectorizeDevice* pDevice, WzGsViewImpl*)
{
    if (m_changedLayers.empty()) return;
    std::vector<WzGsViewImpl*> views;
    viewsOfModel(views);
    std::uint32_t changed = 0;
    bool flagsChanged = false;
    std::vector<WzGsNode*> layers;
    // The list is taken over whole, and each layer's bit is cleared as it is handled, so a layer
    // that changes again later can be listed again.
    layers.swap(m_changedLayers);
    for (WzGsNode* pBase : layers)
    {
        pBase->setFlagBits(kLayerOnChangedList, false);
        if (pBase->nodeType() != WzGsNode::kLayerNode) continue;
        auto* pNode = static_cast<WzGsLayerNode*>(pBase);
        WzGiDrawablePtr pLayer = pNode->underlyingDrawable();
        // A node that no longer has its drawable reopens the layer by id, trying the context of
        // one view after another until one succeeds. If none does, the layer is skipped and its
        // records stay as they were.
        for (std::size_t k = 0; !pLayer && k < views.size() && !pNode->persistentId().isNull(); ++k)
            if (WzGiContext* pContext = views[k]->userGiContext()) pLayer = pContext->openDrawable(pNode->persistentId());
        if (!pLayer) continue;
        WzGiLayerTraitsTaker taker;
        taker.data().m_flags = pLayer->setAttributes(&taker);
        // Traits the viewports override are not taken again here: such a
        // layer counts as changed.
        const bool viewDependent = !pLayer->worldDraw(&taker.worldDraw());
        for (std::uint32_t i = 0; i < pNode->recordCount(); ++i)
        {
            WzGiLayerTraitsData& r = pNode->record(i);
            if (r.m_flags == WzGsLayerNode::kNotValid) continue;
            // The mask ~0xC0000 strips bits 0x40000 and 0x80000. A difference of 0x40000 leaves 0
            // and counts as flags only; 0x40001 leaves 1 and invalidates the layer. The
            // view-dependent value 0xFFFFFFFF leaves 0xFFF3FFFF, so such a layer is invalidated at
            // its first valid record.
            const std::uint32_t d = viewDependent ? 0xFFFFFFFFu : WzGsLayerNode::compareTraits(r, taker.data());
            // Recordings leave out what lies on an off layer: off counts
            // as a change like frozen does; plottable and locked do not.
            if (d & ~0xC0000u)
            {
                pNode->invalidate(nullptr, nullptr, 0);
                ++changed;
                // One differing record is enough, because the invalidation above names no view and
                // so covers the whole node.
                break;
            }
            if (d) flagsChanged = true;
            // Reached only when nothing outside the two masked bits differs, so taking over the
            // flag word alone brings the record up to date.
            r.m_flags = taker.data().m_flags;
        }
    }
    if (changed)
    {
        // Each view is combined with each node, so one changed layer costs views times nodes.
        // Layer and material nodes are passed over.
        for (WzGsViewImpl* pView : views)
            for (WzGsNode* head : m_nodes)
                for (WzGsNode* p = head; p; p = p->nextNode())
                {
                    if (p->nodeType() == WzGsNode::kEntityNode)
                        static_cast<WzGsEntityNode*>(p)->propagateLayerChanges(pView);
                    else if (p->nodeType() == WzGsNode::kContainerNode)
                        static_cast<WzGsContainerNode*>(p)->propagateLayerChanges(pView);
                    else if (p->nodeType() == WzGsNode::kBlockNode)
                        static_cast<WzGsBlockNode*>(p)->propagateLayerChanges(pView);
                }
        return;
    }
    if (!flagsChanged) return;
    // Remembers the device invalidated last, so views in a row on one device do not repeat the
    // call: with pDevice null and views on devices A, A, B, A and B are invalidated once each.
    const WzGsBaseVectorizeDevice* pLast = nullptr;
    if (pDevice)
    {
        pDevice->invalidate();
        pLast = pDevice;
    }
    for (WzGsViewImpl* pView : views)
        if (WzGsBaseVectorizeDevice* p = pView->device(); p && p != pLast)
        {
            p->invalidate();
            pLast = p;
        }
}

// --- settings ---------------------------------------------------------------------------------

bool WzGsBaseModel::setTransform(const WzGeMatrix3d& xfm)
{
    // Elements are compared with the stored matrix, which an ignored call leaves as it is, so
    // small steps add up. With tolerance t, a shift of 0.6t is ignored, but a second one, now 1.2t
    // from the stored matrix, is taken.
    bool same = true;
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    for (unsigned r = 0; r < 4 && same; ++r)
        for (unsigned c = 0; c < 4 && same; ++c)
            same = std::fabs(xfm(r, c) - m_transform(r, c)) <= tol;
    if (same) return false;
    m_transform = xfm;
    const WzGeMatrix3d identity;
    bool isIdentity = true;
    for (unsigned r = 0; r < 4 && isIdentity; ++r)
        for (unsigned c = 0; c < 4 && isIdentity; ++c)
            isIdentity = std::fabs(xfm(r, c) - identity(r, c)) <= tol;
    setModelFlags(0x20, isIdentity);
    // The matrix and flag 0x20 are already stored here. A false from a reactor's veto therefore
    // does not mean that the transform stayed the same.
    return notifyPropertyModified(kTransformProperty);
}

void WzGsBaseModel::setBackground(WzDbObjectId id)
{
    if (id == m_background) return;
    m_background = id;
    // The result is dropped: a veto only keeps later reactors from being told, and the new
    // background stays. setVisualStyle works the same way.
    notifyPropertyModified(kBackgroundProperty);
}

void WzGsBaseModel::setVisualStyle(WzDbObjectId id)
{
    if (id == m_visualStyleId) return;
    m_visualStyleId = id;
    notifyPropertyModified(kVisualStyleProperty);
}

// The model keeps plain pointers and does not own the reactors, so a reactor must be removed
// before it is destroyed. Adding one twice has no effect.
void WzGsBaseModel::addModelReactor(WzGsModelReactor* pReactor)
{
    if (!pReactor) return;
    if (std::find(m_modelReactors.begin(), m_modelReactors.end(), pReactor) == m_modelReactors.end())
        m_modelReactors.push_back(pReactor);
    if (auto* pBase = dynamic_cast<WzGsBaseModelReactor*>(pReactor))
        if (std::find(m_baseModelReactors.begin(), m_baseModelReactors.end(), pBase) == m_baseModelReactors.end())
            m_baseModelReactors.push_back(pBase);
}

void WzGsBaseModel::removeModelReactor(WzGsModelReactor* pReactor)
{
    m_modelReactors.erase(std::remove(m_modelReactors.begin(), m_modelReactors.end(), pReactor),
                          m_modelReactors.end());
    // For a reactor of the other kind the cast gives null, which is never on this list, so nothing
    // is erased. The cast reads the object's dynamic type, so the reactor must still be fully
    // alive.
    m_baseModelReactors.erase(std::remove(m_baseModelReactors.begin(), m_baseModelReactors.end(),
                                          dynamic_cast<WzGsBaseModelReactor*>(pReactor)),
                              m_baseModelReactors.end());
}

bool WzGsBaseModel::notifyPropertyModified(std::uint32_t kind)
{
    // Reactors are asked in the order they were added, and those after a veto hear nothing. A hook
    // must not add or remove reactors, which would invalidate the running iteration.
    for (WzGsBaseModelReactor* p : m_baseModelReactors)
        if (!p->onPropertyModified(this, kind)) return false;
    return true;
}

bool WzGsBaseModel::sectioningInputAccepted(const std::vector<WzGePoint3d>& points, const WzGeVector3d& normal) const
{
    // Sums the segments of the path: (0,0,0) to (3,4,0) gives 5 and passes. No points, one point
    // or repeated equal points give 0 and are refused.
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) length += points[i].distanceTo(points[i - 1]);
    // Written so that a length that is not a number is refused too.
    if (!(length > WzGeSettings::defaultTolerance.pointValue)) return false;
    return !normal.isZeroLength();
}

void WzGsBaseModel::sectioningChanged(bool switched)
{
    // The geometry made from the old settings goes, with what it cut.
    if (switched || m_sectioning.enabled) m_pHelper->dropSectionGeometry();
    notifyPropertyModified(kSectioningProperty);
}

void WzGsBaseModel::setEnableSectioning(bool on)
{
    if (on == m_sectioning.enabled) return;
    m_sectioning.enabled = on;
    sectioningChanged(true);
}

bool WzGsBaseModel::setSectioning(const std::vector<WzGePoint3d>& points, const WzGeVector3d& normal, double top,
                                  double bottom)
{
    // Both checks come before the first assignment, so a refused call leaves the earlier settings
    // whole.
    if (!sectioningInputAccepted(points, normal)) return false;
    // Only the distance counts, so bottom may lie above top. The negated form also refuses a
    // height that is not a number.
    if (!(std::fabs(top - bottom) > 1e-10)) return false;
    m_sectioning.useTop = m_sectioning.useBottom = true;
    m_sectioning.points = points;
    m_sectioning.normal = normal;
    m_sectioning.top = top;
    m_sectioning.bottom = bottom;
    sectioningChanged(false);
    return true;
}

bool WzGsBaseModel::setSectioning(const std::vector<WzGePoint3d>& points, const WzGeVector3d& normal)
{
    if (!sectioningInputAccepted(points, normal)) return false;
    // The heights of an earlier call stay in top and bottom; only these two flags tell whether
    // they apply.
    m_sectioning.useTop = m_sectioning.useBottom = false;
    m_sectioning.points = points;
    m_sectioning.normal = normal;
    sectioningChanged(false);
    return true;
}

void WzGsBaseModel::setSectioningVisualStyle(WzDbObjectId id)
{
    if (id == m_sectioning.visualStyle) return;
    m_sectioning.visualStyle = id;
    // A null id takes the section's own style away again.
    m_sectioning.ownVisualStyle = !id.isNull();
    sectioningChanged(false);
}

// An index the view already has wins over sharing. If pShareWith has 2 and pView has none, pView
// gets 2 and both use the same view record; if pView already has 5, it keeps 5. When pShareWith
// has no index, the view is numbered as if alone.
std::uint32_t WzGsBaseModel::localViewId(WzGsViewImpl* pView, const WzGsViewImpl* pShareWith)
{
    WzMutexGuard guard(m_localIdsLock);
    if (pShareWith)
    {
        const std::uint32_t shared = m_localIds->viewId(pShareWith);
        if (shared != WzGsBaseModelLocalIds::kNoId)
        {
            const std::uint32_t own = m_localIds->viewId(pView);
            if (own != WzGsBaseModelLocalIds::kNoId) return own;
            m_localIds->setViewId(pView, shared);
            // Registered like an assigned id, so that the view's destruction
            // takes it back out of the table.
            pView->registerLocalIds(m_localIds.get());
            return shared;
        }
    }
    return localViewId(pView);
}

std::uint32_t WzGsBaseModel::localViewId(WzGsViewImpl* pView)
{
    WzMutexGuard guard(m_localIdsLock);
    const std::uint32_t id = m_localIds->viewId(pView);
    if (id != WzGsBaseModelLocalIds::kNoId) return id;
    return m_localIds->assignViewId(pView);
}

std::uint32_t WzGsBaseModel::maxLocalViewId() const
{
    return m_localIds->maxViewId();
}

// Every use is taken back under the old type and given again under the new one, so m_renderType
// may change only between the two loops. The calls repeat u.count times because a view counts once
// per attached drawable.
void WzGsBaseModel::setRenderType(std::int32_t renderType)
{
    if (renderType == m_renderType) return;
    if (renderType < -3 || renderType > 9) throw WzError(eInvalidInput);
    for (const Use& u : m_views)
    {
        // Use stores a const void pointer so that one type serves views and devices. The cast back
        // is valid because attachView put a WzGsViewImpl pointer into m_views.
        auto* pView = static_cast<WzGsViewImpl*>(const_cast<void*>(u.object));
        for (std::uint32_t i = 0; i < u.count; ++i) pView->onModelDetached(this);
    }
    m_renderType = renderType;
    for (const Use& u : m_views)
    {
        auto* pView = static_cast<WzGsViewImpl*>(const_cast<void*>(u.object));
        for (std::uint32_t i = 0; i < u.count; ++i) pView->onModelAttached(this);
    }
}

void WzGsBaseModel::countUse(std::vector<Use>& uses, const void* p)
{
    // Each object has one entry however often it is used, and entries keep the order of first use,
    // which firstViewDevice and viewsOfModel rely on.
    for (Use& u : uses)
        if (u.object == p)
        {
            ++u.count;
            return;
        }
    uses.push_back({p, 1});
}

void WzGsBaseModel::dropUse(std::vector<Use>& uses, const void* p)
{
    for (auto it = uses.begin(); it != uses.end(); ++it)
        if (it->object == p)
        {
            // An object attached twice stays listed after the first drop (2 to 1) and goes at the
            // second. The return must follow the erase, which invalidates the iterator; an unknown
            // object is ignored.
            if (--it->count == 0) uses.erase(it);
            return;
        }
}

void WzGsBaseModel::attachView(WzGsViewImpl* pView)
{
    countUse(m_views, pView);
    // The device is counted once per use of its views, so it stays listed until the last use is
    // dropped. A view must keep the same device until detachView for the counts to match.
    if (pView->device()) countUse(m_devices, pView->device());
    ensureRecord(localViewId(pView, nullptr));
    m_shareIndexStale = true;
}

void WzGsBaseModel::detachView(WzGsViewImpl* pView)
{
    // Only the uses are taken back; the view's local index and its record remain.
    dropUse(m_views, pView);
    if (pView->device()) dropUse(m_devices, pView->device());
    m_shareIndexStale = true;
}

WzGsBaseVectorizeDevice* WzGsBaseModel::firstViewDevice() const
{
    if (m_views.empty()) return nullptr;
    return static_cast<const WzGsViewImpl*>(m_views.front().object)->device();
}

std::uint32_t WzGsBaseModel::viewCount(const WzGsViewImpl* pView) const
{
    for (const Use& u : m_views)
        if (u.object == pView) return u.count;
    return 0;
}

// Grows the table up to the slot and never shrinks it. With 2 records and slot 4 it becomes 5
// long, and the new slots 2, 3 and 4 all start with the invalid bit.
void WzGsBaseModel::ensureRecord(std::uint32_t slot)
{
    // A new record is empty, so the view's cache starts invalid.
    if (slot >= m_viewProps.size()) m_viewProps.resize(static_cast<std::size_t>(slot) + 1, kViewPropsInvalid);
}

bool WzGsBaseModel::isViewPropsValid(std::uint32_t slot) const
{
    // A slot beyond the table counts as invalid, whereas viewPropsFlags throws for it.
    return slot < m_viewProps.size() && (m_viewProps[slot] & kViewPropsInvalid) == 0;
}

std::uint32_t WzGsBaseModel::viewPropsFlags(std::uint32_t slot) const
{
    if (slot >= m_viewProps.size()) throw WzError_InvalidIndex();
    return m_viewProps[slot];
}

void WzGsBaseModel::setViewPropsFlags(std::uint32_t slot, std::uint32_t flags)
{
    ensureRecord(slot);
    // Replaces the whole word, so reasons collected earlier and the invalid bit are lost unless
    // the caller passes them again.
    m_viewProps[slot] = flags;
}

void WzGsBaseModel::invalidateView(WzGsViewImpl* pView, std::uint32_t reasons)
{
    if (!pView)
    {
        // For null only the existing records are marked and no node is visited. Records added
        // later start invalid anyway.
        for (std::uint32_t& f : m_viewProps) f |= reasons | kViewPropsInvalid;
        return;
    }
    const std::uint32_t slot = pView->viewportIndexFor(this);
    ensureRecord(slot);
    // Reasons accumulate: 0x2 followed by 0x4 on a clear record leaves 0x80000006.
    m_viewProps[slot] |= reasons | kViewPropsInvalid;
    invalidateViewNodes(pView, reasons);
}

void WzGsBaseModel::viewsOfModel(std::vector<WzGsViewImpl*>& out) const
{
    out.clear();
    out.reserve(m_views.size());
    // A view appears once, whatever its use count.
    for (const Use& u : m_views) out.push_back(static_cast<WzGsViewImpl*>(const_cast<void*>(u.object)));
}
