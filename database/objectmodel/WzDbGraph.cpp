/*
 * Keeps a directed graph in which each edge is stored at both ends, in the outgoing list of one
 * node and the incoming list of the other, and finds its cycles on demand. A new link marks the
 * cycle result stale; detectCycles then copies the edge lists into the cycle lists and eats those
 * away, leaving the real edges alone. The count of peeled nodes is kept up as nodes come and go,
 * so a result that is not stale is answered without a new pass.
 */
#include "database/objectmodel/WzDbGraph.h"

#include <new>

#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzDbGraphNode, WzRxObject, &WzDbGraphNode::pseudoConstructor)

namespace
{
// Removes the first occurrence of p from the array; nothing when absent.
void removeFirst(WzDbGraphNodeArray& nodes, WzDbGraphNode* p)
{
    nodes.remove(p);
}

void clearAll(WzDbGraphNodeArray& nodes)
{
    if (!nodes.isEmpty()) nodes.clear();
}
} // namespace

// ------------------------------------------------------------------ node

WzDbGraphNodePtr WzDbGraphNode::createNode()
{
    return WzRxObjectImpl<WzDbGraphNode>::createObject();
}

WzRxObjectPtr WzDbGraphNode::pseudoConstructor()
{
    return WzRxObjectPtr(createNode());
}

void WzDbGraphNode::linkTo(WzDbGraphNode* pOther)
{
    if (!m_pOwner) throw WzError(eInvalidOwnerObject);
    WzDbGraph* pOwner = m_pOwner;
    pOwner->linkNodes(this, pOther);
    pOwner->setCyclesDirty();
}

void WzDbGraphNode::unlinkAll()
{
    if (!m_pOwner) throw WzError(eInvalidOwnerObject);
    // Edges of a peeled node take no part in a cycle, so dropping them leaves the cycle result
    // true; only a node left over by the last pass makes it stale. The owner must still be set
    // here, so eraseNode clears it after this call.
    if (!m_pOwner->isCyclesDirty() && isInCycle()) m_pOwner->setCyclesDirty();
    while (!m_incoming.isEmpty())
    {
        removeFirst(m_incoming.last()->m_outgoing, this);
        m_incoming.removeLast();
    }
    while (!m_outgoing.isEmpty())
    {
        removeFirst(m_outgoing.last()->m_incoming, this);
        m_outgoing.removeLast();
    }
}

// ------------------------------------------------------------------ graph

WzDbGraph::~WzDbGraph()
{
    releaseNodes();
}

WzDbGraphNode* WzDbGraph::rootNode() const noexcept
{
    return m_nodes.isEmpty() ? nullptr : m_nodes.begin()[0];
}

void WzDbGraph::appendNode(WzDbGraphNode* pNode)
{
    if (!pNode) throw WzError(eNullObjectPointer);
    if (pNode->m_pOwner) throw WzError(eInvalidOwnerObject);
    m_nodes.append(pNode);
    pNode->m_pOwner = this;
    pNode->addReference();
    // A new node has no edges and counts as peeled at once: with 3 of 3 peeled, a fourth gives 4
    // of 4 and still no cycle.
    ++m_peeledCount;
    ++m_revision;
}

void WzDbGraph::eraseNode(WzDbGraphNode* pNode)
{
    if (!pNode) throw WzError(eNullObjectPointer);
    if (pNode->m_pOwner != this || !m_nodes.contains(pNode)) throw WzError(eInvalidOwnerObject);
    m_nodes.remove(pNode);
    ++m_revision;
    pNode->unlinkAll();
    // The node may be freed below: its neighbours' cycle lists must not keep
    // pointing at it (they are stale now anyway).
    for (WzDbGraphNode* pOther : WzDbGraphNodeArray(pNode->m_cycleIncoming)) removeFirst(pOther->m_cycleOutgoing, pNode);
    for (WzDbGraphNode* pOther : WzDbGraphNodeArray(pNode->m_cycleOutgoing)) removeFirst(pOther->m_cycleIncoming, pNode);
    clearAll(pNode->m_cycleIncoming);
    clearAll(pNode->m_cycleOutgoing);
    pNode->m_pOwner = nullptr;
    // When the result is not stale here the node was a peeled one, so it leaves the count too: 5
    // nodes with 3 peeled become 4 with 2, and the 2 on the cycle still show. When stale, the next
    // pass counts afresh.
    if (m_cyclesDirty == 0 && m_peeledCount > 0) --m_peeledCount;
    // May free the node, so nothing touches it afterwards.
    pNode->releaseReference();
}

void WzDbGraph::linkNodes(WzDbGraphNode* pFrom, WzDbGraphNode* pTo)
{
    if (!pFrom || !pTo) throw WzError(eNullObjectPointer);
    if (pFrom->m_pOwner != this || pTo->m_pOwner != this) throw WzError(eInvalidOwnerObject);
    if (pFrom->m_outgoing.contains(pTo)) return;
    pFrom->m_outgoing.append(pTo);
    if (pFrom == rootNode()) pTo->setFlags(WzDbGraphNode::kReferencedByRoot);
    pTo->m_incoming.append(pFrom);
    m_cyclesDirty = 1;
}

void WzDbGraph::releaseNodes()
{
    // Edges only ever join nodes of one graph, so clearing every node's lists
    // leaves no pointer to a node that is freed below.
    for (WzDbGraphNode* pNode : m_nodes)
    {
        pNode->m_pOwner = nullptr;
        clearAll(pNode->m_outgoing);
        clearAll(pNode->m_incoming);
        clearAll(pNode->m_cycleOutgoing);
        clearAll(pNode->m_cycleIncoming);
    }
    // The member list is emptied before the references go, so the graph no longer lists a node
    // while it is being freed.
    const WzDbGraphNodeArray nodes = m_nodes;
    m_nodes = WzDbGraphNodeArray();
    ++m_revision;
    for (WzDbGraphNode* pNode : nodes) pNode->releaseReference();
}

void WzDbGraph::resetCycleLists()
{
    for (WzDbGraphNode* pNode : m_nodes)
    {
        clearAll(pNode->m_cycleOutgoing);
        clearAll(pNode->m_cycleIncoming);
    }
}

bool WzDbGraph::detectCycles(WzDbGraphNode* pStart)
{
    if (m_cyclesDirty)
    {
        // The size test below lets 536,870,909 nodes pass and refuses one more.
        const std::uint32_t nNodes = m_nodes.length();
        // The stack holds at most every node once (a node is queued once per pass).
        if (std::uint64_t(nNodes) * 8 + 16 > 0xFFFFFFFFull) throw WzError(eOutOfMemory);
        WzDbGraphNodeArray stack;
        try
        {
            stack.reserve(nNodes);
        }
        catch (const std::bad_alloc&)
        {
            throw WzError(eOutOfMemory);
        }
        m_peeledCount = 0;
        resetCycleLists();
        if (pStart && pStart->m_pOwner != this) throw WzError(eInvalidOwnerObject);

        // Every node gets its full lists before the first one is peeled. pStart is seeded twice,
        // which only copies the same lists again, as the queued flag keeps it from being stacked a
        // second time.
        auto seed = [&stack](WzDbGraphNode* pNode)
        {
            pNode->m_cycleIncoming = pNode->m_incoming;
            pNode->m_cycleOutgoing = pNode->m_outgoing;
            if (!pNode->isFlagSet(WzDbGraphNode::kQueuedInCyclePass) &&
                (pNode->m_cycleIncoming.isEmpty() || pNode->m_cycleOutgoing.isEmpty()))
            {
                stack.append(pNode);
                pNode->setFlags(WzDbGraphNode::kQueuedInCyclePass);
            }
        };
        auto queueIfPeelable = [&stack](WzDbGraphNode* pNode)
        {
            if (!pNode->isFlagSet(WzDbGraphNode::kQueuedInCyclePass) &&
                (pNode->m_cycleIncoming.isEmpty() || pNode->m_cycleOutgoing.isEmpty()))
            {
                stack.append(pNode);
                pNode->setFlags(WzDbGraphNode::kQueuedInCyclePass);
            }
        };

        if (pStart) seed(pStart);
        for (WzDbGraphNode* pNode : WzDbGraphNodeArray(m_nodes)) seed(pNode);

        while (!stack.isEmpty())
        {
            ++m_peeledCount;
            WzDbGraphNode* pPeeled = stack.last();
            stack.removeLast();
            pPeeled->clearFlags(WzDbGraphNode::kQueuedInCyclePass);
            // Peeling takes the node out of its neighbours' lists; a neighbour whose list on one
            // side runs empty becomes peelable in turn. With A -> B -> C -> A and C -> D -> E, E
            // goes first, then D, and A, B and C stay.
            while (!pPeeled->m_cycleIncoming.isEmpty())
            {
                WzDbGraphNode* pOther = pPeeled->m_cycleIncoming.last();
                removeFirst(pOther->m_cycleOutgoing, pPeeled);
                queueIfPeelable(pOther);
                pPeeled->m_cycleIncoming.removeLast();
            }
            while (!pPeeled->m_cycleOutgoing.isEmpty())
            {
                WzDbGraphNode* pOther = pPeeled->m_cycleOutgoing.last();
                removeFirst(pOther->m_cycleIncoming, pPeeled);
                queueIfPeelable(pOther);
                pPeeled->m_cycleOutgoing.removeLast();
            }
        }
        m_cyclesDirty = 0;
    }
    // For that example the answer is 2 < 5, true; an empty graph gives 0 < 0, false.
    return m_peeledCount < m_nodes.length();
}
