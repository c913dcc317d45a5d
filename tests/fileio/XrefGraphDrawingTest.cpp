// The external-reference graph of a real drawing that uses none.

#include "DwgLoadFixture.h"
#include "database/xrefs/WzDbXrefGraph.h"
#include "database/xrefs/WzDbXrefGraphNode.h"

namespace xref_graph_drawing_test
{
// Builds the graph from a loaded database and checks that its single node stands for that
// database, named after the file without folder or extension.
TEST_F(DwgLoadFixture, ADrawingWithoutExternalReferencesGraphsItsRootAlone)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    WzDbXrefGraph graph;
    buildXrefGraph(pDb.get(), graph);
    // Fatal on a mismatch, because the lines below dereference the root node.
    ASSERT_EQ(graph.numNodes(), 1u);
    const auto* pRoot = static_cast<const WzDbXrefGraphNode*>(graph.rootNode());
    EXPECT_EQ(pRoot->nodeName(), WzString(u"example_2000"));
    EXPECT_EQ(pRoot->database(), pDb.get());
    EXPECT_TRUE(pRoot->outgoing().isEmpty());
    EXPECT_FALSE(graph.detectCycles());
}
} // namespace xref_graph_drawing_test
