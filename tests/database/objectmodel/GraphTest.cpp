// Graphs of counted nodes: edges, the root's references, cycle detection by
// peeling, the counts kept for clean graphs, and errors.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/objectmodel/WzDbGraph.h"

namespace
{
// A graph whose nodes the test names by letters; the test keeps its own
// reference to every node.
class GraphTest : public ::testing::Test
{
protected:
    WzDbGraphNode* add(char name)
    {
        WzDbGraphNodePtr p = WzDbGraphNode::createNode();
        p->setUserData(std::uint64_t(name));
        m_graph.appendNode(p.get());
        m_nodes[name] = p;
        return p.get();
    }
    // Adds the nodes of "ab bc ca" style edge lists as needed and links them.
    void edges(const char* spec)
    {
        for (const char* p = spec; p[0] && p[1]; p += (p[2] ? 3 : 2))
        {
            WzDbGraphNode* from = m_nodes.count(p[0]) ? m_nodes[p[0]].get() : add(p[0]);
            WzDbGraphNode* to = m_nodes.count(p[1]) ? m_nodes[p[1]].get() : add(p[1]);
            m_graph.linkNodes(from, to);
        }
    }
    WzDbGraphNode* n(char name) { return m_nodes.at(name).get(); }
    static WzDbGraphNodeArray list(std::initializer_list<WzDbGraphNode*> nodes)
    {
        WzDbGraphNodeArray a;
        for (WzDbGraphNode* p : nodes) a.append(p);
        return a;
    }
    // Names of the nodes the last pass left on cycles, in node order.
    std::string inCycles() const
    {
        std::string s;
        for (std::uint32_t i = 0; i < m_graph.numNodes(); ++i)
            if (m_graph.node(i)->isInCycle()) s += char(m_graph.node(i)->userData());
        return s;
    }

    std::map<char, WzDbGraphNodePtr> m_nodes;
    WzDbGraph m_graph;
};

TEST_F(GraphTest, CycleDetectionPeelsEverythingOutsideCycles)
{
    struct Case
    {
        const char* edges;
        bool cycles;
        const char* onCycles;  // nodes in order of first appearance
    };
    const Case cases[] = {
        {"rb bc cd", false, ""},
        {"ra ab bc ca cd", true, "abc"},
        {"ra aa", true, "a"},                     // a loop on itself
        {"ra ab ba bx xc cd dc", true, "abxcd"},  // x lies between two cycles
        {"ra ab ba xa", true, "ab"},              // edges into a cycle from outside
        {"ab bc ac", false, ""},                  // two paths to one node are no cycle
        {"ra ab bc cb bd", true, "bc"},
    };
    for (const Case& c : cases)
    {
        m_graph.releaseNodes();
        m_nodes.clear();
        edges(c.edges);
        EXPECT_TRUE(m_graph.isCyclesDirty()) << c.edges;
        EXPECT_EQ(m_graph.detectCycles(), c.cycles) << c.edges;
        EXPECT_FALSE(m_graph.isCyclesDirty()) << c.edges;
        EXPECT_EQ(inCycles(), c.onCycles) << c.edges;
        EXPECT_EQ(m_graph.peeledCount(), m_graph.numNodes() - std::string(c.onCycles).size()) << c.edges;
        for (std::uint32_t i = 0; i < m_graph.numNodes(); ++i)
            EXPECT_FALSE(m_graph.node(i)->isFlagSet(WzDbGraphNode::kQueuedInCyclePass)) << c.edges;
        // A second question needs no new pass and gives the same answer.
        EXPECT_EQ(m_graph.detectCycles(), c.cycles) << c.edges;
    }
}

TEST_F(GraphTest, CycleListsKeepTheEdgesAmongCycleNodes)
{
    edges("ra ab bc ca cd");
    ASSERT_TRUE(m_graph.detectCycles(n('b')));
    EXPECT_EQ(n('a')->cycleOutgoing(), list({n('b')}));
    EXPECT_EQ(n('a')->cycleIncoming(), list({n('c')}));
    EXPECT_EQ(n('c')->cycleOutgoing(), list({n('a')}));
    // The full edge lists are untouched by the pass.
    EXPECT_EQ(n('c')->outgoing().length(), 2u);
    EXPECT_EQ(n('a')->incoming().length(), 2u);
}

TEST_F(GraphTest, EdgesAndTheRootsReferences)
{
    edges("ra rb ab");
    EXPECT_EQ(m_graph.rootNode(), n('r'));
    EXPECT_TRUE(n('a')->isReferencedByRoot());
    EXPECT_TRUE(n('b')->isReferencedByRoot());
    EXPECT_FALSE(n('r')->isReferencedByRoot());
    EXPECT_EQ(n('b')->incoming().length(), 2u);

    // A repeated edge is not added again and leaves a clean graph clean;
    // linkTo marks the cycles stale all the same.
    m_graph.detectCycles();
    m_graph.linkNodes(n('a'), n('b'));
    EXPECT_EQ(n('a')->outgoing().length(), 1u);
    EXPECT_FALSE(m_graph.isCyclesDirty());
    n('a')->linkTo(n('b'));
    EXPECT_EQ(n('a')->outgoing().length(), 1u);
    EXPECT_TRUE(m_graph.isCyclesDirty());

    n('a')->unlinkAll();
    EXPECT_TRUE(n('a')->outgoing().isEmpty());
    EXPECT_TRUE(n('a')->incoming().isEmpty());
    EXPECT_EQ(n('r')->outgoing(), list({n('b')}));
    EXPECT_EQ(n('b')->incoming(), list({n('r')}));
}

TEST_F(GraphTest, CleanGraphsKeepTheirCountOnAppendAndErase)
{
    edges("ra ab ba bc");
    ASSERT_TRUE(m_graph.detectCycles());
    EXPECT_EQ(m_graph.peeledCount(), 2u);
    add('x');
    EXPECT_FALSE(m_graph.isCyclesDirty());
    EXPECT_EQ(m_graph.peeledCount(), 3u);
    m_graph.eraseNode(n('c'));
    EXPECT_FALSE(m_graph.isCyclesDirty());
    EXPECT_EQ(m_graph.peeledCount(), 2u);
    EXPECT_TRUE(m_graph.detectCycles());

    // Erasing a node of a cycle makes the graph stale; the next pass finds none.
    m_graph.eraseNode(n('b'));
    EXPECT_TRUE(m_graph.isCyclesDirty());
    EXPECT_FALSE(m_graph.detectCycles());
    EXPECT_EQ(m_graph.peeledCount(), m_graph.numNodes());
    // Unlinking a node that had cycle lists also makes the graph stale.
    edges("ax xa");
    ASSERT_TRUE(m_graph.detectCycles());
    n('x')->unlinkAll();
    EXPECT_TRUE(m_graph.isCyclesDirty());
    EXPECT_FALSE(m_graph.detectCycles());
}

TEST_F(GraphTest, LongRingAndChainWithoutRecursion)
{
    std::vector<WzDbGraphNodePtr> nodes;
    for (int i = 0; i < 20000; ++i)
    {
        nodes.push_back(WzDbGraphNode::createNode());
        m_graph.appendNode(nodes.back().get());
        if (i > 0) m_graph.linkNodes(nodes[i - 1].get(), nodes[i].get());
    }
    EXPECT_FALSE(m_graph.detectCycles());
    m_graph.linkNodes(nodes.back().get(), nodes.front().get());
    EXPECT_TRUE(m_graph.detectCycles());
    EXPECT_EQ(m_graph.peeledCount(), 0u);
    m_graph.eraseNode(nodes[10000].get());
    EXPECT_FALSE(m_graph.detectCycles());
}

TEST_F(GraphTest, Errors)
{
    edges("ab");
    WzDbGraph other;
    WzDbGraphNodePtr foreign = WzDbGraphNode::createNode();
    other.appendNode(foreign.get());
    WzDbGraphNodePtr loose = WzDbGraphNode::createNode();

    EXPECT_EQ(thrownCode([&] { m_graph.appendNode(foreign.get()); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { m_graph.appendNode(nullptr); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { m_graph.eraseNode(nullptr); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { m_graph.eraseNode(foreign.get()); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { m_graph.eraseNode(loose.get()); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { m_graph.linkNodes(n('a'), nullptr); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { m_graph.linkNodes(n('a'), foreign.get()); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { m_graph.linkNodes(loose.get(), n('a')); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { loose->linkTo(n('a')); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { loose->unlinkAll(); }), eInvalidOwnerObject);
    EXPECT_TRUE(n('a')->outgoing().length() == 1 && foreign->incoming().isEmpty());

    // A foreign start node is found only after the lists were emptied; the
    // graph stays stale and a later pass works.
    edges("ba");
    ASSERT_TRUE(m_graph.detectCycles());
    m_graph.setCyclesDirty();
    EXPECT_EQ(thrownCode([&] { m_graph.detectCycles(foreign.get()); }), eInvalidOwnerObject);
    EXPECT_TRUE(m_graph.isCyclesDirty());
    EXPECT_EQ(inCycles(), "");
    EXPECT_TRUE(m_graph.detectCycles(n('a')));
    EXPECT_EQ(inCycles(), "ab");
}

TEST_F(GraphTest, NodesThatOutliveTheirGraphPointNowhere)
{
    WzDbGraphNodePtr kept;
    {
        WzDbGraph graph;
        WzDbGraphNodePtr a = WzDbGraphNode::createNode();
        kept = WzDbGraphNode::createNode();
        graph.appendNode(a.get());
        graph.appendNode(kept.get());
        graph.linkNodes(a.get(), kept.get());
        graph.linkNodes(kept.get(), a.get());
        graph.detectCycles();
        EXPECT_EQ(kept->referenceCount(), 2u);
    }
    // The other node is freed; the survivor keeps no pointer to it or the graph.
    EXPECT_EQ(kept->referenceCount(), 1u);
    EXPECT_EQ(kept->owner(), nullptr);
    EXPECT_TRUE(kept->incoming().isEmpty() && kept->outgoing().isEmpty() && !kept->isInCycle());
    m_graph.appendNode(kept.get());

    // An erased node can join another graph.
    WzDbGraph other;
    m_graph.eraseNode(kept.get());
    EXPECT_EQ(kept->owner(), nullptr);
    other.appendNode(kept.get());
    EXPECT_EQ(other.rootNode(), kept.get());
}

class GraphNodeClassTest : public ObjectModelTest
{
};

TEST_F(GraphNodeClassTest, RegisteredClassCreatesEmptyNodes)
{
    WzDbGraphNode::rxInit();
    WzSmartPtr<WzDbGraphNode> p = createInstance<WzDbGraphNode>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->referenceCount(), 1u);
    EXPECT_EQ(p->userData(), 0u);
    EXPECT_EQ(p->flags(), 0u);
    EXPECT_EQ(p->owner(), nullptr);
    EXPECT_EQ(p->dynamicClass(), WzDbGraphNode::desc());
    WzDbGraphNode::rxUninit();
}

} // namespace
