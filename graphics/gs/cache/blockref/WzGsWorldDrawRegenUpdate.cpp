#include "graphics/gs/cache/blockref/WzGsWorldDrawRegenUpdate.h"

#include <algorithm>

#include "gi/WzGiDrawable.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/errors/WzError.h"

namespace
{
// Drawable flag: the drawable may be drawn on any thread.
constexpr std::uint32_t kWdruParallel = 0x2;
// Awareness of a node recorded on every update: it may draw next time.
constexpr std::uint32_t kWdruEveryUpdate = 0x80000;
// Awareness that leaves an empty node out in any pass (regeneration type
// and render mode): other dependencies only in the last viewport's pass.
constexpr std::uint32_t kWdruHarmless = 0x2 | 0x4;
}  // namespace

WzGsWorldDrawRegenUpdate::WzGsWorldDrawRegenUpdate(WzGsUpdateContext& context, WzGsBaseModel& model,
                                                   WzGsReferenceImpl& list, WzSiSpatialIndex* pIndex)
    : WzGsWorldDrawRegen(context.vectorizer().giVectorizer(), model, list,
                         context.vectorizer().giVectorizer().currentGiPath()),
      m_context(context),
      m_pIndex(pIndex),
      m_viewIndex(context.view() ? context.view()->viewportIndexFor(&model) : 0u),
      m_lastViewport(context.root().isLastViewport())
{
}

bool WzGsWorldDrawRegenUpdate::updateNode(WzGsEntityNode& node)
{
    WzGsCacheVectorizer& vect = m_context.vectorizer();
    node.update(m_context, nullptr, m_pIndex);
    // The worker gave up the node this content is recorded for: a reference
    // left unanswered may draw contents another worker still records, which
    // nothing here may read. The whole recording is drawn again later.
    if (vect.unitGivenUp()) return false;
    // Recorded for a shared definition while the view culls: what the
    // culling object would not show wholly gives the recording up.
    if (WzGeExtents3d box; node.extentsInView(nullptr, box)) vect.cullRecorded(box);
    if (WzGsUpdateState* pState = m_context.currentState())
    {
        const WzGsSharedRefChain* pChain = pState->sharedChain();
        // A chain given up while this content records: what is gathered
        // under the state can no longer be shared.
        if (pChain && pChain->root()->isMarked()) pState->setShareable(false);
        if (!pState->isShareable())
        {
            m_awareness |= vect.awareFlags();
            return false;
        }
    }
    std::uint32_t aware = 0;
    if (dependenciesInView(node, m_viewIndex, aware)) m_awareness |= aware;
    m_maxLineweightIndex = std::max(m_maxLineweightIndex, node.maxLineweight());
    addNodeExtents(m_extents, node);
    return true;
}

bool WzGsWorldDrawRegenUpdate::dependenciesInView(const WzGsEntityNode& node, std::uint32_t viewIndex,
                                                  std::uint32_t& aware)
{
    try
    {
        aware = node.awareFlags(viewIndex) & ~std::uint32_t(WzGsEntityNode::kAwareRecorded);
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

void WzGsWorldDrawRegenUpdate::addNodeExtents(WzGeExtents3d& extents, const WzGsEntityNode& node)
{
    WzGeExtents3d box;
    if (!node.extentsInView(nullptr, box) || !box.isValidExtents()) return;
    if (extents.isValidExtents())
        extents.addExtents(box);
    else
        extents = box;
}

bool WzGsWorldDrawRegenUpdate::leavesOut(std::uint32_t aware, bool lastViewport) noexcept
{
    if (aware & kWdruEveryUpdate) return false;
    return lastViewport || (aware & ~kWdruHarmless) == 0;
}

bool WzGsWorldDrawRegenUpdate::leftOut(WzGsEntityNode& node) const
{
    if (!node.isEmpty()) return false;
    std::uint32_t aware = 0;
    if (!dependenciesInView(node, m_viewIndex, aware)) return false;  // nothing known for the view: kept
    if (!leavesOut(aware, m_lastViewport)) return false;
    // A recording that went by layers may show when one of them thaws.
    const WzGsEntityNode::MetafilePtr pRecording = node.metafileForDisplay(m_context.view());
    if (!pRecording) return true;
    if (pRecording->layersUnknown || pRecording->pOwnLayer) return false;
    for (const WzGsEntityNode::LayerEntry& entry : pRecording->entries)
        if (entry.pLayer) return false;
    return true;
}

bool WzGsWorldDrawRegenUpdate::drop(WzGsEntityNode* pNode)
{
    if (pNode->hasPerViewportLinks()) throw WzError_InvalidIndex();
    // While workers regenerate, the node is deleted on the calling thread
    // when they have left.
    WzGsMtContext* pMt = m_context.root().mtContext();
    if (pMt && !pMt->retireNode(pNode)) return false;
    if (m_pIndex && (pNode->flags() & WzGsEntityNode::kInSpatialIndex)) m_pIndex->remove(pNode);
    pNode->setFlagBits(WzGsEntityNode::kInList, false);
    if (!pMt)
    {
        pNode->destroy();
        delete pNode;
    }
    m_nodesDropped = true;
    return true;
}

bool WzGsWorldDrawRegenUpdate::drawNested(WzGiDrawable* pDrawable)
{
    if (WzGsEntityNode* pNode = nodeAtCursor(pDrawable))
    {
        if (pNode->hasPerViewportLinks()) throw WzError_InvalidIndex();
        pNode->setFlagBits(WzGsNode::kSerial, (pDrawable->drawableFlags() & kWdruParallel) == 0);
        updateNode(*pNode);
        pass();
        return true;
    }
    WzGsEntityNode* pNode = makeNode(pDrawable);
    if (!pNode) return false;
    bool updated = false;
    try
    {
        updated = updateNode(*pNode);
    }
    catch (...)
    {
        // Not linked yet, the node belongs to no list: it goes with the
        // failure (a walk of the block that meets the entity again makes it
        // again).
        try
        {
            drop(pNode);
        }
        catch (...)
        {
            // A node with links per viewport is not dropped here: the
            // failure that passes on is the node's own.
        }
        throw;
    }
    if (updated && leftOut(*pNode))
    {
        std::uint32_t aware = 0;
        dependenciesInView(*pNode, m_viewIndex, aware);  // known: leftOut asked
        if (drop(pNode))
        {
            m_droppedAwareness |= aware;
            return false;
        }
    }
    link(pNode);
    return true;
}
