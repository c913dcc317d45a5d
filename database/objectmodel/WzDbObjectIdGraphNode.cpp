#include "database/objectmodel/WzDbObjectIdGraphNode.h"

#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectIdGraphNode, WzDbGraphNode, WzDbObjectIdGraphNode)
WZ_DB_DEFINE_CREATOR(WzDbObjectIdGraphNode, &WzDbObjectIdGraphNode::pseudoConstructor)

WzDbObjectIdGraphNodePtr WzDbObjectIdGraphNode::createNode(const WzDbObjectId& id)
{
    return WzRxObjectImpl<WzDbObjectIdGraphNode>::createObject(id);
}

WzRxObjectPtr WzDbObjectIdGraphNode::pseudoConstructor()
{
    return WzRxObjectPtr(createNode());
}

WzDbObjectIdGraphNode* findNodeByObjectId(const WzDbGraph& graph, const WzDbObjectId& id)
{
    for (std::uint32_t i = 0; i < graph.numNodes(); ++i)
    {
        // The graph may mix node kinds; the C++ type decides, so the search
        // also works while the class is not registered.
        auto* pNode = dynamic_cast<WzDbObjectIdGraphNode*>(graph.node(i));
        if (pNode && pNode->nodeObjectId() == id) return pNode;
    }
    return nullptr;
}
