// A plotted model layout shows its views as the layout's shade plot says:
// as displayed (the viewport record's own render mode), wireframe, hidden,
// the render mode of a chosen visual style, or Gouraud; on screen the record's
// own settings always hold.

#include <gtest/gtest.h>

#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/layouts/WzDbLayout.h"
#include "database/proxies/WzViInfo.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
// Fixture for both tests: SetUp makes a database with its drawing context and notes the active
// viewport record. Each case then changes the layout or host settings and calls firstView, which
// builds fresh views that read them.
class PlotShadingTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        LayoutHelperTest::SetUp();
        m_db = newDatabase();
        // A fatal failure here leaves SetUp before the null database is dereferenced below.
        ASSERT_TRUE(m_db);
        m_context = newContext(m_db.get());
        const auto pTable =
            checkedCast<WzDbViewportTable>(m_db->viewportTableId().openOrThrow(WzDb::kForRead).get());
        // Only the id is kept, so each user opens the record for reading or writing as needed.
        m_active = pTable->activeRecordId();
    }
    // Releases in reverse order of creation, and before the base TearDown: gtest destroys the
    // fixture's members only after TearDown has run, so without these resets they would still be
    // held while the base cleans up.
    void TearDown() override
    {
        m_helper = nullptr;
        m_device = nullptr;
        m_context = nullptr;
        m_db = nullptr;
        LayoutHelperTest::TearDown();
    }
    // Reaches the layout through the model space block. The style matters for mode 4; the other
    // cases pass a null id. It returns void because ASSERT_EQ needs that.
    void setShadePlot(std::int16_t mode, const WzDbObjectId& style)
    {
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_db->modelSpaceBlockId().openOrThrow(WzDb::kForRead).get());
        const auto pLayout = checkedCast<WzDbLayout>(pBlock->getLayoutId().openOrThrow(WzDb::kForWrite).get());
        ASSERT_EQ(pLayout->setShadePlot(mode, style), eOk);
    }
    // The first view of the model layout set up anew, plotting or not (kept
    // with its device until the next call).
    const WzGsViewImpl* firstView(bool plot)
    {
        m_context->setPlotGeneration(plot);
        // The old helper goes before the device it was built on is replaced.
        m_helper = nullptr;
        m_device = newDevice(m_context.get());
        m_helper = buildActiveLayoutViews(m_device.get(), m_context.get());
        // Gives null when there is no helper, no view, or a view of another class, so callers
        // assert on the result. The pointer is borrowed from m_helper.
        return m_helper && m_helper->numViews() >= 1 ? dynamic_cast<WzGsViewImpl*>(m_helper->viewAt(0)) : nullptr;
    }
    WzDbObjectId styleNamed(const char16_t* name)
    {
        const WzDbObjectPtr p = m_active.openOrThrow(WzDb::kForRead);
        return visualStyleIdByName(p.get(), name);
    }

    WzDbDatabasePtr m_db;
    WzGiContextForDbDatabasePtr m_context;
    WzGsDevicePtr m_device;
    WzGsLayoutHelperPtr m_helper;
    WzDbObjectId m_active;
};

TEST_F(PlotShadingTest, ThePlottedViewTakesTheLayoutsShadePlot)
{
    ASSERT_FALSE(m_active.isNull());
    const WzDbObjectId own = styleNamed(u"Realistic");
    {
        // Mode 6 and "Realistic" differ from what the plotted wireframe, hidden and Gouraud cases
        // expect, so a view that wrongly kept the record's settings would show up there.
        const auto p = checkedCast<WzDbViewportTableRecord>(m_active.openOrThrow(WzDb::kForWrite).get());
        p->setRenderMode(6);
        p->setVisualStyle(own);
    }
    // The shade plot by a visual style takes that style's render mode, from
    // its type: 0 -> 3, 1 -> 5, 2 -> 4, 4 -> 0, 5 -> 1, 6 -> 2, others 6.
    const WzDbObjectId chosen = styleNamed(u"Hidden");
    // Stays 0 if the id does not open as a visual style, the same value expected below for a null
    // id and for a layer's id.
    std::int32_t chosenMode = 0;
    if (const WzSmartPtr<WzDbVisualStyle> pStyle = tryCast<WzDbVisualStyle>(chosen.open(WzDb::kForRead).get()))
    {
        // Indexed by type, with type 3 falling under the "others": type 6 gives 2, type 3 gives 6,
        // and anything outside 0 to 6 also gives 6.
        const std::int32_t byType[] = {3, 5, 4, 6, 0, 1, 2};
        const std::int32_t type = pStyle->type();
        chosenMode = type >= 0 && type <= 6 ? byType[type] : 6;
    }
    EXPECT_EQ(renderModeFromVisualStyle(chosen), chosenMode);
    EXPECT_EQ(renderModeFromVisualStyle(WzDbObjectId()), 0);
    EXPECT_EQ(renderModeFromVisualStyle(m_db->layerZeroId()), 0);

    // One row gives plotting or not, the layout's shade plot, and the mode and style expected. The
    // first row sets shade plot 1 without plotting and still expects 6 and the record's own style;
    // shade plot 3 expects mode 4, so the two numberings differ.
    struct Case
    {
        bool plot;
        std::int16_t shade;
        std::int32_t mode;
        WzDbObjectId style;
    };
    const Case cases[] = {
        {false, 1, 6, own},
        {true, 0, 6, own},
        {true, 1, 1, styleNamed(u"Wireframe")},
        {true, 2, 2, styleNamed(u"Hidden")},
        {true, 3, 4, styleNamed(u"Gouraud")},
        {true, 4, chosenMode, chosen},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.plot) + " " + std::to_string(c.shade));
        // Only shade plot 4 names a style in the layout; for 1 to 3 the view must find the
        // matching style itself.
        setShadePlot(c.shade, c.shade == 4 ? chosen : WzDbObjectId());
        const auto* pView = firstView(c.plot);
        ASSERT_TRUE(pView);
        EXPECT_EQ(pView->mode(), c.mode);
        EXPECT_EQ(pView->visualStyle(), c.style);
    }
}

TEST_F(PlotShadingTest, APlottedViewShowsTransparencyAsTheHostOrTheLayoutSays)
{
    WzDbHostAppServices* pServices = m_db->appServices();
    ASSERT_TRUE(pServices);
    // The setting belongs to the host services, not to the layout, so it is put back after the
    // loop.
    const std::int16_t saved = pServices->getPLOTTRANSPARENCYOVERRIDE();
    // When plotting, host setting 0 hides transparency even with the layout flag on, 1 follows the
    // flag, and 2 shows it even with the flag off. Without plotting it is off, even for setting 2
    // with the flag on.
    struct Case
    {
        bool plot;
        std::int16_t hostSetting;
        bool layoutFlag;
        bool shown;
    };
    // Plotted "as displayed" (shade plot 0): the switch is set all the same.
    const Case cases[] = {
        {true, 1, true, true},  {true, 1, false, false}, {true, 0, true, false},
        {true, 2, false, true}, {false, 2, true, false}, {false, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.plot) + " " + std::to_string(c.hostSetting) + " " + std::to_string(c.layoutFlag));
        pServices->setPLOTTRANSPARENCYOVERRIDE(c.hostSetting);
        {
            // The inner block drops the layout opened for writing before firstView builds the
            // views from it.
            const auto pBlock =
                checkedCast<WzDbBlockTableRecord>(m_db->modelSpaceBlockId().openOrThrow(WzDb::kForRead).get());
            const auto pLayout = checkedCast<WzDbLayout>(pBlock->getLayoutId().openOrThrow(WzDb::kForWrite).get());
            pLayout->setPlotTransparency(c.layoutFlag);
        }
        const auto* pView = firstView(c.plot);
        ASSERT_TRUE(pView);
        EXPECT_EQ(pView->plainOption(), c.shown);
    }
    pServices->setPLOTTRANSPARENCYOVERRIDE(saved);
}
} // namespace layouttest
