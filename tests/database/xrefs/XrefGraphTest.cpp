// The external-reference graph of a drawing made by hand: which blocks get
// nodes and edges, the "referenced" flag, a nested reference met before its
// own block record, a cycle of two, building twice, and the lookups.

#include "database/CommonDataFixture.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/xrefs/WzDbXrefGraph.h"
#include "database/xrefs/WzDbXrefGraphNode.h"
#include "tests/support/WzTestSupport.h"

namespace xref_graph_test
{
using Impl = WzDbBlockTableRecordImpl;

class XrefGraphTest : public common_data_test::CommonDataTest
{
protected:
    static void SetUpTestSuite()
    {
        CommonDataTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbBlockTable, WzDbClass::WzDbSymbolTableIterator,
                                   WzDbClass::WzDbBlockTableIterator, WzDbClass::WzDbGraphNode,
                                   WzDbClass::WzDbXrefGraphNode});
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CommonDataTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        CommonDataTest::SetUp();
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
    }
    // A closed block of the table; an external reference when xref is set.
    WzDbObjectId addBlock(const char16_t* name, bool xref)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        if (xref) implOf(p.get())->m_flags |= Impl::kExternalReference;
        const WzDbObjectId id =
            checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
        return id; // closed as p goes
    }
    static WzDbBlockTableRecordPtr openBlock(const WzDbObjectId& id)
    {
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    static Impl* implOf(const WzDbBlockTableRecord* p) { return static_cast<Impl*>(WzDbObjectImpl::getImpl(p)); }
    static std::uint8_t flagsOf(const WzDbObjectId& id) { return implOf(openBlock(id).get())->m_flags; }
    static std::vector<std::u16string> names(const WzDbGraphNodeArray& nodes)
    {
        std::vector<std::u16string> out;
        for (WzDbGraphNode* p : nodes) out.emplace_back(static_cast<WzDbXrefGraphNode*>(p)->nodeName().chars());
        return out;
    }
    static WzDbXrefGraphNode* nodeAt(const WzDbXrefGraph& g, std::uint32_t i)
    {
        return static_cast<WzDbXrefGraphNode*>(g.node(i));
    }

    static common_data_test::SuiteClasses s_classes;
};
common_data_test::SuiteClasses XrefGraphTest::s_classes;

using Names = std::vector<std::u16string>;

TEST_F(XrefGraphTest, WithoutExternalReferencesOnlyTheRootNamedAfterTheFile)
{
    addBlock(u"Door", false);
    m_pDb->impl()->m_fileName = WzString(u"C:\\plans\\site.v2.dwg");
    WzDbXrefGraph graph;
    buildXrefGraph(m_pDb.get(), graph);
    ASSERT_EQ(graph.numNodes(), 1u);
    EXPECT_EQ(nodeAt(graph, 0)->nodeName(), WzString(u"site.v2"));
    EXPECT_EQ(nodeAt(graph, 0)->database(), m_pDb.get());
    EXPECT_TRUE(nodeAt(graph, 0)->xrefBlockId().isNull());
    EXPECT_EQ(nodeAt(graph, 0)->xrefStatus(), 0);
    EXPECT_FALSE(graph.detectCycles());

    EXPECT_EQ(wztest::thrownCode([&] { buildXrefGraph(nullptr, graph); }), eNoDatabase);
}

TEST_F(XrefGraphTest, FileTitleDropsFolderDriveAndExtension)
{
    const struct
    {
        const char16_t* path;
        const char16_t* title;
    } cases[] = {{u"C:\\a\\b.c.dwg", u"b.c"}, {u"/home/x/plan.dwg", u"plan"}, {u"D:plan.dxf", u"plan"},
                 {u"plan", u"plan"},          {u".hidden", u".hidden"},       {u"dir.v1/plan", u"plan"},
                 {u"", u""},                  {u"a/b/", u""}};
    for (const auto& c : cases) EXPECT_EQ(fileTitle(WzString(c.path)), WzString(c.title)) << WzString(c.path).ansiChars();
}

TEST_F(XrefGraphTest, RootEdgesFollowStatusAndLiveReferencesAndTheFlagIsRecomputed)
{
    // Resolved and unreferenced: a node without the root's edge. Resolved with
    // one live reference among erased ones: the edge and bit 0x40. Not found
    // (status 3 here, never resolved): the edge whatever its references.
    const WzDbObjectId quiet = addBlock(u"Quiet", true), used = addBlock(u"Used", true),
                       lost = addBlock(u"Lost", true);
    implOf(openBlock(quiet).get())->m_flags |= Impl::kResolved | Impl::kStatusRead; // stale flag
    implOf(openBlock(used).get())->m_flags |= Impl::kResolved;
    const WzDbObjectId erasedRef = addClosed(), liveRef = addClosed();
    checkedCast<WzDbObject>(erasedRef.openOrThrow(WzDb::kForWrite).get())->erase();
    {
        WzDbBlockTableRecordPtr p = openBlock(used);
        WzDbBlockTableRecord::addBlockReference(p.get(), erasedRef);
        WzDbBlockTableRecord::addBlockReference(p.get(), liveRef);
        WzDbBlockTableRecordPtr q = openBlock(quiet);
        WzDbBlockTableRecord::addBlockReference(q.get(), erasedRef);
    }

    WzDbXrefGraph graph;
    for (int pass = 0; pass < 2; ++pass) // building again gives the same graph
    {
        buildXrefGraph(m_pDb.get(), graph);
        ASSERT_EQ(graph.numNodes(), 4u);
        EXPECT_EQ(names(WzDbGraphNodeArray(graph.rootNode()->outgoing())), (Names{u"Used", u"Lost"}));
        EXPECT_EQ(findNodeByBlockId(graph, quiet)->xrefStatus(), 1);
        EXPECT_EQ(findNodeByBlockId(graph, lost)->xrefStatus(), 3);
        EXPECT_EQ(findNodeByBlockId(graph, used)->nodeName(), WzString(u"Used"));
        EXPECT_TRUE(findNodeByBlockId(graph, quiet)->incoming().isEmpty());
        EXPECT_EQ(flagsOf(quiet) & 0x40, 0);
        EXPECT_EQ(flagsOf(used) & 0x40, 0x40);
        EXPECT_EQ(flagsOf(lost) & 0x40, 0);
    }
}

TEST_F(XrefGraphTest, NestedReferenceMetBeforeItsRecordGetsOneNodeAndCyclesAreFound)
{
    // Outer nests Inner, which comes later in the table; Inner and Back nest
    // each other (a cycle of two); Outer is used, so its nested block is too.
    const WzDbObjectId outer = addBlock(u"Outer", true), inner = addBlock(u"Inner", true),
                       back = addBlock(u"Back", true), missing = addClosed();
    checkedCast<WzDbObject>(missing.openOrThrow(WzDb::kForWrite).get())->erase();
    {
        WzDbBlockTableRecordPtr pOuter = openBlock(outer);
        pOuter->addNestedXrefId(missing); // opens as erased: skipped
        pOuter->addNestedXrefId(inner);
        WzDbBlockTableRecord::addBlockReference(pOuter.get(), addClosed());
        openBlock(inner)->addNestedXrefId(back);
        openBlock(back)->addNestedXrefId(inner);
    }
    WzDbXrefGraph graph;
    buildXrefGraph(m_pDb.get(), graph);
    ASSERT_EQ(graph.numNodes(), 4u);
    EXPECT_EQ(names(WzDbGraphNodeArray(graph.rootNode()->outgoing())), (Names{u"Outer", u"Inner", u"Back"}));
    EXPECT_EQ(names(WzDbGraphNodeArray(findNodeByBlockId(graph, outer)->outgoing())), (Names{u"Inner"}));
    EXPECT_EQ(names(WzDbGraphNodeArray(findNodeByBlockId(graph, inner)->outgoing())), (Names{u"Back"}));
    EXPECT_EQ(names(WzDbGraphNodeArray(findNodeByBlockId(graph, back)->outgoing())), (Names{u"Inner"}));
    EXPECT_EQ(flagsOf(inner) & 0x40, 0x40);
    EXPECT_EQ(flagsOf(back) & 0x40, 0x40); // through Inner, which took it from Outer

    EXPECT_TRUE(graph.detectCycles());
    EXPECT_FALSE(findNodeByBlockId(graph, outer)->isInCycle());
    EXPECT_TRUE(findNodeByBlockId(graph, inner)->isInCycle());
    EXPECT_TRUE(findNodeByBlockId(graph, back)->isInCycle());
}

// A null nested id (a DXF 332 of handle 0) names no block: it must not be
// taken for the root, whose block id is null, and make the host drawing a
// reference of its own xref.
TEST_F(XrefGraphTest, ANullNestedIdGivesNoEdgeBackToTheRoot)
{
    const WzDbObjectId xref = addBlock(u"Site", true);
    openBlock(xref)->addNestedXrefId(WzDbObjectId());
    WzDbXrefGraph graph;
    buildXrefGraph(m_pDb.get(), graph);
    ASSERT_EQ(graph.numNodes(), 2u);
    EXPECT_TRUE(findNodeByBlockId(graph, xref)->outgoing().isEmpty());
    EXPECT_FALSE(graph.detectCycles());
}

TEST_F(XrefGraphTest, LookupByBlockIdAnswersTheLastNodeAndFollowsChanges)
{
    const WzDbObjectId a = addClosed(), b = addClosed();
    WzDbXrefGraph graph;
    EXPECT_EQ(graph.findNodeByBlockId(a), nullptr);
    WzDbGraphNodePtr plain = WzDbGraphNode::createNode();
    WzDbXrefGraphNodePtr n1 = WzDbXrefGraphNode::createNode(), n2 = WzDbXrefGraphNode::createNode();
    n1->setXrefBlockId(a);
    n2->setXrefBlockId(a);
    graph.appendNode(plain.get());
    graph.appendNode(n1.get());
    EXPECT_EQ(findNodeByBlockId(graph, a), n1.get());
    graph.appendNode(n2.get());
    EXPECT_EQ(findNodeByBlockId(graph, a), n2.get());
    n2->setXrefBlockId(b);
    EXPECT_EQ(findNodeByBlockId(graph, a), n1.get());
    EXPECT_EQ(findNodeByBlockId(graph, b), n2.get());
    graph.eraseNode(n1.get());
    EXPECT_EQ(findNodeByBlockId(graph, a), nullptr);
    EXPECT_EQ(findNodeByBlockId(graph, b), n2.get());
    graph.releaseNodes();
    EXPECT_EQ(findNodeByBlockId(graph, b), nullptr);
}

TEST_F(XrefGraphTest, TheNodeClassIsRegisteredUnderItsParent)
{
    ASSERT_NE(WzDbXrefGraphNode::desc(), nullptr);
    EXPECT_EQ(WzDbXrefGraphNode::desc()->parentClass(), WzDbGraphNode::desc());
    EXPECT_FALSE(wzDbClassIsPlaceholder(WzDbClass::WzDbXrefGraphNode));
    WzDbXrefGraphNodePtr p = createInstance<WzDbXrefGraphNode>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->nodeName().isEmpty());
    EXPECT_TRUE(p->xrefBlockId().isNull());
    EXPECT_EQ(p->database(), nullptr);
}
} // namespace xref_graph_test
