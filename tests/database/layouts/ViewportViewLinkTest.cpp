// A viewport switched on or off shows or hides the graphics view linked to
// it; the link is no filed state (undo leaves it), and a page record carries
// it, so it is never lost.

#include "fileio/DwgLoadFixture.h"

#include "database/layouts/WzDbViewport.h"
#include "gi/gsinterface/WzGsView.h"

namespace viewport_view_link_test
{
class RecordingView : public WzGsView
{
public:
    bool isVisible() const override { return m_visible; }
    void show() override
    {
        m_visible = true;
        ++m_calls;
    }
    void hide() override
    {
        m_visible = false;
        ++m_calls;
    }
    bool m_visible = true;
    int m_calls = 0;
};

// In material.dxf: 2D7 is the floating viewport of Layout1.
TEST_F(DwgLoadFixture, SwitchingAViewportOnOrOffShowsOrHidesItsView)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/2004/material.dxf");
    ASSERT_TRUE(pDb);
    const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x2D7));
    const WzSmartPtr<RecordingView> pView(new WzRxObjectImpl<RecordingView>(), kWzAttach);
    {
        const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
        const auto pViewport = checkedCast<WzDbViewport>(pObject.get());
        pViewport->setGsView(pView.get());
        EXPECT_EQ(pViewport->gsView(), pView.get());
        EXPECT_TRUE(pViewport->filesWholeState());
    }
    struct Step
    {
        const char* what;
        bool on;
        bool visibleBefore;
        bool visibleAfter;
        int calls;
    };
    // A view already as the state asks, or a state already set, is left.
    const Step steps[] = {
        {"off", false, true, false, 1},         {"off again", false, false, false, 0},
        {"on", true, false, true, 1},           {"on again", true, true, true, 0},
        {"off, view hidden already", false, false, false, 0},
        {"on, view shown already", true, true, true, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        pView->m_visible = s.visibleBefore;
        pView->m_calls = 0;
        const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        const auto pViewport = checkedCast<WzDbViewport>(pObject.get());
        if (s.on)
            pViewport->setOn();
        else
            pViewport->setOff();
        EXPECT_EQ(pView->m_visible, s.visibleAfter);
        EXPECT_EQ(pView->m_calls, s.calls);
        EXPECT_EQ(pViewport->isOn(), s.on);
    }
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    checkedCast<WzDbViewport>(pObject.get())->setGsView(nullptr);
}
} // namespace viewport_view_link_test
