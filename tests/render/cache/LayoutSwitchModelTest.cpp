// A layout switch in a graphics model showing model space of a real
// drawing: the model-space container keeps a snapshot of its views'
// records when paper-space line type scaling cannot change what it
// recorded, and everything regenerates otherwise.

#include <gtest/gtest.h>

#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "gs/support/GsVectorView.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
WzGiDrawablePtr lsOpen(WzDbObjectId id)
{
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    return WzGiDrawablePtr(p.get());
}
}  // namespace

class LayoutSwitchModelTest : public LayoutDrawingTest
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        LayoutDrawingTest::SetUp();
        m_device = newDevice(m_context.get());
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(m_device.get());
        ASSERT_NE(pDevice, nullptr);
        const WzSmartPtr<WzGsModel> m = pDevice->createModel();
        m_model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        const WzSmartPtr<WzGsView> p = m_device->createView(nullptr, false);
        m_view = WzSmartPtr<gstest::GsVectorView>(dynamic_cast<gstest::GsVectorView*>(p.get()));
        ASSERT_TRUE(m_model && m_view);
        m_model->setOpenDrawableFn(&lsOpen);
        m_device->addView(m_view.get());
        m_device->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        m_modelSpace = m_db->modelSpaceBlockId().open(WzDb::kForRead);
        m_view->addDrawable(m_modelSpace.get(), m_model.get());
        m_device->update();
        m_container = dynamic_cast<WzGsContainerNode*>(m_modelSpace->gsNode());
        ASSERT_NE(m_container, nullptr);
    }
    void TearDown() override
    {
        if (m_view) m_view->eraseAllDrawables();
        if (m_device && m_view) m_device->eraseView(m_view.get());
        m_view = nullptr;
        m_model = nullptr;
        m_device = nullptr;
        m_modelSpace = nullptr;
        LayoutDrawingTest::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }
    WzDbObjectId layoutNamed(const char16_t* name)
    {
        const WzDbObjectPtr pDict = m_db->layoutDictionaryId(false).openOrThrow();
        return checkedCast<WzDbDictionary>(pDict.get())->getAt(WzString(name));
    }

    WzGsDevicePtr m_device;
    WzGsBaseModelPtr m_model;
    WzSmartPtr<gstest::GsVectorView> m_view;
    WzDbObjectPtr m_modelSpace;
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
}  // namespace layouttest
