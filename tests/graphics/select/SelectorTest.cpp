// The selector: every primitive that reaches it proves its drawable hit,
// told once per descriptor; extents alone never select.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/select/WzGiSelector.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/select/SelectContext.h"

namespace
{
// Drives a selector node through its conveyor input and checks which drawable descriptors reach
// the selection callback. Each test builds a rig, pushes a descriptor on the select context, sends
// geometry calls through the entry point, then reads the recorded pointers and, in places, the
// descriptor's state bits. A descriptor has to be pushed before its geometry is sent, because a
// hit is credited to the current one. The recorded list is not emptied within a test, so expected
// sizes build on earlier steps.
class SelectorTest : public GiModuleTest
{
};

struct SelectorCalls : public WzGiSelector::SelectionCallback
{
    // Keeps the address, not a copy, so a test can tell by identity which descriptor was reported.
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
    // This body runs while both ends of the link still exist. The members then go in reverse
    // order, so node lets go before the callback, the context and the entry point it was connected
    // to.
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
    // A different kind of primitive under the same descriptor: three calls so far, yet the count
    // must stay at 1.
    rig.in().circleProc(pts[0], 3, WzGeVector3d(0.6, 0, 0.8));
    ASSERT_EQ(rig.calls.told.size(), 1u);
    EXPECT_EQ(rig.calls.told[0], &first);
    // Masking first lets other state bits be set without failing the check.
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
    // Set before any geometry arrives, so the xline below must leave the count at 2.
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
    // The whole state word is compared, so no bit at all may have been set by the three calls
    // above.
    EXPECT_EQ(d.m_selectionState, 0u);
    // Without a descriptor nothing is told and nothing fails.
    rig.context.pop();
    const WzGePoint3d p(1, 1, 1);
    rig.in().polylineProc(1, &p);
    EXPECT_TRUE(rig.calls.told.empty());
}

// Each primitive on its own proves a drawable hit, whatever its arguments
// (empty lists and null pointers included): none is left to the base, which
// would draw some of them as nothing.
TEST_F(SelectorTest, EveryPrimitiveAloneIsAHit)
{
    SelectorRig rig;
    ASSERT_TRUE(rig.node.get());
    const WzGePoint3d p[3] = {WzGePoint3d(1, 2, 3), WzGePoint3d(-4, 5, 0.5), WzGePoint3d(2, -3, 1)};
    // All three are unit vectors, and u is perpendicular to both n and v (0.8 * -0.6 + 0.6 * 0.8 =
    // 0), so u and v can serve as ellipse axes and u as an arc's start direction in the plane of
    // n.
    const WzGeVector3d n(0.36, -0.48, 0.8), u(0.8, 0.6, 0), v(-0.6, 0.8, 0);
    // One face: the count 3, then the vertex indices 0, 1 and 2. That makes the list length 4 in
    // the shell call, against 3 vertices.
    const std::int32_t faces[4] = {3, 0, 1, 2};
    const WzGeEllipArc3d ellipse(p[0], u, v, 2.5, 0.75);
    const WzGeNurbCurve3d nurbs;
    const WzArray<WzGeCurve2d*> noEdges;
    using Call = std::function<void(WzGiConveyorGeometry&)>;
    // The lambdas capture the locals above by reference, so the table must not outlive this scope.
    const std::pair<const char*, Call> calls[] = {
        {"polyline", [&](WzGiConveyorGeometry& g) { g.polylineProc(2, p); }},
        {"polygon", [&](WzGiConveyorGeometry& g) { g.polygonProc(3, p); }},
        {"xline", [&](WzGiConveyorGeometry& g) { g.xlineProc(p[0], p[1]); }},
        {"ray", [&](WzGiConveyorGeometry& g) { g.rayProc(p[0], p[1]); }},
        {"mesh", [&](WzGiConveyorGeometry& g) { g.meshProc(0, 0, nullptr); }},
        {"shell", [&](WzGiConveyorGeometry& g) { g.shellProc(3, p, 4, faces); }},
        {"circle3pt", [&](WzGiConveyorGeometry& g) { g.circle3ptProc(p[0], p[1], p[2]); }},
        {"circle", [&](WzGiConveyorGeometry& g) { g.circleProc(p[0], 1e-9, n); }},
        {"circArc3pt", [&](WzGiConveyorGeometry& g) { g.circArc3ptProc(p[0], p[1], p[2]); }},
        {"circArc", [&](WzGiConveyorGeometry& g) { g.circArcProc(p[0], 2, n, u, -0.3); }},
        {"ellipArc", [&](WzGiConveyorGeometry& g) { g.ellipArcProc(ellipse); }},
        {"nurbs", [&](WzGiConveyorGeometry& g) { g.nurbsProc(nurbs); }},
        {"text", [&](WzGiConveyorGeometry& g) { g.textProc(p[0], u, v, u"", 0, false, nullptr); }},
        {"shape", [&](WzGiConveyorGeometry& g) { g.shapeProc(p[0], u, v, 7, nullptr); }},
        {"raster", [&](WzGiConveyorGeometry& g) { g.rasterProc(p[0], u, v, nullptr, nullptr, 0); }},
        {"metafile", [&](WzGiConveyorGeometry& g) { g.metafileProc(p[0], u, v, nullptr); }},
        {"polypoint",
         [&](WzGiConveyorGeometry& g) { g.polypointProc(1, p, nullptr, nullptr, nullptr, nullptr, nullptr, 0); }},
        {"rowOfDots", [&](WzGiConveyorGeometry& g) { g.rowOfDotsProc(0, p[0], u); }},
        {"edges", [&](WzGiConveyorGeometry& g) { g.edgeProc(noEdges); }},
    };
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        const std::size_t before = rig.calls.told.size();
        // A fresh descriptor per primitive keeps the reported state of the previous one from
        // hiding a missing hit.
        WzGiDrawableDesc& desc = rig.context.push();
        call(rig.in());
        // Fatal on purpose of order: back() on the next line needs a non-empty list, and a failure
        // here ends the loop with the primitive's name in the trace.
        ASSERT_EQ(rig.calls.told.size(), before + 1);
        EXPECT_EQ(rig.calls.told.back(), &desc);
        rig.context.pop();
    }
}
