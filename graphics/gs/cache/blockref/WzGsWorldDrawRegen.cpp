/*
 * Draws a block's contents again while merging the result into the entity list kept from before. A
 * cursor marks the old node expected next and a tail marks the last node placed: a drawable
 * matching the cursor keeps its node, another gets a node linked in front of the cursor, and nodes
 * of erased entities are taken out into a side chain. The destructor completes the merge by
 * joining what is left and writing the totals, so the list's counts are the old ones until this
 * object is gone.
 */
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegen.h"

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "gi/WzGiPathNode.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"

namespace
{
// Set-attributes flags asked without traits.
constexpr std::uint32_t kWdrWantsNode = 0x1;
constexpr std::uint32_t kWdrCompound = 0x4;
constexpr std::uint32_t kWdrNotListed = 0x10;
// Drawable flag: the drawable may be drawn on any thread.
constexpr std::uint32_t kWdrParallel = 0x2;

class WdrFlagsProbe : public WzGiDrawableTraits
{
};

std::uint32_t wdrAttributes(WzGiDrawable* pDrawable)
{
    WzStaticRxObject<WdrFlagsProbe> probe;
    return pDrawable->setAttributes(&probe);
}

// The reference inserts a block that is on the drawing's path (a block
// inserting itself, directly or through others).
bool wdrInsertsBlockOnPath(const WzGiDrawable* pReference, const WzGiPathNode* pPath)
{
    // A drawable without the block reference extension, or with a null block id, counts as not
    // recursive and keeps its node.
    const auto* pPE = dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pReference));
    if (!pPE) return false;
    const WzDbObjectId block = pPE->blockId(pReference);
    if (block.isNull()) return false;
    // The path is as deep as the vectorizer's nesting cap allows; the walk
    // is bounded all the same.
    std::uint32_t budget = 4096;
    for (const WzGiPathNode* p = pPath; p && budget > 0; p = p->parent(), --budget)
        if (p->persistentDrawableId() == block) return true;
    return false;
}

void wdrSetSerial(WzGsEntityNode& node, WzGiDrawable* pDrawable)
{
    node.setFlagBits(WzGsNode::kSerial, (pDrawable->drawableFlags() & kWdrParallel) == 0);
}
}  // namespace

WzGsWorldDrawRegen::WzGsWorldDrawRegen(WzGiWorldDraw& forward, WzGsBaseModel& model, WzGsReferenceImpl& list,
                                       const WzGiPathNode* pPath)
    : WzGsWorldListingDraw(forward, &WzGsWorldDrawRegen::drawNestedOf, this),
      m_model(model),
      m_list(list),
      m_pPath(pPath),
      m_pCursor(list.m_pFirst)
{
}

WzGsWorldDrawRegen::~WzGsWorldDrawRegen()
{
    // Nodes of the old list that were not met again stay behind the nodes
    // of this draw, those of erased entities last.
    std::uint32_t rest = 0;
    std::uint32_t restSerial = 0;
    // Read before the totals are overwritten below; it also bounds the walk over the leftover
    // nodes.
    const std::uint32_t oldCount = m_list.m_entityCount;
    WzGsEntityNode* pRestLast = nullptr;
    for (WzGsEntityNode* p = m_pCursor; p && rest < oldCount; p = p->nextEntity(0))
    {
        ++rest;
        if (p->flags() & WzGsNode::kSerial) ++restSerial;
        pRestLast = p;
    }
    // The side chain goes behind the last leftover node, else behind the tail, else it becomes the
    // whole list.
    if (m_pAsideFirst)
    {
        if (WzGsEntityNode* pEnd = pRestLast ? pRestLast : m_pTail)
            pEnd->setNextEntity(0, m_pAsideFirst);
        else
            m_list.m_pFirst = m_pAsideFirst;
        m_list.m_pLast = m_pAsideLast;
    }
    else if (!m_pCursor)
        m_list.m_pLast = m_pTail ? m_pTail : m_list.m_pLast;
    // With old nodes A, B, C and a draw of A, X, B, the count is 3 and C is the rest: the list
    // becomes A, X, B, C with 4 entities.
    m_list.m_entityCount = m_count + rest + m_asideCount;
    m_list.m_serialCount = m_serialCount + restSerial + m_asideSerial;
    // New nodes are not in the index yet.
    if (m_made > 0) m_list.m_flags |= WzGsReferenceImpl::kIndexStale;
}

void WzGsWorldDrawRegen::drawNestedOf(void* pData, WzGiDrawable* pDrawable)
{
    if (wdrAttributes(pDrawable) & kWdrNotListed) return;
    static_cast<WzGsWorldDrawRegen*>(pData)->drawNested(pDrawable);
}

// Null when the drawable asks for no node or when it would insert a block already on the path. A
// block reference gets a reference node only if the first view's device has the flag for them;
// otherwise it is a plain entity node.
WzGsEntityNode* WzGsWorldDrawRegen::makeNode(WzGiDrawable* pDrawable)
{
    const std::uint32_t attributes = wdrAttributes(pDrawable);
    if (!(attributes & kWdrWantsNode)) return nullptr;
    std::uint32_t kind = WzGsBaseModel::kEntityNode;
    const WzGsBaseVectorizeDevice* pDevice = m_model.firstViewDevice();
    bool multiple = false;
    if ((attributes & kWdrCompound) && pDevice && (pDevice->flags() & kGsDeviceBlockRefNodes) &&
        isBlockReference(pDrawable, &multiple))
        kind = multiple ? WzGsBaseModel::kMInsertBlockNode : WzGsBaseModel::kBlockReferenceNode;
    auto* pNode = static_cast<WzGsEntityNode*>(m_model.createNode(kind, pDrawable, false));
    pNode->setFlagBits(WzGsEntityNode::kInList, true);
    if (pNode->isReference() && wdrInsertsBlockOnPath(pDrawable, m_pPath))
    {
        // The node is given up before it is linked or counted, so the list never holds it.
        WzGsSharedRefDefinition::noteReferenceLeftOut();
        pNode->destroy();
        m_model.detachNode(pNode);
        return nullptr;
    }
    wdrSetSerial(*pNode, pDrawable);
    ++m_made;
    return pNode;
}

void WzGsWorldDrawRegen::link(WzGsEntityNode* pNode)
{
    // Old nodes still follow, so the list's last node stays as it is; only without a cursor does
    // the new node become the last.
    if (m_pCursor)
    {
        // Before the node expected next.
        pNode->setNextEntity(0, m_pCursor);
        if (m_pTail)
            m_pTail->setNextEntity(0, pNode);
        else
            m_list.m_pFirst = pNode;
    }
    else
    {
        pNode->setNextEntity(0, nullptr);
        if (m_pTail)
            m_pTail->setNextEntity(0, pNode);
        else
            m_list.m_pFirst = pNode;
        m_list.m_pLast = pNode;
    }
    m_pTail = pNode;
    ++m_count;
    if (pNode->flags() & WzGsNode::kSerial) ++m_serialCount;
}

// Takes out the run of erased nodes at the cursor and stops at the first live or non-persistent
// one. The tail, or the list's head while there is no tail, is led past each node taken.
void WzGsWorldDrawRegen::setErasedAside()
{
    // The old list's count bounds the walk: a damaged link cannot loop.
    for (std::uint32_t budget = m_list.m_entityCount; m_pCursor && budget > 0; --budget)
    {
        WzGsEntityNode* p = m_pCursor;
        if (!p->isPersistent() || !isIdErased(p->persistentId())) return;
        m_pCursor = p->nextEntity(0);
        if (m_pTail)
            m_pTail->setNextEntity(0, m_pCursor);
        else
            m_list.m_pFirst = m_pCursor;
        // Cut off from the old list, so the side chain ends here and not in live nodes.
        p->setNextEntity(0, nullptr);
        if (m_pAsideLast)
            m_pAsideLast->setNextEntity(0, p);
        else
            m_pAsideFirst = p;
        m_pAsideLast = p;
        ++m_asideCount;
        if (p->flags() & WzGsNode::kSerial) ++m_asideSerial;
    }
}

// Only the cursor's node is compared, with no search further down the list.
WzGsEntityNode* WzGsWorldDrawRegen::nodeAtCursor(const WzGiDrawable* pDrawable)
{
    setErasedAside();
    if (m_pCursor && m_pCursor->isPersistent() && m_pCursor->persistentId() == pDrawable->id()) return m_pCursor;
    return nullptr;
}

// Needs a cursor that is not null. No link changes, because the tail, or the head, already leads
// to the cursor's node.
void WzGsWorldDrawRegen::pass()
{
    m_pTail = m_pCursor;
    m_pCursor = m_pCursor->nextEntity(0);
    ++m_count;
    if (m_pTail->flags() & WzGsNode::kSerial) ++m_serialCount;
}

bool WzGsWorldDrawRegen::drawNested(WzGiDrawable* pDrawable)
{
    if (nodeAtCursor(pDrawable))
    {
        pass();
        return true;
    }
    // Created without moving the cursor, so the old node expected there can still match a later
    // drawable.
    WzGsEntityNode* pNode = makeNode(pDrawable);
    if (!pNode) return false;
    link(pNode);
    return true;
}
