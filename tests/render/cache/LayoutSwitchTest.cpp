// A graphics model told of layout switches in a real drawing: when neither
// the layout left nor the layout activated scales line types in paper space,
// the recordings of model space (and of the layout's block) stay for the
// views that come back unchanged; otherwise everything is drawn anew. A
// changed layout drops what was kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// The model calls this to turn an object id into a drawable. The returned pointer is built from
// the raw one while the local pointer still holds the object.
WzGiDrawablePtr lsOpen(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}
}  // namespace

// Holds one model shown by two views of one device. The tests switch layouts on that model and
// read what its containers and counters say afterwards.
class LayoutSwitchTest : public LayoutDrawingTest
{
protected:
    void SetUp() override
    {
        // A static switch, so it outlives the test. It is set before anything creates a device,
        // and TearDown sets it back to false.
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutDrawingTest::SetUp();
        m_layout1 = m_db->layoutIdByName(WzString(u"Layout1"));
        m_layout2 = m_db->layoutIdByName(WzString(u"Layout2"));
        m_modelLayout = m_db->layoutIdByName(WzString(u"Model"));
        ASSERT_FALSE(m_layout1.isNull());
        ASSERT_FALSE(m_layout2.isNull());
        ASSERT_FALSE(m_modelLayout.isNull());
        // Model space and the first paper layout's block, each in a view of
        // one model that keeps display lists.
        m_device = newDevice(m_context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(m_device.get());
        ASSERT_NE(pDevice, nullptr);
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        m_model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(m_model);
        m_model->setOpenDrawableFn(&lsOpen);
        for (auto& v : m_views)
        {
            const WzSmartPtr<WzGsView> p = m_device->createView(nullptr, false);
            v = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
            ASSERT_TRUE(v);
            v->displayLists = true;
            m_device->addView(v.get());
        }
        // The views are added first, so both are on the device when it gets its 800 by 600 size.
        m_device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        const WzGePoint3d lo = m_db->getEXTMIN(), hi = m_db->getEXTMAX();
        // Extents whose minimum exceeds their maximum enclose nothing, and zooming to them would
        // give the views no usable frame.
        ASSERT_TRUE(lo.x <= hi.x && lo.y <= hi.y);
        for (auto& v : m_views)
        {
            v->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
            v->zoomExtents(lo, hi);
        }
        m_modelSpace = m_db->modelSpaceBlockId().open(WzDb::kForRead);
        ASSERT_TRUE(m_modelSpace);
        {
            const WzDbObjectPtr pLayout = m_layout1.open(WzDb::kForRead);
            ASSERT_TRUE(pLayout);
            // Only the block stays held. The layout is let go at the closing brace, as setScaling
            // later opens the same layout for writing.
            m_paperSpace = checkedCast<WzDbLayout>(pLayout.get())->blockTableRecordId().open(WzDb::kForRead);
        }
        ASSERT_TRUE(m_paperSpace);
        // View 0 shows model space and view 1 the paper block; the tests compare primitives of
        // view 0 only.
        m_views[0]->addDrawable(m_modelSpace.get(), m_model.get());
        m_views[1]->addDrawable(m_paperSpace.get(), m_model.get());
        // The blocks get their container nodes from being drawn, so a first frame has to run
        // before a test asks for them.
        frame();
    }
    // Runs after a failed SetUp too, hence the null check on the views. Drawables leave the views
    // while model, device and blocks still exist, and everything is released before the base class
    // tears down the database.
    void TearDown() override
    {
        for (auto& v : m_views)
            if (v) v->eraseAllDrawables();
        for (auto& v : m_views) v = nullptr;
        m_paperSpace = nullptr;
        m_modelSpace = nullptr;
        m_model = nullptr;
        m_device = nullptr;
        LayoutDrawingTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }
    // Draws both views again. Clearing first leaves each list with this frame's primitives only,
    // and invalidating keeps an unchanged view from being passed over by the update.
    void frame()
    {
        for (auto& v : m_views)
        {
            v->primitives().clear();
            v->invalidate();
        }
        m_device->update();
    }
    // Null when the block has no node yet or its node is of another type. The tests assert this
    // once before they dereference the result.
    WzGsContainerNode* container(const WzDbObjectPtr& pBlock) const
    {
        return dynamic_cast<WzGsContainerNode*>(pBlock->gsNode());
    }
    // False for a missing container as well as for one without a snapshot, so a false answer alone
    // does not prove that the container exists.
    bool holdsSnapshot(const WzDbObjectPtr& pBlock) const
    {
        const WzGsContainerNode* p = container(pBlock);
        return p && (p->flags() & WzGsContainerNode::kViewStateSaved);
    }
    // The layout's own paper-space line type scaling, read back.
    static bool setScaling(WzDbObjectId layoutId, bool on)
    {
        {
            // The inner scope ends the write access before the layout is opened again for reading.
            const WzDbObjectPtr p = layoutId.open(WzDb::kForWrite);
            checkedCast<WzDbLayout>(p.get())->setPsLtScale(on);
        }
        const WzDbObjectPtr p = layoutId.open(WzDb::kForRead);
        return checkedCast<WzDbLayout>(p.get())->psLtScale() == on;
    }

    WzDbObjectId m_layout1, m_layout2, m_modelLayout;
    WzGsDevicePtr m_device;
    WzGsBaseModelPtr m_model;
    WzSmartPtr<gstest::GsVectorView> m_views[2];
    WzDbObjectPtr m_modelSpace, m_paperSpace;
};

// The stages build on each other: a switch that drops everything, one that keeps it, a modified
// layout, then the way back to the model layout. Each stage starts from the frame and the scaling
// left by the one before.
TEST_F(LayoutSwitchTest, Example2000KeepsWhatModelSpaceRecordedWhenNoLayoutScalesLineTypes)
{
    ASSERT_NE(container(m_modelSpace), nullptr);
    ASSERT_NE(container(m_paperSpace), nullptr);
    ASSERT_EQ(m_db->currentLayoutId(), m_modelLayout);
    // A copy, because frame() clears the view's own list.
    const std::vector<gstest::GsPrimitive> before = m_views[0]->primitives();
    ASSERT_GT(before.size(), 0u);
    const std::size_t modelSpaceNodes = container(m_modelSpace)->drawList(0).size();
    ASSERT_EQ(modelSpaceNodes, 68u);
    ASSERT_GT(m_model->viewPropsRecordCount(), 0u);

    // The drawing's paper layouts scale line types: everything is drawn anew.
    ASSERT_TRUE(setScaling(m_layout1, true));
    // Read before the switch, so the next frame must add at least one recording for each of the 68
    // nodes: from 100, say, to 168 or more. The paper block may add others.
    std::uint64_t recorded = m_model->recordingCount;
    EXPECT_FALSE(m_model->onLayoutActivated(m_layout1));
    EXPECT_FALSE(holdsSnapshot(m_modelSpace));
    EXPECT_TRUE(container(m_modelSpace)->drawList(0).empty());
    EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
    frame();
    EXPECT_GE(m_model->recordingCount, recorded + modelSpaceNodes);

    // Without scaling, model space and the layout's block keep their
    // recordings; the records go.
    ASSERT_TRUE(setScaling(m_layout1, false));
    // Fills the caches under the new setting, so that the count read next can only grow if the
    // switch itself causes recording.
    frame();
    recorded = m_model->recordingCount;
    EXPECT_TRUE(m_model->onLayoutActivated(m_layout1));
    EXPECT_TRUE(holdsSnapshot(m_modelSpace));
    EXPECT_TRUE(holdsSnapshot(m_paperSpace));
    EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
    EXPECT_GE(m_model->keptForReuseCount, modelSpaceNodes);
    EXPECT_EQ(m_model->reusedCount, 0u);
    // The database follows only after the model was told: the answer depends on the layout being
    // left, which is still the current one during the call.
    m_db->setCurrentLayout(m_layout1);
    ASSERT_EQ(m_db->currentLayoutId(), m_layout1);
    // The views come back unchanged: what was kept serves, nothing is
    // recorded, and the same primitives reach the device.
    frame();
    EXPECT_EQ(m_model->recordingCount, recorded);
    // Equality means that each kept recording was played, not just some of them.
    EXPECT_EQ(m_model->reusedCount, m_model->keptForReuseCount);
    const std::vector<gstest::GsPrimitive>& after = m_views[0]->primitives();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        EXPECT_EQ(after[i].rgb, before[i].rgb) << i;
        // Stops the test on a mismatch, since the loop below indexes both point lists by the same
        // number.
        ASSERT_EQ(after[i].points.size(), before[i].points.size()) << i;
        for (std::size_t k = 0; k < after[i].points.size(); ++k)
            EXPECT_TRUE(after[i].points[k].isEqualTo(before[i].points[k])) << i;
    }

    // The layout changes: the snapshots go, and the counts with them.
    m_model->onLayoutModified(m_layout1);
    EXPECT_FALSE(holdsSnapshot(m_modelSpace));
    EXPECT_FALSE(holdsSnapshot(m_paperSpace));
    EXPECT_EQ(m_model->keptForReuseCount, 0u);
    EXPECT_EQ(m_model->reusedCount, 0u);

    // Back to the model layout: layers whose traits differ per view take
    // them anew, the others keep theirs.
    frame();
    std::vector<WzGsLayerNode*> layers;
    for (WzGsNode* p = m_model->firstNode(WzGsNode::kLayerNode); p; p = p->nextNode())
        layers.push_back(static_cast<WzGsLayerNode*>(p));
    // One layer gets the per-view flag and at least one other must remain to show that it is left
    // alone.
    ASSERT_GE(layers.size(), 2u);
    for (WzGsLayerNode* p : layers) ASSERT_TRUE(p->isReadyFor(0));
    layers[0]->setFlagBits(WzGsLayerNode::kPerView, true);
    EXPECT_TRUE(m_model->onLayoutActivated(m_modelLayout));
    EXPECT_FALSE(layers[0]->isReadyFor(0));
    for (std::size_t i = 1; i < layers.size(); ++i) EXPECT_TRUE(layers[i]->isReadyFor(0)) << i;
    EXPECT_TRUE(holdsSnapshot(m_modelSpace));
    // The model layout was activated, so only model space keeps a snapshot; the paper block had
    // one when Layout1 was activated.
    EXPECT_FALSE(holdsSnapshot(m_paperSpace));
    m_db->setCurrentLayout(m_modelLayout);
    m_model->onLayoutModified(m_modelLayout);
    EXPECT_FALSE(holdsSnapshot(m_modelSpace));
}

TEST_F(LayoutSwitchTest, TheAnswerFollowsTheLineTypeScalingOfBothLayouts)
{
    struct Row
    {
        const char* name;
        // 0 the model layout, 1 and 2 the paper layouts.
        int current, activated;
        // Ignored for the model layout, whose scaling is never set or counted here.
        bool currentScales, activatedScales;
        bool kept;
    };
    // Kept means that no paper layout taking part scales. "model to paper" is kept although its
    // first flag is true, because that flag belongs to the model layout; "scaling paper to paper"
    // is not, because the layout left scales.
    const Row rows[] = {
        {"model to paper", 0, 1, true, false, true},
        {"model to scaling paper", 0, 1, true, true, false},
        {"paper to model", 1, 0, false, true, true},
        {"scaling paper to model", 1, 0, true, true, false},
        {"paper to paper", 1, 2, false, false, true},
        {"scaling paper to paper", 1, 2, true, false, false},
        {"paper to scaling paper", 1, 2, false, true, false},
        {"to itself", 1, 1, false, false, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        const WzDbObjectId layouts[3] = {m_modelLayout, m_layout1, m_layout2};
        const WzDbObjectId current = layouts[r.current], activated = layouts[r.activated];
        m_db->setCurrentLayout(current);
        ASSERT_EQ(m_db->currentLayoutId(), current);
        if (current != m_modelLayout) ASSERT_TRUE(setScaling(current, r.currentScales));
        // Settings carry over from row to row, so both layouts are set each time. A switch to
        // itself skips this, or the second flag would overwrite the first.
        if (activated != m_modelLayout && activated != current) ASSERT_TRUE(setScaling(activated, r.activatedScales));
        // Records again what the previous row dropped; without it the empty-list checks below
        // would prove nothing.
        frame();
        ASSERT_GT(m_model->viewPropsRecordCount(), 0u);
        ASSERT_FALSE(container(m_modelSpace)->drawList(0).empty());
        // A planted value, so that the zero expected afterwards shows a reset and not a counter
        // that never moved.
        m_model->reusedCount = 3;
        EXPECT_EQ(m_model->onLayoutActivated(activated), r.kept);
        EXPECT_EQ(holdsSnapshot(m_modelSpace), r.kept);
        EXPECT_EQ(container(m_modelSpace)->drawList(0).empty(), !r.kept);
        EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
        EXPECT_EQ(m_model->reusedCount, 0u);
        m_model->onLayoutModified(activated);
        EXPECT_FALSE(holdsSnapshot(m_modelSpace));
    }
    // A container with lists per viewport keeps no snapshot: everything is
    // drawn anew instead.
    frame();
    // Layout1 is still current from the last row and does not scale, so the flag set next is the
    // only reason left to refuse.
    ASSERT_TRUE(setScaling(m_layout1, false));
    // Only the paper container is flagged, yet model space loses its list too: the model keeps
    // both or neither.
    container(m_paperSpace)->setFlagBits(WzGsContainerNode::kPerViewport, true);
    EXPECT_FALSE(m_model->onLayoutActivated(m_layout1));
    container(m_paperSpace)->setFlagBits(WzGsContainerNode::kPerViewport, false);
    EXPECT_FALSE(holdsSnapshot(m_modelSpace));
    EXPECT_FALSE(holdsSnapshot(m_paperSpace));
    EXPECT_TRUE(container(m_modelSpace)->drawList(0).empty());
    // An id that is no layout, and none at all: everything is drawn anew.
    for (const WzDbObjectId id : {m_db->modelSpaceBlockId(), WzDbObjectId()})
    {
        // Refills the list for each id, so that finding it empty is the work of this call.
        frame();
        EXPECT_FALSE(m_model->onLayoutActivated(id));
        EXPECT_TRUE(container(m_modelSpace)->drawList(0).empty());
        EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
    }
    m_db->setCurrentLayout(m_modelLayout);
}
}  // namespace layouttest
