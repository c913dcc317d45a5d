#pragma once
// A graph node that stands for a database object: graphs built over objects
// (references between blocks, objects a purge still needs) find their nodes
// by the object's id.

#include "runtime/values/WzDbObjectId.h"
#include "database/objectmodel/WzDbGraph.h"

class WzDbObjectIdGraphNode;
using WzDbObjectIdGraphNodePtr = WzSmartPtr<WzDbObjectIdGraphNode>;

class WzDbObjectIdGraphNode : public WzDbGraphNode
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectIdGraphNode)

    WzDbObjectIdGraphNode() = default;
    explicit WzDbObjectIdGraphNode(const WzDbObjectId& id) : m_nodeObjectId(id) {}

    // A new counted node for the id (null by default), without edges or owner.
    static WzDbObjectIdGraphNodePtr createNode(const WzDbObjectId& id = WzDbObjectId());
    // The creation function of the registered class: a node with the null id.
    static WzRxObjectPtr pseudoConstructor();

    const WzDbObjectId& nodeObjectId() const noexcept { return m_nodeObjectId; }
    void setNodeObjectId(const WzDbObjectId& id) noexcept { m_nodeObjectId = id; }

private:
    WzDbObjectId m_nodeObjectId;
};

// The first node of the graph, from the start, that carries the id; nodes of
// other kinds are passed over. Null when there is none.
WzDbObjectIdGraphNode* findNodeByObjectId(const WzDbGraph& graph, const WzDbObjectId& id);
