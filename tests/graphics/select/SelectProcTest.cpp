// The selection node: every mode's region tests on polylines, points,
// infinite lines and faces, when drawables are told, and how a window's
// verdict climbs to the drawables that contain the hit one.

#include <gtest/gtest.h>

#include <limits>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "gi/WzGiTextStyle.h"

#include "gi/select/WzGiSelectProcImpl.h"
#include "runtime/errors/WzError.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "graphics/select/SelectContext.h"

namespace
{
// Feeds primitives to the selection node under each region mode and checks which drawables the
// reactor hears of, and when. SelectRig joins an entry point, a fake context and a recording
// reactor to the node; a test sets a region, pushes a descriptor, draws, sends kDrawableEnd and
// pops. Crossing hits arrive during the draw, window hits at kDrawableEnd, and depth picks at
// kPassEnd, sorted by depth. Node state about a drawable is kept in its descriptor's
// m_selectionState, which some tests read directly. The later tests cover text, which may be
// settled by its box before its outline is drawn, and the transforms handed over with each hit.
class SelectProcTest : public GiModuleTest
{
};

struct SelectRig
{
    SelectRig()
    {
        const WzRxObjectPtr p = WzGiSelectProc::desc()->createObject();
        node = WzSmartPtr<WzGiSelectProcImpl>(dynamic_cast<WzGiSelectProcImpl*>(p.get()));
        node->input().addSource(entry);
        // The node receives the context with its default view here. Tests that change view.mode
        // afterwards call setDrawContext again, before they select.
        node->setDrawContext(&context);
    }
    // Runs before the members are destroyed, so the entry and the node are both alive when the
    // link is cut.
    ~SelectRig() { node->input().removeSource(entry); }
    WzGiConveyorGeometry& in() { return entry.geometry(); }
    void select(std::vector<WzGePoint2d> region, std::int32_t mode)
    {
        // Setting a region also probes the reactor. RecordingReactor recognises just its first
        // probe; one from a second select on the same rig would be stored among the hits.
        node->setSelection(region.data(), std::uint32_t(region.size()), mode, &reactor);
    }
    // One drawable drawn whole; whether it was told.
    template <class Draw>
    bool drawable(Draw draw, std::uint32_t drawableFlags = 0)
    {
        WzGiDrawableDesc& d = context.push(drawableFlags);
        // Looking only from this position on keeps earlier hits, and anything a new select left in
        // the list, out of the answer.
        const std::size_t before = reactor.hits.size();
        draw(in());
        // Sent before the pop, while the descriptor is still the current one; a window tells its
        // hit at this event.
        node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        context.pop();
        bool told = false;
        // Compares addresses, which works because the context keeps popped descriptors alive.
        // Depth picks are told later and through saved paths, so their tests push and pop by hand
        // instead of using this helper.
        for (std::size_t i = before; i < reactor.hits.size(); ++i) told = told || reactor.hits[i] == &d;
        return told;
    }
    WzGiConveyorEntryPoint entry;
    SelectContext context;
    RecordingReactor reactor;
    WzSmartPtr<WzGiSelectProcImpl> node;
};

// The rectangle x in [-2, 8], y in [-3, 7], given by corners out of order.
const std::vector<WzGePoint2d> kSelectRect = {WzGePoint2d(8, -3), WzGePoint2d(-2, 7)};

struct SelectLineCase
{
    const char* what;
    // In the table 0 is a window, 1 a crossing, 2 a fence, 3 a window polygon, 4 a crossing
    // polygon and 16 a depth pick.
    std::int32_t mode;
    std::vector<WzGePoint2d> region;
    std::vector<WzGePoint3d> line;
    bool told;
};
}  // namespace

TEST_F(SelectProcTest, PolylinesAgainstEveryMode)
{
    // The long side is x + y = 10, so the line from (4, 4) to (8, 8) leaves the triangle at (5,
    // 5).
    const std::vector<WzGePoint2d> triangle = {WzGePoint2d(0, 0), WzGePoint2d(10, 0), WzGePoint2d(0, 10)};
    // A line lying on the edge x = 8 tells the modes apart: a window does not hold it, a crossing
    // is touched by it. The fence row without a closing edge crosses x = 0, the side from the last
    // point back to the first, and stops at x = 3, short of the slanted side at x = 5.
    const SelectLineCase cases[] = {
        {"window holds the line", 0, kSelectRect, {{-1, -2, 4}, {7.5, 6.5, -9}}, true},
        {"window cut by the line", 0, kSelectRect, {{0, 0, 0}, {20, 0.5, 0}}, false},
        {"window misses the line", 0, kSelectRect, {{20, 20, 0}, {30, 31, 0}}, false},
        {"line on a window edge", 0, kSelectRect, {{8, 0, 0}, {8, 5, 0}}, false},
        {"crossing cut by the line", 1, kSelectRect, {{-10, 1, 0}, {20, 2, 0}}, true},
        {"crossing holds the line", 1, kSelectRect, {{0, 0, 0}, {1, 1e-9, 0}}, true},
        {"crossing misses the line", 1, kSelectRect, {{-10, 8, 0}, {20, 8, 0}}, false},
        {"line on a crossing edge", 1, kSelectRect, {{8, 0, 0}, {8, 5, 0}}, true},
        {"point on the crossing boundary", 1, kSelectRect, {{-2, 1, 5}}, true},
        {"point just outside", 1, kSelectRect, {{-2.001, 1, 5}}, false},
        {"fence crossed", 2, triangle, {{5, -5, 0}, {5, 2, 0}}, true},
        {"fence has no closing edge", 2, triangle, {{-5, 5, 0}, {3, 5, 0}}, false},
        {"fence has no inside", 2, triangle, {{1, 1, 0}, {2, 2, 0}}, false},
        {"window polygon holds the line", 3, triangle, {{1, 1, 0}, {2, 2, 0}}, true},
        {"window polygon cut", 3, triangle, {{4, 4, 0}, {8, 8, 0}}, false},
        {"crossing polygon holds the point", 4, triangle, {{1, 1, 0}}, true},
        {"crossing polygon of two points has no inside", 4, {{0, 0}, {10, 10}}, {{1, 5, 0}, {2, 6, 0}}, false},
        {"crossing polygon of two points crossed", 4, {{0, 0}, {10, 10}}, {{0, 5, 0}, {5, 0, 0}}, true},
        {"window polygon of two points holds nothing", 3, {{0, 0}, {10, 10}}, {{1, 5, 0}, {2, 6, 0}}, false},
        {"window polygon of one point holds nothing", 3, {{5, 5}}, {{-10, -10, 0}, {20, -10, 0}}, false},
        {"a depth pick away from a render mode crosses", 16, kSelectRect, {{-10, 1, 0}, {20, 2, 0}}, true},
    };
    for (const SelectLineCase& c : cases)
    {
        // A new rig for each case, so no hits or region carry over from the case before.
        SelectRig rig;
        rig.select(c.region, c.mode);
        EXPECT_EQ(rig.drawable([&](WzGiConveyorGeometry& g) { g.polylineProc(std::uint32_t(c.line.size()), c.line.data()); }),
                  c.told)
            << c.what;
    }
}

TEST_F(SelectProcTest, CrossingTellsAtOnceWindowAtTheEnd)
{
    SelectRig rig;
    rig.select(kSelectRect, 1);
    EXPECT_TRUE(rig.node->isRectangle());
    EXPECT_TRUE(dynamic_cast<WzGiSelectProcImpl*>(rig.node.get())->takesPaths());
    // Pushed by hand because drawable() would send kDrawableEnd, and the check is that a crossing
    // is told before that event.
    WzGiDrawableDesc& d = rig.context.push();
    const WzGePoint3d cut[2] = {WzGePoint3d(-10, 1, 0), WzGePoint3d(20, 2, 0)};
    rig.in().polylineProc(2, cut);
    ASSERT_EQ(rig.reactor.hits.size(), 1u);
    // The path handed to the reactor is the live descriptor itself, not a copy of it.
    EXPECT_EQ(rig.reactor.hits[0], &d);
    rig.context.pop();

    SelectRig window;
    window.select(kSelectRect, 0);
    WzGiDrawableDesc& w = window.context.push();
    const WzGePoint3d inside[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0)};
    window.in().polylineProc(2, inside);
    // A line inside is not enough yet: a later primitive of the same drawable could still leave
    // the window, so nothing may be told before the end event.
    EXPECT_TRUE(window.reactor.hits.empty());
    window.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
    ASSERT_EQ(window.reactor.hits.size(), 1u);
    EXPECT_EQ(window.reactor.hits[0], &w);
    window.context.pop();
}

TEST_F(SelectProcTest, InfiniteLinesImagesAndFaces)
{
    // Both points lie left of the rectangle at y = 2, a height within it. The xline and the ray
    // from a towards b run into it; the ray from b towards x = -20 runs away from it.
    const WzGePoint3d a(-20, 2, 0), b(-19, 2, 0);
    struct Row
    {
        const char* what;
        std::int32_t mode;
        int kind;  // 0 xline, 1 ray, 2 ray turned away
        bool told;
    };
    const Row rows[] = {
        {"xline through a window is never inside", 0, 0, false},
        {"xline through a crossing", 1, 0, true},
        {"ray toward the crossing", 1, 1, true},
        {"ray away from the crossing", 1, 2, false},
    };
    for (const Row& r : rows)
    {
        SelectRig rig;
        rig.select(kSelectRect, r.mode);
        EXPECT_EQ(rig.drawable([&](WzGiConveyorGeometry& g) {
                      if (r.kind == 0) g.xlineProc(a, b);
                      else if (r.kind == 1) g.rayProc(a, b);
                      else g.rayProc(b, WzGePoint3d(b.x - 1, b.y, 0));
                  }),
                  r.told)
            << r.what;
    }
    {
        SelectRig rig;
        rig.select(kSelectRect, 1);
        EXPECT_FALSE(rig.drawable([](WzGiConveyorGeometry& g) {
            g.rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), nullptr, nullptr, 0,
                         false, 50, 50, 0);
        }));
    }
    // A face that holds the whole window: hit through its inside in a shaded
    // view, only by its edges in a 2D one.
    const WzGePoint3d big[3] = {WzGePoint3d(-100, -100, 1), WzGePoint3d(100, -100, 2), WzGePoint3d(0, 100, 3)};
    // A face list holds a vertex count followed by that many indices: one triangle over vertices
    // 0, 1 and 2, four entries in total.
    const std::int32_t faces[4] = {3, 0, 1, 2};
    for (const bool shaded : {true, false})
    {
        SelectRig rig;
        rig.context.view.mode = shaded ? WzGsView::kFlatShaded : WzGsView::k2DOptimized;
        // Handing the context over again after changing its view lets the node take up the new
        // render mode before the region is set.
        rig.node->setDrawContext(&rig.context);
        rig.select(kSelectRect, 1);
        // No edge comes near the rectangle: at y = 7 the slanted sides are at x = -46.5 and 46.5,
        // and the base is at y = -100. A hit can therefore come only from the inside of the face.
        EXPECT_EQ(rig.drawable([&](WzGiConveyorGeometry& g) { g.shellProc(3, big, 4, faces); }), shaded)
            << (shaded ? "shaded" : "2D");
        // A window never holds it.
        rig.select(kSelectRect, 0);
        EXPECT_FALSE(rig.drawable([&](WzGiConveyorGeometry& g) { g.shellProc(3, big, 4, faces); }));
    }
}

TEST_F(SelectProcTest, ReactorsWithoutPathsAndNestedDrawables)
{
    // No path form: hits go to the descriptor form; a window's crossing
    // drawable is skipped unless its flags say it is a part of another.
    SelectRig rig;
    // Must precede select: the probe made there decides whether the node uses paths or descriptors
    // for this region.
    rig.reactor.paths = false;
    rig.select(kSelectRect, 1);
    EXPECT_FALSE(dynamic_cast<WzGiSelectProcImpl*>(rig.node.get())->takesPaths());
    const WzGePoint3d cut[2] = {WzGePoint3d(-10, 1, 0), WzGePoint3d(20, 2, 0)};
    EXPECT_TRUE(rig.drawable([&](WzGiConveyorGeometry& g) { g.polylineProc(2, cut); }));
    rig.select(kSelectRect, 0);
    for (const std::uint32_t flags : {0u, 2u})
    {
        WzGiDrawableDesc& d = rig.context.push(flags);
        rig.in().polylineProc(2, cut);
        // Read before any end event, so it is the cutting line itself that marks the drawable. The
        // flags decide only whether the rest of it is skipped; kCrossed is set either way.
        EXPECT_EQ((d.m_selectionState & WzGiSelectProc::kSkip) != 0, flags == 0);
        EXPECT_NE(d.m_selectionState & WzGiSelectProc::kCrossed, 0u);
        rig.context.pop();
    }

    // A block with two parts: told by the window only when both parts lie in it.
    const WzGePoint3d in1[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0)};
    const WzGePoint3d in2[2] = {WzGePoint3d(2, 2, 0), WzGePoint3d(3, 1, 0)};
    for (const bool secondCrosses : {false, true})
    {
        SelectRig nested;
        nested.select(kSelectRect, 0);
        WzGiDrawableDesc& block = nested.context.push(0, 7);
        // Pushing without a pop in between makes this descriptor a child of the block, which is
        // the link a part's verdict climbs.
        nested.context.push();
        nested.in().polylineProc(2, in1);
        nested.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        nested.context.pop();
        nested.context.push();
        // The first part lies inside in both rounds, so the block's answer depends on the second
        // part alone.
        nested.in().polylineProc(2, secondCrosses ? cut : in2);
        nested.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        nested.context.pop();
        // The block is ended after both of its parts, once their verdicts have reached it. Ending
        // it earlier would judge it on incomplete information.
        nested.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        nested.context.pop();
        bool blockTold = false;
        // The parts may be told in their own right, so the search is for the block's address and
        // not for an empty list.
        for (const WzGiPathNode* p : nested.reactor.hits) blockTold = blockTold || p == &block;
        EXPECT_EQ(blockTold, !secondCrosses);
    }
}

TEST_F(SelectProcTest, APartKnownOutsideEndsAWindowsSelectionOfWhatHoldsIt)
{
    // A block whose first part lies in the region learns that another part
    // lies outside without drawing it: a window then holds neither the block
    // nor what holds it, and only a reactor that takes parts may hear more
    // of it; a crossing is not concerned.
    const WzGePoint3d in1[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0)};
    for (const std::int32_t mode : {0, 1})
        for (const bool paths : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (paths ? " with paths" : " without"));
            SelectRig rig;
            // Set before select, since the answer to the probe is taken there.
            rig.reactor.paths = paths;
            rig.select(kSelectRect, mode);
            WzGiDrawableDesc& holder = rig.context.push(0, 6);
            WzGiDrawableDesc& block = rig.context.push(6, 7);
            rig.context.push();
            rig.in().polylineProc(2, in1);
            rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
            rig.context.pop();
            // Called with the block as the current drawable, its part already popped. The answer
            // is false in one of the four combinations: a window whose reactor takes no paths,
            // where nothing further in the block could be reported.
            EXPECT_EQ(rig.node->drawableOutside(), mode != 0 || paths);
            // The mark must reach the holder as well as the block, because a window that does not
            // hold the block cannot hold what contains it. In a crossing neither is marked.
            for (const WzGiDrawableDesc* d : {&block, &holder})
                EXPECT_EQ((d->m_selectionState & WzGiSelectProc::kCrossed) != 0, mode == 0);
            rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
            rig.context.pop();
            rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
            rig.context.pop();
            bool wholeTold = false;
            for (const WzGiPathNode* p : rig.reactor.hits) wholeTold = wholeTold || p == &block || p == &holder;
            // Checked for the window only. The end events sent above are the moment at which a
            // window would tell the block or the holder.
            if (mode == 0) EXPECT_FALSE(wholeTold);
        }
}

TEST_F(SelectProcTest, RegionArraysAndModes)
{
    SelectRig rig;
    // A null array is refused when the count says there are points to read; with a count of 0 it
    // is accepted, as the end of this test shows.
    EXPECT_THROW(rig.node->setSelection(nullptr, 3, 1, &rig.reactor), WzError);
    // The view here is not shaded, so a depth pick turns into a crossing and selection() reports
    // 1, not 16.
    rig.select(kSelectRect, 16);
    WzArray<WzGePoint2d> points;
    std::int32_t mode = -1;
    EXPECT_EQ(rig.node->selection(points, mode), 1);
    // Two corners went in and four come back: (8, -3), (8, 7), (-2, 7) and (-2, -3), the full
    // outline of the rectangle.
    ASSERT_EQ(points.length(), 4u);
    // Corners in the order p, (p.x, q.y), q, (q.x, p.y).
    EXPECT_TRUE(points[1].isEqualTo(WzGePoint2d(8, 7)));
    EXPECT_TRUE(points[3].isEqualTo(WzGePoint2d(-2, -3)));
    // Two points in fence mode are a fence, not a rectangle.
    rig.select(kSelectRect, 2);
    EXPECT_FALSE(rig.node->isRectangle());
    EXPECT_EQ(rig.node->selection(points, mode), 2);
    // The array still held four points from the call before, so a length of 2 also shows that
    // selection() replaces its contents.
    EXPECT_EQ(points.length(), 2u);
    // No points: nothing is hit.
    rig.node->setSelection(nullptr, 0, 1, &rig.reactor);
    const WzGePoint3d p(0, 0, 0);
    // The origin lies inside the rectangle used earlier in this test, so a region left over from
    // it would show up as a hit.
    EXPECT_FALSE(rig.drawable([&](WzGiConveyorGeometry& g) { g.polylineProc(1, &p); }));
}

TEST_F(SelectProcTest, DepthPicksAreToldNearestFirstAtTheEndOfThePass)
{
    // Lines through the pick at depths 1, 5, 3 and 5 again, in a shaded view.
    SelectRig rig;
    rig.context.view.mode = WzGsView::kFlatShaded;
    rig.node->setDrawContext(&rig.context);
    const std::vector<WzGePoint2d> pick = {WzGePoint2d(-0.5, -0.5), WzGePoint2d(0.5, 0.5)};
    rig.select(pick, WzGiSelectProc::kPickDepth);
    // Depth mode needs both the depth pick and a shaded view; the end of this test has the same
    // pick without the view.
    EXPECT_TRUE(rig.node->depthMode());
    WzArray<WzGePoint2d> points;
    std::int32_t mode = 0;
    EXPECT_EQ(rig.node->selection(points, mode), WzGiSelectProc::kPickDepth);
    std::vector<const WzGiDrawableDesc*> drawn;
    for (const double z : {1.0, 5.0, 3.0, 5.0})
    {
        // The ids come out as 10, 51, 32 and 53. They are distinct and below 64, the number of
        // stubs in the context, so no two drawables share one.
        drawn.push_back(&rig.context.push(0, std::uint64_t(z * 10 + drawn.size())));
        const WzGePoint3d line[2] = {WzGePoint3d(-3, 0.1, z), WzGePoint3d(4, -0.2, z)};
        rig.in().polylineProc(2, line);
        rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        rig.context.pop();
    }
    // Four drawables have ended and nothing is told yet: the order is not known until the last one
    // has been seen.
    EXPECT_TRUE(rig.reactor.hits.empty());
    rig.node->onDrawableEvent(WzGiSelectProc::kPassEnd);
    // Compares ids and not addresses, because what the reactor receives here are saved copies of
    // the paths, not the descriptors pushed above.
    ASSERT_EQ(rig.reactor.ids.size(), 4u);
    // Saved paths carry the drawables' ids: nearest first, ties in order.
    const std::size_t expected[] = {1, 3, 2, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rig.reactor.ids[i], drawn[expected[i]]->m_id) << i;

    // In a 2D view a depth pick is a crossing pick, told at once.
    SelectRig flat;
    flat.select(pick, WzGiSelectProc::kPickDepth);
    EXPECT_FALSE(flat.node->depthMode());
}

TEST_F(SelectProcTest, DepthOrderingOfHitRecords)
{
    using Hit = WzGiSelectProcImpl::HitRecord;
    // No index is set here. The expected orders rely on orderHits numbering the records by their
    // position in the input.
    const auto make = [](double minDepth, double maxDepth, std::uint32_t flags) {
        Hit h;
        h.minDepth = minDepth;
        h.maxDepth = maxDepth;
        h.flags = flags;
        return h;
    };
    struct Row
    {
        const char* what;
        std::vector<Hit> hits;
        std::vector<std::uint32_t> order;  // original indices
    };
    // In the third row the sort by minimum gives 0, 1, 2. Record 2 has the largest maximum, 9, and
    // record 1 before it carries flag 4, so record 2 moves ahead of it. Without that flag, in the
    // last row, the sorted order stands.
    const Row rows[] = {
        {"by minimum depth, nearest first", {make(1, 0, 1), make(5, 0, 1), make(3, 0, 1)}, {1, 2, 0}},
        {"ties within 1e-10 keep their order", {make(2, 0, 1), make(2 + 5e-11, 0, 1), make(2 - 5e-11, 0, 1)}, {0, 1, 2}},
        {"the deepest maximum moves ahead to the first face before it",
         {make(5, 0, 1), make(3, 3, 1 | 2 | 4), make(1, 9, 1 | 2)},
         {0, 2, 1}},
        {"no face before it: nothing moves", {make(5, 0, 1), make(3, 3, 1 | 2), make(1, 9, 1 | 2)}, {0, 1, 2}},
    };
    for (const Row& r : rows)
    {
        // orderHits reorders its argument in place, so it is given a copy of the constant row.
        std::vector<Hit> hits = r.hits;
        WzGiSelectProcImpl::orderHits(hits);
        std::vector<std::uint32_t> got;
        for (const Hit& h : hits) got.push_back(h.index);
        EXPECT_EQ(got, r.order) << r.what;
    }
}

TEST_F(SelectProcTest, TextBoxesSettleTheRegionOrTheTextIsDrawn)
{
    const WzGeVector3d x(1, 0, 0), y(0, 1, 0), extrusion(0, 0, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* what;
        std::int32_t mode;
        WzGePoint3d position;
        WzGeVector3d direction, up;
        WzGePoint3d lo, hi;
        bool extruded;
        // Whether the text is passed on to be drawn. In this table a row is either drawn or told,
        // not both: a box that settles the region makes drawing needless.
        bool drawn;
        bool told;
    };
    // A box is measured from the text position along the direction and up vectors. The first one
    // covers x from 1 to 3 and y from 1 to 2, inside the rectangle; the one starting at x = 6
    // reaches 11 and crosses the edge at 8, so its box cannot decide.
    const Row rows[] = {
        {"box in the window", 0, {1, 1, 0}, x, y, {0, 0, 0}, {2, 1, 0}, false, false, true},
        {"box in the crossing", 1, {1, 1, 0}, x, y, {0, 0, 0}, {2, 1, 0}, false, false, true},
        // Turned a quarter: the box runs up from x = 7.4 to 7.9; along x it
        // would leave the window.
        {"turned box in the window", 0, {7.9, 1, 0}, y, -x, {0, 0, 0}, {5, 0.5, 0}, false, false, true},
        {"box across the window's edge", 0, {6, 1, 0}, x, y, {0, 0, 0}, {5, 1, 0}, false, true, false},
        {"box across the crossing's edge", 1, {6, 1, 0}, x, y, {0, 0, 0}, {5, 1, 0}, false, true, false},
        {"extruded text", 1, {1, 1, 0}, x, y, {0, 0, 0}, {2, 1, 0}, true, true, false},
        {"box of no characters", 1, {1, 1, 0}, x, y, {2, 0, 0}, {0, 1, 0}, false, true, false},
        {"box not a number", 1, {1, 1, 0}, x, y, {nan, 0, 0}, {2, 1, 0}, false, true, false},
        {"fences test the drawn text", 2, {1, 1, 0}, x, y, {0, 0, 0}, {2, 1, 0}, false, true, false},
    };
    for (const Row& r : rows)
    {
        SelectRig rig;
        // As a fence the two points are one slanted segment, not the corners of a rectangle.
        rig.select(r.mode == 2 ? std::vector<WzGePoint2d>{{-2, -3}, {8, 7}} : kSelectRect, r.mode);
        const WzGePoint3d box[2] = {r.lo, r.hi};
        EXPECT_EQ(rig.drawable([&](WzGiConveyorGeometry& g) {
                      g.textProc2(r.position, r.direction, r.up, u"ab", 2, false, nullptr,
                                  r.extruded ? &extrusion : nullptr, box);
                  }),
                  r.told)
            << r.what;
        // Counts the text calls as well as the hits, so a text settled by its box that was drawn
        // all the same would fail.
        EXPECT_EQ(rig.context.giContextObject.textCalls, r.drawn ? 1 : 0) << r.what;
    }
}

TEST_F(SelectProcTest, QuickTextIsHitByItsBoxIn2DViewsOnly)
{
    WzGiTextStyle style;
    for (const bool shaded : {false, true})
        for (const bool quick : {false, true})
        {
            SelectRig rig;
            rig.context.view.mode = shaded ? WzGsView::kFlatShaded : WzGsView::k2DOptimized;
            rig.context.giContextObject.quickText = quick;
            // The box is relative to the text position: 4 wide from x = 6, it ends at 10.
            rig.context.giContextObject.boxMin = WzGePoint3d(0, 0, 0);
            rig.context.giContextObject.boxMax = WzGePoint3d(4, 1, 0);
            rig.node->setDrawContext(&rig.context);
            // Taken after the context is set, as the mode to return to: handling a text must leave
            // the node's render mode as it found it.
            const std::int32_t modeBefore = rig.node->renderMode();
            // The box runs from x = 6 to 10, across the crossing's edge at 8.
            rig.select(kSelectRect, 1);
            const bool told = rig.drawable([&](WzGiConveyorGeometry& g) {
                g.textProc(WzGePoint3d(6, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"abcd", 4, false,
                           &style);
            });
            // The box counts as the text's shape only with both conditions met. In the other three
            // combinations the text is drawn once and its box gives no hit.
            const bool boxes = quick && !shaded;
            EXPECT_EQ(told, boxes) << shaded << quick;
            EXPECT_EQ(rig.context.giContextObject.textCalls, boxes ? 0 : 1) << shaded << quick;
            EXPECT_EQ(rig.node->renderMode(), modeBefore) << shaded << quick;
        }
}

TEST_F(SelectProcTest, CharactersSettledByTheirBoxes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* what;
        std::int32_t mode;
        bool boxGiven;
        WzGePoint3d a, b;
        bool alreadyCrossed;
        // The value ttfCharProc returns: true means the character is dealt with and its outline is
        // not wanted, false asks for the outline.
        bool taken;
        bool crossed;
    };
    // Being outside settles a character in both modes but with different results. A crossing just
    // passes over it, while a window is left by it and so marked crossed. Being inside settles
    // nothing here, and the outline is still tested.
    const Row rows[] = {
        {"inside a crossing: its outline is tested", 1, true, {1, 1, 0}, {2, 2, 0}, false, false, false},
        {"across a crossing's edge", 1, true, {7, 1, 0}, {9, 2, 0}, false, false, false},
        {"outside a crossing: never a hit", 1, true, {20, 1, 0}, {21, 2, 0}, false, true, false},
        {"corners given high to low", 1, true, {21, 2, 0}, {20, 1, 0}, false, true, false},
        {"outside a window: the window is left", 0, true, {-9, 1, 0}, {-8, 2, 0}, false, true, true},
        {"outside a window polygon", 3, true, {1, 20, 0}, {2, 21, 0}, false, true, true},
        {"inside a window", 0, true, {1, 1, 0}, {2, 2, 0}, false, false, false},
        {"a window already left takes every character", 0, true, {1, 1, 0}, {2, 2, 0}, true, true, true},
        {"first corner not a number: the second alone, inside", 0, true, {nan, nan, nan}, {1, 1, 0}, false, false,
         false},
        {"first corner not a number: the second alone, outside", 0, true, {nan, 1, 0}, {20, 1, 0}, false, true, true},
        {"no box: drawn and tested", 0, false, {}, {}, false, false, false},
    };
    for (const Row& r : rows)
    {
        SelectRig rig;
        // Mode 3 gets all four corners, since a window polygon of two points holds nothing.
        rig.select(r.mode == 3 ? std::vector<WzGePoint2d>{{-2, -3}, {8, -3}, {8, 7}, {-2, 7}} : kSelectRect, r.mode);
        EXPECT_EQ(rig.in().queryProc(0, nullptr), 2);
        WzGiDrawableDesc& d = rig.context.push();
        // Puts the drawable in the state an earlier cut would have left, without drawing anything
        // first.
        if (r.alreadyCrossed) d.m_selectionState |= WzGiSelectProc::kCrossed;
        const WzGeBoundBlock3d box(r.a, r.b);
        EXPECT_EQ(rig.in().ttfCharProc(u'A', r.a, r.boxGiven ? &box : nullptr), r.taken) << r.what;
        EXPECT_EQ((d.m_selectionState & WzGiSelectProc::kCrossed) != 0, r.crossed) << r.what;
        // A character's box alone tells no hit in either mode, and no end event has been sent that
        // could make a window tell one.
        EXPECT_TRUE(rig.reactor.hits.empty()) << r.what;
        rig.context.pop();
    }
}

TEST_F(SelectProcTest, TextOutlinesIn2DViewsAreHitByTheirEdges)
{
    // A filled face holding the whole crossing, and a face across its edge.
    const WzGePoint3d big[3] = {WzGePoint3d(-100, -100, 0), WzGePoint3d(100, -100, 0), WzGePoint3d(0, 100, 0)};
    // Two of its sides run from inside the rectangle to (20, 0), crossing the edge x = 8, so
    // testing edges is enough to hit it.
    const WzGePoint3d across[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(20, 0, 0), WzGePoint3d(0, 1, 0)};
    const std::int32_t faces[4] = {3, 0, 1, 2};
    struct Row
    {
        const char* what;
        bool shaded;
        bool text;
        // Points at three vertices, the number the shell call below passes.
        const WzGePoint3d* pShell;
        bool told;
    };
    const Row rows[] = {
        {"filled text face in 2D: edges only", false, true, big, false},
        {"filled face in a shaded view", true, true, big, true},
        {"text face crossed by its edge in 2D", false, true, across, true},
    };
    for (const Row& r : rows)
    {
        SelectRig rig;
        rig.context.view.mode = r.shaded ? WzGsView::kFlatShaded : WzGsView::k2DOptimized;
        rig.context.traitsObject.fill = 1;
        // Marks the shell as part of a text. The fill is set in each row, so in 2D the answer
        // shows that a filled text face is not hit through its inside.
        if (r.text) rig.context.traitsObject.flagsValue = WzGiGeometrySimplifier::kDrawText;
        rig.node->setDrawContext(&rig.context);
        rig.select(kSelectRect, 1);
        EXPECT_EQ(rig.drawable([&](WzGiConveyorGeometry& g) { g.shellProc(3, r.pShell, 4, faces); }), r.told)
            << r.what;
    }
}

TEST_F(SelectProcTest, ReactorsSeeTheTransformAHitWasDrawnUnder)
{
    // Without a viewport the probe still gets one: the default.
    {
        SelectRig rig;
        rig.select(kSelectRect, 1);
        // Nothing has been drawn yet, so the recorded call is the probe made by select.
        ASSERT_FALSE(rig.reactor.viewports.empty());
        EXPECT_EQ(rig.reactor.viewports[0], WzGiDummyViewport::instance());
    }
    // Declared before the rig, so it outlives the context that points to it.
    WzStaticRxObject<MovableViewport> viewport;
    SelectRig rig;
    rig.context.pViewport = &viewport;
    rig.context.view.mode = WzGsView::kFlatShaded;
    rig.node->setDrawContext(&rig.context);
    const std::vector<WzGePoint2d> pick = {WzGePoint2d(-0.5, -0.5), WzGePoint2d(0.5, 0.5)};
    rig.select(pick, WzGiSelectProc::kPickDepth);
    const WzGeMatrix3d moved = WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3));
    // Nearest first: the moved drawable at depth 5, then the plain one at 1.
    for (const double z : {1.0, 5.0})
    {
        // Changed between drawables as a real view would do it; the transform has to be saved with
        // the hit, since it is gone by the time the hit is told.
        viewport.modelToWorld = z > 2 ? moved : WzGeMatrix3d();
        rig.context.push(0, std::uint64_t(z));
        const WzGePoint3d line[2] = {WzGePoint3d(-3, 0.1, z), WzGePoint3d(4, -0.2, z)};
        rig.in().polylineProc(2, line);
        rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        rig.context.pop();
    }
    // Told after the view has moved on: the saved transform, not the view's
    // current one.
    viewport.modelToWorld = WzGeMatrix3d::translation(WzGeVector3d(-7, 0, 0));
    rig.node->onDrawableEvent(WzGiSelectProc::kPassEnd);
    // The reactor stores a transform only when given a viewport, so three entries also show that
    // each of the calls had one.
    ASSERT_EQ(rig.reactor.modelToEye.size(), 3u);  // the probe, then two hits
    // The view moves by (0, 0, -10) and the drawable by (1, 2, 3), so the saved transform is a
    // move by (1, 2, -7), not the later one with x = -7.
    EXPECT_TRUE(rig.reactor.modelToEye[1].isEqualTo(viewport.worldToEye * moved));
    EXPECT_TRUE(rig.reactor.modelToEye[2].isEqualTo(viewport.worldToEye));
    // The hit comes with a viewport holding the saved transform, since the view's own would answer
    // with the current one.
    EXPECT_NE(rig.reactor.viewports[1], &viewport);
}

TEST_F(SelectProcTest, DepthRecordsByMarkerStopsAndSharedTransforms)
{
    const std::vector<WzGePoint2d> pick = {WzGePoint2d(-0.5, -0.5), WzGePoint2d(0.5, 0.5)};
    const auto line = [](SelectRig& rig, double z) {
        const WzGePoint3d l[2] = {WzGePoint3d(-3, 0.1, z), WzGePoint3d(4, -0.2, z)};
        rig.in().polylineProc(2, l);
    };
    WzStaticRxObject<MovableViewport> viewport;
    // The order matters: viewport and render mode go into the context first, then the node gets
    // the context, and the region comes last because select already probes the reactor.
    const auto shaded = [&](SelectRig& rig) {
        rig.context.pViewport = &viewport;
        rig.context.view.mode = WzGsView::kFlatShaded;
        rig.node->setDrawContext(&rig.context);
        rig.select(pick, WzGiSelectProc::kPickDepth);
    };
    // One drawable under two markers makes two records, each told with its
    // marker; samples of one marker keep the nearer depth.
    for (const bool stopAtFirst : {false, true})
    {
        SelectRig rig;
        shaded(rig);
        // Set after select, so the probe was still answered with kContinue and just the hits are
        // answered with kBreak.
        if (stopAtFirst) rig.reactor.answer = WzGsSelectionReactor::kBreak;
        WzGiDrawableDesc& a = rig.context.push(0, 1);
        a.m_marker = 1;
        // A greater z is nearer, so of the depths 1 and 0.5 under marker 1 the first is the one to
        // keep. With marker 2 at depth 3 and the other drawable at depth 2, the telling order is
        // 2, 0, 1.
        line(rig, 1);
        line(rig, 0.5);
        a.m_marker = 2;
        line(rig, 3);
        rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        rig.context.pop();
        rig.context.push(0, 2);
        line(rig, 2);
        rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        rig.context.pop();
        rig.node->onDrawableEvent(WzGiSelectProc::kPassEnd);
        if (stopAtFirst)
        {
            // Told the nearest, then nothing more.
            EXPECT_EQ(rig.reactor.markers, (std::vector<std::int64_t>{2}));
            continue;
        }
        EXPECT_EQ(rig.reactor.markers, (std::vector<std::int64_t>{2, 0, 1}));
        ASSERT_EQ(rig.reactor.ids.size(), 3u);
        // The first and last records come from the same drawable under its two markers; the one
        // between them belongs to the other drawable.
        EXPECT_EQ(rig.reactor.ids[0], rig.reactor.ids[2]);
        EXPECT_NE(rig.reactor.ids[0], rig.reactor.ids[1]);
    }
    // Siblings drawn under the same model transform share one saved copy;
    // one drawn under another keeps its own; one drawn under the view's
    // none.
    SelectRig rig;
    shaded(rig);
    std::vector<const WzGeMatrix3d*> saved;
    // Reads the transform during the report, because a saved path lives no longer than that. A
    // path that is not a saved element, or has no transform of its own, is stored as null.
    rig.reactor.onHit = [&](const WzGiPathNode& path) {
        const auto* pElement = dynamic_cast<const WzGiSelectProcImpl::PathSaverElement*>(&path);
        saved.push_back(pElement ? pElement->m_pXform.get() : nullptr);
    };
    const WzGeMatrix3d moved = WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3));
    const WzGeMatrix3d other = WzGeMatrix3d::translation(WzGeVector3d(-4, 0, 0));
    // A common parent, which makes the four drawables pushed below siblings. It draws nothing
    // itself and so adds no hit of its own.
    rig.context.push(2, 9);
    // A null entry stands for no placement, leaving the model transform at its default.
    const WzGeMatrix3d* placements[] = {&moved, &moved, &other, nullptr};
    for (int i = 0; i < 4; ++i)
    {
        viewport.modelToWorld = placements[i] ? *placements[i] : WzGeMatrix3d();
        rig.context.push(0, std::uint64_t(10 + i));
        // Depths run 4, 3, 2, 1, so the nearest is drawn first and saved[i] belongs to
        // placements[i].
        line(rig, 4.0 - i);  // told in drawing order
        rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
        rig.context.pop();
    }
    rig.node->onDrawableEvent(WzGiSelectProc::kDrawableEnd);
    rig.context.pop();
    rig.node->onDrawableEvent(WzGiSelectProc::kPassEnd);
    ASSERT_EQ(saved.size(), 4u);
    // Without this check two null pointers would pass as a shared copy in the comparison that
    // follows.
    ASSERT_TRUE(saved[0] && saved[2]);
    // Compares the addresses and not the matrices: equal values in two separate copies would fail
    // here.
    EXPECT_EQ(saved[0], saved[1]);
    EXPECT_NE(saved[0], saved[2]);
    EXPECT_EQ(saved[3], nullptr);
}
