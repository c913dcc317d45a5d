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
}  // namespace layouttest
