// A layout switch in a graphics model showing model space of a real
// drawing: the model-space container keeps a snapshot of its views'
// records when paper-space line type scaling cannot change what it
// recorded, and everything regenerates otherwise. With a paper layout's
// block shown too, both keep what they recorded, and the views that come
// back unchanged play it.

#include <gtest/gtest.h>

#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/cache/ShownModelSpace.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
class LayoutSwitchModelTest : public LayoutDrawingTest
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutDrawingTest::SetUp();
        m_container = m_shown.show(newDevice(m_context.get()), m_db.get());
        ASSERT_NE(m_container, nullptr);
        m_model = m_shown.model.get();
        m_device = m_shown.device.get();
    }
    void TearDown() override
    {
        m_shown.release();
        LayoutDrawingTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }
    WzDbObjectId layoutNamed(const char16_t* name)
    {
        const WzDbObjectPtr pDict = m_db->layoutDictionaryId(false).openOrThrow();
        return checkedCast<WzDbDictionary>(pDict.get())->getAt(WzString(name));
    }

    ShownModelSpace m_shown;
    WzGsBaseModel* m_model = nullptr;
    WzGsDevice* m_device = nullptr;
    WzGsContainerNode* m_container = nullptr;
};

TEST_F(LayoutSwitchModelTest, TheModelLayoutKeepsASnapshotUntilItChanges)
{
    ASSERT_GT(m_model->viewPropsRecordCount(), 0u);
    m_model->keptForReuseCount = 7;
    m_model->reusedCount = 3;
    // Model space is current (TILEMODE 1): the model layout keeps.
    EXPECT_TRUE(m_model->onLayoutActivated(layoutNamed(u"Model")));
    EXPECT_NE(m_container->savedViewState(), nullptr);
    EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
    EXPECT_EQ(m_model->reusedCount, 0u);
    // The children's recordings wait for the views that come back.
    EXPECT_GT(m_model->keptForReuseCount, 0u);

    m_model->onLayoutModified(layoutNamed(u"Model"));
    EXPECT_EQ(m_container->savedViewState(), nullptr);

    // A container that keeps per-viewport lists keeps no snapshot (it
    // refuses one with 4): the switch regenerates instead of failing.
    m_device->update();
    m_container->setFlagBits(WzGsContainerNode::kPerViewport, true);
    bool kept = true;
    EXPECT_NO_THROW(kept = m_model->onLayoutActivated(layoutNamed(u"Model")));
    EXPECT_FALSE(kept);
    EXPECT_EQ(m_container->savedViewState(), nullptr);
    m_container->setFlagBits(WzGsContainerNode::kPerViewport, false);
    EXPECT_EQ(m_model->keptForReuseCount, 0u);
    // The next frame shows model space as before.
    m_device->update();
    EXPECT_TRUE(m_container->flags() & WzGsContainerNode::kAllValid);
}

TEST_F(LayoutSwitchModelTest, ALayoutThatScalesLineTypesRegeneratesEverything)
{
    // Layout1 scales line types in paper space (its flag 1): nothing kept.
    const WzDbObjectId layout1 = layoutNamed(u"Layout1");
    ASSERT_FALSE(layout1.isNull());
    EXPECT_FALSE(m_model->onLayoutActivated(layout1));
    EXPECT_EQ(m_container->savedViewState(), nullptr);
    EXPECT_FALSE(m_container->flags() & WzGsContainerNode::kAllValid);
    EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);

    // Without the scaling, and model space current, it keeps.
    m_device->update();
    {
        const WzDbObjectPtr p = layout1.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbLayout*>(p.get())->setPsLtScale(false);
    }
    EXPECT_TRUE(m_model->onLayoutActivated(layout1));
    EXPECT_NE(m_container->savedViewState(), nullptr);

    // Something that is no layout: regenerate, false.
    m_device->update();
    EXPECT_FALSE(m_model->onLayoutActivated(m_db->layerZeroId()));
    EXPECT_FALSE(m_model->onLayoutActivated(WzDbObjectId()));
    EXPECT_FALSE(m_container->flags() & WzGsContainerNode::kAllValid);
}

// The same with the first paper layout's block in a second view of the
// model, both views looking at the drawing's extents.
class LayoutSwitchPaperTest : public LayoutSwitchModelTest
{
protected:
    void SetUp() override
    {
        LayoutSwitchModelTest::SetUp();
        m_layout1 = layoutNamed(u"Layout1");
        m_layout2 = layoutNamed(u"Layout2");
        m_modelLayout = layoutNamed(u"Model");
        ASSERT_FALSE(m_layout1.isNull());
        ASSERT_FALSE(m_layout2.isNull());
        ASSERT_FALSE(m_modelLayout.isNull());
        const WzSmartPtr<WzGsView> p = m_device->createView(nullptr, false);
        m_paperView = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
        ASSERT_TRUE(m_paperView);
        m_paperView->displayLists = true;
        m_device->addView(m_paperView.get());
        m_shown.view->displayLists = true;
        const WzGePoint3d lo = m_db->getEXTMIN(), hi = m_db->getEXTMAX();
        ASSERT_TRUE(lo.x <= hi.x && lo.y <= hi.y);
        for (gstest::GsVectorView* v : {m_shown.view.get(), m_paperView.get()})
        {
            v->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0);
            v->zoomExtents(lo, hi);
        }
        m_modelSpace = m_shown.modelSpace;
        {
            const WzDbObjectPtr pLayout = m_layout1.openOrThrow();
            m_paperSpace = checkedCast<WzDbLayout>(pLayout.get())->blockTableRecordId().open(WzDb::kForRead);
        }
        ASSERT_TRUE(m_paperSpace);
        m_paperView->addDrawable(m_paperSpace.get(), m_model);
        frame();
    }
    void TearDown() override
    {
        if (m_paperView)
        {
            m_paperView->eraseAllDrawables();
            m_device->eraseView(m_paperView.get());
        }
        m_paperView = nullptr;
        m_paperSpace = nullptr;
        m_modelSpace = nullptr;
        LayoutSwitchModelTest::TearDown();
    }
    void frame()
    {
        for (gstest::GsVectorView* v : {m_shown.view.get(), m_paperView.get()})
        {
            v->primitives().clear();
            v->invalidate();
        }
        m_device->update();
    }
    WzGsContainerNode* container(const WzDbObjectPtr& pBlock) const
    {
        return dynamic_cast<WzGsContainerNode*>(pBlock->gsNode());
    }
    bool holdsSnapshot(const WzDbObjectPtr& pBlock) const
    {
        const WzGsContainerNode* p = container(pBlock);
        return p && p->savedViewState();
    }
    // Sets the layout's own paper-space line type scaling; true when it
    // reads back.
    static bool setScaling(WzDbObjectId layoutId, bool on)
    {
        {
            const WzDbObjectPtr p = layoutId.openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbLayout>(p.get())->setPsLtScale(on);
        }
        const WzDbObjectPtr p = layoutId.openOrThrow();
        return checkedCast<WzDbLayout>(p.get())->psLtScale() == on;
    }

    WzDbObjectId m_layout1, m_layout2, m_modelLayout;
    WzSmartPtr<gstest::GsVectorView> m_paperView;
    WzDbObjectPtr m_modelSpace, m_paperSpace;
};

TEST_F(LayoutSwitchPaperTest, Example2000KeepsWhatModelSpaceRecordedWhenNoLayoutScalesLineTypes)
{
    ASSERT_NE(container(m_modelSpace), nullptr);
    ASSERT_NE(container(m_paperSpace), nullptr);
    ASSERT_EQ(m_db->currentLayoutId(), m_modelLayout);
    const std::vector<gstest::GsPrimitive> before = m_shown.view->primitives();
    ASSERT_GT(before.size(), 0u);
    const std::size_t modelSpaceNodes = container(m_modelSpace)->drawList(0).size();
    ASSERT_EQ(modelSpaceNodes, 68u);
    ASSERT_GT(m_model->viewPropsRecordCount(), 0u);

    // The drawing's paper layouts scale line types: everything is drawn anew.
    ASSERT_TRUE(setScaling(m_layout1, true));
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
    frame();
    recorded = m_model->recordingCount;
    EXPECT_TRUE(m_model->onLayoutActivated(m_layout1));
    EXPECT_TRUE(holdsSnapshot(m_modelSpace));
    EXPECT_TRUE(holdsSnapshot(m_paperSpace));
    EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
    EXPECT_GE(m_model->keptForReuseCount, modelSpaceNodes);
    EXPECT_EQ(m_model->reusedCount, 0u);
    m_db->setCurrentLayout(m_layout1);
    ASSERT_EQ(m_db->currentLayoutId(), m_layout1);
    // The views come back unchanged: what was kept serves, nothing is
    // recorded, and the same primitives reach the device.
    frame();
    EXPECT_EQ(m_model->recordingCount, recorded);
    EXPECT_EQ(m_model->reusedCount, m_model->keptForReuseCount);
    const std::vector<gstest::GsPrimitive>& after = m_shown.view->primitives();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        EXPECT_EQ(after[i].rgb, before[i].rgb) << i;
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
    ASSERT_GE(layers.size(), 2u);
    for (WzGsLayerNode* p : layers) ASSERT_TRUE(p->isReadyFor(0));
    layers[0]->setFlagBits(WzGsLayerNode::kPerView, true);
    EXPECT_TRUE(m_model->onLayoutActivated(m_modelLayout));
    EXPECT_FALSE(layers[0]->isReadyFor(0));
    for (std::size_t i = 1; i < layers.size(); ++i) EXPECT_TRUE(layers[i]->isReadyFor(0)) << i;
    EXPECT_TRUE(holdsSnapshot(m_modelSpace));
    EXPECT_FALSE(holdsSnapshot(m_paperSpace));
    m_db->setCurrentLayout(m_modelLayout);
    m_model->onLayoutModified(m_modelLayout);
    EXPECT_FALSE(holdsSnapshot(m_modelSpace));
}

TEST_F(LayoutSwitchPaperTest, TheAnswerFollowsTheLineTypeScalingOfBothLayouts)
{
    struct Row
    {
        const char* name;
        // 0 the model layout, 1 and 2 the paper layouts.
        int current, activated;
        bool currentScales, activatedScales;
        bool kept;
    };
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
        if (current != m_modelLayout)
        {
            ASSERT_TRUE(setScaling(current, r.currentScales));
        }
        if (activated != m_modelLayout && activated != current)
        {
            ASSERT_TRUE(setScaling(activated, r.activatedScales));
        }
        frame();
        ASSERT_GT(m_model->viewPropsRecordCount(), 0u);
        ASSERT_FALSE(container(m_modelSpace)->drawList(0).empty());
        m_model->reusedCount = 3;
        EXPECT_EQ(m_model->onLayoutActivated(activated), r.kept);
        EXPECT_EQ(holdsSnapshot(m_modelSpace), r.kept);
        EXPECT_EQ(container(m_modelSpace)->drawList(0).empty(), !r.kept);
        EXPECT_EQ(m_model->viewPropsRecordCount(), 0u);
        EXPECT_EQ(m_model->reusedCount, 0u);
        m_model->onLayoutModified(activated);
        EXPECT_FALSE(holdsSnapshot(m_modelSpace));
    }
    m_db->setCurrentLayout(m_modelLayout);
}
}  // namespace layouttest
