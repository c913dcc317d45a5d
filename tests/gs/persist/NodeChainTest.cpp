// Runs of nodes in the cache stream: a model's layer nodes come back in
// another model through their drawables' handles; nodes whose drawables are
// held by pointer are left out; a run naming a kind the stream does not
// know or no drawable is damage (5), one naming a drawable that does not
// open or holds another kind of node ends the load with false.

#include <cstdint>
#include <vector>

#include "graphics/gs/persist/WzGsNodeChain.h"
#include "gs/cache/LayerNodeFixture.h"
#include "gs/support/GsMemoryFiler.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
// A node record as a run holds it.
struct NcRecord
{
    std::int32_t kind;
    WzDbObjectId id;
};
}  // namespace

class NodeChainTest : public LayerNodeTest
{
protected:
    void SetUp() override
    {
        LayerNodeTest::SetUp();
        view->addDrawable(block.get(), model.get());
        frame();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        other = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        other->setOpenDrawableFn([](WzDbObjectId id) { return s_pContext->openDrawable(id); });
    }
    void TearDown() override
    {
        other = nullptr;
        LayerNodeTest::TearDown();
    }
    // A run of records whose payload is a layer node's own record.
    void writtenRecords(const std::vector<NcRecord>& records)
    {
        filer = MemoryGsFiler();
        filer.enabled = WzGsFiler::kNodeSection;
        for (const NcRecord& r : records)
        {
            filer.beginSection(WzGsFiler::kNodeSection);
            filer.writeInt32(r.kind);
            filer.writeHandle(r.id);
            EXPECT_TRUE(layerNode(0)->saveState(&filer, nullptr));
            filer.endSection();
        }
        filer.rewind();
    }
    static std::uint32_t count(const WzGsBaseModel& m, WzGsNode::NodeType t)
    {
        std::uint32_t n = 0;
        for (const WzGsNode* p = m.firstNode(t); p; p = p->nextNode()) ++n;
        return n;
    }

    WzGsBaseModelPtr other;
    MemoryGsFiler filer;
};

TEST_F(NodeChainTest, LayerNodesComeBackThroughTheirHandlesAndPointerHeldNodesAreLeftOut)
{
    ASSERT_EQ(count(*model, WzGsNode::kLayerNode), 2u);
    ASSERT_GT(count(*model, WzGsNode::kEntityNode), 0u);
    filer.enabled = WzGsFiler::kNodeSection;
    ASSERT_TRUE(saveGsNodesChain(model->firstNode(WzGsNode::kLayerNode), filer, nullptr));
    ASSERT_EQ(filer.sections.size(), 2u);
    // The entities are held by pointer: no load could find them.
    ASSERT_TRUE(saveGsNodesChain(model->firstNode(WzGsNode::kEntityNode), filer, nullptr));
    ASSERT_EQ(filer.sections.size(), 2u);
    // A section of another kind in the run is passed over; a section not
    // enabled writes no run.
    MemoryGsFiler off;
    ASSERT_TRUE(saveGsNodesChain(model->firstNode(WzGsNode::kLayerNode), off, nullptr));
    EXPECT_TRUE(off.sections.empty());
    filer.beginSection(12);
    filer.writeInt32(7);
    filer.endSection();
    filer.rewind();
    ASSERT_TRUE(loadGsNodesChain(*other, filer, nullptr, nullptr));
    ASSERT_EQ(count(*other, WzGsNode::kLayerNode), 2u);
    EXPECT_EQ(count(*other, WzGsNode::kEntityNode), 0u);
    for (const WzGsNode* p = other->firstNode(WzGsNode::kLayerNode); p; p = p->nextNode())
    {
        EXPECT_EQ(gsNodeKindCode(*p), 2);
        EXPECT_TRUE(p->persistentId() == layers[0]->id() || p->persistentId() == layers[1]->id());
    }
}

TEST_F(NodeChainTest, RunsNamingWhatThisDrawingDoesNotHoldEndTheLoad)
{
    WzDbStub missing(nullptr, WzDbHandle(0x77));
    struct Case
    {
        const char* what;
        NcRecord record;
        WzResult thrown;  // 0: the load answers false
    };
    const Case cases[] = {
        {"unknown kind", {5, layers[0]->id()}, eInvalidInput},
        {"negative kind", {-1, layers[0]->id()}, eInvalidInput},
        {"null drawable", {2, WzDbObjectId()}, eInvalidInput},
        {"drawable that does not open", {2, WzDbObjectId(&missing)}, 0},
        // The layer has its layer node in the model now.
        {"another kind of node", {3, layers[0]->id()}, 0},
        // The record is layer 0's, the handle layer 1's.
        {"another drawable's record", {2, layers[1]->id()}, eInvalidInput},
    };
    writtenRecords({{2, layers[0]->id()}});
    ASSERT_TRUE(loadGsNodesChain(*other, filer, nullptr, nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writtenRecords({c.record});
        bool loaded = true;
        EXPECT_EQ(wztest::thrownCode([&] { loaded = loadGsNodesChain(*other, filer, nullptr, nullptr); }), c.thrown);
        if (c.thrown == 0)
        {
            EXPECT_FALSE(loaded);
        }
    }
}
}  // namespace gstest
