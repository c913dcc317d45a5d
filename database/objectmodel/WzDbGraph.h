#pragma once
// A small directed graph of counted nodes that answers one question well:
// are there cycles, and which nodes lie on them. Cycle detection peels off,
// again and again, every node without incoming or without outgoing edges;
// what cannot be peeled lies on a cycle (or between cycles) and keeps its
// cycle edge lists filled. The reference graphs of drawings derive from it.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzDbGraph;
class WzDbGraphNode;

using WzDbGraphNodeArray = WzArray<WzDbGraphNode*>;
using WzDbGraphNodePtr = WzSmartPtr<WzDbGraphNode>;

class WzDbGraphNode : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbGraphNode)

    // Flag bits; the others (and kQueuedInCyclePass outside a pass) are the users'.
    enum : std::uint8_t
    {
        kQueuedInCyclePass = 0x04,
        kReferencedByRoot = 0x10,
    };

    WzDbGraphNode() = default;
    WzDbGraphNode(const WzDbGraphNode&) = delete;
    WzDbGraphNode& operator=(const WzDbGraphNode&) = delete;
    // Does not unlink the node: a graph holds a reference to each of its nodes.
    ~WzDbGraphNode() override = default;

    // A new counted node: no data, no flags, no edges, no owner.
    static WzDbGraphNodePtr createNode();
    // The creation function of the registered class.
    static WzRxObjectPtr pseudoConstructor();

    std::uint64_t userData() const noexcept { return m_userData; }
    void setUserData(std::uint64_t data) noexcept { m_userData = data; }
    std::uint8_t flags() const noexcept { return m_flags; }
    bool isFlagSet(std::uint8_t bits) const noexcept { return (m_flags & bits) != 0; }
    void setFlags(std::uint8_t bits) noexcept { m_flags |= bits; }
    void clearFlags(std::uint8_t bits) noexcept { m_flags &= std::uint8_t(~bits); }
    bool isReferencedByRoot() const noexcept { return isFlagSet(kReferencedByRoot); }

    WzDbGraph* owner() const noexcept { return m_pOwner; }
    // Nodes this one refers to, and nodes that refer to it (no references held).
    const WzDbGraphNodeArray& outgoing() const noexcept { return m_outgoing; }
    const WzDbGraphNodeArray& incoming() const noexcept { return m_incoming; }
    // After a cycle pass: the edges that remain among the nodes of cycles.
    const WzDbGraphNodeArray& cycleOutgoing() const noexcept { return m_cycleOutgoing; }
    const WzDbGraphNodeArray& cycleIncoming() const noexcept { return m_cycleIncoming; }
    // Whether the last cycle pass left the node on a cycle or between cycles.
    bool isInCycle() const noexcept { return !m_cycleOutgoing.isEmpty() || !m_cycleIncoming.isEmpty(); }

    // Adds the edge to pOther through the owner and marks the owner's cycles
    // stale (also when the edge existed). 187 without an owner.
    void linkTo(WzDbGraphNode* pOther);
    // Removes every edge into and out of the node. 187 without an owner.
    void unlinkAll();

private:
    friend class WzDbGraph;

    std::uint64_t m_userData = 0;
    std::uint8_t m_flags = 0;
    WzDbGraphNodeArray m_outgoing;
    WzDbGraphNodeArray m_incoming;
    WzDbGraph* m_pOwner = nullptr;
    WzDbGraphNodeArray m_cycleOutgoing;
    WzDbGraphNodeArray m_cycleIncoming;
};

class WzDbGraph
{
public:
    WzDbGraph() = default;
    WzDbGraph(const WzDbGraph&) = delete;
    WzDbGraph& operator=(const WzDbGraph&) = delete;
    // Releases the nodes (see releaseNodes).
    virtual ~WzDbGraph();

    // True when at least one node lies on a cycle; recomputes first when the
    // cycle information is stale. pStart (may be null) is seeded first and must
    // belong to this graph (187, raised after the cycle lists were emptied; the
    // graph then stays stale). 9 when the work stack cannot be made.
    virtual bool detectCycles(WzDbGraphNode* pStart = nullptr);

    // The first node added, or null.
    WzDbGraphNode* rootNode() const noexcept;
    std::uint32_t numNodes() const noexcept { return m_nodes.length(); }
    WzDbGraphNode* node(std::uint32_t index) const { return m_nodes.getAt(index); }
    bool isCyclesDirty() const noexcept { return m_cyclesDirty != 0; }
    void setCyclesDirty() noexcept { m_cyclesDirty = 1; }
    // Number of nodes known to lie outside every cycle.
    std::uint32_t peeledCount() const noexcept { return m_peeledCount; }
    // Grows whenever a node joins or leaves the graph, or a node's lookup key
    // changes: derived graphs keep lookup tables valid by it.
    std::uint64_t revision() const noexcept { return m_revision; }
    void noteNodesChanged() noexcept { ++m_revision; }

    // Takes a reference to a node without an owner (187 when it has one, 20
    // for null) and makes this graph its owner.
    void appendNode(WzDbGraphNode* pNode);
    // Unlinks the node, gives up its ownership and releases the graph's
    // reference. 20 for null, 187 when the node is not in this graph.
    void eraseNode(WzDbGraphNode* pNode);
    // Adds the edge pFrom -> pTo once; an edge from the root marks pTo as
    // referenced by the root. 20 for null nodes, 187 for nodes of another graph.
    void linkNodes(WzDbGraphNode* pFrom, WzDbGraphNode* pTo);
    // Drops every node: owners, edges and cycle lists are cleared before the
    // references are released, so no surviving node points at a freed one.
    void releaseNodes();
    // Empties the cycle lists of every node.
    void resetCycleLists();

private:
    std::uint8_t m_cyclesDirty = 0;
    std::uint32_t m_peeledCount = 0;
    std::uint64_t m_revision = 0;
    WzDbGraphNodeArray m_nodes;
};
