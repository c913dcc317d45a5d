// Graph nodes that carry object ids: the registered class and the lookup of a
// node by its id in a graph of mixed nodes.

#include <gtest/gtest.h>

#include "database/ObjectModelFixture.h"
#include "database/registry/WzDbClassTable.h"
#include "database/objectmodel/WzDbObjectIdGraphNode.h"

namespace object_id_graph_node_test
{
class ObjectIdGraphNodeTest : public ObjectModelTest
{
protected:
    WzDbObjectId id(std::uint64_t handle) { return m_pDb->objectIdForHandle(WzDbHandle(handle), true); }
};

TEST_F(ObjectIdGraphNodeTest, RegisteredClassCreatesNodesWithTheNullId)
{
    WzDbGraphNode::rxInit();
    wzDbRegisterClass(WzDbClass::WzDbObjectIdGraphNode);
    {
        ASSERT_NE(WzDbObjectIdGraphNode::desc(), nullptr);
        EXPECT_EQ(WzDbObjectIdGraphNode::desc()->parentClass(), WzDbGraphNode::desc());
        EXPECT_FALSE(wzDbClassIsPlaceholder(WzDbClass::WzDbObjectIdGraphNode));

        WzDbObjectIdGraphNodePtr p = createInstance<WzDbObjectIdGraphNode>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->referenceCount(), 1u);
        EXPECT_TRUE(p->nodeObjectId().isNull());
        EXPECT_EQ(p->userData(), 0u);
        EXPECT_EQ(p->owner(), nullptr);
        EXPECT_EQ(p->dynamicClass(), WzDbObjectIdGraphNode::desc());
        // The node answers both its own class and the plain node's.
        EXPECT_TRUE(hasProtocol<WzDbGraphNode>(p.get()));

        // A plain node is not an object-id node.
        WzDbGraphNodePtr plain = WzDbGraphNode::createNode();
        EXPECT_FALSE(hasProtocol<WzDbObjectIdGraphNode>(plain.get()));
    }
    WzDbObjectIdGraphNode::rxUninit();
    WzDbGraphNode::rxUninit();
    EXPECT_EQ(WzDbObjectIdGraphNode::desc(), nullptr);
}

TEST_F(ObjectIdGraphNodeTest, FindsTheFirstNodeCarryingTheId)
{
    const WzDbObjectId a = id(0x20), b = id(0x21), missing = id(0x22);
    WzDbGraph graph;
    // A plain node first (its user data must not be mistaken for an id), then
    // two nodes for b: the earlier one is found.
    WzDbGraphNodePtr plain = WzDbGraphNode::createNode();
    plain->setUserData(reinterpret_cast<std::uintptr_t>(b.stub()));
    WzDbObjectIdGraphNodePtr na = WzDbObjectIdGraphNode::createNode(a);
    WzDbObjectIdGraphNodePtr nb1 = WzDbObjectIdGraphNode::createNode(b);
    WzDbObjectIdGraphNodePtr nb2 = WzDbObjectIdGraphNode::createNode(b);
    for (WzDbGraphNode* p : {static_cast<WzDbGraphNode*>(plain.get()), static_cast<WzDbGraphNode*>(na.get()),
                             static_cast<WzDbGraphNode*>(nb1.get()), static_cast<WzDbGraphNode*>(nb2.get())})
        graph.appendNode(p);

    EXPECT_EQ(findNodeByObjectId(graph, a), na.get());
    EXPECT_EQ(findNodeByObjectId(graph, b), nb1.get());
    EXPECT_EQ(findNodeByObjectId(graph, missing), nullptr);
    EXPECT_EQ(findNodeByObjectId(WzDbGraph(), a), nullptr);

    // The nodes take part in cycle detection like any node.
    graph.linkNodes(na.get(), nb1.get());
    graph.linkNodes(nb1.get(), na.get());
    EXPECT_TRUE(graph.detectCycles());
    EXPECT_TRUE(na->isInCycle());
    EXPECT_FALSE(nb2->isInCycle());

    nb1->setNodeObjectId(missing);
    EXPECT_EQ(findNodeByObjectId(graph, b), nb2.get());
    EXPECT_EQ(findNodeByObjectId(graph, missing), nb1.get());
}

} // namespace object_id_graph_node_test
