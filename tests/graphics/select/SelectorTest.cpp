// The selector: every primitive that reaches it proves its drawable hit,
// told once per descriptor; extents alone never select.

#include <gtest/gtest.h>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/select/WzGiSelector.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/select/SelectContext.h"

namespace
{
class SelectorTest : public GiModuleTest
{
};

struct SelectorCalls : public WzGiSelector::SelectionCallback
{
    void selected(const WzGiDrawableDesc& desc) override { told.push_back(&desc); }
    std::vector<const WzGiDrawableDesc*> told;
};

struct SelectorRig
{
    SelectorRig()
    {
        const WzRxObjectPtr p = WzGiSelector::desc()->createObject();
        node = WzGiSelectorPtr(dynamic_cast<WzGiSelector*>(p.get()));
        node->input().addSource(entry);
        node->setDrawContext(&context);
        node->setSelectionCallback(&calls);
    }
    ~SelectorRig() { node->input().removeSource(entry); }
    WzGiConveyorGeometry& in() { return entry.geometry(); }
    WzGiConveyorEntryPoint entry;
    SelectContext context;
    SelectorCalls calls;
    WzGiSelectorPtr node;
};
}  // namespace

TEST_F(SelectorTest, EachDrawableIsToldOnceWhateverReachesIt)
{
    SelectorRig rig;
    ASSERT_TRUE(rig.node.get());
    const WzGePoint3d pts[2] = {WzGePoint3d(1, 2, 3), WzGePoint3d(-4, 5, 0.5)};
    WzGiDrawableDesc& first = rig.context.push();
    rig.in().polylineProc(2, pts);
    rig.in().polylineProc(2, pts);
    rig.in().circleProc(pts[0], 3, WzGeVector3d(0.6, 0, 0.8));
    ASSERT_EQ(rig.calls.told.size(), 1u);
    EXPECT_EQ(rig.calls.told[0], &first);
    EXPECT_EQ(first.m_selectionState & WzGiSelector::kReported, WzGiSelector::kReported);
    rig.context.pop();

    // An empty polyline is a hit: how a detector in front announces one.
    WzGiDrawableDesc& second = rig.context.push();
    rig.in().polylineProc(0, nullptr);
    ASSERT_EQ(rig.calls.told.size(), 2u);
    EXPECT_EQ(rig.calls.told[1], &second);
    rig.context.pop();

    // Already flagged by its owner: nothing told.
    WzGiDrawableDesc& flagged = rig.context.push();
    flagged.m_selectionState = WzGiSelector::kReported;
    rig.in().xlineProc(pts[0], pts[1]);
    EXPECT_EQ(rig.calls.told.size(), 2u);
    rig.context.pop();
}

TEST_F(SelectorTest, ExtentsAndQueriesNeverSelect)
{
    SelectorRig rig;
    WzGiDrawableDesc& d = rig.context.push();
    WzGeExtents3d box(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    rig.in().extentsProc(box);
    EXPECT_EQ(rig.in().queryProc(1, nullptr), 0);
    EXPECT_FALSE(rig.in().ttfCharProc(u'A', WzGePoint3d(), nullptr));
    EXPECT_TRUE(rig.calls.told.empty());
    EXPECT_EQ(d.m_selectionState, 0u);
    // Without a descriptor nothing is told and nothing fails.
    rig.context.pop();
    const WzGePoint3d p(1, 1, 1);
    rig.in().polylineProc(1, &p);
    EXPECT_TRUE(rig.calls.told.empty());
}
