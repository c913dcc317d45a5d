/*
 * Lists a block's entities through the base context and groups the nodes that are not serial into
 * runs, passing each run to the callback as soon as it is full; the destructor sends the last,
 * possibly empty, one.
 */
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegenMT.h"

#include <utility>

#include "graphics/gs/cache/WzGsEntityNode.h"

WzGsWorldDrawRegenMT::WzGsWorldDrawRegenMT(WzGiWorldDraw& forward, WzGsBaseModel& model, WzGsReferenceImpl& list,
                                           const WzGiPathNode* pPath, std::uint32_t batchSize, HandOver handOver)
    : WzGsWorldDrawRegen(forward, model, list, pPath), m_batchSize(batchSize), m_handOver(std::move(handOver))
{
}

WzGsWorldDrawRegenMT::~WzGsWorldDrawRegenMT()
{
    // A hand-over that fails cannot leave a destructor; the nodes stay
    // listed and are drawn on the listing thread.
    try
    {
        if (m_batchSize != 0) handOver(true);
    }
    catch (...)
    {
    }
}

void WzGsWorldDrawRegenMT::handOver(bool final)
{
    if (m_handOver && (m_pRunStart || final)) m_handOver(m_pRunStart, m_runStartIndex, m_runCount, final);
    m_pRunStart = nullptr;
    m_runCount = 0;
}

bool WzGsWorldDrawRegenMT::drawNested(WzGiDrawable* pDrawable)
{
    const bool listed = WzGsWorldDrawRegen::drawNested(pDrawable);
    if (!listed || m_batchSize == 0) return listed;
    ++m_total;
    WzGsEntityNode* pNode = tail();
    if (pNode->flags() & WzGsNode::kSerial) return true;
    ++m_parallelCount;
    if (!m_pRunStart)
    {
        m_pRunStart = pNode;
        // The index counts serial nodes too: with a batch of 2 and nodes parallel, serial,
        // parallel, parallel, the first run starts at 0 and the next at 3.
        m_runStartIndex = m_total - 1;
    }
    if (++m_runCount == m_batchSize) handOver(false);
    return true;
}
